#pragma once
// The tutorial overlay: a full-screen mask darkening everything but a circular hole,
// one line of text and two finger pictures. Only the mask takes touches, and of those
// only the ones outside the hole: the view filters its own ray casts, so a touch in
// the hole reaches the widget beneath. Steps are advanced from outside (home screen,
// battle HUD, the first hit, the check-in screen) through NextStep. Created hidden,
// after the home screen and the battle HUD, whose markers it moves to their roots.

#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

struct GuideStep {
  bool isShow = false;
  bool canClick = false;
  // Hole centre in layout units from the centre of the screen, and its radius.
  float x = 0.f;
  float y = 0.f;
  float radius = 0.f;
  std::string desText;
};

class GameGuideView final : public WidgetComponent, public engine::IRaycastFilter {
 public:
  engine::Ref<engine::ui::Image> img_mask;
  engine::Ref<engine::ui::Text> txt_Guide;
  engine::Sequence seq_FingerMove;
  engine::Ref<engine::ui::Image> img_1;
  engine::Ref<engine::ui::Image> img_2;
  // The band behind the text; it goes with an empty line.
  engine::Ref<engine::ui::Image> img_GuideBar;
  // A pulsing ring around the hole: a small hole at the screen's edge is easily
  // missed behind the text band.
  engine::Ref<engine::ui::Image> img_Ring;

  static GameGuideView* Instance();
  static void Init();
  void InstanceInit();
  void ToShow();
  void ToHide();
  void NextStep();
  void PlayFingerMove();
  void StopFingerMove();
  // Replace the steps with a two-step guide (switch arrow, item button) and rewind.
  void LoadMolotovGuide();
  void LoadLandmineGuide();
  // The tutorial battle's first hit on a zombie ends the aiming lesson: the finger
  // pictures go and the hole opens over the switch arrow.
  void FirstHit();
  // The first run's start: the hole over the start button, once; a second close of
  // the check-in (a new day's, or its weekly board's) must not advance the guide.
  void BeginFirstRun();
  // The finger pictures on (with the finger sweeping) or off.
  void ShowFingers(bool on);

  // A touch counts as hitting the overlay exactly when it lies outside the hole of
  // the step on screen.
  bool IsRaycastLocationValid(engine::vec2 screenPoint) override;
  // The hole of the step on screen in screen pixels, as the mask draws it; radius 0
  // before the first step.
  engine::vec2 HoleCenterPixels() const;
  float HoleRadiusPixels() const;

  // A step without a mask (the aiming lesson) asks for no item yet: the switch arrow
  // and the item button wait, or an early press would run the guide ahead of what is
  // on screen and spend the item it is about to teach.
  bool HoldsItemControls() const;

  // Index of the next step to show; the one on screen is one less.
  int currentStep() const { return guideStep; }
  const std::vector<GuideStep>& steps() const { return guideStepsArray; }

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  const GuideStep* StepOnScreen() const;
  // The currency bar and the chapter strip come to the front whenever a battle starts
  // or ends; the mask must still darken them, and the home screen and the HUD, yet
  // stay under the panels opened over those (trial offer, revive, hints, loading),
  // so it goes just above the highest of the four rather than to the very front.
  void CoverScreens();
  void LoadItemGuide(const char* item);

  void PlaceRing(const GuideStep& step);
  void OpenRingForTheItemCount(const GuideStep& step, float outerRadius);

  std::vector<GuideStep> guideStepsArray;
  int guideStep = 0;
  engine::Tween ringPulse_;
};

}  // namespace holdout
