#pragma once
// The weekly sign-in board: the seven days of the current week (Monday first) with
// their shades and marks, the streak text and seven streak rewards, each with a
// claimable, taken and not-yet-reached look. Its template is saved hidden.
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class CheckinView : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Button> Btn_Aword;
  engine::Ref<engine::ui::Text> CheckInDayNum;
  engine::Ref<engine::ui::Image> img_Close;
  std::vector<engine::Ref<engine::ui::Text>> dayArry;       // DayNum1..DayNum7
  std::vector<engine::Ref<engine::ui::Image>> grayArry;     // DayGray1..DayGray7
  std::vector<engine::Ref<engine::ui::Image>> sureArry;     // DaySure1..DaySure7
  std::vector<engine::Ref<engine::ui::Image>> BtnGold;      // CheckInBtn1..CheckInBtn7
  std::vector<engine::Ref<engine::ui::Image>> notHaveGold;  // CheckInGray1..CheckInGray7
  std::vector<engine::Ref<engine::ui::Image>> GoldHave;     // CheckInSure1..CheckInSure7
  std::vector<engine::Ref<engine::ui::Text>> TxtGold;       // GetCheckInAword1..GetCheckInAword7

  static CheckinView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
