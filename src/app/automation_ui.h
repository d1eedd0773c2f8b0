#pragma once
// The automation runner's view of the UI: finding objects by path from the UI
// root, where they sit on screen, what they show, and the canvas dump. Read-only;
// every call looks at the current state of the World's canvas.
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/world.h"

namespace holdout::automation {

// The object at `path` from the UI root ("HomeView/Btn_Start"); a bare name finds
// the first active object of that name, or else the first inactive one. None when
// there is no UI root or no such object.
engine::GameObject* FindUiObject(engine::World& world, std::string_view path);
// Centre of the object's rectangle in screen pixels (origin bottom-left).
std::optional<glm::vec2> ScreenCentre(engine::GameObject& obj);
// The text the object's Text widget shows; none when it has no Text widget.
std::optional<std::string> TextOf(engine::GameObject& obj);
// Every object of the canvas; null when there is no canvas.
nlohmann::ordered_json DumpUi(engine::World& world);

}  // namespace holdout::automation
