#include "ui/SettingView.h"

#include "battle/GameManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_listener.h"
#include "platform/SoundManager.h"
#include "ui/BattleView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

bool HudShown() {
  BattleView* hud = BattleView::Instance();
  return hud && hud->gameObject()->activeInHierarchy();
}

}  // namespace

SettingView* SettingView::Instance() { return ViewSlot<SettingView>::Get(); }

void SettingView::Init() {
  auto* view = InstantiateView<SettingView>("UI/SettingView", UiRootObject(), "SettingView");
  ViewSlot<SettingView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void SettingView::InstanceInit() {
  const engine::Ref<SettingView> self(this);
  auto onClick = [self](engine::Component* widget, void (SettingView::*handler)()) {
    if (!widget) return;
    engine::ui::PointerListener::Get(widget->gameObject())->onClick = [self, handler](engine::ui::PointerEventData&) {
      if (SettingView* v = self.get()) (v->*handler)();
    };
  };
  onClick(img_Close.get(), &SettingView::ToHide);
  onClick(knob_Sound.get(), &SettingView::OnClickSound);
  onClick(knob_Vibrate.get(), &SettingView::OnClickVibrate);
  onClick(quitGame.get(), &SettingView::OnClickQuitGame);
}

void SettingView::ToShow() {
  SetShown(true);
  SetTopLayer();
  ClickKnob(knob_Sound.get(), GameDataManager::gameSave.openSound);
  ClickKnob(knob_Vibrate.get(), GameDataManager::gameSave.openVibrate);
  // One button, two meanings: say which one it has now.
  if (engine::ui::Button* quit = quitGame.get())
    if (engine::GameObject* label = quit->gameObject()->FindChild("lbl_quitGame"))
      if (auto* t = label->GetComponent<engine::ui::Text>()) t->SetText(HudShown() ? "Leave Battle" : "Quit Game");
}

void SettingView::ClickKnob(engine::ui::Image* knob, bool open) {
  if (!knob) return;
  engine::GameObject* o = knob->gameObject();
  if (o->childCount() > 0)
    if (engine::RectTransform* rt = o->GetChild(0)->rectTransform())
      rt->SetAnchoredPosition({open ? kKnobOnX : 0.f, rt->anchoredPosition.y});
  if (engine::GameObject* on = o->FindChild("img_Open")) on->SetActive(open);
  if (engine::GameObject* off = o->FindChild("img_Close")) off->SetActive(!open);
}

void SettingView::OnClickSound() {
  GameSave& save = GameDataManager::gameSave;
  save.openSound = !save.openSound;
  GameDataManager::SaveLocalData();
  ClickKnob(knob_Sound.get(), save.openSound);
  if (!save.openSound) SoundManager::Instance().StopAll();
}

void SettingView::OnClickVibrate() {
  GameSave& save = GameDataManager::gameSave;
  save.openVibrate = !save.openVibrate;
  GameDataManager::SaveLocalData();
  ClickKnob(knob_Vibrate.get(), save.openVibrate);
}

void SettingView::ToHide() {
  SetShown(false);
  if (HudShown())
    if (GameManager* gm = GameManager::Instance()) gm->GameContinue();
}

void SettingView::OnClickQuitGame() {
  if (!HudShown()) {
    engine::Log::Info("Quit: the settings panel's quit button");
    gameObject()->world().RequestQuit();
    return;
  }
  if (GameManager* gm = GameManager::Instance()) gm->BackToHomeView();
  ToHide();
}

void SettingView::BindWidgets(Widgets& w) {
  w("img_Close", img_Close);
  w("knob_Sound", knob_Sound);
  w("knob_Vibrate", knob_Vibrate);
  w("quitGame", quitGame);
}

}  // namespace holdout
