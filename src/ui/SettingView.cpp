/*
 * Turns clicks and slider moves on the settings panel into stored settings and redraws the
 * controls from what was stored. Sound and vibration go to gameSave, the desktop options to
 * PlayerOptions, and each handler saves at once. RefreshOptions is the one place that draws the
 * desktop options, so their handlers all follow the same order: set, save, redraw. Whether the
 * battle HUD is active decides what quitting and closing mean.
 */
#include "ui/SettingView.h"

#include <cmath>
#include <cstdio>

#include "battle/GameManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_listener.h"
#include "platform/PlayerOptions.h"
#include "platform/SoundManager.h"
#include "ui/BattleView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

// Active in the hierarchy, not merely created: a HUD that exists but is hidden counts as being at
// home.
bool HudShown() {
  BattleView* hud = BattleView::Instance();
  return hud && hud->gameObject()->activeInHierarchy();
}

// Writes the options now; a failed write is logged by Save and the game goes on.
void SaveOptions() { PlayerOptions::Instance().SaveIfChanged(); }

std::string SensitivityText(float sensitivity) {
  char buf[16];
  // Two significant digits, with trailing zeros dropped: 1 gives "1x", 1.189 gives "1.2x" and 0.25
  // gives "0.25x".
  std::snprintf(buf, sizeof buf, "%.2gx", static_cast<double>(sensitivity));
  return buf;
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
  // Binds one control to one handler method. A control the template lacks is skipped, and the view
  // is looked up again at each click in case it is gone.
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
  onClick(knob_FullScreen.get(), &SettingView::OnClickFullScreen);
  onClick(knob_BatterySaver.get(), &SettingView::OnClickBatterySaver);
  const std::pair<engine::ui::Button*, FrameCap> caps[] = {{tab_Cap30.get(), FrameCap::Fps30},
                                                           {tab_Cap60.get(), FrameCap::Fps60},
                                                           {tab_CapDisplay.get(), FrameCap::Display}};
  // Each handler takes its own copy of the cap, since the array it comes from ends with this
  // method while the handlers live on.
  for (const auto& [tab, cap] : caps) {
    if (!tab) continue;
    engine::ui::PointerListener::Get(tab->gameObject())->onClick = [self, cap = cap](engine::ui::PointerEventData&) {
      if (SettingView* v = self.get()) v->OnClickFrameCap(static_cast<int>(cap));
    };
  }
  if (engine::ui::Slider* slider = sld_Sensitivity.get())
    slider->onValueChanged.AddListener([self](float value) {
      if (SettingView* v = self.get()) v->OnSensitivityChanged(value);
    });
}

void SettingView::ToShow() {
  SetShown(true);
  SetTopLayer();
  // The switches are redrawn at every opening, so a change made to the save while the panel was
  // closed shows up.
  ClickKnob(knob_Sound.get(), GameDataManager::gameSave.openSound);
  ClickKnob(knob_Vibrate.get(), GameDataManager::gameSave.openVibrate);
  RefreshOptions();
  // One button, two meanings: say which one it has now.
  if (engine::ui::Button* quit = quitGame.get())
    if (engine::GameObject* label = quit->gameObject()->FindChild("lbl_quitGame"))
      if (auto* t = label->GetComponent<engine::ui::Text>()) t->SetText(HudShown() ? "Leave Battle" : "Quit Game");
}

// Draws a switch without changing any setting. The first child slides to x 62 for on or 0 for off
// and keeps its y, and one of the two looks is shown. Each part is optional, so a template without
// it still works.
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
  // Switching the sound off also silences what is already playing; switching it on restarts
  // nothing.
  if (!save.openSound) SoundManager::Instance().StopAll();
}

void SettingView::OnClickVibrate() {
  GameSave& save = GameDataManager::gameSave;
  save.openVibrate = !save.openVibrate;
  GameDataManager::SaveLocalData();
  ClickKnob(knob_Vibrate.get(), save.openVibrate);
}

