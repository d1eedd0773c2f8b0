#pragma once
// Reading the UI from outside: a JSON dump of a canvas for tests and automation,
// and lookup of objects by path from the UI root. Read-only apart from running
// pending layout; results are snapshots and hold no pointers into the scene.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class GameObject;
}

namespace engine::ui {

// {"screen": [w, h], "scaleRatio": s, "objects": [...]}: every object under the
// root, depth-first in draw order, with "path", "activeSelf", "activeInHierarchy",
// "layoutRect" and "screenRect" ([x, y, w, h]) and, where present, "color",
// "sprite", "imageEnabled", "fillAmount", "text", "textEnabled", "sliderValue",
// "interactable", "normalizedPosition".
nlohmann::ordered_json DumpCanvas(GameObject* uiRoot);

// "HomeView/Btn_StartGame": children by name from the root, a segment also matching
// a "(Clone)" copy and preferring an active object among namesakes. A bare name is
// the first active object of that name under the root (depth-first), else the first
// inactive one. nullptr when nothing matches.
GameObject* FindByPath(GameObject* uiRoot, std::string_view path);
// The path of `obj` from the root, as the dump writes it ("" for the root itself).
std::string PathFrom(const GameObject* uiRoot, const GameObject* obj);

}  // namespace engine::ui
