// Animator states, cross-fades and poses; the clip player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"
#include "engine/scene3d/animation.h"
#include "engine/scene3d/animator.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/color_target.h"
#include "test_world.h"

namespace {

using engine::Animation;
using engine::Animator;
using engine::GameObject;
using engine::vec3;
using engine::vec4;
using holdout::testing::TestWorld;

// A zombie's three states: rising out of the ground (clamped, 1.8 s), shambling
// (looping, 1.2 s) and falling (clamped, 1 s), moving "Hips" and "Arm_L".
const char* kZombieAnimator = R"({
  "defaultState": "Born",
  "states": [
    {"name": "Born", "length": 1.8, "loop": false,
     "joints": {"Hips": {"position": [[0, [0, -2, 0]], [1.8, [0, 0, 0]]]}}},
    {"name": "Move", "length": 1.2,
     "joints": {"Hips": {"position": [[0, [0, 0, 0]], [0.6, [0, 0.2, 0]], [1.2, [0, 0, 0]]]},
                "Arm_L": {"rotation": [[0, [-80, 0, 0]], [0.6, [-60, 0, 0]], [1.2, [-80, 0, 0]]]}}},
    {"name": "Dead0", "length": 1.0, "loop": false,
     "joints": {"Hips": {"rotation": [[0, [0, 0, 0]], [1, [-90, 0, 0]]], "position": [[0, [0, 0, 0]], [1, [0, 0.3, 0]]]}}}
  ]
})";

class AnimatorTest : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    zombie = world().CreateObject("Zombie");
    hips = world().CreateObject("Hips", zombie);
    hips->transform().localPosition = {0, 1, 0};
    arm = world().CreateObject("Arm_L", hips);
    arm->transform().localEulerAngles = {0, 0, 10};
    zombie->SetActive(false);
    animator = static_cast<Animator*>(zombie->AddComponentByName("Animator"));
    animator->Configure(nlohmann::json::parse(kZombieAnimator));
    zombie->SetActive(true);
  }
  GameObject* zombie = nullptr;
  GameObject* hips = nullptr;
  GameObject* arm = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, DefaultStatePlaysOnActivationAndPosesItsJoints) {
  EXPECT_EQ(animator->currentState(), "Born");
  EXPECT_EQ(hips->transform().localPosition, vec3(0, -2, 0));
  StepSeconds(0.9);
  EXPECT_NEAR(hips->transform().localPosition.y, -1.f, 1e-4f);
  StepSeconds(1.5);
  EXPECT_EQ(hips->transform().localPosition, vec3(0, 0, 0));  // clamped at the end
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.f);
  // A joint this state does not name keeps its rest placement.
  EXPECT_EQ(arm->transform().localEulerAngles, vec3(0, 0, 10));
}

TEST_F(AnimatorTest, CrossFadeReportsTheNewStateAndBlendsThePose) {
  StepSeconds(2);                     // Born has ended: hips at 0
  animator->CrossFade("Move", 0.5f);  // half of Move's 1.2 s: 0.6 s
  EXPECT_EQ(animator->currentState(), "Move");
  EXPECT_TRUE(animator->isInTransition());
  EXPECT_EQ(animator->previousState(), "Born");
  StepSeconds(0.3);
  // Half way through the fade: Born holds 0, Move is at 0.3 s of its bob (0.1).
  EXPECT_NEAR(animator->transitionProgress(), 0.5f, 1e-4f);
  EXPECT_NEAR(hips->transform().localPosition.y, 0.5f * 0.1f, 1e-4f);
  // The arm blends from rest (0, 0, 10) toward Move's swing (-70, 0, 0).
  EXPECT_NEAR(arm->transform().localEulerAngles.x, -35.f, 1e-3f);
  EXPECT_NEAR(arm->transform().localEulerAngles.z, 5.f, 1e-3f);
  StepSeconds(0.3);
  EXPECT_FALSE(animator->isInTransition());
  EXPECT_EQ(animator->currentState(), "Move");
  EXPECT_NEAR(hips->transform().localPosition.y, 0.2f, 1e-4f);
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
  // Asking again for the state already playing leaves it running undisturbed.
  animator->CrossFade("Move", 0.1f);
  EXPECT_FALSE(animator->isInTransition());
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
  // A clamped state that has ended fades in again from its start.
  animator->Play("Dead0");
  StepSeconds(1.2);
  animator->CrossFade("Dead0", 0.2f);
  EXPECT_TRUE(animator->isInTransition());
  EXPECT_EQ(animator->normalizedTime(), 0.f);
}

