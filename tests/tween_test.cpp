// Tweens and sequences on the game clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene3d/renderables.h"
#include "engine/tween/tween.h"
#include "test_world.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::Sequence;
using engine::Tween;
using engine::TweenSystem;
using engine::vec2;
using engine::vec3;
using holdout::testing::TestWorld;

// Adds two helpers to the stepped test world. Time moves by whole frames, so a tween's value at a
// given moment can be worked out by hand.
class TweenTest : public TestWorld {
 protected:
  // The rect transform is added here because Tween::AnchorPos gives an invalid handle for an
  // object without one.
  GameObject* Ui(const char* name, vec2 pos) {
    GameObject* o = world().CreateObject(name);
    o->AddRectTransform().SetAnchoredPosition(pos);
    return o;
  }
  // Steps to an absolute time since the test began (whole frames).
  void StepTo(double seconds) {
    while (world().time() + holdout::testing::kStep * 0.5 < seconds) Step();
  }
};

// The expected values follow from the curves: out-quad at 0.5 is 0.5 * (2 - 0.5) = 0.75, and
// in-out-quad at 0.25 is 2 * 0.25 * 0.25 = 0.125.
TEST(EaseTest, CurvesHaveExactEndsAndKnownMidpoints) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},    {Ease::OutSine, 0.5f, 0.70710678f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::EaseName(c.ease));
    EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
  // Walks the enum by number up to InOutBounce, so an ease placed after it is not covered until
  // this bound moves. The ends are compared exactly, since later tests expect a finished tween to
  // equal its target without rounding error.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    const auto ease = static_cast<Ease>(e);
    SCOPED_TRACE(engine::EaseName(ease));
    EXPECT_EQ(engine::Evaluate(ease, 0.f), 0.f);
    EXPECT_EQ(engine::Evaluate(ease, 1.f), 1.f);
    Ease parsed;
    // ASSERT stops the test when parsing fails, before parsed is read; it has no initial value.
    ASSERT_TRUE(engine::ParseEase(engine::EaseName(ease), &parsed));
    EXPECT_EQ(parsed, ease);
  }
  Ease unused;
  EXPECT_FALSE(engine::ParseEase("Wobbly", &unused));
}

// Two pulses and a rest: 0.4 s up to 1.2, 0.7 s back to 1, again, then 3 s still.
Sequence Pulse(GameObject* o) {
  // No ease is set, so the steps use the default out-quad. A step starts from the scale the one
  // before it left. One loop lasts 0.4 + 0.7 + 0.4 + 0.7 + 3 = 5.2 s, and a loop count of -1
  // repeats it without end.
  return Sequence::Create()
      .Append(Tween::Scale(o, vec3(1.2f, 1.2f, 1), 0.4f))
      .Append(Tween::Scale(o, vec3(1), 0.7f))
      .Append(Tween::Scale(o, vec3(1.2f, 1.2f, 1), 0.4f))
      .Append(Tween::Scale(o, vec3(1), 0.7f))
      .AppendInterval(3)
      .SetLoops(-1);
}

