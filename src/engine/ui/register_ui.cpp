/*
 * Binds the UI component types to their registered names and hands the module's shared state to
 * the teardown step. The registrations and the resets are set up in a single call; the resets are
 * passed as function pointers, so none of them runs here.
 */
#include "engine/ui/register_ui.h"

#include "engine/core/registry.h"
#include "engine/core/teardown.h"
#include "engine/ui/focus.h"
#include "engine/ui/ui.h"

namespace engine::ui {

void RegisterUiModule() {
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<RectMask2D>("RectMask2D");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<Slider>("Slider");
  ComponentRegistry::Register<FocusScope>("FocusScope");
  ComponentRegistry::Register<ScrollRect>("ScrollRect");
  ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
  ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
  ComponentRegistry::Register<PointerListener>("PointerListener");
  // The registered name differs from the class name here; settings must say "EventSystem".
  ComponentRegistry::Register<EventSystemComponent>("EventSystem");
  // These clear state that is held outside single components and would otherwise outlast them.
  ResetAtTeardown("engine.ui.canvas", &Canvas::ResetList);
  ResetAtTeardown("engine.ui.frames", &ForgetFrames);
  ResetAtTeardown("engine.ui.focus_scopes", &FocusScope::ResetList);
  ResetAtTeardown("engine.ui.sprites", &ResetSpriteCache);
}

}  // namespace engine::ui
