#pragma once
namespace engine::ui {
// Registers the UI component types by the names templates use ("Canvas", "Image",
// "Text", "Button", ...) and the resets of the canvas list and the sprite cache.
// Called from RegisterEngineComponents.
void RegisterUiModule();
}  // namespace engine::ui
