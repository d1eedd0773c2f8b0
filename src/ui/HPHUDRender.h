#pragma once
// One floating damage number over a hit zombie, from "UI/Render/HPHUDRender": the
// number and the animation player that holds its clip "ani_Hit". Every hit makes its
// own number, which destroys itself 3 seconds later.

#include "engine/scene3d/animation.h"
#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class HPHUDRender : public WidgetComponent {
 public:
  engine::Ref<engine::Animation> goAnimation;
  engine::Ref<engine::ui::Text> txt_Num;

  static constexpr double kLifeSeconds = 3.0;

  // A new number from "UI/Render/HPHUDRender" under the UI root.
  static HPHUDRender* Get();
  // Shows ceiling(dmg) with its sign (red for a head shot, white otherwise), plays
  // "ani_Hit" and destroys the number 3 seconds later.
  void Init(float dmg, bool isHeadShot);
  // Numbers of quick hits would stack into one blot, or read as a bigger number:
  // each new one steps up and aside from the last, cycling through these shifts
  // (canvas units), so that three in a row stay readable.
  static constexpr float kStagger[][2] = {{0.f, 0.f}, {38.f, 34.f}, {-38.f, 68.f}};

  // Puts the number's centre at a screen point (pixels from the bottom-left), shifted
  // as the n-th number of a row.
  void PlaceAtScreenPoint(engine::vec2 screenPoint, unsigned n = 0);

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
