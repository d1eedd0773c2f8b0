#pragma once
// Fixture of the screen tests that need the whole game started: the first scene
// built on the staged assets and its start-up run by the first frame (tables, a
// first-run save in the test's own data folder, every view, today's check-in put
// away as a player would), the desktop host
// answering video requests as the game's does, and taps that go through the event
// system as a finger's would.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/register_game.h"
#include "battle/GameManager.h"
#include "data/GameDataManager.h"
#include "meta/CheckingView2.h"
#include "engine/core/game_object.h"
#include "engine/resources/instantiate.h"
#include "engine/ui/ui.h"
#include "test_world.h"
#include "platform/DesktopHost.h"
#include "platform/DesktopHostAnswers.h"
#include "platform/SDKManager.h"
#include "ui/CurrencyView.h"
#include "ui/GameGuideView.h"
#include "ui/UIManager.h"

namespace holdout::testing {

class StartedGame : public TestWorld {
 protected:
  void SetUp() override {
    RegisterGameComponents();
    TestWorld::SetUp();
    IHostApplication::Install(&host_);
    engine::GameObject* scene = engine::Instantiate("Scenes/Main");
    ASSERT_NE(scene, nullptr);
    // The video requests' receiver, which the first scene's controller object carries.
    engine::GameObject* controller = scene->FindChild("GameController");
    ASSERT_NE(controller, nullptr);
    if (!controller->GetComponent<SDKManager>()) controller->AddComponent<SDKManager>();
    Step();
    ASSERT_TRUE(UIManager::Instance() && UIManager::Instance()->initialized()) << "the first frame runs the start-up";
    // A first day opens with today's check-in over the home screen; put it away.
    if (CheckingView2* checkin = CheckingView2::Instance(); checkin && Shown(checkin)) Tap(checkin->img_Close);
    SkipTutorial();
  }
  // The first battle's tutorial, which closing the first check-in opens over the home
  // screen, put away as by a player who has been through it; the chapter guides stay due.
  static void SkipTutorial() {
    if (GameGuideView* guide = GameGuideView::Instance()) guide->ToHide();
    if (GameManager* gm = GameManager::Instance()) gm->needCombatGuide = false;
  }

  // A tap at the centre of the object as the layout places it now.
  // A hidden target fails, as a script's tap does: a finger would land on whatever is there.
  void Tap(engine::GameObject* obj) {
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(obj->activeInHierarchy()) << obj->path() << " is hidden";
    const engine::vec2 at = engine::ui::ScreenCenter(obj);
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Step();
  }
  void Tap(engine::Component* c) { Tap(c ? c->gameObject() : nullptr); }
  template <class T>
  void Tap(const engine::Ref<T>& widget) {
    Tap(static_cast<engine::Component*>(widget.get()));
  }
  // Whether the widget's object is active in the hierarchy.
  static bool Shown(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  template <class T>
  static bool Shown(const engine::Ref<T>& widget) {
    return Shown(static_cast<engine::Component*>(widget.get()));
  }
  // An object under the UI root by its path ("HomeView/Btn_Lottery").
  engine::GameObject* Ui(const std::string& path) {
    return engine::ui::FindByPath(UIManager::Instance()->gameObject(), path);
  }
  // The next video request is answered so (DesktopHostAnswers), after the desktop
  // host's simulated video has played.
  static void NextVideoAnswer(const std::string& answer) { DesktopHostAnswers::Instance().Queue(answer); }
  // The save as the file holds it now.
  static nlohmann::json SaveOnDisk() {
    std::ifstream in(GameDataManager::SaveFilePath());
    return nlohmann::json::parse(in);
  }
  // Whether the object is drawn over every other child of its parent.
  static bool InFront(engine::GameObject* obj) { return obj && obj->parent()->children().back() == obj; }
  // Over every other view but the currency bar, which comes in front of it to keep the
  // wallet in sight.
  static bool InFrontBelowWallet(engine::GameObject* obj) {
    if (!obj || !CurrencyView::Instance()) return false;
    const auto children = obj->parent()->children();
    return children.size() >= 2 && children.back() == CurrencyView::Instance()->gameObject() &&
           children[children.size() - 2] == obj;
  }

 private:
  DesktopHost host_;
};

}  // namespace holdout::testing