// Far figures pose every third frame, each on a turn of its own; near ones, and all
// once there is no camera to be far from, every frame. A posing frame shows the
// pose of that moment, and time runs on regardless.
TEST_F(AnimatorTest, FarFiguresPoseEveryThirdFrameEachOnItsOwnTurn) {
  struct Figure {
    GameObject* root;
    GameObject* hips;
    Animator* animator;
  };
  auto make = [&](const char* name, vec3 at) {
    Figure f;
    f.root = world().CreateObject(name);
    f.root->transform().localPosition = at;
    f.hips = world().CreateObject("Hips", f.root);
    f.root->SetActive(false);
    f.animator = static_cast<Animator*>(f.root->AddComponentByName("Animator"));
    f.animator->Configure(nlohmann::json::parse(kZombieAnimator));
    f.animator->farPoseDistance = 25.f;
    f.animator->farPoseInterval = 3;
    f.root->SetActive(true);
    return f;
  };
  GameObject* cam = world().CreateObject("Camera");
  cam->AddComponent<engine::Camera>();
  zombie->transform().localPosition = {0, 0, 60};  // the fixture's figure: posed every frame, for reference
  Figure near = make("Near", {0, 0, 10});
  Figure far[3] = {make("Far0", {0, 0, 60}), make("Far1", {2, 0, 60}), make("Far2", {-2, 0, 60})};
  for (Animator* a : {animator, near.animator, far[0].animator, far[1].animator, far[2].animator}) a->Play("Move", 0);

  int posed[3] = {0, 0, 0};
  for (int frame = 0; frame < 12; ++frame) {
    SCOPED_TRACE(frame);
    vec3 before[3];
    for (int i = 0; i < 3; ++i) before[i] = far[i].hips->transform().localPosition;
    Step();
    const vec3 now = hips->transform().localPosition;
    EXPECT_EQ(near.hips->transform().localPosition, now);
    int posedNow = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(far[i].animator->normalizedTime(), animator->normalizedTime());
      const vec3 p = far[i].hips->transform().localPosition;
      if (p == now) {
        ++posed[i];
        ++posedNow;
      } else {
        EXPECT_EQ(p, before[i]) << "far figure " << i << " neither posed nor held";
      }
    }
    EXPECT_EQ(posedNow, 1) << "the three far figures take turns";
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(posed[i], 4) << "far figure " << i;

  // Walked up close: every frame.
  far[0].root->transform().localPosition = {0, 0, 20};
  for (int frame = 0; frame < 3; ++frame) {
    Step();
    EXPECT_EQ(far[0].hips->transform().localPosition, hips->transform().localPosition);
  }
  // No camera: every frame.
  world().DestroyImmediate(cam);
  for (int frame = 0; frame < 3; ++frame) {
    Step();
    for (const Figure& f : far) EXPECT_EQ(f.hips->transform().localPosition, hips->transform().localPosition);
  }
}

TEST_F(AnimatorTest, NormalisedTimeFollowsSpeedAndLooping) {
  struct Case {
    const char* name;
    const char* state;
    float speed;
    double seconds;
    float normalized;
  };
  const Case cases[] = {
      {"looping state counts loops", "Move", 1, 3.0, 2.5f},
      {"double speed", "Move", 2, 0.3, 0.5f},
      {"clamped state stops at one", "Dead0", 1, 3.0, 1.f},
      {"half speed", "Dead0", 0.5f, 1.0, 0.5f},
      {"stopped", "Move", 0, 1.0, 0.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    animator->speed = c.speed;
    animator->Play(c.state, 0);
    StepSeconds(c.seconds);
    EXPECT_EQ(animator->currentState(), c.state);
    EXPECT_NEAR(animator->normalizedTime(), c.normalized, 1e-4f);
  }
}

TEST_F(AnimatorTest, PlayContinuesARunningStateAndRestartsAnEndedOne) {
  animator->Play("Move");
  StepSeconds(0.6);
  animator->Play("Move");  // already playing: continues
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
  animator->Play("Move", 0.25f);  // an explicit time jumps
  EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-4f);
  animator->Play("Dead0");
  StepSeconds(1.5);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.f);
  animator->Play("Dead0");  // ended: plays again
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.f);
  EXPECT_EQ(hips->transform().localEulerAngles, vec3(0));

  engine::Log::ClearCapture();
  animator->Play("Fly");
  animator->CrossFade("Fly", 0.1f);
  EXPECT_EQ(animator->currentState(), "Dead0");
  EXPECT_EQ(engine::Log::CaptureSize(), 2u);
}

