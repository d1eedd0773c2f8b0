/*
 * Finds and reads UI objects for the automation runner. Lookup and dump both begin at the main
 * canvas's object and give null without one, while the centre and text readers work on the object
 * handed to them.
 */
#include "app/automation_ui.h"

#include <nlohmann/json.hpp>

#include "engine/ui/ui.h"

namespace holdout::automation {
namespace {

engine::GameObject* UiRoot(engine::World& world) {
  (void)world;  // the canvas list is the current World's
  engine::ui::Canvas* main = engine::ui::Canvas::Main();
  return main ? main->gameObject() : nullptr;
}

}  // namespace

engine::GameObject* FindUiObject(engine::World& world, std::string_view path) {
  engine::GameObject* root = UiRoot(world);
  if (!root || path.empty()) return nullptr;
  return engine::ui::FindByPath(root, path);
}

std::optional<glm::vec2> ScreenCentre(engine::GameObject& obj) {
  // The centre is asked for only once the object is known to belong to a canvas.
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
