// Game input: actions, the stick's dead zone and curve, the aim vector and its
// acceleration, the mapping of keys and controller events to them, and real
// hot-plugged controllers through SDL's virtual joystick.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl/action_mapping.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "sdl_test_env.h"
#include "test_world.h"

namespace {

using engine::Action;
using engine::Input;
using engine::InputDevice;
using glm::vec2;

// Hold times are turned into frame counts by dividing by this step, so 0.1 s is 6 frames and 2 s
// is 120.
constexpr double kDt = 1.0 / 60.0;

// Queued events change nothing that can be read until BeginFrame takes them in. The down and up
// flags describe only the frame just begun, while GetAction keeps its state across frames with no
// new events.
TEST(InputActions, PressesReleasesAndTapsWithinOneFrame) {
  Input input;
  input.QueueAction(Action::Fire, true, InputDevice::Keyboard);
  input.BeginFrame(kDt);
  EXPECT_TRUE(input.GetAction(Action::Fire));
  EXPECT_TRUE(input.GetActionDown(Action::Fire));
  EXPECT_FALSE(input.GetActionUp(Action::Fire));
  input.BeginFrame(kDt);
  EXPECT_TRUE(input.GetAction(Action::Fire)) << "held until released";
  EXPECT_FALSE(input.GetActionDown(Action::Fire)) << "a press is news for one frame only";
  input.QueueAction(Action::Fire, false, InputDevice::Keyboard);
  input.BeginFrame(kDt);
  EXPECT_FALSE(input.GetAction(Action::Fire));
  EXPECT_TRUE(input.GetActionUp(Action::Fire));

  // A tap shorter than a frame still reads as a press (and a release).
  input.QueueAction(Action::Confirm, true, InputDevice::Controller);
  // Both edges are queued before one BeginFrame, so the frame has to report down and up together
  // while the held state ends false. Keeping only the last state would lose the tap.
  input.QueueAction(Action::Confirm, false, InputDevice::Controller);
  input.BeginFrame(kDt);
  EXPECT_TRUE(input.GetActionDown(Action::Confirm));
  EXPECT_TRUE(input.GetActionUp(Action::Confirm));
  EXPECT_FALSE(input.GetAction(Action::Confirm));
  EXPECT_EQ(input.lastDevice(), InputDevice::Controller);
  // A bare pointer event with no action behind it is enough to change the last device used.
  input.QueuePointer(engine::PointerAction::Down, {1, 1});
  input.BeginFrame(kDt);
  EXPECT_EQ(input.lastDevice(), InputDevice::Pointer);
}

TEST(InputAim, StickDeadZoneSaturationAndCurve) {
  const engine::AimSettings s;
  struct Case {
    vec2 raw;
    vec2 expected;
  };
  const Case cases[] = {
      {{0.f, 0.f}, {0.f, 0.f}},     {{0.14f, 0.f}, {0.f, 0.f}},  // inside the dead zone: a worn stick at rest
      {{0.1f, -0.1f}, {0.f, 0.f}},                               // the zone is round, not per axis
      {{0.55f, 0.f}, {0.25f, 0.f}},                              // half way past the zone, squared
      {{0.f, -0.95f}, {0.f, -1.f}},                              // saturated
      {{0.f, 1.f}, {0.f, 1.f}},                                  // beyond saturation stays at full
      {{0.6f, 0.8f}, {0.6f, 0.8f}},                              // full diagonal keeps its direction
      {{NAN, 0.f}, {0.f, 0.f}},                                  // garbage from a driver reads as rest
  };
  for (const Case& c : cases) {
    // Shaping is a plain function of the raw vector and the settings, so no frame or Input is
    // needed here. The raw input is printed on failure because the cases have no names.
    const vec2 v = engine::ShapeStick(c.raw, s);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5) << c.raw.x << "," << c.raw.y;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5) << c.raw.x << "," << c.raw.y;
  }
}

