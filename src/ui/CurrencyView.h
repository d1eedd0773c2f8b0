#pragma once
// The currency bar: the player's gold and diamonds. Visible from start-up to the
// end (its template is saved active and nothing hides it); the battle brings it to
// the front at every battle start and return home.
#include "engine/ui/graphic.h"
#include "ui/IView.h"
#include "ui/ViewBase.h"

namespace holdout {

class CurrencyView final : public ViewBase, public IView {
 public:
  engine::Ref<engine::ui::Text> txt_Gold;
  engine::Ref<engine::ui::Text> txt_Diamond;

  static CurrencyView* Instance();
  static void Init();
  // Both texts from the wallet, in the short gold format.
  void UpdateCurrency();
  // IView: showing refreshes the texts and leaves the visibility alone; hiding does nothing.
  void ToShow() override;
  void ToHide() override {}

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
