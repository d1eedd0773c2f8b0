#pragma once
// The revive offer after the last heart is lost, once per battle: a six-second
// countdown over the paused battle, the diamond price of the day's next revive, and
// two ways back, diamonds or a video. Letting it lapse is the defeat. Created hidden.
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/ViewBase.h"

namespace holdout {

class ResurrectionView final : public ViewBase {
 public:
  // The countdown shows 5 down to 0 at one-second steps and lapses a second later.
  static constexpr int kCountdownStart = 5;

  engine::Ref<engine::ui::Button> Btn_UseDiamon;
  engine::Ref<engine::ui::Button> ButtonSeeMovie;
  engine::Ref<engine::ui::Text> Txt_Time;
  engine::Ref<engine::ui::Text> Txt_DiamonNum;

  static ResurrectionView* Instance();
  static void Init();
  // Binds the diamond and the video buttons.
  void InstanceInit();
  // Opens the offer, starts its countdown and pauses the battle.
  void ToShow();
  // Closes it and stops the countdown.
  void ToHide();

  int secondsLeft() const { return NowTime; }
  int price() const { return CostNum; }
  bool showingMovie() const { return bShowingMovie; }
  // The price of the k-th revive of the day (k = the save's resurrectionCount): the
  // relive table's row k, its last row beyond it; 0 when the table is empty.
  static int PriceFor(int resurrectionCount);

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void useDiamon();
  void SeeMovie();
  void seemoviefunction();
  // Every heart back, the battle on, and the revive counted.
  void Revive();
  void RefrishTime();
  void IsGAMEOVER();
  void ReviveFail();

  int NowTime = 0;
  bool bShowingMovie = false;
  int CostNum = 0;
};

}  // namespace holdout
