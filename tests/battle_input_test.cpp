// A battle driven by keys and a controller: the stick, the aim keys and the aiming
// pad turn the view through one path within the same limits, the sensitivity scales
// each of them, the fire action holds fire in hold-to-fire only, the item, gun and
// settings buttons have their keys, and a controller plugged in mid-battle plays and
// unplugged stops only what it held.
#include <SDL.h>

#include <string>
#include <variant>

#include "battle_fixture.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/ui/event_system.h"
#include "platform/PlayerOptions.h"
#include "sdl_test_env.h"
#include "ui/SettingView.h"

namespace {

using engine::Action;
using engine::InputDevice;
using engine::PointerAction;
using engine::vec2;
using holdout::BattleView;
using holdout::GameDataManager;
using holdout::PlayerOptions;

class BattleInput : public holdout::testing::AimingBattle {
 protected:
  void Press(Action a, InputDevice device = InputDevice::Keyboard) {
    world().input().QueueAction(a, true, device);
    world().input().QueueAction(a, false, device);
    Step();
  }
  int InHand() { return gun->gunConfig ? gun->gunConfig->id : 0; }
};

struct PadDrag {
  vec2 by;  // pointer pixels
};
struct StickHold {
  vec2 raw;
};
struct KeysHold {
  std::vector<Action> keys;
};
using AimInput = std::variant<PadDrag, StickHold, KeysHold>;

TEST_F(BattleInput, StickKeysAndPadDriveTheSameAimWithinTheSameLimits) {
  struct Case {
    const char* name;
    AimInput input;
    double seconds;  // how long a stick or keys are held
    float sensitivity;
    vec2 sight;  // where the front sight ends, and with it the view
  };
  // At a rate of 1 the stick and keys move the sight 300 units a second: 30 in 0.1 s,
  // before their acceleration starts.
  const Case cases[] = {
      {"pad, 30 px right", PadDrag{{30, 0}}, 0, 1.f, {30, 0}},
      {"stick full right, 0.1 s", StickHold{{1, 0}}, 0.1, 1.f, {30, 0}},
      {"D, 0.1 s", KeysHold{{Action::AimRight}}, 0.1, 1.f, {30, 0}},
      {"pad, 30 px up", PadDrag{{0, 30}}, 0, 1.f, {0, 30}},
      {"stick pushed away, 0.1 s", StickHold{{0, 1}}, 0.1, 1.f, {0, 30}},
      {"W, 0.1 s", KeysHold{{Action::AimUp}}, 0.1, 1.f, {0, 30}},
      {"S and A, 0.1 s: a diagonal at the same rate",
       KeysHold{{Action::AimDown, Action::AimLeft}},
       0.1,
       1.f,
       {-21.2132f, -21.2132f}},
      // Held on, each stops at the corner of the front sight's box.
      {"pad, far right and up", PadDrag{{900, 900}}, 0, 1.f, {200, 250}},
      {"stick right and up, 3 s", StickHold{{0.7071f, 0.7071f}}, 3.0, 1.f, {200, 250}},
      {"D and W, 3 s", KeysHold{{Action::AimRight, Action::AimUp}}, 3.0, 1.f, {200, 250}},
      {"stick full left, 3 s at 4x", StickHold{{-1, 0}}, 3.0, 4.f, {-200, 0}},
      // The sensitivity scales pad, stick and keys alike.
      {"pad, 30 px at 2x", PadDrag{{30, 0}}, 0, 2.f, {60, 0}},
      {"stick, 0.1 s at 2x", StickHold{{1, 0}}, 0.1, 2.f, {60, 0}},
      {"right arrow, 0.1 s at 2x", KeysHold{{Action::AimRight}}, 0.1, 2.f, {60, 0}},
      {"pad, 45 px down at 0.25x", PadDrag{{0, -45}}, 0, 0.25f, {0, -11.25f}},
      {"stick, 0.15 s down at 0.25x", StickHold{{0, -1}}, 0.15, 0.25f, {0, -11.25f}},
      {"S, 0.15 s at 0.25x", KeysHold{{Action::AimDown}}, 0.15, 0.25f, {0, -11.25f}},
      {"a stick in its dead zone does not drift", StickHold{{0.1f, -0.1f}}, 1.0, 4.f, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartPlainChapter(2);
    PlayerOptions::Instance().SetAimSensitivity(c.sensitivity);
    if (const auto* pad = std::get_if<PadDrag>(&c.input)) {
      const vec2 start = BeginDrag();
      Pointer(PointerAction::Move, start + pad->by);
      Pointer(PointerAction::Up, start + pad->by);
    } else {
      engine::Input& input = world().input();
      if (const auto* stick = std::get_if<StickHold>(&c.input)) input.QueueStick(stick->raw);
      if (const auto* keys = std::get_if<KeysHold>(&c.input))
        for (Action a : keys->keys) input.QueueAction(a, true, InputDevice::Keyboard);
      StepSeconds(c.seconds);
      input.QueueStick({0, 0});
      if (const auto* keys = std::get_if<KeysHold>(&c.input))
        for (Action a : keys->keys) input.QueueAction(a, false, InputDevice::Keyboard);
      Step(3);
    }
    EXPECT_NEAR(Sight().x, c.sight.x, 1e-3f);
    EXPECT_NEAR(Sight().y, c.sight.y, 1e-3f);
    EXPECT_NEAR(PivotYaw(), yaw0 + c.sight.x * 0.05f, 1e-4f);
    EXPECT_NEAR(RigYaw(), yaw0 + c.sight.x * 0.05f, 1e-4f);
    EXPECT_NEAR(CameraPitch(), pitch0 - c.sight.y * 0.05f, 1e-4f);
    // The gun rig keeps its tilt from the last battle until the sight first moves.
    if (c.sight != vec2(0.f)) {
      EXPECT_NEAR(GunPitch(), c.sight.y / 1136.f * -50.f, 1e-4f);
    }
  }
}

TEST_F(BattleInput, TheStickAndKeysAimOnlyInARunningBattle) {
  BattleView::Instance()->BackToHomeView();  // the settings panel pauses the battle
  ASSERT_TRUE(gm->isGamePaused());
  world().input().QueueStick({1, 0});
  world().input().QueueAction(Action::AimUp, true, InputDevice::Keyboard);
  StepSeconds(0.5);
  EXPECT_EQ(Sight(), (vec2{0, 0}));
  EXPECT_FLOAT_EQ(PivotYaw(), yaw0);
  holdout::SettingView::Instance()->ToHide();
  Step(2);
  EXPECT_GT(Sight().x, 0.f) << "held on, they aim once the battle goes on";
  EXPECT_GT(Sight().y, 0.f);

  gm->BackToHomeView();
  const float homeYaw = PivotYaw();
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(PivotYaw(), homeYaw) << "nothing turns the home placement";
}

TEST_F(BattleInput, TheFireActionHoldsFireInHoldToFireOnly) {
  gun->SetIsAuto(true);  // hold-to-fire
  const int clip = gun->CurrAmmo();
  ASSERT_GT(clip, 1);
  StepSeconds(0.5);
  EXPECT_FALSE(gm->IsAiming());
  EXPECT_EQ(gun->CurrAmmo(), clip) << "not held, the gun is quiet";

  world().input().QueueAction(Action::Fire, true, InputDevice::Keyboard);
  StepSeconds(0.5);
  EXPECT_TRUE(gm->IsAiming());
  EXPECT_LT(gun->CurrAmmo(), clip) << "held, it fires";
  world().input().QueueAction(Action::Fire, false, InputDevice::Keyboard);
  Step();
  EXPECT_FALSE(gm->IsAiming());

  // The pad and the action hold fire together: letting one go keeps the other's.
  Pointer(PointerAction::Down, PadCentre());
  world().input().QueueAction(Action::Fire, true, InputDevice::Keyboard);
  Step();
  world().input().QueueAction(Action::Fire, false, InputDevice::Keyboard);
  Step();
  EXPECT_TRUE(gm->IsAiming()) << "the pad is still pressed";
  Pointer(PointerAction::Up, PadCentre());
  EXPECT_FALSE(gm->IsAiming());

  // In auto-fire and in a paused battle the action holds nothing.
  world().input().QueueAction(Action::Fire, true, InputDevice::Keyboard);
  gun->SetIsAuto(false);
  Step();
  EXPECT_FALSE(gm->IsAiming());
  gun->SetIsAuto(true);
  Step();
  ASSERT_TRUE(gm->IsAiming());
  gm->PauseGame();
  Step();
  EXPECT_FALSE(gm->IsAiming()) << "a paused battle holds no fire";
}

TEST_F(BattleInput, ButtonsAndKeysReachTheHudsHandlers) {
  auto& save = GameDataManager::gameSave;
  save.NowHaveGuns = {130100, 130200, 130400};
  BattleView* hud = BattleView::Instance();
  hud->RefrishSwitchGun();
  const auto grenade = static_cast<size_t>(holdout::ECombatItemType::Grenade);
  const auto grenades = [&] { return save.combatItemConfigArray[grenade]->count; };
  save.combatItemConfigArray[grenade]->count = 3;
  ASSERT_EQ(hud->nowUse(), 1);

  Press(Action::ThrowItem);
  EXPECT_EQ(grenades(), 2) << "G and the left trigger throw the selected item";
  Press(Action::SwitchItem);
  EXPECT_EQ(hud->nowUse(), 2) << "Tab and the left shoulder switch the item";

  struct GunCase {
    Action action;
    int inHand;
  };
  const GunCase guns[] = {
      {Action::GunSlot3, 130400},  {Action::GunSlot2, 130200},
      {Action::GunSlot1, 130100},  {Action::SwitchGun, 130200},  // the right shoulder: the next slot
      {Action::SwitchGun, 130400}, {Action::SwitchGun, 130100},  // round to the first
  };
  for (const GunCase& g : guns) {
    Press(g.action);
    EXPECT_EQ(InHand(), g.inHand) << "after action " << int(g.action);
  }
  save.NowHaveGuns = {130100, 0, 130400};
  Press(Action::SwitchGun);
  EXPECT_EQ(InHand(), 130400) << "an empty slot is passed over";
  Press(Action::GunSlot2);
  EXPECT_EQ(InHand(), 130400) << "an empty slot is not taken";

  Press(Action::Start);
  EXPECT_TRUE(Shown(holdout::SettingView::Instance())) << "Start opens the settings";
  EXPECT_TRUE(gm->isGamePaused());
  // Over the paused battle the battle's buttons do nothing.
  Press(Action::ThrowItem);
  Press(Action::GunSlot1);
  EXPECT_EQ(grenades(), 2);
  EXPECT_EQ(InHand(), 130400);
  Press(Action::Start);
  EXPECT_FALSE(Shown(holdout::SettingView::Instance())) << "and closes them again";
  EXPECT_FALSE(gm->isGamePaused());
}

// The tutorial's mask swallows every touch but those in its hole; the HUD's keys and
// controller buttons are held back in the same places. The hole is opened over any
// control by moving the marker the item guides place it by.
TEST_F(BattleInput, HudKeysAndButtonsActOnlyWhereATouchAtTheirControlWouldReachIt) {
  auto& save = GameDataManager::gameSave;
  save.NowHaveGuns = {130100, 130200, 130400};
  BattleView* hud = BattleView::Instance();
  hud->RefrishSwitchGun();
  holdout::GameGuideView* guide = holdout::GameGuideView::Instance();
  engine::GameObject* marker = hud->gameObject()->FindInDescendants("RP_SI");
  ASSERT_NE(marker, nullptr);
  engine::ui::EventSystem* events = engine::ui::EventSystem::Current(world());
  ASSERT_NE(events, nullptr);
  const auto itemsOwned = [&] {
    int n = 0;
    for (const auto& item : save.combatItemConfigArray)
      if (item) n += item->count;
    return n;
  };
  const auto slot = [&](size_t i) -> engine::Component* { return hud->Btn_SwitchGun[i].get(); };

  enum class Effect { SwitchesItem, ThrowsItem, TakesGun };
  struct ActionCase {
    const char* name;
    Action action;
    InputDevice device;
    engine::Component* control;
    Effect effect;
    int fromSlot = 0;  // the slot in hand before a gun is taken
    int gun = 0;       // the gun taken
  };
  const ActionCase actions[] = {
      {"Tab", Action::SwitchItem, InputDevice::Keyboard, hud->SwitchItem.get(), Effect::SwitchesItem},
      {"left shoulder", Action::SwitchItem, InputDevice::Controller, hud->SwitchItem.get(), Effect::SwitchesItem},
      {"G", Action::ThrowItem, InputDevice::Keyboard, hud->img_CombatItem.get(), Effect::ThrowsItem},
      {"left trigger", Action::ThrowItem, InputDevice::Controller, hud->img_CombatItem.get(), Effect::ThrowsItem},
      {"1", Action::GunSlot1, InputDevice::Keyboard, slot(0), Effect::TakesGun, 2, 130100},
      {"2", Action::GunSlot2, InputDevice::Keyboard, slot(1), Effect::TakesGun, 0, 130200},
      {"3", Action::GunSlot3, InputDevice::Keyboard, slot(2), Effect::TakesGun, 0, 130400},
      {"right shoulder: the next slot's button", Action::SwitchGun, InputDevice::Controller, slot(1), Effect::TakesGun,
       0, 130200},
  };
  enum class Mask { None, TextOnly, HoleElsewhere, HoleOverControl };
  struct MaskCase {
    const char* name;
    Mask mask;
    bool acts;
  };
  const MaskCase masks[] = {
      {"no tutorial", Mask::None, true},
      {"the aiming lesson's text without its mask", Mask::TextOnly, true},
      {"the mask with its hole elsewhere", Mask::HoleElsewhere, false},
      {"the mask with its hole over the control", Mask::HoleOverControl, true},
  };
  const glm::ivec2 screen = world().input().screenSize();
  const vec2 away{screen.x * 0.5f, screen.y * 0.75f};  // up the road, clear of the HUD's buttons

  for (const ActionCase& a : actions)
    for (const MaskCase& m : masks) {
      SCOPED_TRACE(std::string(a.name) + ", " + m.name);
      ASSERT_NE(a.control, nullptr);
      for (const auto& item : save.combatItemConfigArray)
        if (item) item->count = 5;
      hud->UpdateGrenadeCount();
      hud->SwitchGun(a.fromSlot);
      const int items = itemsOwned(), selected = hud->nowUse(), inHand = InHand();
      ASSERT_NE(inHand, a.gun);

      const vec2 at = engine::ui::ScreenCenter(a.control->gameObject());
      guide->ToHide();
      if (m.mask == Mask::TextOnly) {
        guide->ToShow();
        guide->img_mask->gameObject()->SetActive(false);
      } else if (m.mask != Mask::None) {
        engine::ui::SetPivotScreenPosition(marker, m.mask == Mask::HoleOverControl ? at : away);
        guide->LoadMolotovGuide();
        guide->ToShow();
        guide->NextStep();
        ASSERT_TRUE(Shown(guide->img_mask.get()));
        ASSERT_LT(glm::distance(guide->HoleCenterPixels(), m.mask == Mask::HoleOverControl ? at : away), 1.f);
      }
      Step();
      // What a finger at the control's centre would reach, for the keys to match.
      const bool touchReaches =
          engine::ui::FindEventHandler(events->Raycast(at), engine::ui::PointerEventKind::Click) ==
          a.control->gameObject();
      ASSERT_EQ(touchReaches, m.acts);

      Press(a.action, a.device);
      switch (a.effect) {
        case Effect::SwitchesItem:
          EXPECT_EQ(hud->nowUse() != selected, m.acts) << "item " << selected << " -> " << hud->nowUse();
          EXPECT_EQ(itemsOwned(), items);
          break;
        case Effect::ThrowsItem:
          EXPECT_EQ(itemsOwned(), m.acts ? items - 1 : items);
          EXPECT_EQ(hud->nowUse(), selected);
          break;
        case Effect::TakesGun: EXPECT_EQ(InHand(), m.acts ? a.gun : inHand); break;
      }
      EXPECT_FALSE(gm->isGamePaused());
    }
}

// The aim keys, the stick and the fire action stand in for the aiming pad, so a mask
// that swallows a touch on the pad holds them back as well.
TEST_F(BattleInput, AimAndFireFromKeysAreHeldBackWhereTheMaskCoversTheAimingPad) {
  holdout::GameGuideView* guide = holdout::GameGuideView::Instance();
  engine::GameObject* marker = BattleView::Instance()->gameObject()->FindInDescendants("RP_SI");
  ASSERT_NE(marker, nullptr);
  gun->SetIsAuto(true);  // hold-to-fire, where the action holds fire
  const glm::ivec2 screen = world().input().screenSize();
  struct Case {
    const char* name;
    bool mask;
    bool holeOverPad;
    bool acts;
  };
  const Case cases[] = {
      {"no mask", false, false, true},
      {"the mask with its hole elsewhere", true, false, false},
      {"the mask with its hole over the pad", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    guide->ToHide();
    if (c.mask) {
      engine::ui::SetPivotScreenPosition(marker, c.holeOverPad ? PadCentre() : vec2{screen.x * 0.5f, screen.y * 0.75f});
      guide->LoadMolotovGuide();
      guide->ToShow();
      guide->NextStep();
      ASSERT_TRUE(Shown(guide->img_mask.get()));
    }
    BattleView::Instance()->img_FrontSight->gameObject()->rectTransform()->SetAnchoredPosition({0, 0});
    Step();
    world().input().QueueAction(Action::AimRight, true, InputDevice::Keyboard);
    world().input().QueueAction(Action::Fire, true, InputDevice::Keyboard);
    StepSeconds(0.1);
    EXPECT_EQ(Sight().x > 0.f, c.acts) << "sight at " << Sight().x;
    EXPECT_EQ(gm->IsAiming(), c.acts);
    world().input().QueueAction(Action::AimRight, false, InputDevice::Keyboard);
    world().input().QueueAction(Action::Fire, false, InputDevice::Keyboard);
    Step();
  }
}

TEST_F(BattleInput, TheSettingsPanelIsPlayedWithKeysAndTheBackKeyClosesIt) {
  holdout::SettingView* settings = holdout::SettingView::Instance();
  engine::ui::FocusNavigator& nav = engine::ui::EventSystem::Get(world()).navigator();
  Press(Action::FocusDown);
  EXPECT_EQ(nav.focused(), nullptr) << "in a running battle the arrows aim and focus nothing";

  Press(Action::Start);
  ASSERT_TRUE(Shown(settings));
  Press(Action::FocusDown);
  ASSERT_NE(nav.focused(), nullptr);
  EXPECT_EQ(nav.focused()->name(), "img_Close") << "reading order starts at the top";
  Press(Action::FocusDown);
  EXPECT_EQ(nav.focused(), settings->knob_Sound->gameObject());
  Press(Action::Confirm);
  EXPECT_FALSE(GameDataManager::gameSave.openSound) << "Enter and A click the focused switch";
  Press(Action::FocusDown);
  EXPECT_EQ(nav.focused(), settings->knob_Vibrate->gameObject());

  Back();
  EXPECT_FALSE(Shown(settings)) << "the back key closes the panel";
  EXPECT_FALSE(gm->isGamePaused()) << "and the battle goes on";
  Back();
  EXPECT_TRUE(Shown(settings)) << "in the battle it opens the panel again";
  EXPECT_TRUE(gm->isGamePaused());
}

// A real SDL platform without a window, pumped into the battle's input before
// every frame, with a controller plugged in through SDL's virtual joystick.
class SdlControllerBattle : public BattleInput {
 protected:
  void SetUp() override {
    holdout::testing::UseHermeticSdl();
    BattleInput::SetUp();
    engine::SdlPlatformOptions o;
    o.window = false;
    o.dataDir = dataDir();
    std::string message;
    sdl = engine::SdlPlatform::Create(o, nullptr, &message);
    ASSERT_TRUE(sdl) << message;
  }
  void TearDown() override {
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    sdl.reset();
    BattleInput::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      sdl->PumpEvents(world().input());
      Step();
    }
  }
  void Plug() {
    // SDL stops a rumble that ran out with a call at zero strength: only starts count.
    index = engine::AttachVirtualGamepad("battle pad", &rumbles, [](void* counter, Uint16 low, Uint16 high) -> int {
      if (low || high) ++*static_cast<int*>(counter);
      return 0;
    });
    ASSERT_GE(index, 0) << SDL_GetError();
    Frames(1);
    pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(pad, nullptr);
  }
  std::unique_ptr<engine::SdlPlatform> sdl;
  int index = -1;
  SDL_Joystick* pad = nullptr;
  int rumbles = 0;
};

TEST_F(SdlControllerBattle, PluggedInMidBattleItPlaysAndUnpluggedPausesNothing) {
  gun->SetIsAuto(true);
  Frames(30);
  ASSERT_FALSE(gm->isGamePaused());
  Plug();
  ASSERT_EQ(world().input().controllerCount(), 1);

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Frames(6);
  EXPECT_NEAR(Sight().x, 30.f, 1e-3f) << "the stick aims as the keys and the pad do";
  EXPECT_TRUE(gm->IsAiming()) << "the right trigger holds fire";
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  Frames(1);
  // The shots' vibration is the controller's rumble (back at the centre, the shots hit the road).
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  Frames(6);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  Frames(1);
  ASSERT_NEAR(Sight().x, 0.f, 1e-3f);
  holdout::Vibration::SetPlatform(sdl.get());
  Frames(60);
  EXPECT_GT(rumbles, 0);
  GameDataManager::gameSave.openVibrate = false;
  const int rumbled = rumbles;
  Frames(60);
  EXPECT_EQ(rumbles, rumbled) << "vibration off: no rumble";
  holdout::Vibration::SetPlatform(&platform);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_PRESSED);
  Frames(1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_RELEASED);
  Frames(1);

  const int wave = holdout::ZombieManager::Instance()->waveCount;
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  index = -1;
  Frames(1);
  const vec2 sight = Sight();
  Frames(30);
  EXPECT_EQ(world().input().controllerCount(), 0);
  EXPECT_FALSE(gm->IsAiming()) << "the unplugged trigger lets go of the fire";
  EXPECT_EQ(Sight(), sight) << "and its stick of the aim";
  EXPECT_FALSE(gm->isGamePaused()) << "the battle goes on";
  EXPECT_TRUE(HudShown());
  StepSeconds(3.5);
  EXPECT_GT(holdout::ZombieManager::Instance()->waveCount, wave) << "the waves keep coming";

  // Plugged in again, it takes over where the keyboard left off.
  Plug();
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  Frames(6);
  EXPECT_NEAR(Sight().y, 30.f, 1e-3f);
}

}  // namespace
