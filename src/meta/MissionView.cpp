#include "meta/MissionView.h"

#include <stdexcept>

#include "engine/core/game_object.h"
#include "ui/ViewPattern.h"
#include "ui/HomeView.h"

namespace holdout {

MissionView* MissionView::Instance() { return ViewSlot<MissionView>::Get(); }

void MissionView::Init() {
  HomeView* home = HomeView::Instance();
  if (!home) throw std::runtime_error("MissionView is made under the home screen, which does not exist yet");
  auto* view = InstantiateView<MissionView>("UI/MissionView", home->gameObject(), "MissionView");
  ViewSlot<MissionView>::Set(view);
  // Just before the quest button, which (with what follows it) then draws over the panel.
  if (engine::GameObject* quest = home->Btn_Quest ? home->Btn_Quest->gameObject() : nullptr)
    view->gameObject()->SetSiblingIndex(quest->GetSiblingIndex());
}

void MissionView::ToShow() {
  SetShown(true);
  if (HomeView* home = HomeView::Instance()) home->SetTopLayer();
}

void MissionView::ToHide() {
  SetShown(false);
  isOutside = true;
}

void MissionView::SwitchShowOrHide() {
  if (isOutside) {
    ToShow();
    isOutside = false;
  } else {
    ToHide();
  }
}

void MissionView::BindWidgets(Widgets& w) {
  w.Object("list_Mission", list_Mission);
  w("txt_TodayTotal", txt_TodayTotal);
  w("pb_TodayTotal", pb_TodayTotal);
  w("img_CloseBG", img_CloseBG);
  w.Numbered("giftBtn_List", 0, 2, giftBtn_List);
}

}  // namespace holdout