// Sticks and keys reach the same aim within the same limits: the integral of the
// aim rate over a hold (what the camera turns by at a base rate of 1 per second).
TEST(InputAim, StickAndKeysIntegrateToTheSameTurn) {
  // The keys and the stick are set once before the first frame and stay held for the whole run.
  // Expected is the summed turn, not the final rate.
  struct Case {
    const char* name;
    std::vector<Action> keys;
    vec2 stick;
    double seconds;
    vec2 expected;
  };
  // Two keys at right angles must give a vector of length 1, not 1.41, so each axis turns 0.1 /
  // 1.414 = 0.0707 in 0.1 s.
  const float d = float(0.1 / std::sqrt(2.0));
  // Held 2 s at full: 9 frames at 1x, 20 ramping up, 91 at 2x.
  const float twoSeconds = 221.f / 60.f;
  // The sum behind the 2 s cases is 9 frames at 1, 20 averaging 1.5 and 91 at 2: 9 + 30 + 182 =
  // 221 frame units, or about 3.683. The 0.1 s cases end after 6 frames, before the ramp begins.
  // The half stick gives 0.25 * 2 s = 0.5 with no boost. The cancelling cases last 30 frames, long
  // enough for a wrongly started ramp to show.
  const Case cases[] = {
      {"full stick right, before acceleration", {}, {1, 0}, 0.1, {0.1f, 0}},
      {"D key, before acceleration", {Action::AimRight}, {}, 0.1, {0.1f, 0}},
      {"full stick right, accelerated", {}, {1, 0}, 2.0, {twoSeconds, 0}},
      {"right arrow, accelerated", {Action::AimRight}, {}, 2.0, {twoSeconds, 0}},
      {"full stick up", {}, {0, 1}, 0.1, {0, 0.1f}},
      {"S key", {Action::AimDown}, {}, 0.1, {0, -0.1f}},
      {"W and A: diagonal at unit rate", {Action::AimUp, Action::AimLeft}, {}, 0.1, {-d, d}},
      {"half stick: fine aim, never accelerated", {}, {0.55f, 0}, 2.0, {0.5f, 0}},
      {"stick and key together are no faster", {Action::AimRight}, {1, 0}, 0.1, {0.1f, 0}},
      {"stick against key cancels", {Action::AimRight}, {-1, 0}, 0.5, {0, 0}},
      {"opposite keys cancel", {Action::AimLeft, Action::AimRight}, {}, 0.5, {0, 0}},
      {"stick in its dead zone", {}, {0.1f, 0.05f}, 1.0, {0, 0}},
  };
  for (const Case& c : cases) {
    // A new Input for each case keeps held keys and the acceleration ramp from leaking into the
    // next one.
    Input input;
    for (Action a : c.keys) input.QueueAction(a, true, InputDevice::Keyboard);
    input.QueueStick(c.stick);
    vec2 turned(0.f);
    // The quotient is rounded because 0.1 / kDt may land just under 6 in floating point, and
    // truncating it would drop a whole frame.
    const int frames = int(std::lround(c.seconds / kDt));
    for (int i = 0; i < frames; ++i) {
      input.BeginFrame(kDt);
      // aim() is a rate for the current frame, so it is read after BeginFrame and weighted by the
      // step.
      turned += input.aim() * float(kDt);
    }
    // The tolerance is far below one frame's turn of 1/60 = 0.0167, so a ramp that starts or ends
    // a frame off fails the accelerated cases.
    EXPECT_NEAR(turned.x, c.expected.x, 1e-4) << c.name;
    EXPECT_NEAR(turned.y, c.expected.y, 1e-4) << c.name;
  }
}

// The boost depends on how long the stick has been held at full. The order of the steps matters,
// as each one starts from the ramp the previous one left.
TEST(InputAim, AccelerationTopsOutAndRestartsWhenTheStickEases) {
  Input input;
  input.QueueStick({1, 0});
  // The ramp is over after 9 + 20 = 29 frames, so 60 frames show that the rate stays at its cap.
  for (int i = 0; i < 60; ++i) input.BeginFrame(kDt);
  EXPECT_FLOAT_EQ(input.aim().x, 2.f) << "at most maxBoost";
  // 0.8 shapes to ((0.8 - 0.15) / 0.8) squared, about 0.66. With a boost of 2 still applied it
  // would be about 1.32, so a result below 1 proves the boost is gone.
  input.QueueStick({0.8f, 0});
  input.BeginFrame(kDt);
  EXPECT_LT(input.aim().x, 1.f) << "easing off drops the boost at once";
  input.QueueStick({1, 0});
  input.BeginFrame(kDt);
  EXPECT_FLOAT_EQ(input.aim().x, 1.f) << "the ramp starts again";
  // Frames without a step (a paused clock) do not count as holding.
  for (int i = 0; i < 100; ++i) input.BeginFrame(0);
  EXPECT_FLOAT_EQ(input.aim().x, 1.f);
}

