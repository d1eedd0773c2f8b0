/*
 * Shows the one-line message and times its hiding with a single coroutine, whose handle cor_Out
 * lets a later ToShow cancel the countdown already running.
 */
#include "ui/HintView.h"

#include "ui/ViewPattern.h"

namespace holdout {

HintView* HintView::Instance() { return ViewSlot<HintView>::Get(); }

void HintView::Init() {
  auto* view = InstantiateView<HintView>("UI/HintView", UiRootObject(), "HintView");
  ViewSlot<HintView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void HintView::ToShow(const std::string& description) {
  SetShown(true);
  SetTopLayer();
  if (auto* t = txt_Des.get()) t->SetText(description);
  if (cor_Out) StopCoroutine(cor_Out);
  cor_Out = StartCoroutine(HideLater());
}

void HintView::ToHide() { SetShown(false); }

engine::Routine HintView::HideLater() {
  co_await engine::WaitForSeconds{kShowSeconds};
  // Dropped before hiding, so the next ToShow does not try to stop a routine that has run out.
  cor_Out = {};
  ToHide();
}

void HintView::BindWidgets(Widgets& w) { w("txt_Des", txt_Des); }

}  // namespace holdout
