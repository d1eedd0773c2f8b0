#pragma once
// The home screen between battles, drawn over the map: the start button (with the
// tutorial's marker "RP"), the buttons to the other screens with their red dots,
// and the three showcase buttons that open the armory on one weapon slot each,
// with their highlights gun1..gun3. The home music plays while it is shown.
// Created shown; a battle hides it.
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/ViewBase.h"

namespace holdout {

class HomeView final : public ViewBase {
 public:
  engine::Ref<engine::ui::Image> BloodStrip_MilitaryRankTime;
  engine::Ref<engine::ui::Button> Btn_Armory;
  engine::Ref<engine::ui::Button> Btn_StartGame;
  engine::Ref<engine::ui::Button> Btn_Ranking;
  engine::Ref<engine::ui::Button> Btn_Checkin;
  engine::Ref<engine::ui::Button> Btn_Quest;
  engine::Ref<engine::ui::Button> Btn_Lottery;
  engine::Ref<engine::ui::Button> Btn_Share;
  engine::Ref<engine::ui::Button> Btn_GM;
  engine::Ref<engine::ui::Image> img_RedPointArmory;
  engine::Ref<engine::ui::Image> img_RedPointLottery;
  engine::Ref<engine::ui::Image> img_RedPointQuest;
  engine::Ref<engine::ui::Image> img_RedPointCheckIn;
  engine::Ref<engine::ui::Button> btn_Setting;
  engine::Ref<engine::ui::Button> btn_ItemShop;
  bool ArmoryViewIsOpen = false;
  engine::Ref<engine::ui::Image> gun1;
  engine::Ref<engine::ui::Image> gun2;
  engine::Ref<engine::ui::Image> gun3;
  // The showcase buttons (armory lists 3, 2 and 1).
  engine::Ref<engine::ui::Button> Btn_HandsGun;
  engine::Ref<engine::ui::Button> Btn_ShanDanGun;
  engine::Ref<engine::ui::Button> Btn_AKGun;

  static HomeView* Instance();
  static void Init();
  // Binds the buttons to the screens they open; the share and test buttons stay hidden.
  void InstanceInit();
  // The quest button: slides the daily-missions panel in or out.
  void OnClickQuest();
  // The check-in button: opens the check-in screen.
  void Open_Checking();
  // Shown with the home music and the four dots brought up to date; hidden
  // without the music.
  void ToShow();
  void ToHide();
  // The showcase buttons: open the armory on their list (3, 2, 1), switch to it when
  // another list is open, close it when their own is. Hiding the home screen closes
  // the armory opened from it.
  void HandsGun();
  void ShanDanGun();
  void AKGun();
  // The start button: the current chapter's battle on its map, and the tutorial's
  // step for it (the aiming lesson, or the molotov or landmine guide of chapters 2, 3
  // with the one item it teaches).
  void OnClickStartGame();
  // The settings button: the sound and vibration switches.
  void OnClickSetting();
  // The item-shop button: opens the shop, or closes it when open.
  void OnClickItemShop(engine::ui::PointerEventData&);
  // Opens the military-rank ladder (Btn_Ranking).
  void Open_MilitaryRank();
  // The wheel's dot: on while a free spin is left, or an extra spin and 100 diamonds.
  void CheckRedPoint_Lottery();
  // The missions' red dot: shown while some mission of the day is complete and unclaimed.
  void CheckRedPoint_Mission();
  // The check-in's red dot: on while today's weekday is not signed on the weekly board.
  void CheckRedPoint_CheckIn();
  // The armory has nothing to collect: its dot stays off.
  void CheckRedPoint_Armory();

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void BindShowcaseButtons();
  void ShowcaseButton(int list, int highlight);
  // Highlight 0..2 (gun1..gun3) on and the others off; -1 all off.
  void LightShowcase(int highlight);
};

}  // namespace holdout
