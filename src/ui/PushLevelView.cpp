/*
 * Prints the saved chapter number and its two neighbours on a strip that Init puts on screen at
 * once. The texts are written in ToShow and nowhere else, so after currPushLevel changes, ToShow
 * or RefreshView must run again.
 */
#include "ui/PushLevelView.h"

#include <string>

#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "ui/ViewPattern.h"

namespace holdout {

PushLevelView* PushLevelView::Instance() { return ViewSlot<PushLevelView>::Get(); }

void PushLevelView::Init() {
  auto* view = InstantiateView<PushLevelView>("UI/PushLevelView", UiRootObject(), "PushLevelView");
  ViewSlot<PushLevelView>::Set(view);
  view->ToShow();
}

void PushLevelView::ToShow() {
  SetShown(true);
  const int level = GameDataManager::gameSave.currPushLevel;
  // With currPushLevel 5 the strip reads 4, 5, 6; with 1 the previous number reads 0, as nothing
  // is clamped.
  if (auto* t = txt_MidLvl.get()) t->SetText(std::to_string(level));
  if (auto* t = txt_PreLvl.get()) t->SetText(std::to_string(level - 1));
  if (auto* t = txt_NextLvl.get()) t->SetText(std::to_string(level + 1));
}

void PushLevelView::ToHide() { SetShown(false); }

void PushLevelView::RefreshView() {
  ToShow();
  if (engine::GameObject* o = gameObject()) o->SetAsLastSibling();
}

void PushLevelView::BindWidgets(Widgets& w) {
  w("txt_MidLvl", txt_MidLvl);
  w("txt_PreLvl", txt_PreLvl);
  w("txt_NextLvl", txt_NextLvl);
}

}  // namespace holdout