TEST_F(TweenTest, LoopingPulseSequenceIsAtItsScaleAcrossTwoLoops) {
  GameObject* box = world().CreateObject("box_Gift");
  Sequence pulse = Pulse(box);
  EXPECT_FLOAT_EQ(pulse.duration(), 5.2f);
  // Out-quad: f(u) = u (2 - u).
  auto up = [](double u) { return 1.f + 0.2f * static_cast<float>(u * (2 - u)); };
  auto down = [](double u) { return 1.2f - 0.2f * static_cast<float>(u * (2 - u)); };
  struct Case {
    const char* name;
    double time;
    float scale;
  };
  // Times must rise from row to row, because StepTo cannot go back. To place a row, take off whole
  // loops of 5.2 s and then the finished steps: 7.05 - 5.2 = 1.85, the second fall starts at 1.5,
  // and 0.35 of its 0.7 s is half way.
  const Case cases[] = {
      {"first rise, half way", 0.2, up(0.5)},
      {"first peak", 0.4, 1.2f},
      {"first fall, half way", 0.75, down(0.5)},
      {"back to rest", 1.1, 1.f},
      {"second rise, a quarter", 1.2, up(0.25)},
      {"second peak", 1.5, 1.2f},
      {"second fall, 6/7", 2.1, down(6.0 / 7.0)},
      {"resting", 4.0, 1.f},
      {"end of the rest", 5.1, 1.f},
      {"second loop, first rise half way", 5.4, up(0.5)},
      {"second loop, first peak", 5.6, 1.2f},
      {"second loop, second fall half way", 7.05, down(0.5)},
      {"second loop, resting", 9.0, 1.f},
      {"third loop begins", 10.6, up(0.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StepTo(c.time);
    EXPECT_NEAR(box->transform().localScale.x, c.scale, 1e-4f);
    EXPECT_NEAR(box->transform().localScale.y, c.scale, 1e-4f);
    EXPECT_FLOAT_EQ(box->transform().localScale.z, 1.f);
  }
  EXPECT_EQ(pulse.completedLoops(), 2);
  EXPECT_TRUE(pulse.isPlaying());

  // Rewinding mid-rise returns it to its start and holds it there.
  ASSERT_GT(box->transform().localScale.x, 1.05f);
  // Rewind writes the start scale back at once, without waiting for a frame, stops playing and
  // sets the elapsed time to zero.
  pulse.Rewind();
  EXPECT_EQ(box->transform().localScale, vec3(1));
  EXPECT_FALSE(pulse.isPlaying());
  EXPECT_EQ(pulse.elapsed(), 0.f);
  Step(20);
  EXPECT_EQ(box->transform().localScale, vec3(1));
  // Played again it starts over from the first rise.
  pulse.Play();
  StepSeconds(0.2);
  EXPECT_NEAR(box->transform().localScale.x, up(0.5), 1e-4f);
}

TEST_F(TweenTest, PausedPulseRewoundAndRestartedFromAnotherScale) {
  GameObject* box = world().CreateObject("box_Gift");
  Sequence pulse = Pulse(box);
  pulse.Pause();
  StepSeconds(1);
  EXPECT_EQ(box->transform().localScale, vec3(1));  // never started: untouched
  pulse.Play();
  StepSeconds(0.5);
  pulse.Rewind();
  pulse.Pause();
  box->transform().localScale = vec3(1);  // what the login gift's opening does
  EXPECT_FALSE(pulse.isPlaying());
  Step(30);
  EXPECT_EQ(box->transform().localScale, vec3(1));
  // Restart also lifts the pause, so no Play is needed; 0.4 s later the first rise is complete.
  pulse.Restart();
  StepSeconds(0.4);
  EXPECT_NEAR(box->transform().localScale.x, 1.2f, 1e-5f);
}

TEST_F(TweenTest, AnchoredSlidePlayedForwardThenBackwardEndsWhereItBegan) {
  GameObject* panel = Ui("Panel", {-640, 0});
  // With auto-kill off the tween outlives its completion. Otherwise the handle would be invalid
  // after the first slide and could not be played backward.
  Tween slide = Tween::AnchorPos(panel, {0, 0}, 0.5f).SetAutoKill(false);
  slide.Pause();
  Step(10);
  EXPECT_EQ(panel->rectTransform()->anchoredPosition, vec2(-640, 0));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    slide.PlayForward();
    StepSeconds(0.25);
    EXPECT_NEAR(panel->rectTransform()->anchoredPosition.x, -640 * 0.25f, 1e-2f);  // out-quad at 0.5
    StepSeconds(0.3);
    EXPECT_EQ(panel->rectTransform()->anchoredPosition, vec2(0, 0));
    EXPECT_TRUE(slide.isComplete());
    EXPECT_TRUE(slide.valid());
    slide.PlayBackward();
    StepSeconds(0.6);
    EXPECT_EQ(panel->rectTransform()->anchoredPosition, vec2(-640, 0));
    EXPECT_FALSE(slide.isPlaying());
  }
  // Reversing half way goes back from where it is.
  slide.PlayForward();
  StepSeconds(0.25);
  // Keeps the elapsed 0.25 s and counts it down, so another 0.25 s brings the panel home. Starting
  // back from the far end would leave it at -160 by then.
  slide.PlayBackward();
  StepSeconds(0.25);
  EXPECT_EQ(panel->rectTransform()->anchoredPosition, vec2(-640, 0));
}

TEST_F(TweenTest, WheelAngleTweenEndsExactlyOnItsTarget) {
  GameObject* board = Ui("img_Board", {0, 0});
  // 5040 is fourteen full turns and 250 the angle to stop at. The tween does not wrap the number
  // at 360, so the final angle reads 5290.
  const float target = 5040 + 250;
  int ended = 0;
  Tween spin = Tween::LocalRotate(board, {0, 0, target}, 4).OnComplete([&] { ++ended; });
  StepSeconds(2);
  EXPECT_NEAR(board->transform().localEulerAngles.z, target * 0.75f, 1e-2f);  // the default out-quad
  // At 3.9 s the curve is still short by 5290 * (0.1 / 4)^2, about 3.3 degrees, so the callback
  // must not have run yet.
  StepSeconds(1.9);
  EXPECT_EQ(ended, 0);
  EXPECT_LT(board->transform().localEulerAngles.z, target);
  StepSeconds(0.1);
  EXPECT_EQ(board->transform().localEulerAngles.z, target);
  EXPECT_EQ(board->transform().localEulerAngles.x, 0.f);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(spin.valid());  // auto-killed
  StepSeconds(1);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(board->transform().localEulerAngles.z, target);
}

TEST_F(TweenTest, SnappedFingerLoopStaysOnWholeUnits) {
  GameObject* finger = Ui("img_2", {270.3f, -540});
  // Four steps of 0.5 s make a loop of 2 s. The last argument of AnchorPos asks for whole units,
  // even from a start of 270.3.
  Sequence move = Sequence::Create()
                      .Append(Tween::AnchorPos(finger, {463, -540}, 0.5f, true))
                      .Append(Tween::AnchorPos(finger, {270, -540}, 0.5f, true))
                      .Append(Tween::AnchorPos(finger, {61, -540}, 0.5f, true))
                      .Append(Tween::AnchorPos(finger, {270, -540}, 0.5f, true))
                      .SetLoops(-1);
  move.Pause();
  move.PlayForward();
  std::vector<float> xs;
  for (int i = 0; i < 300; ++i) {
    Step();
    const vec2 p = finger->rectTransform()->anchoredPosition;
    ASSERT_EQ(p.x, std::round(p.x)) << "frame " << i;
    ASSERT_EQ(p.y, -540.f);
    xs.push_back(p.x);
  }
  EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 463.f);
  EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 61.f);
  // Entry i is read after i + 1 frames of 1/60 s, so entry 29 belongs to 30 frames.
  EXPECT_EQ(xs[29], 463.f);   // 0.5 s
  EXPECT_EQ(xs[89], 61.f);    // 1.5 s
  EXPECT_EQ(xs[149], 463.f);  // 2.5 s: second loop
  move.Pause();
  const vec2 held = finger->rectTransform()->anchoredPosition;
  Step(30);
  EXPECT_EQ(finger->rectTransform()->anchoredPosition, held);
}