// Hand-made SDL events through the mapper alone.
class ActionMapperTest : public ::testing::Test {
 protected:
  // Only the scancode is filled in, so the mapping goes by the key's position and not by the
  // letter the layout puts there. A non-zero repeat marks the event as the system's auto-repeat.
  static SDL_Event KeyEvent(SDL_Scancode code, bool down, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
  }
  // The pad number stands for SDL's instance id. No device is opened for it, so the mapper must
  // accept events from an id it has not met before.
  static SDL_Event Button(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = Uint8(b);
    return e;
  }
  // Values use SDL's signed 16-bit range, -32768 to 32767; triggers use only 0 and up. The
  // parameter is an int so that callers can pass plain literals.
  static SDL_Event Axis(SDL_JoystickID pad, SDL_GameControllerAxis a, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = Uint8(a);
    e.caxis.value = Sint16(value);
    return e;
  }
  // All events of one call land in the same frame. A test that needs a down or up flag between two
  // events must feed them in separate calls.
  void Feed(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) mapper.Translate(e, input);
    input.BeginFrame(kDt);
  }
  engine::ActionMapper mapper;
  Input input;
};

TEST_F(ActionMapperTest, KeysMapToActions) {
  struct Case {
    SDL_Scancode key;
    std::vector<Action> actions;
  };
  const Case cases[] = {
      {SDL_SCANCODE_W, {Action::AimUp}},
      {SDL_SCANCODE_A, {Action::AimLeft}},
      {SDL_SCANCODE_S, {Action::AimDown}},
      {SDL_SCANCODE_D, {Action::AimRight}},
      {SDL_SCANCODE_UP, {Action::AimUp, Action::FocusUp}},
      {SDL_SCANCODE_LEFT, {Action::AimLeft, Action::FocusLeft}},
      {SDL_SCANCODE_DOWN, {Action::AimDown, Action::FocusDown}},
      {SDL_SCANCODE_RIGHT, {Action::AimRight, Action::FocusRight}},
      {SDL_SCANCODE_SPACE, {Action::Fire}},
      {SDL_SCANCODE_G, {Action::ThrowItem}},
      {SDL_SCANCODE_TAB, {Action::SwitchItem}},
      {SDL_SCANCODE_1, {Action::GunSlot1}},
      {SDL_SCANCODE_2, {Action::GunSlot2}},
      {SDL_SCANCODE_3, {Action::GunSlot3}},
      {SDL_SCANCODE_KP_3, {Action::GunSlot3}},
      {SDL_SCANCODE_RETURN, {Action::Confirm}},
      {SDL_SCANCODE_KP_ENTER, {Action::Confirm}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    Feed({KeyEvent(c.key, true)});
    // Every action is checked, not just the listed ones, so a key that also sets off something
    // extra fails. The arrows both aim and move the focus, which is why a key has a list of
    // actions.
    for (int a = 0; a < engine::kActionCount; ++a) {
      const bool mapped = std::find(c.actions.begin(), c.actions.end(), Action(a)) != c.actions.end();
      EXPECT_EQ(input.GetActionDown(Action(a)), mapped) << "action " << a;
    }
    EXPECT_EQ(input.lastDevice(), InputDevice::Keyboard);
    // Releasing the key before the next case keeps its actions from still being held there. Return
    // and keypad Enter share Confirm, so a leftover hold would hide the second press.
    Feed({KeyEvent(c.key, false)});
    for (Action a : c.actions) EXPECT_TRUE(input.GetActionUp(a));
  }
  // Translate returns false for an event it does not use, which leaves the caller free to handle
  // it. Escape has to come back this way.
  EXPECT_FALSE(mapper.Translate(KeyEvent(SDL_SCANCODE_Q, true), input)) << "unmapped keys are left alone";
  EXPECT_FALSE(mapper.Translate(KeyEvent(SDL_SCANCODE_ESCAPE, true), input)) << "the platform's back key";
}

TEST_F(ActionMapperTest, ControllerButtonsAndTriggersMapToActions) {
  struct Case {
    SDL_GameControllerButton button;
    Action action;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, Action::Confirm},
      {SDL_CONTROLLER_BUTTON_START, Action::Start},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Action::SwitchItem},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Action::SwitchGun},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Action::FocusUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Action::FocusDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Action::FocusLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Action::FocusRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    // Each button is pressed and released in its own frame, so both edges can be seen and nothing
    // stays held for the next case.
    Feed({Button(4, c.button, true)});
    EXPECT_TRUE(input.GetActionDown(c.action));
    EXPECT_EQ(input.lastDevice(), InputDevice::Controller);
    Feed({Button(4, c.button, false)});
    EXPECT_TRUE(input.GetActionUp(c.action));
  }
  // B arrives as a key rather than an action, so it is read with GetKeyDown like the keyboard's
  // back key.
  Feed({Button(4, SDL_CONTROLLER_BUTTON_B, true)});
  EXPECT_TRUE(input.GetKeyDown(engine::Key::Back)) << "B is the back key";
  Feed({Button(4, SDL_CONTROLLER_BUTTON_B, false)});
  EXPECT_FALSE(input.GetKeyDown(engine::Key::Back));

  // Triggers press past half travel and let go only below the release point.
  struct Pull {
    int value;
    bool fireHeld;
  };
  // The order of the pulls is part of the test. 16384 is the first value past half of 32767 and
  // presses. 14000 then stays held although 16000 did not press on the way up. 11468, about 0.35
  // of the travel, lets go. The gap keeps a trigger resting near the threshold from chattering.
  const Pull pulls[] = {{10000, false}, {16000, false}, {16384, true}, {14000, true},
                        {11468, false}, {32767, true},  {0, false}};
  for (const Pull& p : pulls) {
    Feed({Axis(4, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, p.value)});
    EXPECT_EQ(input.GetAction(Action::Fire), p.fireHeld) << "right trigger at " << p.value;
  }
  Feed({Axis(4, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000)});
  EXPECT_TRUE(input.GetActionDown(Action::ThrowItem));
}