void SettingView::RefreshOptions() {
  const PlayerOptions& o = PlayerOptions::Instance();
  ClickKnob(knob_FullScreen.get(), o.fullScreen());
  ClickKnob(knob_BatterySaver.get(), o.batterySaver());
  const std::pair<engine::ui::Button*, FrameCap> caps[] = {{tab_Cap30.get(), FrameCap::Fps30},
                                                           {tab_Cap60.get(), FrameCap::Fps60},
                                                           {tab_CapDisplay.get(), FrameCap::Display}};
  // Exactly the tab whose cap equals the stored one gets the "on" picture, so the three behave as
  // one choice.
  for (const auto& [tab, cap] : caps)
    if (tab)
      if (auto* look = tab->gameObject()->GetComponent<engine::ui::Image>())
        look->SetSprite(o.frameCap() == cap ? "UI_Image/Common/tab_on" : "UI_Image/Common/tab_off");
  // Set without notifying, because a notification would lead through OnSensitivityChanged back
  // into this method. The slider works in log2: a sensitivity of 2 puts it at 1, and 1 puts it at
  // 0.
  if (engine::ui::Slider* slider = sld_Sensitivity.get()) slider->SetValueWithoutNotify(std::log2(o.aimSensitivity()));
  if (engine::ui::Text* t = txt_Sensitivity.get()) t->SetText(SensitivityText(o.aimSensitivity()));
}

void SettingView::OnClickFullScreen() {
  PlayerOptions& o = PlayerOptions::Instance();
  o.SetFullScreen(!o.fullScreen());
  SaveOptions();
  RefreshOptions();
}

void SettingView::OnClickBatterySaver() {
  PlayerOptions& o = PlayerOptions::Instance();
  o.SetBatterySaver(!o.batterySaver());
  SaveOptions();
  RefreshOptions();
}

void SettingView::OnClickFrameCap(int cap) {
  PlayerOptions::Instance().SetFrameCap(static_cast<FrameCap>(cap));
  SaveOptions();
  RefreshOptions();
}

void SettingView::OnSensitivityChanged(float value) {
  // Rounds to the nearest quarter before leaving log2: 0.6 / 0.25 is 2.4, which rounds to 2,
  // giving 0.5 and a sensitivity of about 1.41.
  const float snapped = std::round(value / kSensitivityStep) * kSensitivityStep;
  PlayerOptions::Instance().SetAimSensitivity(std::exp2(snapped));
  // A drag passes many points between two steps; only a new step is written.
  SaveOptions();
  // Moves the handle from where it was dragged to the stored step and updates the text beside it.
  RefreshOptions();
}

// The HUD test matters because Init also closes the panel through here, and closing it at home has
// no battle to resume.
void SettingView::ToHide() {
  SetShown(false);
  if (HudShown())
    if (GameManager* gm = GameManager::Instance()) gm->GameContinue();
}

void SettingView::OnClickQuitGame() {
  // At home the button asks the world to quit and leaves the panel as it is.
  if (!HudShown()) {
    engine::Log::Info("Quit: the settings panel's quit button");
    gameObject()->world().RequestQuit();
    return;
  }
  // Leaving comes before closing: ToHide tests the HUD again and calls GameContinue if it is still
  // shown.
  if (GameManager* gm = GameManager::Instance()) gm->BackToHomeView();
  ToHide();
}

// Each string has to match a widget name in the template; a control left unbound is passed over by
// the null checks in the methods above.
void SettingView::BindWidgets(Widgets& w) {
  w("img_Close", img_Close);
  w("knob_Sound", knob_Sound);
  w("knob_Vibrate", knob_Vibrate);
  w("quitGame", quitGame);
  w("knob_FullScreen", knob_FullScreen);
  w("knob_BatterySaver", knob_BatterySaver);
  w("tab_Cap30", tab_Cap30);
  w("tab_Cap60", tab_Cap60);
  w("tab_CapDisplay", tab_CapDisplay);
  w("sld_Sensitivity", sld_Sensitivity);
  w("txt_Sensitivity", txt_Sensitivity);
}

}  // namespace holdout
