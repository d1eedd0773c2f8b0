/*
 * Drives the World frame by frame and keeps the device clock in step. Step pumps events, picks a
 * time step, moves a simulated clock and runs the frame; Run repeats it until a quit or the frame
 * limit.
 */
#include "app/main_loop.h"

#include <algorithm>

namespace holdout {

engine::DateTime DefaultSimulatedClockStart() { return engine::DateTime::FromCivil(2026, 1, 1, 12, 0, 0, 0); }

MainLoop::MainLoop(engine::World& world, engine::IPlatform& platform, LoopSettings settings)
    : world_(world), platform_(platform), settings_(settings) {
  if (settings_.simulatedClock) SetClock(DefaultSimulatedClockStart());
}

void MainLoop::SetClock(const engine::DateTime& now) {
  if (!settings_.simulatedClock) {
    world_.deviceClock().Set(now);
    return;
  }
  // Both halves of the base change together, so time already played is not added to the new date.
  clockBase_ = now;
  clockBaseGameTime_ = world_.time();
  world_.deviceClock().Set(now);
}

void MainLoop::AdvanceClock(double seconds) {
  if (!settings_.simulatedClock) {
    world_.deviceClock().Advance(seconds);
    return;
  }
  clockBase_ = clockBase_.AddSeconds(seconds);
  SyncClock(world_.time());
}

void MainLoop::SyncClock(double gameTime) {
  // Computed from the base each frame, so no rounding accumulates.
  world_.deviceClock().Set(clockBase_.AddSeconds(gameTime - clockBaseGameTime_));
}

double MainLoop::NextStep() {
  if (settings_.fixedStep) return settings_.step;
  const auto now = settings_.clock ? settings_.clock() : std::chrono::steady_clock::now();
  double dt = settings_.step;
  // The first frame has no predecessor and uses the fixed step; later a 0.5 s stall is cut to
  // maxStep, 0.1 by default.
  if (lastFrame_) dt = std::chrono::duration<double>(now - *lastFrame_).count();
  lastFrame_ = now;
  return std::clamp(dt, 0.0, settings_.maxStep);
}

bool MainLoop::Step() {
  // A quit does not cut the frame short; it shows in the return value.
  if (!platform_.PumpEvents(world_.input())) quit_ = true;
  world_.input().SetScreenSize(platform_.DrawableSize());
  if (settings_.afterPump) settings_.afterPump();
  const double dt = NextStep();
  // Set before Frame, so code inside it reads this frame's time, not the last one's.
  if (settings_.simulatedClock) SyncClock(world_.time() + dt);
  world_.Frame(dt);
  if (settings_.afterFrame) settings_.afterFrame();
  ++frames_;
  if (world_.quitRequested()) quit_ = true;
  return !quit_;
}

void MainLoop::Run() {
  while (!quit_ && !reachedFrameLimit()) Step();
}

}  // namespace holdout
