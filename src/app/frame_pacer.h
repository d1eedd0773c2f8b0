#pragma once
// Holds a windowed run at its frame cap: after each frame is shown it waits until the
// next one is due, on a fixed schedule so that sleeping late now and then does not
// lower the rate. Where the swap already waits for the display at the cap (vsync),
// the pacer stays out of the way, unless frames come quicker than the cap anyway (a
// driver or X server that ignores vsync); then it takes over. Clock and sleep can be
// replaced for tests. Not thread-safe; the main loop owns one.
#include <cstdint>
#include <functional>

namespace holdout {

class FramePacer {
 public:
  using Clock = std::function<double()>;  // monotonic seconds
  using Sleep = std::function<void(double seconds)>;

  FramePacer();  // the steady clock and the thread's sleep
  FramePacer(Clock clock, Sleep sleep);

  // `framesPerSecond` <= 0: no cap. `vsyncPaces`: the swap interval was set to hold
  // this rate. Starts the measurement again.
  void SetTarget(int framesPerSecond, bool vsyncPaces);
  // Called once per frame after it was shown.
  void FrameDone();

  int target() const { return target_; }
  // The pacer, not vsync, holds the rate.
  bool limiting() const { return limiting_; }
  // Frames per second since the target was set, over the frames after the first few
  // (which still carry start-up work); 0 until there are two.
  double measuredRate() const;
  std::int64_t measuredFrames() const { return measured_; }

  // Frames that settle before measuring, and the window over which vsync is checked.
  static constexpr int kSettleFrames = 10;
  static constexpr int kProbeFrames = 30;
  // Frames averaging below this share of the cap's interval mean vsync is not holding.
  static constexpr double kVsyncMissRatio = 0.85;

 private:
  Clock clock_;
  Sleep sleep_;
  int target_ = 0;
  bool limiting_ = false;
  bool scheduled_ = false;
  double next_ = 0;
  // Vsync check: frames and their start in the current probe window.
  int probeCount_ = 0;
  double probeStart_ = 0;
  // Measurement.
  std::int64_t seen_ = 0, measured_ = 0;
  double firstMeasured_ = 0, lastMeasured_ = 0;
};

}  // namespace holdout