TEST_F(TweenTest, DestroyedTargetStopsItsTweensAndSequences) {
  GameObject* a = world().CreateObject("A");
  GameObject* b = world().CreateObject("B");
  int completions = 0;
  Tween alone = Tween::Scale(a, 2.f, 1).OnComplete([&] { ++completions; });
  // At 0.5 s the step on b is running and the step on a has not begun, yet losing a ends the whole
  // sequence.
  Sequence seq = Sequence::Create().Append(Tween::Scale(b, 2.f, 1)).Append(Tween::Scale(a, 3.f, 1));
  float value = 0;
  GameObject* owner = world().CreateObject("Owner");
  // The tween sees just two functions, so the last argument names the object whose destruction
  // ends it.
  Tween plain = Tween::To([&] { return value; }, [&](float v) { value = v; }, 10, 1, owner);
  StepSeconds(0.5);
  // The sequence counts once whatever it holds: alone, seq and plain make three, and the two inner
  // tweens are not added.
  EXPECT_EQ(TweenSystem::Get().activeCount(), 3u);
  world().Destroy(a);
  world().Destroy(owner);
  StepSeconds(0.1);
  EXPECT_FALSE(alone.valid());
  EXPECT_FALSE(seq.valid());  // one of its targets went
  EXPECT_FALSE(plain.valid());
  const float frozen = value;
  const vec3 bScale = b->transform().localScale;
  StepSeconds(2);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(value, frozen);
  EXPECT_EQ(b->transform().localScale, bScale);
  EXPECT_EQ(TweenSystem::Get().activeCount(), 0u);
}