TEST_F(AnimatorTest, ClampedStateMovesOnToItsNextState) {
  Animator* a = world().CreateObject("Arms")->AddComponent<Animator>();
  a->Configure(nlohmann::json::parse(R"({"states": [
      {"name": "Fire", "length": 0.2, "loop": false, "next": "Idle", "nextTransition": 0.25},
      {"name": "Idle", "length": 2}]})"));
  a->Play("Fire");
  StepSeconds(0.25);
  EXPECT_EQ(a->currentState(), "Idle");
  StepSeconds(0.5);
  EXPECT_FALSE(a->isInTransition());
  EXPECT_EQ(a->currentState(), "Idle");
}

TEST_F(AnimatorTest, ReactivationReturnsToTheDefaultState) {
  animator->Play("Dead0");
  StepSeconds(0.5);
  zombie->SetActive(false);
  zombie->SetActive(true);
  EXPECT_EQ(animator->currentState(), "Born");
  EXPECT_EQ(animator->normalizedTime(), 0.f);
}

// Joints are written through kept pointers: an arm replaced mid-shamble is found
// again and posed, from its own rest where the state does not animate it, and one
// destroyed for good is never written through.
TEST_F(AnimatorTest, AReplacedJointIsFoundAgainAndADestroyedOneLeftAlone) {
  animator->Play("Move", 0.f);
  StepSeconds(0.3);
  world().DestroyImmediate(arm);
  GameObject* newArm = world().CreateObject("Arm_L", hips);
  newArm->transform().localPosition = {0.5f, 0, 0};
  newArm->transform().localEulerAngles = {0, 0, 30};
  Step();
  animator->Play("Move", 0.5f);  // Arm_L at -60 on x
  EXPECT_NEAR(newArm->transform().localEulerAngles.x, -60.f, 1e-3f);
  EXPECT_EQ(newArm->transform().localPosition, vec3(0.5f, 0, 0));  // its own rest, not the old arm's
  // Something else released in the world does not disturb the pose.
  world().DestroyImmediate(world().CreateObject("Elsewhere"));
  StepSeconds(0.1);
  EXPECT_NEAR(hips->transform().localPosition.y, 0.2f * (1.f - (0.1f / 0.6f)), 2e-3f);
  world().DestroyImmediate(newArm);
  StepSeconds(0.1);  // nothing to write to (the sanitizer build sees a stray write)
  EXPECT_NEAR(hips->transform().localPosition.y, 0.2f * (1.f - (0.2f / 0.6f)), 2e-3f);
}

