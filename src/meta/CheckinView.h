#pragma once
// The weekly sign-in board, the check-in screen's second page: the seven days of
// the current calendar week (Monday first) with their shades and marks, the streak
// of signed days up to today and seven streak rewards, each with a claimable, taken
// and not-yet-reached look. Every daily check-in signs today on the board; the
// daily reset clears the board when a new week has begun. Streak reward k pays the
// gold amount of check-in row k + 6. Its template is saved hidden.
#include <array>
#include <vector>

#include "engine/time/device_clock.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class CheckinView final : public WidgetComponent {
 public:
  static constexpr int kDays = 7;
  // Check-in table row of streak reward k is k + kRewardRowOffset.
  static constexpr int kRewardRowOffset = 6;

  engine::Ref<engine::ui::Button> Btn_Aword;
  engine::Ref<engine::ui::Text> CheckInDayNum;
  engine::Ref<engine::ui::Image> img_Close;
  engine::Ref<engine::ui::Button> btn_TabDaily;
  std::vector<engine::Ref<engine::ui::Text>> dayArry;       // DayNum1..DayNum7
  std::vector<engine::Ref<engine::ui::Image>> grayArry;     // DayGray1..DayGray7
  std::vector<engine::Ref<engine::ui::Image>> sureArry;     // DaySure1..DaySure7
  std::vector<engine::Ref<engine::ui::Image>> BtnGold;      // CheckInBtn1..CheckInBtn7: claimable
  std::vector<engine::Ref<engine::ui::Image>> notHaveGold;  // CheckInGray1..CheckInGray7: taken
  std::vector<engine::Ref<engine::ui::Image>> GoldHave;     // CheckInSure1..CheckInSure7: not reached
  std::vector<engine::Ref<engine::ui::Text>> TxtGold;       // GetCheckInAword1..GetCheckInAword7

  int singInNum = 0;  // the streak
  bool canSingIn = false;
  std::array<bool, kDays> GoldCangetArry{};

  static CheckinView* Instance();
  static void Init();
  // Binds the sign-in button, the streak rewards, the tab and the close control.
  void InstanceInit();
  // Shows the board drawn from today's week.
  void ToShow();
  void ToHide();
  // Clears the board: no day signed, no streak reward taken.
  static void RefrishSingIn();
  // Clears the streak rewards taken.
  static void RefrishDown();
  // Pays streak reward num (1 to 7) if it is claimable.
  void GetGold(int num);
  // The board's sign-in: today's check-in, which signs today.
  void SignIn();
  // The tab back to the daily page.
  void ShowDailyPage();

  // Monday 0 .. Sunday 6.
  static int WeekdayIndex(const engine::DateTime& day);
  // Signed days from today back towards Monday; today itself may still be unsigned.
  static int Streak(const std::array<bool, kDays>& signedDays, int today);
  // Signs today on the board. A streak that broke starts over with its rewards to take again.
  static void SignToday();
  // The two check-in pages are drawn over the home screen, which the missions panel
  // brings to the front when it opens: a page below it moves to just above it.
  static void RaiseAboveHome(engine::GameObject* page);
  // Either check-in page closed (or hidden, `closing` false): the home red dot
  // refreshed and, on a first run, the tutorial begun.
  static void CheckInPutAway(bool closing);

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