TEST_F(TweenTest, ControlsOnAFiniteTween) {
  float v = 0;
  // The getter supplies the start value, so the loop below sets v to 0 before it makes a tween.
  // With linear ease over 1 s, v is ten times the elapsed time.
  auto make = [&] { return Tween::To([&] { return v; }, [&](float x) { v = x; }, 10, 1).SetEase(Ease::Linear); };
  struct Case {
    const char* name;
    std::function<void(Tween&)> act;
    float expected;
    bool valid;
  };
  // act runs at 0.5 s, where v is 5, and the outcome is read 1 s later. A tween that completes or
  // is killed loses its handle; one that is paused or has run back to its start keeps it.
  const Case cases[] = {
      {"runs to the end", [](Tween&) {}, 10, false},
      {"paused half way holds", [&](Tween& t) { t.Pause(); }, 5, true},
      {"complete jumps to the end", [&](Tween& t) { t.Complete(); }, 10, false},
      {"kill leaves it where it is", [&](Tween& t) { t.Kill(); }, 5, false},
      {"kill with complete", [&](Tween& t) { t.Kill(true); }, 10, false},
      {"goto and pause", [&](Tween& t) { t.Goto(0.2f); }, 2, true},
      {"restart runs from the start again",
       [&](Tween& t) {
         t.Restart();
         t.Pause();
       },
       0, true},
      {"backward from half way", [&](Tween& t) { t.PlayBackward(); }, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    v = 0;
    Tween t = make();
    StepSeconds(0.5);
    ASSERT_NEAR(v, 5, 1e-3f);
    c.act(t);
    StepSeconds(1);
    EXPECT_NEAR(v, c.expected, 1e-3f);
    EXPECT_EQ(t.valid(), c.valid);
    // Some rows leave a live tween that still refers to v, so it is removed before the next row.
    t.Kill();
  }
}

TEST_F(TweenTest, LoopCountsYoyoAndCallbacks) {
  float v = 0;
  int done = 0;
  std::vector<std::string> order;
  // Yoyo reverses the direction from loop to loop: v goes 0 to 4, back to 0 and out to 4 again, 3
  // s in total. The completion callback belongs to the whole run.
  Tween t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 4, 1)
                .SetEase(Ease::Linear)
                .SetLoops(3, engine::LoopType::Yoyo)
                .OnComplete([&] { ++done; });
  StepSeconds(1.5);
  EXPECT_NEAR(v, 2, 1e-3f);  // coming back
  StepSeconds(1);
  EXPECT_NEAR(v, 2, 1e-3f);  // going out again
  StepSeconds(0.5);
  EXPECT_NEAR(v, 4, 1e-3f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.valid());

  GameObject* o = world().CreateObject("O");
  // Join starts the move together with the scale before it, so a loop lasts 0.5 s and not 0.75.
  // The callbacks take no time, and two loops end at 1 s.
  Sequence s = Sequence::Create()
                   .AppendCallback([&] { order.push_back("start"); })
                   .Append(Tween::Scale(o, 2.f, 0.5f).OnComplete([&] { order.push_back("grown"); }))
                   .Join(Tween::LocalMove(o, {0, 1, 0}, 0.25f))
                   .AppendCallback([&] { order.push_back("end"); })
                   .SetLoops(2)
                   .OnComplete([&] { order.push_back("done"); });
  StepSeconds(0.25);
  EXPECT_NEAR(o->transform().localPosition.y, 1.f, 1e-5f);  // joined: ran alongside
  StepSeconds(1);
  // The inner tween's completion runs in both loops, the sequence's own once after the last.
  EXPECT_EQ(order, (std::vector<std::string>{"start", "grown", "end", "start", "grown", "end", "done"}));
  EXPECT_FALSE(s.valid());
  EXPECT_FLOAT_EQ(o->transform().localScale.x, 2.f);
}