// Every shipped zombie state posed from its baked table against the same state
// sampled key by key: a dropped or misplaced track, a wrong rate or a wrong lerp shows
// as a joint away from where its keys put it. Times fall off the table's rows.
TEST_F(AnimatorTest, ShippedZombieStatesPoseAsTheirKeysDo) {
  struct Channel {
    const char* name;
    float tolerance;  // metres or degrees
  };
  const Channel channels[] = {{"position", 0.0015f}, {"rotation", 0.6f}, {"scale", 0.004f}};
  int templates = 0;
  for (const auto& entry : std::filesystem::directory_iterator(holdout::testing::AssetRoot() / "Zombies")) {
    const std::string name = "Zombies/" + entry.path().stem().string();
    SCOPED_TRACE(name);
    GameObject* z = engine::Instantiate(name);
    ASSERT_NE(z, nullptr);
    auto* an = z->GetComponent<Animator>();
    ASSERT_NE(an, nullptr);
    ++templates;
    float worst[3] = {0, 0, 0};
    for (const engine::AnimatorState& s : an->states) {
      SCOPED_TRACE(s.name);
      for (float t = 0.f; t <= s.length; t += 1.f / 97.f) {
        const float nt = s.length > 0.f ? std::min(t / s.length, s.loop ? 0.9999f : 1.f) : 0.f;
        an->Play(s.name, nt);
        const float at = s.loop ? std::fmod(nt * s.length, s.length) : std::min(nt * s.length, s.length);
        for (const engine::JointTrack& track : s.joints) {
          const GameObject* joint = z->FindInDescendants(track.joint);
          ASSERT_NE(joint, nullptr) << track.joint;
          const engine::Transform& tr = joint->transform();
          const engine::Keyframes* keys[3] = {&track.position, &track.rotation, &track.scale};
          const vec3 shown[3] = {tr.localPosition, tr.localEulerAngles, tr.localScale};
          for (int c = 0; c < 3; ++c) {
            if (keys[c]->empty()) continue;
            const vec3 want(keys[c]->Sample(at));
            const float off = glm::length(shown[c] - want);
            worst[c] = std::max(worst[c], off);
            ASSERT_LE(off, channels[c].tolerance) << track.joint << " " << channels[c].name << " at " << at << " s";
          }
        }
      }
    }
    RecordProperty(entry.path().stem().string() + "_worst_rotation", std::to_string(worst[1]));
    RecordProperty(entry.path().stem().string() + "_worst_position", std::to_string(worst[0]));
  }
  EXPECT_GE(templates, 5);
  // One table per state for all the figures: a crowd of one kind shares them.
  const size_t shared = Animator::SharedTables();
  GameObject* again = engine::Instantiate("Zombies/Zombie_Worker");
  ASSERT_NE(again, nullptr);
  for (const engine::AnimatorState& s : again->GetComponent<Animator>()->states)
    again->GetComponent<Animator>()->Play(s.name, 0.5f);
  EXPECT_EQ(Animator::SharedTables(), shared);
}

// A graphic for colour tracks.
class Tint : public engine::Component, public engine::IColorTarget {
 public:
  vec4 color{1, 1, 1, 1};
  vec4 GetColor() override { return color; }
  void SetColor(vec4 c) override { color = c; }
};

const char* kHitClip = R"({
  "clip": "ani_Hit", "playAutomatically": false,
  "clips": [
    {"name": "ani_Hit", "tracks": [
       {"path": "txt_Num", "property": "scale", "keys": [[0, [0.5, 0.5, 1]], [0.2, [1.5, 1.5, 1]], [0.4, [1, 1, 1]]]},
       {"path": "txt_Num", "property": "anchoredPosition", "keys": [[0, [0, 0]], [1, [0, 80]]]},
       {"path": "txt_Num", "property": "alpha", "keys": [[0.6, 1], [1, 0]]},
       {"path": "missing/child", "property": "scale", "keys": [[0, [2, 2, 2]]]}]},
    {"name": "spin", "loop": true, "length": 2, "tracks": [
       {"property": "rotation", "keys": [[0, [0, 0, 0]], [2, [0, 0, 360]]]}]}
  ]
})";

class AnimationTest : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    root = world().CreateObject("HPHUDRender");
    text = world().CreateObject("txt_Num", root);
    text->AddRectTransform();
    tint = text->AddComponent<Tint>();
    player = static_cast<Animation*>(root->AddComponentByName("Animation"));
    player->Configure(nlohmann::json::parse(kHitClip));
  }
  GameObject* root = nullptr;
  GameObject* text = nullptr;
  Tint* tint = nullptr;
  Animation* player = nullptr;
};

TEST_F(AnimationTest, ClipDrivesChildTracksAndHoldsItsLastPose) {
  EXPECT_FALSE(player->isPlaying());
  ASSERT_TRUE(player->Play("ani_Hit"));
  EXPECT_TRUE(player->IsPlaying("ani_Hit"));
  struct Case {
    double at;
    float scale, y, alpha;
  };
  const Case cases[] = {
      {0.1, 1.0f, 8.f, 1.f},
      {0.2, 1.5f, 16.f, 1.f},
      {0.3, 1.25f, 24.f, 1.f},
      {0.8, 1.f, 64.f, 0.5f},
  };
  double t = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    StepSeconds(c.at - t);
    t = c.at;
    EXPECT_NEAR(text->transform().localScale.x, c.scale, 1e-4f);
    EXPECT_FLOAT_EQ(text->transform().localScale.z, 1.f);
    EXPECT_NEAR(text->rectTransform()->anchoredPosition.y, c.y, 1e-3f);
    EXPECT_NEAR(tint->color.w, c.alpha, 1e-4f);
    EXPECT_EQ(tint->color.x, 1.f);
  }
  StepSeconds(0.5);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(tint->color.w, 0.f);
  EXPECT_EQ(text->rectTransform()->anchoredPosition.y, 80.f);
  // Played again, it starts over and moves on from there; an ended clip costs the
  // frame nothing in between, so the frame must take it up again.
  StepSeconds(1.0);
  player->Play("ani_Hit");
  EXPECT_EQ(text->transform().localScale, vec3(0.5f, 0.5f, 1));
  StepSeconds(0.2);
  EXPECT_NEAR(text->transform().localScale.x, 1.5f, 1e-4f);
  EXPECT_NEAR(text->rectTransform()->anchoredPosition.y, 16.f, 1e-3f);
}

