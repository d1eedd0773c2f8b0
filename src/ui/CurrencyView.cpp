/*
 * Writes the wallet's gold and diamonds into two texts, once when Init creates the bar and again
 * on each currency change or ToShow.
 */
#include "ui/CurrencyView.h"

#include "data/GameDataManager.h"
#include "data/Util.h"
#include "ui/ViewPattern.h"

namespace holdout {

CurrencyView* CurrencyView::Instance() { return ViewSlot<CurrencyView>::Get(); }

void CurrencyView::Init() {
  auto* view = InstantiateView<CurrencyView>("UI/CurrencyView", UiRootObject(), "CurrencyView");
  ViewSlot<CurrencyView>::Set(view);
  view->UpdateCurrency();
  // Every change of the wallet shows at once; the listener goes with the save's state.
  GameDataManager::SubscribeCurrencyChanged([] {
    // The listener looks the bar up when it is called instead of capturing view, and does nothing
    // if there is none.
    if (CurrencyView* bar = Instance()) bar->UpdateCurrency();
  });
}

void CurrencyView::UpdateCurrency() {
  if (auto* t = txt_Gold.get()) t->SetText(Util::GetGoldText(static_cast<float>(GameDataManager::Gold())));
  if (auto* t = txt_Diamond.get()) t->SetText(Util::GetGoldText(static_cast<float>(GameDataManager::Diamond())));
}

void CurrencyView::ToShow() { UpdateCurrency(); }

void CurrencyView::BindWidgets(Widgets& w) {
  w("txt_Gold", txt_Gold);
  w("txt_Diamond", txt_Diamond);
}

}  // namespace holdout
