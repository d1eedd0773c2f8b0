#pragma once
// The settings panel: the sound and vibration switches (kept in the save), the
// desktop options (full screen, battery saver, the frame-rate cap and the aim
// sensitivity, kept in options.json and written at each change) and the quit button,
// which ends the game at home and leaves the battle in a battle. Each switch image holds
// the sliding knob as its first child and the on and off looks "img_Open" and
// "img_Close", so the template binds the panel's own img_Close by its path. Closing
// it over a battle resumes the battle. Created hidden.
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/ViewBase.h"

namespace holdout {

class SettingView final : public ViewBase {
 public:
  // The knob's anchored x when its switch is on (0 when off).
  static constexpr float kKnobOnX = 62.f;
  // The sensitivity slider runs over log2 of the sensitivity in steps of a quarter,
  // so 1x sits in the middle and each step scales by the same factor.
  static constexpr float kSensitivityStep = 0.25f;

  engine::Ref<engine::ui::Image> img_Close;
  engine::Ref<engine::ui::Image> knob_Sound;
  engine::Ref<engine::ui::Image> knob_Vibrate;
  engine::Ref<engine::ui::Button> quitGame;
  engine::Ref<engine::ui::Image> knob_FullScreen;
  engine::Ref<engine::ui::Image> knob_BatterySaver;
  engine::Ref<engine::ui::Button> tab_Cap30;
  engine::Ref<engine::ui::Button> tab_Cap60;
  engine::Ref<engine::ui::Button> tab_CapDisplay;
  engine::Ref<engine::ui::Slider> sld_Sensitivity;
  engine::Ref<engine::ui::Text> txt_Sensitivity;

  static SettingView* Instance();
  static void Init();
  // Binds the close control, the two switches and the quit button.
  void InstanceInit();
  // Opens in front with both switches drawn from the save.
  void ToShow();
  // Closes; over a battle the battle goes on.
  void ToHide();
  void OnClickSound();
  void OnClickVibrate();
  void OnClickQuitGame();
  void OnClickFullScreen();
  void OnClickBatterySaver();
  void OnClickFrameCap(int cap);  // a FrameCap
  // The slider's value (log2 of the sensitivity), snapped to its steps.
  void OnSensitivityChanged(float value);

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  static void ClickKnob(engine::ui::Image* knob, bool open);
  // The desktop options' controls drawn from PlayerOptions.
  void RefreshOptions();
};

}  // namespace holdout
