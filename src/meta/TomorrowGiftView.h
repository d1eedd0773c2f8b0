#pragma once
// The login-gift box on the home screen and the enlarged gift (box_GiftBG) that
// opens over everything when it is tapped. The box counts down, from the device
// clock, to the time of the next gift of the ladder; then it reads "Free" and
// pulses, and a tap opens and pays the gift. A tap before the time opens it as a
// preview that pays nothing. With the ladder used up the box hides. Created shown;
// the battle hides it and shows it again at home.
#include <memory>
#include <string>

#include "data/ConfigRows.h"
#include "engine/time/timers.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "ui/ViewBase.h"

namespace holdout {

class TomorrowGiftView final : public ViewBase {
 public:
  engine::ObjectRef box_GiftBG;
  engine::Ref<engine::ui::Text> txt_Des;
  engine::Ref<engine::ui::Image> img_Close;
  engine::ObjectRef box_Gift;
  engine::Ref<engine::ui::Image> img_Reward;
  engine::Ref<engine::ui::Text> txt_TomorrowGet;
  engine::Ref<engine::ui::Image> img_Gold;
  engine::Ref<engine::ui::Image> img_Diamond;

  static TomorrowGiftView* Instance();
  static void Init();
  void InstanceInit();
  // The closed box for the current gift, counting down; hidden when none is left.
  void ToShow();
  // Hides the box and stops its pulse.
  void ToHide();
  // The tap on the box: opens the gift, and pays it when its time has come.
  void OpenGift();
  // The countdown's one-second tick.
  void UpdateCountDown();

  bool canGetNow() const { return canGet; }

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void ShowReward(const TomorrowGiftConfig& gift);
  void Pay(const TomorrowGiftConfig& gift);
  bool IsOpen() const;

  std::string hourStr;
  std::string secStr;
  bool canGet = false;
  std::shared_ptr<TomorrowGiftConfig> todayGiftConfig;
  engine::TimerHandle timer_UpdateCountDown;
  engine::Sequence tg_Sequence;
};

}  // namespace holdout
