// Keys and controllers on the game's own screens: each screen's focus scope keeps the
// highlight to its own controls while it is up, its back control takes the back key,
// and once it has gone the keys are the screen beneath's again.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/focus.h"
#include "hud_fixture.h"
#include "meta/MissionView.h"
#include "meta/TomorrowGiftView.h"
#include "ui/HomeView.h"
#include "ui/NewRecruitGiftView.h"
#include "ui/ResurrectionView.h"
#include "ui/SettingView.h"
#include "ui/WinView.h"

namespace holdout::testing {
namespace {

using engine::Action;
using engine::GameObject;
using engine::InputDevice;

class ScreenKeys : public HudWorld {
 protected:
  engine::ui::FocusNavigator& nav() { return engine::ui::EventSystem::Get(world()).navigator(); }
  void Press(Action a) {
    world().input().QueueAction(a, true, InputDevice::Controller);
    world().input().QueueAction(a, false, InputDevice::Controller);
    Step();
  }
  static bool IsUnder(const GameObject* obj, const GameObject* ancestor) {
    for (const GameObject* o = obj; o; o = o->parent())
      if (o == ancestor) return true;
    return false;
  }
  std::vector<std::string> ControlsUnder(const GameObject* scope) {
    std::vector<std::string> names;
    for (GameObject* c : nav().Controls())
      if (IsUnder(c, scope)) names.push_back(c->name());
    return names;
  }
};

// The cases run in turn, each from where the last left the game.
TEST_F(ScreenKeys, EachScreenKeepsTheKeysToItselfAndItsBackControlTakesTheBackKey) {
  struct Case {
    const char* name;
    std::function<void()> open;  // as the game opens it
    const char* scope;           // the object whose controls the keys move between
    std::vector<std::string> controls;
    std::function<bool()> closedByBack;
    const char* beneath;  // whose controls the keys have once it is closed
  };
  const std::vector<Case> cases = {
      {"the missions panel, slid in from home",
       [&] { ASSERT_TRUE(Tap(HomeView::Instance()->Btn_Quest)); },
       "HomeView/MissionView",
       {"img_Mission", "img_Mission", "img_Mission", "img_Mission", "img_Mission",  // a row's claim each
        "giftBtn_List0", "giftBtn_List1", "giftBtn_List2"},
       [] { return MissionView::Instance()->isOutside; },
       "HomeView"},
      {"tomorrow's gift, opened",
       [&] { TomorrowGiftView::Instance()->OpenGift(); },
       "TomorrowGiftView/box_GiftBG",
       {"img_Close"},
       [] { return !TomorrowGiftView::Instance()->box_GiftBG->activeInHierarchy(); },
       "HomeView"},
      {"the new recruit's gift over a won battle's result",
       [&] {
         std::erase_if(GameDataManager::gameSave.myGunsID, [](int id) { return id / 100 == 1301; });
         StartPlainChapter(2);
         gm->GameOver_Win();
       },
       "NewRecruitGiftView",
       {"Btn_Click"},
       [] { return !NewRecruitGiftView::Instance()->gameObject()->activeInHierarchy(); },
       "WinView"},
      {"the result beneath it",
       [] {},
       "WinView",
       {"Btn_SeeMovie", "Btn_GoHome", "Btn_next"},
       [] { return !WinView::Instance()->gameObject()->activeInHierarchy(); },
       "HomeView"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    StepSeconds(1.0);  // slides and opening animations
    GameObject* scope = Ui(c.scope);
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(scope->activeInHierarchy());
    EXPECT_EQ(ControlsUnder(scope), c.controls);
    EXPECT_EQ(ControlsUnder(scope).size(), nav().Controls().size()) << "nothing beneath the screen is a control";

    Press(Action::FocusDown);
    ASSERT_NE(nav().focused(), nullptr);
    EXPECT_TRUE(IsUnder(nav().focused(), scope)) << nav().focused()->name();

    engine::Log::ClearCapture();
    Back();
    StepSeconds(0.6);
    EXPECT_TRUE(c.closedByBack()) << "the back key clicks the screen's back control";
    EXPECT_FALSE(Shown(SettingView::Instance())) << "and goes no further";
    EXPECT_EQ(Logged("再按退出"), 0);
    EXPECT_TRUE(ControlsUnder(scope).empty());
    GameObject* beneath = Ui(c.beneath);
    ASSERT_NE(beneath, nullptr);
    EXPECT_FALSE(ControlsUnder(beneath).empty());
    Press(Action::FocusDown);
    ASSERT_NE(nav().focused(), nullptr);
    EXPECT_TRUE(IsUnder(nav().focused(), beneath));
  }
}

// The revive offer has no way back but its countdown: the back key must not open the
// settings over it, whose close would set the battle going under the offer.
TEST_F(ScreenKeys, TheReviveOfferKeepsTheBackKeyAndItsTwoWaysOn) {
  StartPlainChapter(2);
  for (int i = 0; i < 5; ++i) gm->PlayerMinusHeart();
  ResurrectionView* offer = ResurrectionView::Instance();
  ASSERT_TRUE(Shown(offer));
  Step();
  EXPECT_EQ(ControlsUnder(offer->gameObject()), (std::vector<std::string>{"Btn_UseDiamon", "ButtonSeeMovie"}));
  EXPECT_EQ(nav().Controls().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    Back();
    EXPECT_FALSE(Shown(SettingView::Instance()));
    EXPECT_TRUE(Shown(offer));
    EXPECT_TRUE(Paused());
  }
  Press(Action::FocusDown);
  ASSERT_NE(nav().focused(), nullptr);
  EXPECT_EQ(nav().focused()->name(), "Btn_UseDiamon");
}

}  // namespace
}  // namespace holdout::testing
