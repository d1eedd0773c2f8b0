#pragma once
// The item shop: combat items for diamonds, one ItemShopRender row per offer in
// its template. Opens over home, or over the battle HUD with the battle paused
// until it closes; there each purchase refreshes the HUD's item count through the
// hook the HUD opened it with. Created hidden.
#include <functional>

#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "ui/ViewBase.h"

namespace holdout {

class ItemShopView final : public ViewBase {
 public:
  engine::Ref<engine::ui::Image> img_Close;

  static ItemShopView* Instance();
  static void Init();
  // Binds the close button.
  void InstanceInit();
  void ToShow();
  // From the battle HUD: shows the shop and pauses the battle; `itemsChanged` runs
  // after every purchase until the shop closes.
  void ToShowInBattle(std::function<void()> itemsChanged);
  // Closes; over the battle HUD it also resumes the battle.
  void ToHide();
  void ToHide(engine::ui::PointerEventData&) { ToHide(); }
  // Closes when open, opens when closed.
  void SwitchShowOrHide();
  bool isOpen() const { return isOpen_; }
  // After a purchase: the HUD's item count, when the battle opened the shop.
  void RefreshHud();

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  bool isOpen_ = true;  // the object is made active; the starting ToHide clears it
  std::function<void()> itemsChanged_;
};

}  // namespace holdout