// Targets are kept as pointers while nothing is released: a number's text replaced
// mid-clip is found again and driven, colour included, and the old one is not touched.
TEST_F(AnimationTest, AReplacedTargetIsFoundAgain) {
  ASSERT_TRUE(player->Play("ani_Hit"));
  StepSeconds(0.1);
  world().DestroyImmediate(text);
  GameObject* again = world().CreateObject("txt_Num", root);
  again->AddRectTransform();
  Tint* newTint = again->AddComponent<Tint>();
  StepSeconds(0.7);  // 0.8 s in: y 64, alpha half way down
  EXPECT_NEAR(again->rectTransform()->anchoredPosition.y, 64.f, 1e-3f);
  EXPECT_NEAR(newTint->color.w, 0.5f, 1e-4f);
  // Its colour component swapped for another: the clip follows it.
  world().Destroy(newTint);
  Step();
  Tint* third = again->AddComponent<Tint>();
  Step();  // 50 frames in: alpha 1 - (0.8333 - 0.6) / 0.4
  EXPECT_NEAR(third->color.w, 1.f - (50.f / 60.f - 0.6f) / 0.4f, 1e-3f);
}

// The damage number's shipped clip played from its baked table against its keys
// sampled one by one, frame by frame: the pop, the rise and the fade as keyed.
TEST_F(AnimationTest, TheShippedHitClipFollowsItsKeys) {
  GameObject* number = engine::Instantiate("UI/Render/HPHUDRender");
  ASSERT_NE(number, nullptr);
  GameObject* holder = number->FindInDescendants("goAnimation");
  ASSERT_NE(holder, nullptr);
  auto* clipPlayer = holder->GetComponent<Animation>();
  ASSERT_NE(clipPlayer, nullptr);
  const engine::AnimationClip* clip = clipPlayer->FindClip("ani_Hit");
  ASSERT_NE(clip, nullptr);
  GameObject* label = holder->FindChild("txt_Num");
  ASSERT_NE(label, nullptr);
  auto* color = dynamic_cast<engine::IColorTarget*>(label->components().back().get());
  ASSERT_NE(color, nullptr);
  ASSERT_TRUE(clipPlayer->Play("ani_Hit"));
  int tracksSeen = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    Step();
    SCOPED_TRACE(frame);
    const float t = std::min(static_cast<float>(frame) / 60.f, clip->duration());
    for (const engine::ClipTrack& track : clip->tracks) {
      const vec4 want = track.keys.Sample(t);
      switch (track.property) {
        case engine::ClipProperty::Scale:
          // A key between two rows has its corner cut a little: the pop's peak.
          EXPECT_NEAR(label->transform().localScale.x, want.x, 0.015f);
          break;
        case engine::ClipProperty::AnchoredPosition:
          EXPECT_NEAR(label->rectTransform()->anchoredPosition.y, want.y, 0.5f);
          break;
        case engine::ClipProperty::Alpha: EXPECT_NEAR(color->GetColor().w, want.x, 0.01f); break;
        default: ADD_FAILURE() << "a track the number's clip did not have";
      }
      tracksSeen += frame == 1;
    }
  }
  EXPECT_EQ(tracksSeen, 3);
  EXPECT_FALSE(clipPlayer->isPlaying());
  EXPECT_EQ(color->GetColor().w, 0.f);  // faded out, held there
}

