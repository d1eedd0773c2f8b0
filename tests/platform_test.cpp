// The SDL platform: SDL's window coordinates and touches mapped to the one engine
// pointer, keys and app events, window fitting, vibration records, data folder.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/platform/sdl/pointer_mapping.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "sdl_test_env.h"
#include "test_world.h"

namespace {

using engine::Input;
using engine::PointerAction;
using glm::ivec2;
using glm::vec2;

// Both axes are scaled by drawable over window size, then y is flipped. In the uneven case x is 10
// * 600/400 = 15, and y is 10 * 1000/800 = 12.5 down from the top, so 1000 - 12.5 = 987.5 up from
// the bottom. Each axis needs its own factor.
TEST(PointerMapping, WindowPointsBecomeDrawablePixelsFromTheBottomLeft) {
  struct Case {
    const char* name;
    vec2 window;
    ivec2 windowSize, drawable;
    vec2 expected;
  };
  const Case cases[] = {
      {"top-left corner", {0, 0}, {640, 1136}, {640, 1136}, {0, 1136}},
      {"bottom-left corner", {0, 1136}, {640, 1136}, {640, 1136}, {0, 0}},
      {"centre", {320, 568}, {640, 1136}, {640, 1136}, {320, 568}},
      {"high-DPI doubles", {100, 100}, {640, 1136}, {1280, 2272}, {200, 2072}},
      {"scaled-down window", {180, 320}, {360, 639}, {360, 639}, {180, 319}},
      {"uneven scale", {10, 10}, {400, 800}, {600, 1000}, {15, 987.5f}},
  };
  for (const Case& c : cases) {
    const vec2 p = engine::WindowToScreen(c.window, c.windowSize, c.drawable);
    EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
  }
}

// Touches come as fractions of the window with y down, so the window's size in points plays no
// part: 0.25 * 1080 = 270 and (1 - 0.75) * 1920 = 480.
TEST(PointerMapping, TouchesAreNormalisedOverTheDrawable) {
  EXPECT_EQ(engine::TouchToScreen({0, 0}, {640, 1136}), vec2(0, 1136));
  EXPECT_EQ(engine::TouchToScreen({1, 1}, {640, 1136}), vec2(640, 0));
  EXPECT_EQ(engine::TouchToScreen({0.25f, 0.75f}, {1080, 1920}), vec2(270, 480));
  EXPECT_EQ(engine::TouchToScreen({-0.5f, 1.5f}, {640, 1136}), vec2(0, 0)) << "a drag off the window is clamped";
}

// The tighter side sets one scale for both, and fractions are dropped. For a 500 wide desktop,
// 1136 * 500/640 = 887.5 gives 887; for one 1032 high, 640 * 1032/1136 = 581.4 gives 581.
TEST(PointerMapping, WindowFitsTheDesktopKeepingItsShape) {
  EXPECT_EQ(engine::FitWindowSize({640, 1136}, {1920, 1200}), ivec2(640, 1136)) << "never enlarged";
  EXPECT_EQ(engine::FitWindowSize({640, 1136}, {1920, 1032}), ivec2(581, 1032));
  EXPECT_EQ(engine::FitWindowSize({640, 1136}, {500, 2000}), ivec2(500, 887));
  EXPECT_EQ(engine::FitWindowSize({640, 1136}, {0, 0}), ivec2(640, 1136)) << "no desktop size known";
}

class PointerTranslatorTest : public ::testing::Test {
 protected:
  // SDL_Event is a union, so the member that matches the type must be filled; `button` has no
  // effect on a motion event. `which` marks the source: SDL_TOUCH_MOUSEID means SDL made the event
  // from a touch.
  SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // x and y are fractions of the window, not pixels. The default touch id merely has to differ
  // from SDL_MOUSE_TOUCHID, which marks a touch made from a mouse.
  SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 1, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // Feeds events through a translator for a 320x568 window on a 640x1136 drawable.
  std::vector<engine::PointerEvent> Feed(std::initializer_list<SDL_Event> events) {
    // All events go through the same translator, so a press held by one event affects how the next
    // ones are treated.
    for (const SDL_Event& e : events) translator.Translate(e, {320, 568}, {640, 1136}, input);
    // The translated events are read after the frame begins, so this must stay between translating
    // and reading.
    input.BeginFrame();
    return input.pointerEvents();
  }
  engine::PointerTranslator translator;
  Input input;
};

TEST_F(PointerTranslatorTest, MouseClickIsDownMoveUpInScreenPixels) {
  const auto events =
      Feed({Mouse(SDL_MOUSEBUTTONDOWN, 10, 8), Mouse(SDL_MOUSEMOTION, 20, 18), Mouse(SDL_MOUSEBUTTONUP, 20, 18)});
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].action, PointerAction::Down);
  // The drawable is twice the window: (10, 8) becomes (20, 16) from the top, and 1136 - 16 = 1120
  // from the bottom.
  EXPECT_EQ(events[0].position, vec2(20, 1120));
  EXPECT_EQ(events[1].action, PointerAction::Move);
  EXPECT_EQ(events[2].action, PointerAction::Up);
  EXPECT_EQ(events[2].position, vec2(40, 1100));
}

