#pragma once
// The hint: a one-line message over every view that hides itself 2 seconds after
// the latest ToShow, on the engine clock (a battle pause does not hold it). A new
// hint while one shows replaces its text and restarts the 2 seconds. Created hidden.
#include "engine/time/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/event_system.h"
#include "ui/ViewBase.h"

namespace holdout {

class HintView final : public ViewBase {
 public:
  static constexpr double kShowSeconds = 2.0;

  engine::Ref<engine::ui::Text> txt_Des;
  // The running hide routine, or none.
  engine::RoutineHandle cor_Out;

  static HintView* Instance();
  static void Init();
  void InstanceInit() {}
  void ToShow(const std::string& description);
  void ToHide();
  void ToHide(engine::ui::PointerEventData&) { ToHide(); }

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  engine::Routine HideLater();
};

}  // namespace holdout
