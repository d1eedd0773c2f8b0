/*
 * Brings a view to the front by making it the last sibling.
 */
#include "ui/ViewBase.h"

#include "engine/core/game_object.h"

namespace holdout {

void ViewBase::SetTopLayer() {
  if (engine::GameObject* o = gameObject()) o->SetAsLastSibling();
}

}  // namespace holdout