TEST_F(ActionMapperTest, AnActionIsHeldWhileAnyOfItsSourcesIs) {
  Feed({KeyEvent(SDL_SCANCODE_SPACE, true), Axis(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)});
  EXPECT_TRUE(input.GetActionDown(Action::Fire));
  // Fire has two sources here. Dropping one must neither release the action nor report an up edge.
  Feed({KeyEvent(SDL_SCANCODE_SPACE, false)});
  EXPECT_TRUE(input.GetAction(Action::Fire)) << "the trigger still holds it";
  EXPECT_FALSE(input.GetActionUp(Action::Fire));
  // The repeat comes after Space was released, while the trigger alone holds Fire. It must not
  // count Space as a source again.
  Feed({KeyEvent(SDL_SCANCODE_SPACE, true, 1)});
  EXPECT_FALSE(input.GetActionDown(Action::Fire)) << "key repeat is no press";
  // The up edge here also proves that the repeat was ignored, since a Space counted as held would
  // keep Fire down.
  Feed({Axis(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0)});
  EXPECT_TRUE(input.GetActionUp(Action::Fire));

  // W and the up arrow both aim up; letting one go keeps aiming.
  Feed({KeyEvent(SDL_SCANCODE_W, true), KeyEvent(SDL_SCANCODE_UP, true)});
  Feed({KeyEvent(SDL_SCANCODE_W, false)});
  EXPECT_TRUE(input.GetAction(Action::AimUp));
  EXPECT_GT(input.aim().y, 0.f);
}

