#pragma once
// The main loop: one frame is "pump the platform, move the device clock, run
// World::Frame". Simulated-clock runs (headless, scripted) also own the device clock:
// it follows game time from a start date that scripts may set or shift, so a run
// is the same every time. Variable-step runs read the real clock and clamp the
// step. The loop borrows the World and platform; both must outlive it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/time/device_clock.h"

namespace holdout {

// What the automation runner needs from the loop; tests may supply their own.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // Runs one frame. False when the run must end after it (quit asked).
  virtual bool Step() = 0;
  // The fixed step in seconds.
  virtual double step() const = 0;
  virtual void SetClock(const engine::DateTime& now) = 0;
  virtual void AdvanceClock(double seconds) = 0;
};

// The device clock of fixed-step runs at frame 0 unless a script sets it.
engine::DateTime DefaultSimulatedClockStart();

struct LoopSettings {
  bool fixedStep = true;
  // The device clock follows game time from DefaultSimulatedClockStart (headless and
  // scripted runs); otherwise it reads the real clock.
  bool simulatedClock = true;
  double step = 1.0 / 60.0;                // fixed step
  double maxStep = 0.1;                    // clamp of the variable step
  std::optional<std::int64_t> frameLimit;  // the loop ends after this many frames
  // What variable-step runs measure frames by; the steady clock when empty (tests
  // put a clock of their own here).
  std::function<std::chrono::steady_clock::time_point()> clock;
  // Run after the platform's pump, before the frame (options applied), and after the
  // frame was shown (the frame cap's wait).
  std::function<void()> afterPump, afterFrame;
};

class MainLoop final : public FrameDriver {
 public:
  MainLoop(engine::World& world, engine::IPlatform& platform, LoopSettings settings);

  bool Step() override;
  double step() const override { return settings_.step; }
  void SetClock(const engine::DateTime& now) override;
  void AdvanceClock(double seconds) override;

  // Frames until the platform or the game asks to quit, or the frame limit.
  void Run();
  bool quitRequested() const { return quit_; }
  std::int64_t framesRun() const { return frames_; }
  bool reachedFrameLimit() const { return settings_.frameLimit && frames_ >= *settings_.frameLimit; }

 private:
  double NextStep();
  void SyncClock(double gameTime);

  engine::World& world_;
  engine::IPlatform& platform_;
  LoopSettings settings_;
  // Fixed-step clock: device time = base_ + (game time - baseGameTime_).
  engine::DateTime clockBase_;
  double clockBaseGameTime_ = 0;
  std::optional<std::chrono::steady_clock::time_point> lastFrame_;
  std::int64_t frames_ = 0;
  bool quit_ = false;
};

}  // namespace holdout
