#pragma once
// One floating damage number over a hit zombie, from "UI/Render/HPHUDRender": the
// number and the animation player that holds its clip "ani_Hit". Every hit shows its
// own number for 3 seconds. Numbers are kept under one container in the battle HUD
// (so they draw below the screens over it, the tutorial's mask among them) and are
// hidden and lent again rather than made and destroyed: a burning crowd shows 50 a
// frame.
#include <deque>

#include "engine/scene3d/animation.h"
#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class HPHUDRender final : public WidgetComponent {
 public:
  engine::Ref<engine::Animation> goAnimation;
  engine::Ref<engine::ui::Text> txt_Num;

  static constexpr double kLifeSeconds = 3.0;

  // A number on top of the others: the one hidden earliest, or a new one from
  // "UI/Render/HPHUDRender" when none is idle. Under the battle HUD's container, or
  // the UI root when there is no HUD.
  static HPHUDRender* Get();
  // Shows ceiling(dmg) with its sign (red for a head shot, white otherwise), plays
  // "ani_Hit" and hides the number 3 seconds later, idle for the next hit.
  void Init(float dmg, bool isHeadShot);
  // Numbers hidden and waiting to be lent.
  static size_t IdleCount() { return idle_.size(); }
  static void ResetPool();
  // Numbers of quick hits would stack into one blot, or read as a bigger number:
  // each new one steps up and aside from the last, cycling through these shifts
  // (canvas units), so that three in a row stay readable.
  static constexpr float kStagger[][2] = {{0.f, 0.f}, {38.f, 34.f}, {-38.f, 68.f}};

  // Puts the number's centre at a screen point (pixels from the bottom-left), shifted
  // as the n-th number of a row.
  void PlaceAtScreenPoint(engine::vec2 screenPoint, unsigned n = 0);

 protected:
  void BindWidgets(Widgets& w) override;
  void OnEnable() override;

 private:
  friend class DamageNumberShelf;
  static engine::GameObject* Container();
  void Recover();

  // Every number lives the same 3 s, so those showing are in the order they end.
  struct Showing {
    engine::Ref<HPHUDRender> number;
    double due;
    unsigned use;  // a number shown again before its end counts from its last Init
  };
  unsigned use_ = 0;
  static inline std::deque<Showing> showing_;
  static inline std::deque<engine::Ref<HPHUDRender>> idle_;
  static inline engine::ObjectRef container_;
};

}  // namespace holdout
