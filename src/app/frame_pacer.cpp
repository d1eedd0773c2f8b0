/*
 * Paces frames by sleeping until a scheduled time, and measures the rate reached. SetTarget picks
 * the mode and clears the state; FrameDone then either probes whether vsync holds the rate or
 * sleeps, and records the frame last.
 */
#include "app/frame_pacer.h"

#include <chrono>
#include <thread>

#include "engine/core/log.h"

namespace holdout {

FramePacer::FramePacer()
    : FramePacer(
          [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
          [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }) {}

FramePacer::FramePacer(Clock clock, Sleep sleep) : clock_(std::move(clock)), sleep_(std::move(sleep)) {}

void FramePacer::SetTarget(int framesPerSecond, bool vsyncPaces) {
  target_ = framesPerSecond > 0 ? framesPerSecond : 0;
  limiting_ = target_ > 0 && !vsyncPaces;
  // Makes the next limited frame anchor the schedule to its own time instead of a stale one.
  scheduled_ = false;
  probeCount_ = 0;
  seen_ = measured_ = 0;
}

double FramePacer::measuredRate() const {
  if (measured_ < 2 || lastMeasured_ <= firstMeasured_) return 0;
  // Frames are counted but intervals are timed, hence the minus one: 61 frames over 1 s give 60.
  return double(measured_ - 1) / (lastMeasured_ - firstMeasured_);
}

void FramePacer::FrameDone() {
  if (target_ > 0) {
    const double interval = 1.0 / target_;
    const double now = clock_();
    if (!limiting_) {
      // Vsync is meant to hold the rate: see that it does.
      if (probeCount_ == 0) probeStart_ = now;
      // The window closes on call 31, which leaves 30 whole intervals to average. At a target of
      // 60, a mean under about 14.2 ms switches the limiter on until SetTarget is called again;
      // otherwise a new window starts.
      if (++probeCount_ > kProbeFrames) {
        const double mean = (now - probeStart_) / kProbeFrames;
        probeCount_ = 0;
        if (mean < interval * kVsyncMissRatio) {
          limiting_ = true;
          engine::Log::Info("vsync does not hold " + std::to_string(target_) +
                            " frames per second here; the frame cap takes over");
        }
      }
    }
    if (limiting_) {
      if (!scheduled_) {
        next_ = now;
        scheduled_ = true;
      }
      // Advances from the due time, not from now, so a late wake-up shortens the following sleep.
      next_ += interval;
      if (now < next_) {
        sleep_(next_ - now);
      } else if (now - next_ > interval) {
        // A long frame (loading, a stall): go on from here rather than rush to catch up.
        next_ = now;
      }
    }
  }
  // Read again because the sleep above has moved the time on.
  const double shown = clock_();
  if (++seen_ > kSettleFrames) {
    if (measured_ == 0) firstMeasured_ = shown;
    lastMeasured_ = shown;
    ++measured_;
  }
}

}  // namespace holdout
