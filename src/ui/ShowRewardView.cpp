/*
 * Presents a reward that the caller describes by a sprite and a line of text; it grants nothing
 * itself. Init builds the panel, binds its close control and hides it, and each ToShow then
 * replaces the picture and text of the one before.
 */
#include "ui/ShowRewardView.h"

#include "engine/core/game_object.h"
#include "engine/ui/pointer_listener.h"
#include "ui/ViewPattern.h"

namespace holdout {

ShowRewardView* ShowRewardView::Instance() { return ViewSlot<ShowRewardView>::Get(); }

void ShowRewardView::Init() {
  auto* view = InstantiateView<ShowRewardView>("UI/ShowRewardView", UiRootObject(), "ShowRewardView");
  ViewSlot<ShowRewardView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void ShowRewardView::InstanceInit() {
  // The close control is bound once, at creation, and its handler finds the view through a Ref, so
  // a click after the view is gone does nothing.
  if (auto* close = img_Close.get())
    engine::ui::PointerListener::Get(close->gameObject())->onClick =
        [self = engine::Ref<ShowRewardView>(this)](engine::ui::PointerEventData&) {
          if (ShowRewardView* v = self.get()) v->ToHide();
        };
}

void ShowRewardView::ToShow(const std::string& sprite, const std::string& description) {
  SetShown(true);
  SetTopLayer();
  if (auto* img = img_Reward.get()) {
    img->SetSprite(sprite);
    // Has to follow SetSprite, since the native size is that of the picture now set.
    img->SetNativeSize();
  }
  if (auto* t = txt_Des.get()) t->SetText(description);
}

void ShowRewardView::ToHide() { SetShown(false); }

void ShowRewardView::BindWidgets(Widgets& w) {
  w("img_Reward", img_Reward);
  w("txt_Des", txt_Des);
  w("img_Close", img_Close);
}

}  // namespace holdout