// Keys and each controller are let go separately. Every action is held by a single source here, so
// each release can be traced to the call that caused it.
TEST_F(ActionMapperTest, LosingFocusOrAControllerLetsGoOfWhatTheyHeld) {
  Feed({KeyEvent(SDL_SCANCODE_D, true), KeyEvent(SDL_SCANCODE_G, true), Button(2, SDL_CONTROLLER_BUTTON_A, true),
        Axis(2, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), Axis(2, SDL_CONTROLLER_AXIS_LEFTX, -32768)});
  ASSERT_TRUE(input.GetAction(Action::AimRight));
  ASSERT_TRUE(input.GetAction(Action::Fire));
  // The releases are queued like any other event, so they show only after the next BeginFrame.
  mapper.ReleaseKeys(input);
  input.BeginFrame(kDt);
  EXPECT_TRUE(input.GetActionUp(Action::AimRight));
  EXPECT_TRUE(input.GetActionUp(Action::ThrowItem));
  EXPECT_TRUE(input.GetAction(Action::Fire)) << "the controller still holds its trigger";
  EXPECT_LT(input.stick().x, 0.f);

  // The argument is the same id the button and axis events carried. Its button, trigger and stick
  // are all dropped although no release event came for them.
  mapper.RemoveController(2, input);
  input.BeginFrame(kDt);
  EXPECT_TRUE(input.GetActionUp(Action::Fire));
  EXPECT_TRUE(input.GetActionUp(Action::Confirm));
  EXPECT_EQ(input.stick(), vec2(0.f)) << "an unplugged stick is at rest";
  EXPECT_EQ(input.aim(), vec2(0.f));
}

TEST_F(ActionMapperTest, StickIsYUpAndTheMostDeflectedControllerAims) {
  // SDL's vertical axis grows downwards, so the sign is flipped. Both -32768 here and 32767
  // further down must give exactly 1, although the two ends of the range differ by one.
  Feed({Axis(1, SDL_CONTROLLER_AXIS_LEFTY, -32768)});
  EXPECT_FLOAT_EQ(input.stick().y, 1.f) << "pushed away from the player aims up";
  // 8000 is about 0.24 of full travel against the first controller's 1.0, so the first keeps the
  // aim.
  Feed({Axis(7, SDL_CONTROLLER_AXIS_LEFTX, 8000)});
  EXPECT_FLOAT_EQ(input.stick().y, 1.f) << "a resting second controller does not steal the aim";
  // The aim passes to controller 7 once it is the one pushed furthest. The zero y shows that the
  // whole vector comes from one controller.
  Feed({Axis(1, SDL_CONTROLLER_AXIS_LEFTY, 0), Axis(7, SDL_CONTROLLER_AXIS_LEFTX, 32767)});
  EXPECT_FLOAT_EQ(input.stick().x, 1.f);
  EXPECT_FLOAT_EQ(input.stick().y, 0.f);
}

// A real SDL platform (without a window: controllers need no display or GL, so this
// runs on every machine) with controllers attached through SDL's virtual joystick
// while it runs, as a player plugging one in mid-battle.
class SdlControllerTest : public ::testing::Test {
 protected:
  // SDL's environment is prepared before the platform is created. If creation fails the assertion
  // ends the test with the platform's message, and TearDown still runs on a null platform.
  void SetUp() override {
    holdout::testing::UseHermeticSdl();
    engine::Log::Init({engine::LogLevel::Warn, {}, true});
    engine::SdlPlatformOptions o;
    o.window = false;
    o.dataDir = dir_ = holdout::testing::MakeTempDir("controller");
    std::string message;
    platform_ = engine::SdlPlatform::Create(o, nullptr, &message);
    ASSERT_TRUE(platform_) << message;
  }
  void TearDown() override {
    // Virtual pads are detached while the platform is still alive. They were given the address of
    // rumbles_, so they must not outlive the fixture.
    for (int index : attached_) SDL_JoystickDetachVirtual(index);
    platform_.reset();
    std::error_code ec;
    // The error code overload does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(dir_, ec);
  }
  // SDL calls this through a C function pointer, hence the static method and the counter passed as
  // user data. Returning 0 tells SDL the rumble worked.
  static int SDLCALL CountRumble(void* userdata, Uint16, Uint16) {
    ++*static_cast<int*>(userdata);
    return 0;
  }
  // A virtual gamepad with the standard buttons and axes; returns its device index.
  int Attach() {
    const int index = engine::AttachVirtualGamepad("test pad", &rumbles_, &SdlControllerTest::CountRumble);
    // A failed attach is returned but not recorded, so TearDown detaches only pads that exist.
    // Callers assert on the index and print SDL's error.
    if (index >= 0) attached_.push_back(index);
    return index;
  }
  // Pumping queues SDL's events on input_, and BeginFrame then makes them readable. In the other
  // order they would show a frame late.
  void Frame() {
    platform_->PumpEvents(input_);
    input_.BeginFrame(kDt);
  }
  std::unique_ptr<engine::SdlPlatform> platform_;
  std::filesystem::path dir_;
  Input input_;
  std::vector<int> attached_;
  int rumbles_ = 0;
};

