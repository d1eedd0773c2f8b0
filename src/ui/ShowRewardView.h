#pragma once
// The reward pop-up: a picture, a line of text and a close control. Created hidden.
#include <string>

#include "engine/ui/graphic.h"
#include "ui/ViewBase.h"

namespace holdout {

class ShowRewardView final : public ViewBase {
 public:
  engine::Ref<engine::ui::Image> img_Reward;
  engine::Ref<engine::ui::Text> txt_Des;
  engine::Ref<engine::ui::Image> img_Close;

  static ShowRewardView* Instance();
  static void Init();
  // Binds the close control.
  void InstanceInit();
  // Shows the picture `sprite` at its own size with `description` under it, in front.
  void ToShow(const std::string& sprite, const std::string& description);
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
