#include "app/automation_ui.h"

#include "engine/ui/ui.h"

namespace holdout::automation {
namespace {

// The game has one screen-space canvas; with several, the lowest sorting order is it.
engine::GameObject* UiRoot(engine::World& world) {
  (void)world;  // the canvas list is the current World's
  const auto roots = engine::ui::Canvas::Roots();
  return roots.empty() ? nullptr : roots.front()->gameObject();
}

}  // namespace

engine::GameObject* FindUiObject(engine::World& world, std::string_view path) {
  engine::GameObject* root = UiRoot(world);
  if (!root || path.empty()) return nullptr;
  return engine::ui::FindByPath(root, path);
}

std::optional<glm::vec2> ScreenCentre(engine::GameObject& obj) {
  if (!engine::ui::CanvasOf(&obj)) return std::nullopt;
  return engine::ui::ScreenCenter(&obj);
}

std::optional<std::string> TextOf(engine::GameObject& obj) {
  if (auto* text = obj.GetComponent<engine::ui::Text>()) return text->text();
  return std::nullopt;
}

nlohmann::ordered_json DumpUi(engine::World& world) {
  engine::GameObject* root = UiRoot(world);
  if (!root) return nullptr;
  return engine::ui::DumpCanvas(root);
}

}  // namespace holdout::automation