TEST_F(PointerTranslatorTest, SynthesizedDuplicatesAreDropped) {
  // A touch screen sends the touch and a mouse copy; a mouse may be copied as a touch.
  const auto events = Feed({Finger(SDL_FINGERDOWN, 0.5f, 0.5f), Mouse(SDL_MOUSEBUTTONDOWN, 160, 284, SDL_TOUCH_MOUSEID),
                            Mouse(SDL_MOUSEMOTION, 161, 284, SDL_TOUCH_MOUSEID), Finger(SDL_FINGERUP, 0.5f, 0.5f),
                            Mouse(SDL_MOUSEBUTTONUP, 160, 284, SDL_TOUCH_MOUSEID),
                            Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1, SDL_MOUSE_TOUCHID)});
  // Six events go in and the real finger's down and up come out. The last touch arrives after that
  // finger has lifted, so it must be dropped for its SDL_MOUSE_TOUCHID and not because the pointer
  // is busy.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].action, PointerAction::Down);
  EXPECT_EQ(events[0].position, vec2(320, 568));
  EXPECT_EQ(events[1].action, PointerAction::Up);
}

TEST_F(PointerTranslatorTest, OnlyTheFirstFingerOrButtonDrivesThePointer) {
  const auto events =
      Feed({Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1), Finger(SDL_FINGERDOWN, 0.2f, 0.2f, 2),
            Finger(SDL_FINGERMOTION, 0.3f, 0.3f, 2), Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), Mouse(SDL_MOUSEMOTION, 2, 2),
            Finger(SDL_FINGERMOTION, 0.25f, 0.5f, 1), Finger(SDL_FINGERUP, 0.2f, 0.2f, 2),
            Finger(SDL_FINGERUP, 0.25f, 0.5f, 1), Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT)});
  // Finger 1's down, motion and up are what remains of nine events. The left click is ignored
  // because a finger holds the pointer; the right click comes when the pointer is free and is
  // ignored for its button.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].action, PointerAction::Down);
  EXPECT_EQ(events[1].action, PointerAction::Move);
  EXPECT_EQ(events[1].position, vec2(160, 568));
  EXPECT_EQ(events[2].action, PointerAction::Up);
  EXPECT_FALSE(translator.held());
}