TEST_F(SdlControllerTest, PluggedInMidRunItAimsFiresAndRumblesThenUnplugsCleanly) {
  // Some frames pass with no pad, so the later attach is a true hot-plug and not a device found at
  // start-up.
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(input_.controllerCount(), 0);

  const int index = Attach();
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index)) << "the virtual pad needs a controller mapping";
  Frame();
  ASSERT_EQ(platform_->controllerCount(), 1);
  EXPECT_EQ(input_.controllerCount(), 1);
  // SDL returns a joystick here only if it is open. A non-null result therefore also shows that
  // the platform opened the pad by itself.
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(stick, nullptr);

  // SDL applies virtual axis and button values at its next joystick update, so nothing changes
  // until the following Frame.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Frame();
  EXPECT_FLOAT_EQ(input_.stick().x, 1.f);
  EXPECT_FLOAT_EQ(input_.aim().x, 1.f);
  EXPECT_TRUE(input_.GetActionDown(Action::Fire));
  EXPECT_EQ(input_.lastDevice(), InputDevice::Controller);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_PRESSED);
  Frame();
  EXPECT_TRUE(input_.GetActionDown(Action::SwitchGun));

  platform_->Vibrate(120, 2.0);
  EXPECT_TRUE(platform_->vibrations().back().delivered) << "rumble reaches the hot-plugged controller";
  EXPECT_EQ(rumbles_, 1);

  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  // The pad is already detached, so its index is forgotten to keep TearDown from detaching it
  // again.
  attached_.clear();
  Frame();
  EXPECT_EQ(input_.controllerCount(), 0);
  EXPECT_TRUE(input_.GetActionUp(Action::Fire)) << "an unplugged trigger stops the fire";
  // The shoulder button was never released on the pad, so only the unplugging can have let it go.
  EXPECT_FALSE(input_.GetAction(Action::SwitchGun));
  EXPECT_EQ(input_.aim(), vec2(0.f));
  // A request with no controller is still recorded, with delivered false.
  platform_->Vibrate(50, 3.0);
  EXPECT_FALSE(platform_->vibrations().back().delivered);
}

TEST_F(SdlControllerTest, AControllerAttachedBeforeThePumpStartsWhereItsStickIs) {
  const int index = Attach();
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* raw = SDL_JoystickOpen(index);  // to set its state before the platform sees it
  ASSERT_NE(raw, nullptr);
  SDL_JoystickSetVirtualAxis(raw, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  // This applies the axis value now, before the platform first looks at the pad. The platform
  // therefore has to read the position when it opens the pad instead of waiting for a movement.
  SDL_JoystickUpdate();
  Frame();
  EXPECT_FLOAT_EQ(input_.stick().y, 1.f) << "the stick's position when it was opened counts";
  // SDL counts opens, so this gives back only the test's own handle and not the platform's.
  SDL_JoystickClose(raw);
}

TEST_F(SdlControllerTest, KeyEventsFromTheQueueDriveActionsAndFocusLossLetsGo) {
  // These events go through SDL's real queue and the platform's pump rather than straight to the
  // mapper. The key code is filled in as well as the scancode, as in a real key event.
  auto push = [](Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
  };
  push(SDL_KEYDOWN, SDL_SCANCODE_A);
  push(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  Frame();
  EXPECT_LT(input_.aim().x, 0.f);
  EXPECT_TRUE(input_.GetAction(Action::Fire));
  EXPECT_TRUE(input_.GetKeyDown(engine::Key::Back)) << "Escape stays the back key";
  // Only Space is released. A stays down, so that there is a held key for the focus loss to let go
  // of.
  push(SDL_KEYUP, SDL_SCANCODE_SPACE);
  Frame();
  EXPECT_TRUE(input_.GetActionUp(Action::Fire));
  EXPECT_TRUE(input_.GetAction(Action::AimLeft));

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The event is handed straight to the platform without a pump, so BeginFrame is called by hand
  // instead of through Frame.
  platform_->HandleEvent(focus, input_);
  input_.BeginFrame(kDt);
  EXPECT_FALSE(input_.GetAction(Action::AimLeft)) << "no key stays stuck after switching windows";
  EXPECT_EQ(input_.aim(), vec2(0.f));
}

}  // namespace
