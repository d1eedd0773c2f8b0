/*
 * Builds one overlay view, hides it at once and keeps it in the slot Instance reads, so later
 * callers merely switch it on, in front, or off.
 */
#include "ui/LoadingView.h"

#include "engine/core/game_object.h"
#include "ui/ViewPattern.h"

namespace holdout {

LoadingView* LoadingView::Instance() { return ViewSlot<LoadingView>::Get(); }

void LoadingView::Init() {
  auto* view = InstantiateView<LoadingView>("UI/LoadingView", UiRootObject(), "LoadingView");
  ViewSlot<LoadingView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void LoadingView::ToShow() {
  SetShown(true);
  gameObject()->SetAsLastSibling();
}

void LoadingView::ToHide() { SetShown(false); }

}  // namespace holdout
