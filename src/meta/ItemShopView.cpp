/*
 * Opens and closes the item shop and ties it to a running battle. ToShowInBattle stores the HUD's
 * hook and pauses; a purchase row calls RefreshHud, which runs that hook; ToHide drops it and
 * resumes the battle if the HUD is in view. A shop opened with plain ToShow has no hook, so
 * RefreshHud does nothing.
 */
#include "meta/ItemShopView.h"

#include "battle/GameManager.h"
#include "engine/core/game_object.h"
#include "engine/ui/pointer_listener.h"
#include "ui/BattleView.h"
#include "ui/CurrencyView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

bool BattleHudShown() {
  BattleView* hud = BattleView::Instance();
  return hud && hud->gameObject()->activeInHierarchy();
}

}  // namespace

ItemShopView* ItemShopView::Instance() { return ViewSlot<ItemShopView>::Get(); }

void ItemShopView::Init() {
  auto* view = InstantiateView<ItemShopView>("UI/ItemShopView", UiRootObject(), "ItemShopView");
  ViewSlot<ItemShopView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void ItemShopView::InstanceInit() {
  if (auto* close = img_Close.get())
    engine::ui::PointerListener::Get(close->gameObject())->onClick =
        [ref = engine::Ref<ItemShopView>(this)](engine::ui::PointerEventData& e) {
          if (ItemShopView* v = ref.get()) v->ToHide(e);
        };
}

void ItemShopView::ToShow() {
  SetShown(true);
  isOpen_ = true;
  SetTopLayer();
  // The wallet stays in sight above the dim while diamonds are spent.
  if (CurrencyView* bar = CurrencyView::Instance()) bar->SetTopLayer();
}

void ItemShopView::ToShowInBattle(std::function<void()> itemsChanged) {
  ToShow();
  itemsChanged_ = std::move(itemsChanged);
  if (GameManager* battle = GameManager::Instance()) battle->PauseGame();
}

void ItemShopView::ToHide() {
  SetShown(false);
  isOpen_ = false;
  itemsChanged_ = {};
  // The HUD's visibility decides, not how the shop was opened, so closing over home leaves the
  // battle alone.
  if (BattleHudShown())
    if (GameManager* battle = GameManager::Instance()) battle->GameContinue();
}

void ItemShopView::SwitchShowOrHide() {
  if (isOpen_)
    ToHide();
  else
    ToShow();
}

void ItemShopView::RefreshHud() {
  if (itemsChanged_) {
    // ToHide empties itemsChanged_, which would destroy the callable while it still runs; the copy
    // outlives the call.
    auto hook = itemsChanged_;  // it may close the shop
    hook();
  }
}

void ItemShopView::BindWidgets(Widgets& w) { w("img_Close", img_Close); }

}  // namespace holdout
