/*
 * Turns a live UI tree into ordered JSON and resolves text paths back to objects. DumpCanvas walks
 * the canvas once and writes, for each visited object but the root, its path, active flags, two
 * rectangles and whatever its widget components expose. PathFrom builds those paths and FindByPath
 * accepts them, though namesakes share a path and the first active one then wins. The child
 * searches pass over objects being destroyed.
 */
#include "engine/ui/ui_dump.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"

namespace engine::ui {
namespace {

// Three decimals, computed in double: 0.1f is written as 0.1, where a plain widening would print
// 0.10000000149.
double Round(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

nlohmann::ordered_json RectJson(const Rect& r) {
  return nlohmann::ordered_json::array({Round(r.x), Round(r.y), Round(r.width), Round(r.height)});
}

// The length test comes first, so both compares stay in range and "Button" does not match
// "Button2(Clone)".
bool NamedLike(const GameObject* o, std::string_view name) {
  const std::string& n = o->name();
  if (n == name) return true;
  constexpr std::string_view kClone = "(Clone)";
  return n.size() == name.size() + kClone.size() && n.compare(0, name.size(), name) == 0 &&
         n.compare(name.size(), kClone.size(), kClone) == 0;
}

// Preorder search below `o`, which is not tested itself. Setting `*active` ends the whole
// recursion, while `*any` keeps the first inactive match and lets the search go on.
void FindNamed(GameObject* o, std::string_view name, GameObject** active, GameObject** any) {
  for (GameObject* c : o->children()) {
    if (*active) return;
    if (c->isDestroying()) continue;
    if (NamedLike(c, name)) {
      if (c->activeInHierarchy()) {
        *active = c;
        return;
      }
      if (!*any) *any = c;
    }
    FindNamed(c, name, active, any);
  }
}

}  // namespace

std::string PathFrom(const GameObject* root, const GameObject* obj) {
  std::vector<const GameObject*> chain;
  // Collected leaf first and reversed below. If `obj` is not under `root`, the loop runs to the
  // top of its tree and the path starts there.
  for (const GameObject* o = obj; o && o != root; o = o->parent()) chain.push_back(o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name();
  }
  return out;
}

GameObject* FindByPath(GameObject* root, std::string_view path) {
  if (!root) return nullptr;
  if (path.empty()) return root;
  if (path.find('/') == std::string_view::npos) {
    GameObject *active = nullptr, *any = nullptr;
    FindNamed(root, path, &active, &any);
    return active ? active : any;
  }
  GameObject* cur = root;
  bool first = true;
  // Each segment settles on one child without backtracking: of two "Panel" children the active one
  // is entered, even if only the other holds the next segment.
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view seg = path.substr(0, slash);
    GameObject* pick = nullptr;
    for (GameObject* c : cur->children()) {
      if (c->isDestroying() || !NamedLike(c, seg)) continue;
      if (c->activeInHierarchy()) {
        pick = c;
        break;
      }
      if (!pick) pick = c;
    }
    // A path may also start with the root's own name.
    if (!pick && first && NamedLike(root, seg)) pick = root;
    if (!pick) return nullptr;
    cur = pick;
    first = false;
    // Must come before remove_prefix: npos + 1 wraps to 0, and the last segment would be looked up
    // again.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur;
}

nlohmann::ordered_json DumpCanvas(GameObject* root) {
  nlohmann::ordered_json out;
  const CanvasSpace space = SpaceOf(root);
  out["screen"] = {space.screen.x, space.screen.y};
  out["scaleRatio"] = static_cast<double>(space.scale);
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  WalkCanvas(root, true, [&](GameObject& o, const NodeFrame& f) {
    if (&o == root) return true;
    nlohmann::ordered_json j;
    j["path"] = PathFrom(root, &o);
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["layoutRect"] = RectJson(TransformRect(f.toCanvas, f.local));
    j["screenRect"] = RectJson(TransformRect(f.toScreen, f.local));
    if (auto* g = o.GetComponent<Graphic>()) {
      const vec4 c = g->color;
      j["color"] = {Round(c.x), Round(c.y), Round(c.z), Round(c.w)};
    }
    if (auto* img = o.GetComponent<Image>()) {
      j["sprite"] = img->spriteName();
      j["imageEnabled"] = img->enabled();
      j["fillAmount"] = Round(img->fillAmount());
    }
    if (auto* t = o.GetComponent<Text>()) {
      j["text"] = t->text();
      j["textEnabled"] = t->enabled();
    }
    if (auto* s = o.GetComponent<Slider>()) j["sliderValue"] = Round(s->value());
    if (auto* sel = o.GetComponent<Selectable>()) j["interactable"] = sel->interactable();
    if (auto* sr = o.GetComponent<ScrollRect>()) {
      const vec2 p = sr->normalizedPosition();
      j["normalizedPosition"] = {Round(p.x), Round(p.y)};
    }
    objects.push_back(std::move(j));
    return true;
  });
  out["objects"] = std::move(objects);
  return out;
}

}  // namespace engine::ui
