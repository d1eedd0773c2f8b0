#pragma once
// The lucky wheel: the board (img_Board) with its eight prize slots (box_Item0..7
// under box_Wheel, each a text then an icon), the pointer img_knob, the spins-left
// text and the free and diamond spin buttons. A spin draws a slot by the turntable
// weights and turns the board fourteen times and then onto that slot in 4 s; when
// it stops, the prize panel shows and pays the prize. While a spin runs every
// button of the wheel is ignored, so one spin pays once.
//
// Created hidden after the ordered views (UIManager's late views) and opened by the
// home screen's wheel button; its close button hides it again.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ConfigRows.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class LotteryView final : public WidgetComponent {
 public:
  static constexpr int kSlotCount = 8;
  static constexpr int kDiamondSpinPrice = 100;
  static constexpr float kSpinSeconds = 4.f;
  static constexpr int kFullTurns = 14 * 360;

  struct AngleRange {
    int min;
    int max;
  };

  engine::Ref<engine::ui::Image> img_Board;
  engine::ObjectRef box_Wheel;
  engine::Ref<engine::ui::Image> img_knob;
  engine::Ref<engine::ui::Text> txt_FreeLotteryCount;
  engine::Ref<engine::ui::Image> img_FreeRaffle;
  engine::Ref<engine::ui::Text> txt_FreeRaffle;
  engine::Ref<engine::ui::Image> img_VideoIcon;
  engine::Ref<engine::ui::Image> img_DiamondRaffle;
  engine::Ref<engine::ui::Image> img_Close;
  std::vector<engine::ObjectRef> slots;  // box_Item0..box_Item7

  // Board angles (degrees, counter-clockwise) that bring slot k under the pointer.
  static constexpr std::array<AngleRange, kSlotCount> rewardAngle{
      {{315, 360}, {270, 315}, {225, 270}, {180, 225}, {135, 180}, {90, 135}, {45, 90}, {0, 45}}};

  bool isRunning = false;

  static LotteryView* Instance();
  static void Init();
  // Fills the board from the turntable table and binds the three buttons.
  void InstanceInit();
  // Shows the wheel in front with its spins-left text and spin buttons.
  void ToShow();
  // Ignored during a spin; otherwise resets the knob, refreshes the home screen's
  // wheel dot and hides the wheel.
  void ToHide();
  void ToHide(engine::ui::PointerEventData&) { ToHide(); }
  // The free spin, through a rewarded video, while one is left; else the extra spin.
  void RollFree(engine::ui::PointerEventData&);
  void RollByDiamond(engine::ui::PointerEventData&);

  void ShowVideoRaffle();
  // The video for a free spin was watched: spend the free spin and spin.
  void SeeMovieFunction();
  void StartRoll();
  int getTargetAngle(int index) const;
  void OnEndRoll(const LotteryConfig& reward);

  // The slot a draw r (1 to the total weight) lands on: the first of rows 0..7 at
  // which the running sum of weights reaches r; none when the rows do not reach it.
  static std::optional<int> SlotForDraw(const std::vector<std::shared_ptr<LotteryConfig>>& rows, int r);
  // "500 Gold", "1.5k Gold": a quantity of 1000 or more in the short gold form.
  static std::string SlotText(const LotteryConfig& row);
  // The slot icon under "res/LotteryView/"; empty for a prize the wheel has no icon for.
  static std::string SlotIcon(int rewardItemID, int quantity);
  // The slot of the spin under way or last run, -1 before the first.
  int lastSlot() const { return lastSlot_; }

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  engine::Tween spin_;
  int lastSlot_ = -1;
  std::string freeLabel_;  // the free spin's label as the template has it
};

}  // namespace holdout
