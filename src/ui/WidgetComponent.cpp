/*
 * Binds a component's widgets through a recorder, clearing the old record first so a repeated Bind
 * leaves no duplicates.
 */
#include "ui/WidgetComponent.h"

#include "engine/core/game_object.h"

namespace holdout {

void WidgetComponent::Bind(engine::Binder& binder) {
  boundFields_.clear();
  Widgets w(binder, boundFields_);
  BindWidgets(w);
}

void WidgetComponent::SetShown(bool shown) {
  if (engine::GameObject* o = gameObject()) o->SetActive(shown);
}

}  // namespace holdout
