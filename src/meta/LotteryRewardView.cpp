/*
 * Shows a lottery prize and pays it in the same call. ToShow brings the panel to the front, sets
 * icon and amount, and credits gold, diamonds or a combat item according to the id. The two
 * buttons only hide the panel, so a prize is neither lost by closing it nor paid twice by a tap.
 * Init creates the panel, binds the clicks and leaves it hidden.
 */
#include "meta/LotteryRewardView.h"

#include <iostream>
#include <optional>

#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/ui/pointer_listener.h"
#include "ui/CurrencyView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

// The combat item a prize id pays, if it is one.
std::optional<ECombatItemType> CombatItemOf(int rewardItemID) {
  // Barrier, 210400, is not among these: it has an icon but no item to credit here, so ToShow
  // counts it as unpaid.
  switch (rewardItemID) {
    case 210100: return ECombatItemType::Grenade;
    case 210200: return ECombatItemType::Molotov;
    case 210300: return ECombatItemType::Landmine;
    default: return std::nullopt;
  }
}

constexpr int kDiamondID = 310100;
constexpr int kGoldID = 310200;

}  // namespace

LotteryRewardView* LotteryRewardView::Instance() { return ViewSlot<LotteryRewardView>::Get(); }

void LotteryRewardView::Init() {
  auto* view = InstantiateView<LotteryRewardView>("UI/LotteryRewardView", UiRootObject(), "LotteryRewardView");
  ViewSlot<LotteryRewardView>::Set(view);
  // The listeners hold a Ref and test it at each tap rather than keep a bare pointer to the view.
  auto bind = [ref = engine::Ref<LotteryRewardView>(view)](engine::Component* c, bool again) {
    if (!c) return;
    engine::ui::PointerListener::Get(c->gameObject())->onClick = [ref, again](engine::ui::PointerEventData& e) {
      if (LotteryRewardView* v = ref.get()) again ? v->OnClickGetAgain(e) : v->OnClickGet(e);
    };
  };
  bind(view->Btn_RewardMore.get(), true);
  // The get button is the image's parent: the label stays tappable once the image is off.
  if (auto* image = view->Btn_Get.get(); image && image->gameObject()->parent())
    bind(image->gameObject()->parent()->GetComponent<engine::ui::Button>(), false);
  view->SetShown(false);
}

// Pays on every call, so call it once per prize; showing the same prize again would credit it
// again.
void LotteryRewardView::ToShow(int id, int count) {
  SetShown(true);
  gameObject()->SetAsLastSibling();
  // Gold and diamonds are seen arriving in the wallet above the dim.
  if (CurrencyView* bar = CurrencyView::Instance()) bar->SetTopLayer();
  rewardItemID = id;
  quantity = count;
  const std::string icon = RewardIcon(id, count);
  if (icon.empty())
    std::cout << "物品获取的ID有误" << std::endl;
  else if (auto* image = Img_Reward.get())
    image->SetSprite(icon);
  if (auto* t = Txt_RewardNum.get()) {
    std::string amount = "X";  // appended, not "X" + ...: GCC 12 mis-warns on that form
    amount += std::to_string(count);
    t->SetText(amount);
  }

  // Stays true only if one of the branches credits something; an id that none of them knows sets
  // it false, which hides the amount below.
  bool paid = true;
  if (id == kGoldID)
    GameDataManager::AddGold(count);
  else if (id == kDiamondID)
    GameDataManager::AddDiamond(count);
  else if (const auto item = CombatItemOf(id))
    GameDataManager::AddCombatItem(*item, count);
  else
    paid = false;

  if (auto* b = Btn_RewardMore.get()) b->SetEnabled(true);
  // The amount shows for whatever was paid; a prize nothing pays shows its icon alone.
  if (auto* t = Txt_RewardNum.get()) t->SetEnabled(paid);
  if (auto* image = Btn_Get.get()) image->SetEnabled(false);
}

void LotteryRewardView::ToHide() { SetShown(false); }

std::string LotteryRewardView::RewardIcon(int id, int count) {
  switch (id) {
    case 210100: return "UI_Image/LotteryView/Grenade.png";
    case 210200: return "UI_Image/LotteryView/Molotov.png";
    case 210300: return "UI_Image/LotteryView/Landmine.png";
    case 210400: return "UI_Image/LotteryView/Barrier.png";
    case kDiamondID:
      // Each limit belongs to the smaller picture: 200 diamonds give the first, 201 the second and
      // 501 the third.
      return count <= 200   ? "UI_Image/LotteryView/zuanshi.png"
             : count <= 500 ? "UI_Image/LotteryView/zuanshiduo.png"
                            : "UI_Image/LotteryView/zuanshizuiduo.png";
    case kGoldID:
      // Gold steps the same way, at 2000 and 10000: 2001 already takes the second picture.
      return count <= 2000    ? "UI_Image/LotteryView/jinbi.png"
             : count <= 10000 ? "UI_Image/LotteryView/jingbiduo.png"
                              : "UI_Image/LotteryView/jingbizuiduo.png";
    default: return {};
  }
}

void LotteryRewardView::BindWidgets(Widgets& w) {
  w("Img_Reward", Img_Reward);
  w("Txt_RewardNum", Txt_RewardNum);
  w("Btn_RewardMore", Btn_RewardMore);
  w("Btn_Get", Btn_Get);
  w("Close", Close);
}

}  // namespace holdout
