/*
 * Routes the home screen's button presses to the battle, the settings or the meta screens, and
 * draws the red dots from the save. Init creates the view, binds its buttons and shows it; showing
 * starts the music and recomputes the dots, which are not updated by themselves when the save
 * changes later. ArmoryViewIsOpen ties the showcase buttons to ToHide: it tells a press whether to
 * open, switch or close, and tells hiding whether there is an armory to take along. Calls to the
 * meta screens are skipped while none are installed.
 */
#include "ui/HomeView.h"

#include "battle/GameManager.h"
#include "data/GameDataManager.h"
#include "engine/time/device_clock.h"
#include "engine/ui/pointer_listener.h"
#include "platform/SoundManager.h"
#include "ui/BattleView.h"
#include "ui/GameGuideView.h"
#include "ui/IMetaScreens.h"
#include "ui/SettingView.h"
#include "ui/UIManager.h"
#include "ui/ViewPattern.h"

namespace holdout {

HomeView* HomeView::Instance() { return ViewSlot<HomeView>::Get(); }

void HomeView::Init() {
  auto* view = InstantiateView<HomeView>("UI/HomeView", UiRootObject(), "HomeView");
  ViewSlot<HomeView>::Set(view);
  view->InstanceInit();
  view->ToShow();
}

void HomeView::OnClickStartGame() {
  SoundManager::Instance().PlaySound(SoundManager::StartGame);
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->LoadChapterConfig();
  gm->LoadScene(false);
  GameGuideView* guide = GameGuideView::Instance();
  if (!guide) return;
  const int chapter = GameDataManager::gameSave.currPushLevel;
  if (gm->needCombatGuide) {
    // The HUD has just opened the aiming lesson; this takes it to its text.
    guide->NextStep();
  } else if (gm->needMolotovGuide && chapter == 2) {
    // The item is added before its guide starts, so the player has one to use. Loading the guide
    // rewinds the steps, and NextStep then puts the first of them on screen.
    GameDataManager::AddCombatItem(ECombatItemType::Molotov, 1);
    guide->LoadMolotovGuide();
    guide->ToShow();
    guide->NextStep();
  } else if (gm->needLandmineGuide && chapter == 3) {
    GameDataManager::AddCombatItem(ECombatItemType::Landmine, 1);
    guide->LoadLandmineGuide();
    guide->ToShow();
    guide->NextStep();
  } else {
    // No guide ran and no item was added here, so the HUD's count needs no refresh.
    return;
  }
  if (BattleView* hud = BattleView::Instance()) hud->UpdateGrenadeCount();
}

void HomeView::InstanceInit() {
  if (engine::ui::Button* start = Btn_StartGame.get()) {
    // The handler holds a Ref and checks it at each click, so a click that finds the view gone
    // does nothing.
    const engine::Ref<HomeView> self(this);
    engine::ui::PointerListener::Get(start->gameObject())->onClick = [self](engine::ui::PointerEventData&) {
      if (HomeView* v = self.get()) v->OnClickStartGame();
    };
  }
  BindShowcaseButtons();
  // Skips a button that was not bound. The handler is assigned, so setting another one on the same
  // button replaces it.
  auto onClick = [](engine::ui::Button* button, auto fn) {
    if (button) engine::ui::PointerListener::Get(button->gameObject())->onClick = fn;
  };
  onClick(Btn_Ranking.get(), [ref = engine::Ref<HomeView>(this)](engine::ui::PointerEventData&) {
    if (HomeView* v = ref.get()) v->Open_MilitaryRank();
  });
  onClick(Btn_Lottery.get(), [](engine::ui::PointerEventData&) {
    if (IMetaScreens* meta = UIManager::MetaScreens()) meta->ShowLottery();
  });
  onClick(Btn_Quest.get(), [ref = engine::Ref<HomeView>(this)](engine::ui::PointerEventData&) {
    if (HomeView* v = ref.get()) v->OnClickQuest();
  });
  onClick(Btn_Checkin.get(), [ref = engine::Ref<HomeView>(this)](engine::ui::PointerEventData&) {
    if (HomeView* v = ref.get()) v->Open_Checking();
  });
  onClick(btn_ItemShop.get(), [ref = engine::Ref<HomeView>(this)](engine::ui::PointerEventData& e) {
    if (HomeView* v = ref.get()) v->OnClickItemShop(e);
  });
  onClick(btn_Setting.get(), [ref = engine::Ref<HomeView>(this)](engine::ui::PointerEventData&) {
    if (HomeView* v = ref.get()) v->OnClickSetting();
  });
  // Sharing and the test console have no place in this build.
  for (engine::ui::Button* unused : {Btn_Share.get(), Btn_GM.get()})
    if (unused) unused->gameObject()->SetActive(false);
}

void HomeView::OnClickSetting() {
  if (SettingView* settings = SettingView::Instance()) settings->ToShow();
}

void HomeView::OnClickItemShop(engine::ui::PointerEventData&) {
  if (IMetaScreens* meta = UIManager::MetaScreens()) meta->ToggleItemShop();
}

void HomeView::OnClickQuest() {
  if (IMetaScreens* meta = UIManager::MetaScreens()) meta->ToggleMissions();
}

void HomeView::Open_Checking() {
  if (IMetaScreens* meta = UIManager::MetaScreens()) meta->ShowCheckingView2();
}

void HomeView::ToShow() {
  SetShown(true);
  SoundManager::Instance().PlayBGM(SoundManager::clip_Bgm_HomeView);
  // Every dot from the save as it is now: left as the template drew them, the wheel's
  // and the check-in's would claim something to collect until their screens close.
  CheckRedPoint_Mission();
  CheckRedPoint_Lottery();
  CheckRedPoint_CheckIn();
  CheckRedPoint_Armory();
}

void HomeView::CheckRedPoint_Armory() {
  if (auto* dot = img_RedPointArmory.get()) dot->SetEnabled(false);
}

void HomeView::ToHide() {
  SetShown(false);
  SoundManager::Instance().StopBGM();
  // The armory opened from here goes with the home screen (a battle is starting).
  if (ArmoryViewIsOpen) {
    if (IMetaScreens* meta = UIManager::MetaScreens()) meta->HideArmory();
    ArmoryViewIsOpen = false;
    LightShowcase(-1);
  }
}

// These listeners are added rather than assigned, so this must run once per view: bound twice, one
// press would open the armory and close it again.
void HomeView::BindShowcaseButtons() {
  if (auto* b = Btn_HandsGun.get()) b->onClick.AddListener([this] { HandsGun(); });
  if (auto* b = Btn_ShanDanGun.get()) b->onClick.AddListener([this] { ShanDanGun(); });
  if (auto* b = Btn_AKGun.get()) b->onClick.AddListener([this] { AKGun(); });
}

// List and highlight run in opposite directions: list 3 lights gun1 (index 0), list 1 lights gun3
// (index 2).
void HomeView::HandsGun() { ShowcaseButton(3, 0); }
void HomeView::ShanDanGun() { ShowcaseButton(2, 1); }
void HomeView::AKGun() { ShowcaseButton(1, 2); }

// With list 3 open, HandsGun finds its own list and closes the armory, while AKGun hides it and
// shows it again on list 1 with gun3 lit.
void HomeView::ShowcaseButton(int list, int highlight) {
  IMetaScreens* meta = UIManager::MetaScreens();
  if (!meta) return;
  // The flag has to be asked first, since ArmoryGunType still gives the last list after the armory
  // has closed.
  if (ArmoryViewIsOpen) {
    const int open = meta->ArmoryGunType();
    meta->HideArmory();
    if (open == list) {
      ArmoryViewIsOpen = false;
      LightShowcase(-1);
      return;
    }
  }
  meta->ShowArmory(list);
  ArmoryViewIsOpen = true;
  LightShowcase(highlight);
}

// Sets all three on every call, so the earlier highlight goes off without being remembered; -1
// matches no index.
void HomeView::LightShowcase(int highlight) {
  const engine::Ref<engine::ui::Image>* highlights[] = {&gun1, &gun2, &gun3};
  for (int i = 0; i < 3; ++i)
    if (auto* img = highlights[i]->get()) img->gameObject()->SetActive(i == highlight);
}

void HomeView::Open_MilitaryRank() {
  if (IMetaScreens* meta = UIManager::MetaScreens()) meta->ShowMilitaryRank();
}

void HomeView::CheckRedPoint_Lottery() {
  const GameSave& save = GameDataManager::gameSave;
  // With no free spin and 2 extra ones, 99 diamonds leave the dot off and 100 turn it on.
  const bool spinWaiting = save.freeLotteryCount > 0 || (save.videoLotteryCount > 0 && save.diamond >= 100);
  if (auto* dot = img_RedPointLottery.get()) dot->SetEnabled(spinWaiting);
}

void HomeView::CheckRedPoint_Mission() {
  engine::GameObject* dot = img_RedPointQuest ? img_RedPointQuest->gameObject() : nullptr;
  if (!dot) return;
  dot->SetActive(false);
  for (const auto& m : GameDataManager::gameSave.missionArray) {
    // Progress past the total still counts as complete, 5 of 3 for instance; empty entries are
    // skipped, and one match is enough.
    if (m && m->currProgress >= m->totalProgress && !m->isGetReward) {
      dot->SetActive(true);
      return;
    }
  }
}

void HomeView::CheckRedPoint_CheckIn() {
  auto* dot = img_RedPointCheckIn.get();
  if (!dot) return;
  dot->SetEnabled(false);
  const auto* clock = engine::DeviceClock::Current();
  // Sunday comes as 0 and gives (0 + 6) % 7 = 6, Monday as 1 gives 0. Adding 6 instead of
  // subtracting 1 keeps the index from going negative on Sunday. Without a clock, Monday's entry
  // is used.
  const int today = clock ? (clock->Now().DayOfWeek() + 6) % 7 : 0;  // Monday 0 .. Sunday 6
  if (!GameDataManager::gameSave.SignInArray[static_cast<size_t>(today)]) dot->SetEnabled(true);
}

void HomeView::BindWidgets(Widgets& w) {
  w("BloodStrip_MilitaryRankTime", BloodStrip_MilitaryRankTime);
  w("Btn_Armory", Btn_Armory);
  w("Btn_StartGame", Btn_StartGame);
  w("Btn_Ranking", Btn_Ranking);
  w("Btn_Checkin", Btn_Checkin);
  w("Btn_Quest", Btn_Quest);
  w("Btn_Lottery", Btn_Lottery);
  w("Btn_Share", Btn_Share);
  w("Btn_GM", Btn_GM);
  w("img_RedPointArmory", img_RedPointArmory);
  w("img_RedPointLottery", img_RedPointLottery);
  w("img_RedPointQuest", img_RedPointQuest);
  w("img_RedPointCheckIn", img_RedPointCheckIn);
  w("btn_Setting", btn_Setting);
  w("btn_ItemShop", btn_ItemShop);
  w("gun1", gun1);
  w("gun2", gun2);
  w("gun3", gun3);
  w("Btn_HandsGun", Btn_HandsGun);
  w("Btn_ShanDanGun", Btn_ShanDanGun);
  w("Btn_AKGun", Btn_AKGun);
}

}  // namespace holdout
