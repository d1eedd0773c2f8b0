#pragma once
// Start-up of src/ui: registers the folder's component types by the names templates
// use, its singletons' teardown hooks and the creators of its views for
// UIManager.Init. Called once per process, before any World instantiates a
// template, from RegisterGameComponents.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/teardown.h"
#include "ui/UIManager.h"
#include "ui/ViewPattern.h"

namespace holdout {
void RegisterUiModule();

// A view class: its component type under its name, its Instance cleared with every
// World, and (when UIManager.Init makes it) its Init as the creator of that name.
template <class T>
void RegisterView(const std::string& name, bool createdByInit) {
  engine::ComponentRegistry::Register<T>(name);
  engine::ResetAtTeardown("view " + name, [] { ViewSlot<T>::Reset(); });
  if (createdByInit)
    UIManager::RegisterViewCreator(name, []() -> engine::Component* {
      T::Init();
      return T::Instance();
    });
}
}  // namespace holdout