// A graphic whose colour the clip may write in place.
class StoredTint : public Tint {
 public:
  vec4* ColorStorage() override { return &color; }
};

// Colour and layout tracks reach their targets whichever way those take them: colour
// in place or through SetColor, and a position in the layout marking it for layout
// again, also when the target was given its layout only after the clip first played.
TEST_F(AnimationTest, ColourAndLayoutTracksReachTargetsOfEveryKind) {
  GameObject* o = world().CreateObject("Badge");
  GameObject* stored = world().CreateObject("stored", o);
  GameObject* called = world().CreateObject("called", o);
  GameObject* late = world().CreateObject("late", o);
  auto* inPlace = stored->AddComponent<StoredTint>();
  auto* viaCall = called->AddComponent<Tint>();
  auto* a = o->AddComponent<Animation>();
  a->Configure(nlohmann::json::parse(R"({"playAutomatically": false, "clips": [{"name": "show", "tracks": [
      {"path": "stored", "property": "color", "keys": [[0, [0, 0, 0, 0]], [1, [1, 0.5, 0.25, 1]]]},
      {"path": "called", "property": "color", "keys": [[0, [0, 0, 0, 0]], [1, [1, 0.5, 0.25, 1]]]},
      {"path": "stored", "property": "alpha", "keys": [[0, 1], [1, 0.5]]},
      {"path": "late", "property": "anchoredPosition", "keys": [[0, [0, 0]], [1, [40, 80]]]}]}]})"));
  ASSERT_TRUE(a->Play("show"));
  StepSeconds(0.25);
  EXPECT_EQ(late->rectTransform(), nullptr);
  late->AddRectTransform();
  const engine::RectTransform* rect = late->rectTransform();
  StepSeconds(0.25);  // half way
  const vec4 half(0.5f, 0.25f, 0.125f, 0.5f);
  for (const vec4& got : {inPlace->color, viaCall->color})
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], half[i], 1e-4f) << i;
  EXPECT_NEAR(viaCall->color.w, 0.5f, 1e-4f);
  EXPECT_NEAR(inPlace->color.w, 0.75f, 1e-4f);  // the alpha track, after the colour's
  EXPECT_NEAR(rect->anchoredPosition.x, 20.f, 1e-3f);
  EXPECT_NEAR(rect->anchoredPosition.y, 40.f, 1e-3f);
  const unsigned version = rect->version;
  Step();
  EXPECT_GT(rect->version, version);
}

TEST_F(AnimationTest, LoopingClipWrapsAndUnknownClipsAreReported) {
  ASSERT_TRUE(player->Play("spin"));
  StepSeconds(2.5);
  EXPECT_NEAR(root->transform().localEulerAngles.z, 90.f, 1e-2f);
  EXPECT_TRUE(player->isPlaying());
  engine::Log::ClearCapture();
  EXPECT_FALSE(player->Play("ani_Nope"));
  EXPECT_EQ(engine::Log::CaptureSize(), 1u);
  EXPECT_TRUE(player->IsPlaying("spin"));
  player->Stop();
  const float held = root->transform().localEulerAngles.z;
  StepSeconds(0.5);
  EXPECT_EQ(root->transform().localEulerAngles.z, held);
}

TEST_F(AnimationTest, MalformedKeysAreSkippedAndTheDefaultClipPlaysOnActivation) {
  GameObject* o = world().CreateObject("Banner");
  o->SetActive(false);
  auto* a = o->AddComponent<Animation>();
  engine::Log::ClearCapture();
  a->Configure(nlohmann::json::parse(R"({"clip": "ani_killhead", "clips": [{"name": "ani_killhead", "tracks": [
      {"property": "scale", "keys": [[0, [0, 0, 0]], ["late", [1, 1, 1]], [0.5, [1, 1]], [0.5, [2, 2, 2]]]},
      {"property": "wobble", "keys": []}]}]})"));
  EXPECT_EQ(engine::Log::CaptureSize(), 3u);
  ASSERT_EQ(a->clips.size(), 1u);
  EXPECT_FLOAT_EQ(a->clips[0].duration(), 0.5f);
  o->SetActive(true);
  EXPECT_TRUE(a->IsPlaying("ani_killhead"));
  StepSeconds(0.25);
  EXPECT_NEAR(o->transform().localScale.x, 1.f, 1e-4f);
}

}  // namespace