// The SDL platform with a window and GL context (offscreen): what needs them.
class SdlPlatformTest : public ::testing::Test {
 protected:
  // SetUp asks this, not a constructor, so a derived fixture's override takes effect.
  virtual bool WithWindow() const { return true; }
  void SetUp() override {
    holdout::testing::UseHermeticSdl();
    engine::Log::Init({engine::LogLevel::Warn, {}, true});
    dir_ = holdout::testing::MakeTempDir("platform");
    engine::SdlPlatformOptions o;
    o.videoDriver = "offscreen";
    o.hidden = true;
    o.vsync = false;
    o.size = {360, 640};
    // Not created here, so a test can check that the platform makes it.
    o.dataDir = dir_ / "save";
    o.window = WithWindow();
    engine::PlatformError error{};
    std::string message;
    platform_ = engine::SdlPlatform::Create(o, &error, &message);
    if (!platform_) {
      // A missing GL driver is the one error handed to the skip macro; other errors fail the test.
      // Either way gtest does not run the test body.
      if (error == engine::PlatformError::NoGlDriver) HOLDOUT_SKIP_WITHOUT_GL(message);
      FAIL() << message;
    }
  }
  // Also runs after SetUp failed or skipped, when platform_ is null. The error_code overload keeps
  // a failed removal from throwing.
  void TearDown() override {
    platform_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // With the scancode left unknown, a press has to be recognised by its keycode alone. A nonzero
  // `repeat` marks a key that is being held.
  SDL_Event Key(SDL_Keycode key, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
  }
  std::unique_ptr<engine::SdlPlatform> platform_;
  std::filesystem::path dir_;
};

// The same platform without a window: keys, app events, quit, vibration and the data
// folder need no display or GL, so they are tested on every machine.
class SdlDevicesTest : public SdlPlatformTest {
 protected:
  bool WithWindow() const override { return false; }
};

TEST_F(SdlPlatformTest, ReportsItsDrawableSizeToTheEngine) {
  EXPECT_EQ(platform_->videoDriver(), "offscreen");
  EXPECT_EQ(platform_->DrawableSize(), ivec2(360, 640)) << "offscreen windows are not fitted to a desktop";
  Input input;
  // One pump passes the size on; no BeginFrame is needed before reading it.
  EXPECT_TRUE(platform_->PumpEvents(input));
  EXPECT_EQ(input.screenSize(), ivec2(360, 640));
}

TEST_F(SdlDevicesTest, WindowlessPlatformStartsNoVideoAndNoGl) {
  EXPECT_FALSE(platform_->hasWindow());
  EXPECT_EQ(platform_->DrawableSize(), ivec2(0, 0));
  // SDL's subsystems are shared by the whole process, so this also relies on earlier windowed
  // platforms having shut video down.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  Input input;
  EXPECT_TRUE(platform_->PumpEvents(input));
}

TEST_F(SdlDevicesTest, BackKeysAndAppEventsReachTheGame) {
  Input input;
  platform_->HandleEvent(Key(SDLK_ESCAPE), input);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown(engine::Key::Back));
  // No key-up was sent for Escape, yet this counts as a new press of the same engine key.
  platform_->HandleEvent(Key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), input);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown(engine::Key::Back)) << "Android's back button";
  platform_->HandleEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 1), input);
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(engine::Key::Back)) << "key repeat is not a new press";

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  SDL_Event foreground{};
  foreground.type = SDL_APP_DIDENTERFOREGROUND;
  // All three arrive within one frame, and the comparison below checks their order as well.
  for (const SDL_Event& e : {focus, background, foreground}) platform_->HandleEvent(e, input);
  input.BeginFrame();
  const std::vector<engine::AppEvent> expected = {engine::AppEvent::FocusLost, engine::AppEvent::Background,
                                                  engine::AppEvent::Foreground};
  EXPECT_EQ(input.appEvents(), expected);
}

TEST_F(SdlPlatformTest, F11TogglesDesktopFullscreenAndRepeatsDoNot) {
  Input input;
  ASSERT_FALSE(platform_->fullscreen());
  // The platform toggles fullscreen while handling the event, and still passes the key on to the
  // input.
  platform_->HandleEvent(Key(SDLK_F11, SDL_SCANCODE_F11), input);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown(engine::Key::F11));
  EXPECT_TRUE(platform_->fullscreen());
  SDL_Window* window = platform_->window();
  ASSERT_NE(window, nullptr);
  // This SDL flag has more than one bit and includes SDL_WINDOW_FULLSCREEN, so the masked value is
  // compared with the whole flag; a nonzero test would also accept exclusive fullscreen.
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
  platform_->HandleEvent(Key(SDLK_F11, SDL_SCANCODE_F11, 1), input);
  EXPECT_TRUE(platform_->fullscreen()) << "a held key does not toggle again";
  platform_->HandleEvent(Key(SDLK_F11, SDL_SCANCODE_F11), input);
  EXPECT_FALSE(platform_->fullscreen());
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(SdlDevicesTest, QuitEndsThePump) {
  Input input;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Goes through SDL's own queue, so the pump has to fetch it, unlike the tests that call
  // HandleEvent directly.
  SDL_PushEvent(&quit);
  EXPECT_FALSE(platform_->PumpEvents(input));
}

// Records are kept in call order with the game time passed in, and `delivered` tells whether a
// controller took the vibration.
TEST_F(SdlDevicesTest, EveryVibrationIsRecordedEvenWithoutAController) {
  platform_->Vibrate(40, 1.5);
  platform_->Vibrate(200, 3.25);
  ASSERT_EQ(platform_->vibrations().size(), 2u);
  EXPECT_EQ(platform_->vibrations()[1].milliseconds, 200);
  EXPECT_DOUBLE_EQ(platform_->vibrations()[1].gameTime, 3.25);
  EXPECT_FALSE(platform_->vibrations()[0].delivered) << "no controller in a test run";
}

TEST_F(SdlDevicesTest, DataDirOverridesThePrefPathAndIsCreated) {
  const std::filesystem::path pref = platform_->PrefPath();
  EXPECT_EQ(pref, dir_ / "save");
  EXPECT_TRUE(std::filesystem::is_directory(pref));
}

}  // namespace
