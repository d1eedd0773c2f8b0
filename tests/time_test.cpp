// Game clock, timers, invokes, routines and the device clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/time/device_clock.h"
#include "engine/time/timers.h"
#include "test_world.h"

namespace {

using holdout::testing::TestWorld;

// Checks the engine's clocks, timers, invokes, routines, date values and random source. Some tests
// drive a bare Timers with explicit Advance calls, while others step a whole World at 1/60 s so
// that its timers and routines run off the frame loop. Callbacks and routines report through
// counters owned by the test, which are compared with the calls due in the stepped time. Date
// values are checked mostly through their text form, and the device clock against stepped game
// time.
class TimeTest : public TestWorld {};

TEST_F(TimeTest, RepeatingTimerFiresExactlyOnWholeSeconds) {
  std::vector<std::int64_t> firedAtFrame;
  auto keep = world().timers().Repeat(3.0, [&] { firedAtFrame.push_back(world().frameCount()); });
  bool cancelledFired = false;
  auto cancelled = world().timers().Repeat(3.0, [&] { cancelledFired = true; });
  EXPECT_TRUE(world().timers().Cancel(cancelled));
  EXPECT_FALSE(world().timers().Cancel(cancelled)) << "a second cancel is a no-op";
  // 570 frames are 9.5 s: the calls at 3, 6 and 9 s fall on frames 180, 360 and 540, and the last
  // half second would show a stray extra one. Rounding in the summed steps must not push a call to
  // the next frame.
  Step(9 * 60 + 30);
  EXPECT_EQ(firedAtFrame, (std::vector<std::int64_t>{180, 360, 540}));
  EXPECT_FALSE(cancelledFired);
  EXPECT_TRUE(world().timers().IsActive(keep));
}

// Thousands of timers, a third cancelled (some by another timer's callback), some
// added from callbacks: each fires in due order, ties in creation order, on the first
// advance that reaches it, and a cancelled one never fires.
TEST(Timers, ManyTimersFireInDueOrderAndCancelledOnesNever) {
  engine::Timers timers;
  std::mt19937 rng(7);
  struct Fired {
    double due;
    int made;
    double at;
  };
  std::vector<Fired> fired;
  std::vector<double> dueOf;
  std::vector<bool> cancelled;
  std::vector<engine::TimerHandle> handles;
  double now = 0;
  // The id indexes dueOf, cancelled and handles alike, so the three must grow together. It is
  // captured by value, as it is a local of this call, while the rest is shared by reference. A
  // std::function, because the callback calls make again.
  std::function<void(double)> make = [&](double delay) {
    const int id = static_cast<int>(dueOf.size());
    dueOf.push_back(now + delay);
    cancelled.push_back(false);
    handles.push_back(timers.Once(delay, [&, id] {
      fired.push_back({dueOf[size_t(id)], id, now});
      if (id % 7 == 0) make(0.0);  // due at once: fires within the same advance
      // Marked only when Cancel reports success: if timer 22 runs after 23 has fired, 23 must stay
      // unmarked or the check below would take its call for one after a cancel. The size test
      // covers the newest timer, which has no successor.
      if (id % 11 == 0 && size_t(id + 1) < handles.size() && timers.Cancel(handles[size_t(id + 1)]))
        cancelled[size_t(id + 1)] = true;
    }));
  };
  // Delays are multiples of 1/40 s from 0 to 10 s, so 3000 timers share 401 values and ties are
  // plentiful. Many of them also fall between two frames.
  for (int i = 0; i < 3000; ++i) make(std::uniform_int_distribution<int>(0, 400)(rng) / 40.0);
  for (size_t i = 0; i < handles.size(); i += 3)
    if (timers.Cancel(handles[i])) cancelled[i] = true;
  // 700 frames reach about 11.7 s, past the longest delay of 10 s. The time is computed from the
  // frame number, not summed, and set before Advance because the callbacks read it.
  for (int frame = 1; frame <= 700; ++frame) {
    now = frame / 60.0;
    timers.Advance(now);
  }
  // Sized after the run, so that timers made by callbacks have an entry too.
  std::vector<bool> seen(dueOf.size(), false);
  for (size_t k = 0; k < fired.size(); ++k) {
    const Fired& f = fired[k];
    ASSERT_FALSE(cancelled[size_t(f.made)]) << "timer " << f.made << " fired after its cancel";
    ASSERT_FALSE(seen[size_t(f.made)]) << "timer " << f.made << " fired twice";
    seen[size_t(f.made)] = true;
    EXPECT_LE(f.due, f.at + engine::kTimeEpsilon);
    // A timer due at 0.025 s must fire on frame 2, at 0.033 s, and not on frame 3. The epsilon
    // also lets a timer due at exactly 0 pass on frame 1, where the two sides would otherwise be
    // equal.
    EXPECT_GT(f.due, f.at - 1.0 / 60.0 - engine::kTimeEpsilon) << "timer " << f.made << " fired a frame late";
  }
  // Within one advance the timers made up front fire by due time, then creation order
  // (those made by callbacks come when their maker has run).
  std::vector<Fired> upFront;
  for (const Fired& f : fired)
    if (f.made < 3000) upFront.push_back(f);
  EXPECT_TRUE(std::is_sorted(upFront.begin(), upFront.end(), [](const Fired& x, const Fired& y) {
    return x.at != y.at ? x.at < y.at : x.due != y.due ? x.due < y.due : x.made < y.made;
  }));
  for (size_t i = 0; i < dueOf.size(); ++i)
    EXPECT_TRUE(seen[i] || cancelled[i]) << "timer " << i << " due at " << dueOf[i] << " never fired";
  EXPECT_EQ(timers.activeCount(), 0u);
}

// A callback is held by the timer until it fires for good or is cancelled, then let
// go of exactly once, whether its captures sit in place or not.
struct CallbackCase {
  const char* what;
  // The callback may keep self but can read the handle through it only once make has returned,
  // since the test stores the result there afterwards.
  engine::TimerHandle (*make)(engine::Timers&, std::shared_ptr<int> counter, engine::TimerHandle* self);
  int calls;  // over three seconds
};

class TimerCallbacks : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(TimerCallbacks, FireAsOftenAsDueAndReleaseTheirCaptures) {
  engine::Timers timers;
  auto counter = std::make_shared<int>(0);
  engine::TimerHandle self;
  self = GetParam().make(timers, counter, &self);
  // 180 frames are 3 s, so a timer repeating every 0.5 s gets 6 calls and one repeating every
  // second gets 3.
  for (int frame = 1; frame <= 180; ++frame) timers.Advance(frame / 60.0);
  EXPECT_EQ(*counter, GetParam().calls);
  timers.Cancel(self);
  timers.Clear();
  // Only the test's own pointer may be left. A callback copy that was never destroyed would hold
  // the count above 1.
  EXPECT_EQ(counter.use_count(), 1) << "the timer still holds its captures";
}

INSTANTIATE_TEST_SUITE_P(
    Time, TimerCallbacks,
    ::testing::Values(CallbackCase{"small once",
                                   [](engine::Timers& t, std::shared_ptr<int> n, engine::TimerHandle*) {
                                     return t.Once(0.5, [n] { ++*n; });
                                   },
                                   1},
                      CallbackCase{"large once",
                                   [](engine::Timers& t, std::shared_ptr<int> n, engine::TimerHandle*) {
                                     // Adds 128 bytes to the captures to make them large. The
                                     // count is taken from one element, so captures damaged while
                                     // being stored would show as a wrong total.
                                     std::array<double, 16> pad{};
                                     pad[3] = 1;
                                     return t.Once(0.5, [n, pad] { *n += static_cast<int>(pad[3]); });
                                   },
                                   1},
                      CallbackCase{"std::function",
                                   [](engine::Timers& t, std::shared_ptr<int> n, engine::TimerHandle*) {
                                     // This function object dies when the lambda returns, so the
                                     // three calls prove that the timer holds a copy of its own.
                                     const std::function<void()> fn = [n] { ++*n; };
                                     return t.Repeat(1.0, fn);
                                   },
                                   3},
                      CallbackCase{"large repeating",
                                   [](engine::Timers& t, std::shared_ptr<int> n, engine::TimerHandle*) {
                                     std::array<double, 16> pad{};
                                     pad[0] = 1;
                                     return t.Repeat(0.5, [n, pad] { *n += static_cast<int>(pad[0]); });
                                   },
                                   6},
                      CallbackCase{"repeating, cancels itself on its second call",
                                   [](engine::Timers& t, std::shared_ptr<int> n, engine::TimerHandle* self) {
                                     return t.Repeat(0.5, [&t, n, self] {
                                       if (++*n == 2) t.Cancel(*self);
                                     });
                                   },
                                   2},
                      // The new timer takes the slot the cancelled one left: it keeps its own callback.
                      CallbackCase{"repeating, replaced from its own callback",
                                   [](engine::Timers& t, std::shared_ptr<int> n, engine::TimerHandle* self) {
                                     // The callback goes on using its captures after cancelling
                                     // its own timer, so they must stay alive until it returns.
                                     // The first call at 0.5 s adds 1; the replacement then fires
                                     // at 1.5 and 2.5 s and adds 200, giving 201.
                                     return t.Repeat(0.5, [&t, n, self] {
                                       *n += 1;
                                       t.Cancel(*self);
                                       *self = t.Repeat(1.0, [n] { *n += 100; });
                                     });
                                   },
                                   1 + 2 * 100}),
    [](const ::testing::TestParamInfo<CallbackCase>& i) {
      std::string n = i.param.what;
      // GoogleTest accepts only letters, digits and underscores in these names, so "std::function"
      // becomes "std__function". The cast is needed because isalnum is undefined for negative char
      // values.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Three calls are set up: a timer tied to an object, and two invokes on a component. Cancelling
// "tick" by name must leave "ping" pending, so that its silence later is due to the destroyed
// object alone.
TEST_F(TimeTest, OwnedTimersNeverReachADestroyedOwner) {
  auto* obj = world().CreateObject("owner");
  int calls = 0;
  world().timers().Once(
      1.0, [&] { ++calls; }, engine::ObjectRef(obj));
  struct Comp : engine::Component {};
  auto* c = world().CreateObject("c")->AddComponent<Comp>();
  c->Invoke("ping", 1.0, [&] { ++calls; });
  c->InvokeRepeating("tick", 0.5, 0.5, [&] { ++calls; });
  EXPECT_TRUE(c->IsInvoking("tick"));
  c->CancelInvoke("tick");
  EXPECT_FALSE(c->IsInvoking("tick"));
  EXPECT_TRUE(c->IsInvoking("ping"));
  engine::Destroy(obj);
  engine::Destroy(c->gameObject());
  StepSeconds(2.0);
  EXPECT_EQ(calls, 0);
}

// Counts a step before each wait and never ends by itself, so it has to be stopped from outside.
// The counter is written through the pointer and must outlive the routine.
engine::Routine Ticker(int* steps, double wait) {
  for (;;) {
    ++*steps;
    co_await engine::WaitForSeconds{wait};
  }
}

TEST_F(TimeTest, RoutineRunsAtOnceThenOnItsWaits) {
  struct Host : engine::Component {};
  auto* host = world().CreateObject("host")->AddComponent<Host>();
  int steps = 0;
  auto h = host->StartCoroutine(Ticker(&steps, 3.0));
  EXPECT_EQ(steps, 1) << "the first step runs when started";
  // 2.9 s are 174 frames, six short of the wait; the 0.1 s that follows supplies exactly those
  // six.
  StepSeconds(2.9);
  EXPECT_EQ(steps, 1);
  StepSeconds(0.1);
  EXPECT_EQ(steps, 2);
  host->StopCoroutine(h);
  StepSeconds(6);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(world().routines().IsRunning(h));
}

struct RoutineEndCase {
  const char* name;
  // Applied to the parent of the routine's object, so each case also shows that the effect reaches
  // children.
  void (*end)(engine::GameObject*);
};

// Uses WithParamInterface because TestWorld already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class RoutineEnds : public TestWorld, public ::testing::WithParamInterface<RoutineEndCase> {};

TEST_P(RoutineEnds, RoutineStopsWithItsObject) {
  struct Host : engine::Component {};
  auto* parent = world().CreateObject("parent");
  auto* host = world().CreateObject("host", parent)->AddComponent<Host>();
  int steps = 0;
  auto h = host->StartCoroutine(Ticker(&steps, 0.5));
  StepSeconds(1.0);
  const int before = steps;
  GetParam().end(parent);
  // Long enough for four more steps at 0.5 s each if the routine were still running.
  StepSeconds(2.0);
  EXPECT_EQ(steps, before);
  EXPECT_FALSE(world().routines().IsRunning(h));
}

INSTANTIATE_TEST_SUITE_P(
    Time, RoutineEnds,
    ::testing::Values(RoutineEndCase{"destroyed", [](engine::GameObject* o) { engine::Destroy(o); }},
                      RoutineEndCase{"destroyedAtOnce", [](engine::GameObject* o) { o->world().DestroyImmediate(o); }},
                      RoutineEndCase{"parentDeactivated", [](engine::GameObject* o) { o->SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeTest, RoutineMayStopItselfWhileRunning) {
  struct Host : engine::Component {};
  auto* host = world().CreateObject("host")->AddComponent<Host>();
  int after = 0;
  // The pointers are passed as parameters, not captured: a coroutine copies its parameters into
  // its frame, while captures live in the lambda object, a temporary gone after this statement and
  // before the routine resumes.
  host->StartCoroutine([](Host* self, int* afterStop) -> engine::Routine {
    co_await engine::WaitFrames{2};
    // The routine is still executing here, so it runs on to its next co_await and must not be
    // resumed from there. Five stepped frames are more than the 2 + 1 it would need to reach the
    // increment.
    self->StopAllCoroutines();
    co_await engine::NextFrame{};
    ++*afterStop;
  }(host, &after));
  Step(5);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(world().routines().runningCount(), 0u);
}

struct FormatCase {
  const char* name;
  engine::DateTime value;
  const char* text;
};

// The fraction is in ticks of 100 ns, so 5'000'000 is half a second, and it is added after the
// whole seconds are built. The offset is in minutes: -330 reads as -05:30.
engine::DateTime At(int y, int mo, int d, int h, int mi, int s, std::int64_t frac, int offset) {
  auto t = engine::DateTime::FromCivil(y, mo, d, h, mi, s, offset, true);
  t.ticks += frac;
  return t;
}

class DateFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateFormat, FormatsAndParsesBack) {
  const auto& c = GetParam();
  EXPECT_EQ(engine::FormatDateTime(c.value), c.text);
  const auto back = engine::ParseDateTime(c.text);
  ASSERT_TRUE(back.has_value());
  // Offset and hasOffset are compared as well as ticks, since the unset value is written without
  // an offset and must not come back with one.
  EXPECT_EQ(back->ticks, c.value.ticks);
  EXPECT_EQ(back->offsetMinutes, c.value.offsetMinutes);
  EXPECT_EQ(back->hasOffset, c.value.hasOffset);
}

INSTANTIATE_TEST_SUITE_P(Time, DateFormat,
                         ::testing::Values(FormatCase{"midnight", At(2026, 12, 24, 0, 0, 0, 0, 60),
                                                      "2026-12-24T00:00:00+01:00"},
                                           FormatCase{"halfSecond", At(2026, 12, 23, 10, 15, 30, 5'000'000, 60),
                                                      "2026-12-23T10:15:30.5+01:00"},
                                           FormatCase{"sevenDigits", At(2024, 2, 29, 23, 59, 59, 1'234'567, -330),
                                                      "2024-02-29T23:59:59.1234567-05:30"},
                                           FormatCase{"unset", engine::DateTime{}, "0001-01-01T00:00:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateParse, RefusesMalformedTexts) {
  // In order: empty, month 13, 30 February, no time part, hour 25, a one-digit offset hour, a
  // point without digits, and text after the Z.
  for (const char* bad : {"", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "2026-12-24", "2026-12-24T25:00:00",
                          "2026-12-24T00:00:00+1:00", "2026-12-24T00:00:00.", "2026-12-24T00:00:00Zjunk"})
    EXPECT_FALSE(engine::ParseDateTime(bad).has_value()) << bad;
  const auto utc = engine::ParseDateTime("2026-12-24T00:00:05Z");
  ASSERT_TRUE(utc);
  EXPECT_EQ(utc->offsetMinutes, 0);
  EXPECT_EQ(utc->Second(), 5);
}

TEST(DateTimeCalendar, FieldsWeekdaysAndMidnight) {
  const auto t = At(2026, 12, 23, 23, 59, 30, 0, 60);
  EXPECT_EQ(t.Year(), 2026);
  EXPECT_EQ(t.Month(), 12);
  EXPECT_EQ(t.Day(), 23);
  EXPECT_EQ(t.DayOfWeek(), 3);  // a Wednesday
  // 23:59:30 plus 31 s is 00:00:01 on the 24th. Date() then cuts to midnight and keeps the +01:00
  // offset, while ToOffset(0) below keeps the instant and shifts the shown hour from 23 to 22.
  const auto next = t.AddSeconds(31);
  EXPECT_EQ(next.Day(), 24);
  EXPECT_EQ(engine::FormatDateTime(next.Date()), "2026-12-24T00:00:00+01:00");
  EXPECT_EQ(engine::FormatDateTime(t.ToOffset(0)), "2026-12-23T22:59:30+00:00");
  // 01:00 at +01:00 is midnight UTC, the Unix epoch, so the offset has to be subtracted.
  EXPECT_EQ(At(1970, 1, 1, 1, 0, 0, 0, 60).ToUnixSeconds(), 0);
}

TEST_F(TimeTest, DeviceClockCanBeFixedAndAdvanced) {
  auto& clock = world().deviceClock();
  clock.Set(*engine::ParseDateTime("2026-12-23T23:59:00+01:00"));
  StepSeconds(120);
  EXPECT_EQ(engine::FormatDateTime(clock.Now()), "2026-12-23T23:59:00+01:00") << "a fixed clock stands still";
  clock.Advance(60);
  EXPECT_EQ(engine::FormatDateTime(clock.Now()), "2026-12-24T00:00:00+01:00");
  clock.UseReal();
  EXPECT_FALSE(clock.isFixed());
  EXPECT_GT(clock.Now().Year(), 2000);
}

TEST(RandomSource, SameSeedSameSequence) {
  auto draw = [](std::uint64_t seed) {
    // The generator is shared static state, so each draw reseeds it first; without that the second
    // sequence would simply continue the first.
    engine::Random::Seed(seed);
    std::vector<int> v;
    for (int i = 0; i < 50; ++i) v.push_back(engine::Random::Int(0, 1000));
    return v;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
  engine::Random::Seed(1);
  for (int i = 0; i < 1000; ++i) {
    // The integer range leaves out its upper bound, giving -3 to 2, whereas the float range below
    // may return its upper bound.
    const int r = engine::Random::Int(-3, 3);
    EXPECT_GE(r, -3);
    EXPECT_LT(r, 3);
    const float f = engine::Random::Range(2.f, 4.f);
    EXPECT_GE(f, 2.f);
    EXPECT_LE(f, 4.f);
  }
  EXPECT_EQ(engine::Random::Int(5, 5), 5) << "an empty range gives its minimum";
}

}  // namespace
