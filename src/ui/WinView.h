#pragma once
// The result screen over the battle HUD when a battle ends, won or lost: headshots,
// kills, and the gold and diamonds earned counting up, and the ways on: home, again
// (after a defeat), next (after a victory), and a video for the earnings once more.
// When its opening animation has played it checks for the new-recruit gift. Created
// hidden.
#include <string>

#include "engine/core/handle.h"
#include "engine/scene3d/animation.h"
#include "engine/time/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class WinView final : public WidgetComponent {
 public:
  static constexpr int kCountUpSteps = 10;
  static constexpr double kCountUpStepSeconds = 0.05;
  // The opening clip on the view's own object.
  static constexpr const char* kOpenClip = "ani_Open";

  engine::Ref<engine::ui::Text> txt_WinLose;
  engine::Ref<engine::ui::Text> txt_num1;
  engine::Ref<engine::ui::Text> txt_num2;
  engine::Ref<engine::ui::Text> txt_num3;
  engine::Ref<engine::ui::Text> txt_num4;
  engine::Ref<engine::ui::Button> Btn_GoHome;
  engine::Ref<engine::ui::Button> Btn_SeeMovie;
  engine::Ref<engine::ui::Button> Btn_next;
  engine::Ref<engine::ui::Button> Btn_again;

  static WinView* Instance();
  static void Init();
  // Binds the four buttons.
  void InstanceInit();
  // Opens over the HUD with this battle's figures; the caller paused the battle.
  void ToShow(int KilHeadNum, int KilNum, int earnedGold, int earnedDiamond, bool iswin);
  void ToHide();

  void Click_GoHome();
  // Both play the current chapter: the next one after a victory (already advanced),
  // the same one after a defeat.
  void Click_Again();
  void Click_Next();
  // A rewarded video; on success the earnings are paid once more and the player goes home.
  void Click_SeeMovie();
  // The new-recruit gift from chapter 2 on for a player without the gun "R1895".
  void DelayFunction();

  int nowGold() const { return NowGold; }
  int nowDiamond() const { return NowDiamond; }

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void nextChanlenge();
  engine::Routine CountUp(engine::Ref<engine::ui::Text> text, int endValue);
  engine::Routine AfterOpening(double seconds);
  static void SetButtonEnabled(engine::ui::Button* button, bool enabled);

  int NowDiamond = 0;
  int NowGold = 0;
};

}  // namespace holdout