TEST_F(TweenTest, NewTweensStartOnTheNextFrameLikeTimers) {
  // Created inside a frame's Update: that frame does not move it.
  struct Starter : engine::Component {
    float* v = nullptr;
    bool made = false;
    void Update() override {
      if (made) return;
      made = true;
      // The handle is dropped, yet the tween goes on running in the tween system; gameObject()
      // ties it to this object's life.
      Tween::To([this] { return *v; }, [this](float x) { *v = x; }, 1, 0.5f, gameObject()).SetEase(Ease::Linear);
    }
  };
  float v = 0;
  world().CreateObject("S")->AddComponent<Starter>()->v = &v;
  Step();
  EXPECT_EQ(v, 0.f);
  StepSeconds(0.25);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
  StepSeconds(0.25);
  EXPECT_EQ(v, 1.f);
}

// A tween that has been through frame steps on its own before joining a sequence is
// then driven by the sequence alone, and counted, found and killed only through it.
TEST_F(TweenTest, ATweenJoinedAfterSomeFramesPlaysOnlyInItsSequence) {
  GameObject* a = world().CreateObject("A");
  Tween waiting = Tween::Scale(a, 2.f, 1).SetEase(Ease::Linear);
  waiting.Pause();
  StepSeconds(0.5);
  EXPECT_EQ(a->transform().localScale, vec3(1.f));
  // Once appended, the tween's own pause no longer matters: the sequence waits 0.5 s, then plays
  // it for 1 s and ends at 1.5 s.
  Sequence seq = Sequence::Create().AppendInterval(0.5f).Append(waiting);
  EXPECT_EQ(TweenSystem::Get().activeCount(), 1u);
  StepSeconds(0.25);
  EXPECT_EQ(a->transform().localScale, vec3(1.f)) << "held by the sequence's interval";
  StepSeconds(0.75);
  EXPECT_NEAR(a->transform().localScale.x, 1.5f, 0.05f);
  EXPECT_EQ(TweenSystem::Get().activeCount(), 1u);
  StepSeconds(1);
  EXPECT_EQ(a->transform().localScale, vec3(2.f));
  EXPECT_FALSE(seq.valid());
  EXPECT_EQ(TweenSystem::Get().activeCount(), 0u);

  GameObject* b = world().CreateObject("B");
  Tween held = Tween::Scale(b, 3.f, 1);
  held.Pause();
  StepSeconds(0.2);
  Sequence other = Sequence::Create().Append(held);
  StepSeconds(0.2);
  // The search finds the inner tween by its target and ends the sequence that holds it, which
  // counts as one kill.
  EXPECT_EQ(TweenSystem::Get().KillTweensOf(b), 1);
  EXPECT_FALSE(other.valid());
  EXPECT_FALSE(held.valid());
  const vec3 left = b->transform().localScale;
  StepSeconds(1);
  EXPECT_EQ(b->transform().localScale, left);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
  GameObject* o = world().CreateObject("O");
  Tween chained;
  Tween first = Tween::Scale(o, 2.f, 0.2f);
  // The callback is attached after creation because it uses first itself. It kills the tween whose
  // completion is being reported and starts another, which ends at about 0.4 s, before the check
  // at 0.5 s.
  first.OnComplete([&] {
    first.Kill();
    chained = Tween::Scale(o, 3.f, 0.2f);
  });
  Sequence self = Sequence::Create().AppendInterval(0.1f);
  self.OnComplete([&] { self.Kill(); });
  StepSeconds(0.5);
  EXPECT_FALSE(first.valid());
  EXPECT_FALSE(self.valid());
  EXPECT_FLOAT_EQ(o->transform().localScale.x, 3.f);
  // A killed handle does not come back when its slot is reused.
  Tween reuse = Tween::Scale(o, 4.f, 1);
  EXPECT_TRUE(reuse.valid());
  EXPECT_FALSE(first.valid());
  // first is dead, so this call must do nothing to the tween that may now occupy its slot.
  first.Complete();
  EXPECT_TRUE(reuse.valid());

  // Jumping to the end runs an inner callback that kills the sequence itself.
  Sequence outer;
  int outerDone = 0;
  // outer is captured by reference, so when Complete runs the inner callback it refers to this
  // sequence. The kill comes before the sequence's own completion, which is then not reported.
  outer = Sequence::Create().Append(Tween::Scale(o, 5.f, 1).OnComplete([&] { outer.Kill(); })).OnComplete([&] {
    ++outerDone;
  });
  outer.Complete();
  EXPECT_FALSE(outer.valid());
  EXPECT_EQ(outerDone, 0);
  EXPECT_TRUE(reuse.valid());
  Step(2);
}

