#pragma once
// Shared fixture of the meta-screen suites: the game's first scene started headless
// on a chosen device date, the clock moving with game time as it does on a device,
// and taps through the real event system.
#include <gtest/gtest.h>

#include <string>

#include "app/register_game.h"
#include "battle/GameManager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"
#include "engine/time/device_clock.h"
#include "engine/ui/ui.h"
#include "meta/CheckingView2.h"
#include "test_world.h"
#include "ui/GameGuideView.h"
#include "ui/UIManager.h"

namespace holdout::testing {

class MetaScreenTest : public TestWorld {
 protected:
  void SetUp() override {
    RegisterGameComponents();
    TestWorld::SetUp();
  }
  // Starts the game on `now`: a first run on an empty data folder, else the saved
  // player. The check-in screen that a launch opens while today's check-in is due is
  // put away with its close button, as a player would, unless `keepCheckIn`.
  void Launch(const engine::DateTime& now, bool keepCheckIn = false) {
    SetClock(now);
    ASSERT_NE(engine::Instantiate("Scenes/Main"), nullptr);
    Frames(1);
    ASSERT_TRUE(UIManager::Instance() && UIManager::Instance()->initialized());
    CheckingView2* checkIn = CheckingView2::Instance();
    ASSERT_NE(checkIn, nullptr);
    if (!keepCheckIn && checkIn->gameObject()->activeInHierarchy()) {
      ASSERT_TRUE(Tap(checkIn->img_Close));
      ASSERT_FALSE(checkIn->gameObject()->activeInHierarchy());
      SkipTutorial();
    }
  }
  // The first battle's tutorial, which closing the first check-in opens over the home
  // screen, put away as by a player who has been through it; the chapter guides stay due.
  static void SkipTutorial() {
    if (GameGuideView* guide = GameGuideView::Instance()) guide->ToHide();
    if (GameManager* gm = GameManager::Instance()) gm->needCombatGuide = false;
  }
  // Quits and starts again on the same data folder.
  void Relaunch(const engine::DateTime& now) {
    Restart();
    Launch(now);
  }
  // The device clock reads `now`, and from there moves with game time as on a device.
  void SetClock(const engine::DateTime& now) {
    clockBase_ = now;
    clockBaseTime_ = world().time();
    world().deviceClock().Set(now);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world().deviceClock().Set(clockBase_.AddSeconds(world().time() + kStep - clockBaseTime_));
      Step();
    }
  }
  void Pass(double seconds) { Frames(static_cast<int>(seconds / kStep + 0.5)); }
  // A finger down and up at the object's centre; false when it is not there to be tapped.
  bool Tap(engine::GameObject* obj) {
    if (!obj || !obj->activeInHierarchy()) return false;
    const engine::vec2 at = engine::ui::ScreenCenter(obj);
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Frames(1);
    return true;
  }
  template <class T>
  bool Tap(const engine::Ref<T>& widget) {
    return Tap(widget ? widget->gameObject() : nullptr);
  }
  template <class T>
  static bool Shown(const engine::Ref<T>& widget) {
    return widget && widget->gameObject()->activeInHierarchy();
  }
  template <class T>
  static std::string TextOf(const engine::Ref<T>& text) {
    return text ? text->text() : std::string("<none>");
  }

 private:
  engine::DateTime clockBase_{};
  double clockBaseTime_ = 0;
};

// Local time with the offset the suites use (one hour east of UTC).
inline engine::DateTime Local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  return engine::DateTime::FromCivil(year, month, day, hour, minute, second, 60);
}

}  // namespace holdout::testing
