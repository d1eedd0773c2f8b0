#pragma once
// The daily check-in screen (template "UI/CheckingView1"): the seven days of the
// cycle with their rewards and marks, the check-in button, the three cumulative gun
// awards (taken by watching a rewarded video) and their panel View2. Its second
// page, behind the tab btn_TabWeekly, is the weekly sign-in board (CheckinView).
// Its template is saved hidden; closing it may start the first-run tutorial.
#include <memory>
#include <vector>

#include "data/ConfigRows.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class CheckingView2 final : public WidgetComponent {
 public:
  // Gold and diamonds in the check-in table's RewardID column.
  static constexpr int kGoldId = 310200;
  static constexpr int kDiamondId = 310100;

  engine::Ref<engine::ui::Button> Btn_Checking;
  engine::Ref<engine::ui::Button> Btn_SuperAwake1;
  engine::Ref<engine::ui::Button> Btn_SuperAwake2;
  engine::Ref<engine::ui::Button> Btn_SuperAwake3;
  engine::ObjectRef Left;
  engine::ObjectRef View2;
  engine::Ref<engine::ui::Text> Txt_2Tital;
  engine::Ref<engine::ui::Text> Txt_Name;
  engine::Ref<engine::ui::Image> Img_Weapen;
  engine::Ref<engine::ui::Button> Btn_2View;
  engine::Ref<engine::ui::Image> img_Close;
  engine::Ref<engine::ui::Image> img_CloseView2;
  engine::Ref<engine::ui::Button> btn_TabWeekly;
  std::vector<engine::Ref<engine::ui::Text>> Txt_Day;   // Txt_Day1..Txt_Day7
  std::vector<engine::Ref<engine::ui::Image>> Img_Day;  // Img_Day1..Img_Day7

  // The award shown in View2 (1 to 3) and its gun.
  int NowNum = 0;
  std::shared_ptr<GunConfig> NowGun;

  static CheckingView2* Instance();
  static void Init();
  // Binds the buttons (the day widgets are gathered by the binding).
  void InitUi();
  // Fills the cycle's amounts, shows the screen and redraws it.
  void ToShow();
  // Closes the screen; on a first run this starts the tutorial.
  void ToHide();
  // Today's check-in: pays the cycle's day, signs the weekly board, counts the day.
  void Btn_CheckIng();
  // The panel of cumulative award num (1 to 3): a claim once reached, else a preview.
  void Open2View(int num);
  // Claims the award in the panel through a rewarded video.
  void Btn_SuperAward();
  // Hides the award panel.
  void Close();
  // Redraws the marks and award buttons, and offers the first award reached and not taken.
  void RefrishUi();
  // The tab to the weekly board: this page goes, the board comes, nothing else runs.
  void ShowWeeklyBoard();

  // An open screen follows the daily reset: past midnight the check-in opens again.
  void Update() override;

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  std::vector<engine::ui::Button*> AwardButtons() const;
};

}  // namespace holdout
