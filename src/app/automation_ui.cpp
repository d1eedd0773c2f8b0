#include "app/automation_ui.h"

namespace holdout::automation {
namespace {

engine::GameObject* UiRoot(engine::World& world) {
  for (engine::GameObject* r : world.roots())
    if (r->rectTransform() && !r->isDestroying()) return r;
  return nullptr;
}

engine::Rect RectOf(engine::GameObject& obj, glm::ivec2 screen) {
  engine::GameObject* parent = obj.parent();
  const engine::Rect parentRect = parent && parent->rectTransform()
                                      ? RectOf(*parent, screen)
                                      : engine::Rect{0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
  return obj.rectTransform() ? obj.rectTransform()->ComputeRect(parentRect) : parentRect;
}

void DumpObject(engine::GameObject& obj, const std::string& path, nlohmann::ordered_json& out) {
  nlohmann::ordered_json o;
  o["path"] = path;
  o["active"] = obj.activeInHierarchy();
  out.push_back(std::move(o));
  for (engine::GameObject* c : obj.children()) DumpObject(*c, path + "/" + c->name(), out);
}

}  // namespace

engine::GameObject* FindUiObject(engine::World& world, std::string_view path) {
  engine::GameObject* root = UiRoot(world);
  if (!root || path.empty()) return nullptr;
  if (path.find('/') != std::string_view::npos) return root->FindChild(path);
  if (engine::GameObject* active = root->FindInDescendants(path, false)) return active;
  return root->FindInDescendants(path, true);
}

std::optional<glm::vec2> ScreenCentre(engine::GameObject& obj) {
  if (!obj.rectTransform()) return std::nullopt;
  const engine::Rect r = RectOf(obj, obj.world().input().screenSize());
  return glm::vec2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

std::optional<std::string> TextOf(engine::GameObject& obj) {
  (void)obj;
  return std::nullopt;
}

nlohmann::ordered_json DumpUi(engine::World& world) {
  engine::GameObject* root = UiRoot(world);
  if (!root) return nullptr;
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  DumpObject(*root, root->name(), objects);
  return objects;
}

}  // namespace holdout::automation
