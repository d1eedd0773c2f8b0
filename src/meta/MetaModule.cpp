/*
 * Pairs this folder's view and component classes with string names, then hands the ui layer its
 * MetaScreens object. Screens go through RegisterView, while the row classes and CenterOnChild go
 * straight to the engine's component registry.
 */
#include "meta/MetaModule.h"

#include "meta/ArmoryView.h"
#include "meta/CenterOnChild.h"
#include "meta/CheckinView.h"
#include "meta/CheckingView2.h"
#include "meta/ItemShopRender.h"
#include "meta/ItemShopView.h"
#include "meta/LotteryRewardView.h"
#include "meta/LotteryView.h"
#include "meta/MetaScreens.h"
#include "meta/MilitaryRankRender.h"
#include "meta/MilitaryRankView.h"
#include "meta/MissionRender.h"
#include "meta/MissionView.h"
#include "meta/TomorrowGiftView.h"
#include "ui/UiModule.h"

namespace holdout {

void RegisterMetaModule() {
  RegisterView<CheckinView>("CheckinView", true);
  RegisterView<TomorrowGiftView>("TomorrowGiftView", true);
  RegisterView<MilitaryRankView>("MilitaryRankView", true);
  RegisterView<ArmoryView>("ArmoryView", true);
  RegisterView<MissionView>("MissionView", true);
  RegisterView<ItemShopView>("ItemShopView", true);
  RegisterView<CheckingView2>("CheckingView2", true);
  // The wheel and its prize panel are UIManager's late views.
  RegisterView<LotteryView>("LotteryView", true);
  RegisterView<LotteryRewardView>("LotteryRewardView", true);
  // These have no RegisterView entry. The rank and mission rows, for instance, are made by their
  // views as often as a list needs them, not once as a screen.
  engine::ComponentRegistry::Register<CenterOnChild>("CenterOnChild");
  engine::ComponentRegistry::Register<MilitaryRankRender>("MilitaryRankRender");
  engine::ComponentRegistry::Register<MissionRender>("MissionRender");
  engine::ComponentRegistry::Register<ItemShopRender>("ItemShopRender");
  // Get() returns a function-local static, so this pointer stays valid after the function returns.
  UIManager::SetMetaScreens(&MetaScreens::Get());
}

}  // namespace holdout
