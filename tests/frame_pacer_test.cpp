// The frame cap's pacing on a simulated clock: the rate it holds, slow frames left
// alone, no rush after a stall, and vsync trusted only while it really waits.
#include <gtest/gtest.h>

#include "app/frame_pacer.h"

namespace {

using holdout::FramePacer;

// A clock that moves only by the work the test says a frame did and by the pacer's
// sleeps (which, like a real sleep, overshoot a little).
struct SimClock {
  double now = 100;
  double oversleep = 0.0004;
  int sleeps = 0;
  FramePacer Pacer() {
    return FramePacer([this] { return now; },
                      [this](double s) {
                        ++sleeps;
                        now += s + oversleep;
                      });
  }
};

TEST(FramePacer, HoldsTheCapWhateverTheFramesCost) {
  struct Case {
    int cap;
    double work;  // seconds a frame takes before the wait
    double expectedRate;
  };
  const Case cases[] = {
      {60, 0.001, 60}, {60, 0.012, 60},   {30, 0.005, 30},
      {30, 0.030, 30}, {144, 0.002, 144}, {60, 0.025, 40},  // slower than the cap: never slowed further
      {30, 0.040, 25},
  };
  for (const Case& c : cases) {
    SimClock clock;
    FramePacer pacer = clock.Pacer();
    pacer.SetTarget(c.cap, false);
    for (int i = 0; i < 600; ++i) {
      clock.now += c.work;
      pacer.FrameDone();
    }
    EXPECT_TRUE(pacer.limiting());
    EXPECT_NEAR(pacer.measuredRate(), c.expectedRate, c.expectedRate * 0.002) << "cap " << c.cap << ", work " << c.work;
  }
}

TEST(FramePacer, AStallIsNotMadeUpWithABurst) {
  SimClock clock;
  FramePacer pacer = clock.Pacer();
  pacer.SetTarget(60, false);
  for (int i = 0; i < 60; ++i) {
    clock.now += 0.002;
    pacer.FrameDone();
  }
  clock.now += 1.0;  // a second of loading
  pacer.FrameDone();
  double last = clock.now;
  for (int i = 0; i < 10; ++i) {
    clock.now += 0.002;
    pacer.FrameDone();
    EXPECT_GT(clock.now - last, 1.0 / 60 * 0.95) << "frame " << i << " after the stall";
    last = clock.now;
  }
}

TEST(FramePacer, TrustsVsyncWhileItWaitsAndTakesOverWhenItDoesNot) {
  // The swap waits for a 60 Hz display: the pacer never sleeps.
  SimClock clock;
  FramePacer pacer = clock.Pacer();
  pacer.SetTarget(60, true);
  for (int i = 0; i < 300; ++i) {
    clock.now += 1.0 / 60;
    pacer.FrameDone();
  }
  EXPECT_FALSE(pacer.limiting());
  EXPECT_EQ(clock.sleeps, 0);
  EXPECT_NEAR(pacer.measuredRate(), 60, 0.01);

  // The swap returns at once (vsync ignored): within two probe windows the pacer holds 60.
  SimClock fast;
  FramePacer p2 = fast.Pacer();
  p2.SetTarget(60, true);
  for (int i = 0; i < 2 * FramePacer::kProbeFrames + 2; ++i) {
    fast.now += 0.001;
    p2.FrameDone();
  }
  EXPECT_TRUE(p2.limiting());
  p2.SetTarget(60, false);  // measure afresh
  for (int i = 0; i < 300; ++i) {
    fast.now += 0.001;
    p2.FrameDone();
  }
  EXPECT_NEAR(p2.measuredRate(), 60, 0.12);
}

TEST(FramePacer, NoCapNeverWaits) {
  SimClock clock;
  FramePacer pacer = clock.Pacer();
  pacer.SetTarget(0, false);
  for (int i = 0; i < 100; ++i) {
    clock.now += 0.001;
    pacer.FrameDone();
  }
  EXPECT_EQ(clock.sleeps, 0);
  EXPECT_NEAR(pacer.measuredRate(), 1000, 1);
}

}  // namespace