TEST_F(TweenTest, ColourFadeAndMisuseAreHandled) {
  GameObject* o = world().CreateObject("Mesh");
  auto* mesh = o->AddComponent<engine::MeshRenderer>();
  mesh->color = {1, 0, 0, 1};
  // Fade changes the alpha alone and leaves the red as it was.
  Tween::Fade(o, 0, 1).SetEase(Ease::Linear);
  StepSeconds(0.5);
  EXPECT_NEAR(mesh->color.w, 0.5f, 1e-3f);
  EXPECT_EQ(mesh->color.x, 1.f);
  StepSeconds(0.5);
  EXPECT_EQ(mesh->color.w, 0.f);
  Tween::Color(o, {0, 0, 1, 1}, 0.5f);
  StepSeconds(0.5);
  EXPECT_EQ(mesh->color, engine::vec4(0, 0, 1, 1));

  // No rect transform or graphic: no tween, and a warning.
  GameObject* plain = world().CreateObject("Plain");
  EXPECT_FALSE(Tween::AnchorPos(plain, {1, 1}, 1).valid());
  EXPECT_FALSE(Tween::Color(plain, {1, 1, 1, 1}, 1).valid());
  // A tween joins one sequence, before it starts, and is then driven by it.
  Tween t = Tween::Scale(o, 2.f, 1);
  Sequence a = Sequence::Create().Append(t);
  // The second append is refused because t already belongs to a, so b stays empty.
  Sequence b = Sequence::Create().Append(t);
  EXPECT_FLOAT_EQ(a.duration(), 1.f);
  EXPECT_FLOAT_EQ(b.duration(), 0.f);
  t.Pause();  // ignored: the sequence drives it
  StepSeconds(1);
  EXPECT_FLOAT_EQ(o->transform().localScale.x, 2.f);
}

}  // namespace
