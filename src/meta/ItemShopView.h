#pragma once
// The item shop: combat items for diamonds, one ItemShopRender row per offer in
// its template. Opens over home or over the paused battle. Created hidden.

#include "engine/ui/graphic.h"
#include "ui/ViewBase.h"

namespace holdout {

class ItemShopView : public ViewBase {
 public:
  engine::Ref<engine::ui::Image> img_Close;

  static ItemShopView* Instance();
  static void Init();
  void ToShow();
  void ToHide();
  // Closes when open, opens when closed.
  void SwitchShowOrHide();
  bool isOpen() const { return isOpen_; }

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  bool isOpen_ = true;  // the object is made active; the starting ToHide clears it
};

}  // namespace holdout
