#pragma once
// The chapter strip: the previous, current and next chapter numbers, on screen at
// home and in battle from start-up on.

#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class PushLevelView final : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Text> txt_MidLvl;
  engine::Ref<engine::ui::Text> txt_PreLvl;
  engine::Ref<engine::ui::Text> txt_NextLvl;

  static PushLevelView* Instance();
  static void Init();
  // Shown with the previous, current and next chapter numbers.
  void ToShow();
  void ToHide();
  // ToShow, then to the front of the UI root.
  void RefreshView();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
