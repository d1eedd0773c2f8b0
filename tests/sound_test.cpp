/*
 * Drives SoundManager through its public calls and judges it by the events a recording backend
 * collects. The manager is a single shared object that reaches the outside through four hooks: the
 * backend, the path lookup, whether sound is on, and where the player stands. The first fixture
 * supplies all four, so a test can change the setting or the position between two calls. The
 * second runs inside a test world and leaves hooks empty, which makes the manager fall back on the
 * save and the staged files. Because the manager outlives a single test, it has to be reset around
 * each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GameDataManager.h"
#include "engine/audio/audio.h"
#include "platform/SoundManager.h"
#include "test_world.h"

namespace holdout {
namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from a new manager, so that no clip, mute or channel is carried over from another
    // test.
    SoundManager::ResetInstance();
    // The hooks read the fixture's members at the time of each call, so a change to soundOn or
    // player counts from the next request. Paths that begin with "sound/missing" resolve to
    // nothing.
    SoundManager::Instance().SetHooks({
        [this] { return &audio; },
        [this](const std::string& p) { return p.rfind("sound/missing", 0) == 0 ? std::string() : "/root/" + p; },
        [this] { return soundOn; },
        [this] { return player; },
    });
  }
  // The hooks point into this fixture, so the manager holding them must go before the fixture
  // does.
  void TearDown() override { SoundManager::ResetInstance(); }

  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const auto& e : audio.events) out.push_back(e.kind);
    return out;
  }
  // Searches from the end for the newest event of that kind. If there is none the failure is
  // recorded and a blank event returned, so the test can go on. The reference is good only until
  // the log changes.
  const engine::NullAudio::Event& Last(const std::string& kind) const {
    for (auto it = audio.events.rbegin(); it != audio.events.rend(); ++it)
      if (it->kind == kind) return *it;
    ADD_FAILURE() << "no " << kind;
    static engine::NullAudio::Event none;
    return none;
  }

  engine::NullAudio audio;
  bool soundOn = true;
  glm::vec3 player{1, 2, 3};
  SoundManager& sm() { return SoundManager::Instance(); }
};

TEST_F(SoundManagerTest, InstanceIsMadeOnceAndResetClearsIt) {
  SoundManager* a = &SoundManager::Instance();
  EXPECT_EQ(a, &SoundManager::Instance());
  // A mark on the old manager: comparing addresses would not do, as the new one may lie at the
  // same place.
  a->bgmSoundChannel = 7;
  SoundManager::ResetInstance();
  EXPECT_EQ(SoundManager::Instance().bgmSoundChannel, 0u);
}

TEST_F(SoundManagerTest, WithSoundOffNothingStartsAndMuteStaysAsItWas) {
  sm().StopAll();  // muted, as after turning sound off in settings
  // StopAll logs events of its own; they are dropped so that the log shows only what the requests
  // below cause.
  audio.events.clear();
  soundOn = false;
  sm().PlayBGM(SoundManager::clip_Bgm_HomeView);
  sm().PlayBGM("");
  sm().PlaySound(SoundManager::Win);
  sm().PlayGunSound("R1895_Shoot");
  EXPECT_TRUE(audio.events.empty());
  EXPECT_EQ(sm().bgmSoundChannel, 0u);
}

TEST_F(SoundManagerTest, PlayBgmWithAPathUnmutesLoadsAndPlaysFromTheStart) {
  // Mutes the source first, so that the unmute below has something to undo; the 0.5 comes back as
  // position.x of the music event.
  sm().SetMusicSource(true, 0.5f);
  sm().PlayBGM(SoundManager::clip_Bgm_HomeView);
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"musicMuted", "load", "music"}));
  EXPECT_EQ(audio.events[0].value, 0.f);
  EXPECT_EQ(audio.events[1].path, "sound/HomeViewBG");
  EXPECT_EQ(Last("music").path, "sound/HomeViewBG");
  EXPECT_EQ(Last("music").value, 1.f);  // looping
  EXPECT_EQ(Last("music").position.x, 0.5f);
  EXPECT_EQ(audio.PathOf(sm().bgmSoundChannel), "sound/HomeViewBG");
}

TEST_F(SoundManagerTest, AfterStopBgmAnEmptyPathReplaysTheSameMusic) {
  sm().PlayBGM(SoundManager::clip_Bgm_HomeView);
  sm().StopBGM();
  audio.events.clear();
  sm().PlayBGM("");
  // No "load" this time: StopBGM keeps the clip, and an empty path plays what is kept.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"musicMuted", "music"}));
  EXPECT_EQ(Last("music").path, "sound/HomeViewBG");
}

TEST_F(SoundManagerTest, AfterStopAllAnEmptyPathPlaysNothingButAPathPlays) {
  sm().PlayBGM(SoundManager::clip_Bgm_HomeView);
  sm().StopAll();
  EXPECT_EQ(Last("musicMuted").value, 1.f);
  EXPECT_EQ(sm().bgmSoundChannel, 0u);
  audio.events.clear();
  sm().PlayBGM("");
  // StopAll forgets the clip, unlike StopBGM. The empty path still lifts the mute but has nothing
  // to play.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"musicMuted"}));
  sm().PlayBGM(SoundManager::clip_Bgm_HomeView);
  EXPECT_EQ(Last("music").path, "sound/HomeViewBG");
  EXPECT_EQ(Last("musicMuted").value, 0.f);
}

TEST_F(SoundManagerTest, TurningSoundBackOnStartsNothingByItself) {
  sm().PlayBGM(SoundManager::clip_Bgm_HomeView);
  soundOn = false;
  sm().StopAll();
  soundOn = true;
  audio.events.clear();
  sm().PlayBGM("");
  // Other events, such as lifting the mute, are allowed; only a start of music is not.
  for (const auto& e : audio.events) EXPECT_NE(e.kind, "music");
}

TEST_F(SoundManagerTest, EffectsPlayOnceAtThePlayerAndGunSoundsLiveUnderSound) {
  sm().PlaySound(SoundManager::KilHead);
  EXPECT_EQ(Last("oneShot").path, "sound/KilHead");
  EXPECT_EQ(Last("oneShot").position, glm::vec3(1, 2, 3));
  // The position is asked for at each play, so the next sound comes from here.
  player = {4, 5, 6};
  sm().PlayGunSound("AR4" + SoundManager::GunReloadSuffix);
  EXPECT_EQ(Last("oneShot").path, "sound/AR4_Reload");
  EXPECT_EQ(Last("oneShot").position, glm::vec3(4, 5, 6));
}

TEST_F(SoundManagerTest, APathThatNamesNoFileHasNothingToPlay) {
  sm().PlaySound("sound/missing_effect");
  EXPECT_TRUE(audio.events.empty());
  // Music has to be playing first, so that the missing path has something to stop.
  sm().PlayBGM(SoundManager::clip_Bgm_HomeView);
  sm().PlayBGM("sound/missing_music");
  // The source lost its clip: the old music stops, and nothing replays it.
  EXPECT_EQ(audio.events.back().kind, "stopMusic");
  EXPECT_EQ(sm().bgmSoundChannel, 0u);
  audio.events.clear();
  sm().PlayBGM("");
  for (const auto& e : audio.events) EXPECT_NE(e.kind, "music");
}

// What plays shot after shot is named once: the clip is looked up on the first play
// only, and again once the hooks change.
TEST_F(SoundManagerTest, PreparedSoundsLoadOnceAndPlayLikeNamedOnes) {
  const SoundManager::Sound shoot = sm().PrepareGunSound("AR4" + SoundManager::GunShootSuffix);
  EXPECT_TRUE(sm().Holds(shoot));
  EXPECT_EQ(sm().Prepare("sound/AR4_Shoot").index, shoot.index) << "one handle per path";
  EXPECT_TRUE(audio.events.empty()) << "nothing is looked up before it plays";
  for (int i = 0; i < 3; ++i) sm().Play(shoot);
  // Three plays share one load.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"load", "oneShot", "oneShot", "oneShot"}));
  EXPECT_EQ(Last("oneShot").path, "sound/AR4_Shoot");
  EXPECT_EQ(Last("oneShot").position, glm::vec3(1, 2, 3));

  soundOn = false;
  audio.events.clear();
  sm().Play(shoot);
  EXPECT_TRUE(audio.events.empty());
  soundOn = true;

  // New hooks: resolved again, through them.
  engine::NullAudio other;
  sm().SetHooks(
      {[&other] { return &other; }, [](const std::string& p) { return "/elsewhere/" + p; }, nullptr, nullptr});
  // The old handle stays good when the hooks change; only its clip is looked up again, which is
  // why a new "load" comes first.
  sm().Play(shoot);
  ASSERT_EQ(other.events.size(), 2u);
  EXPECT_EQ(other.events[0].kind, "load");
  EXPECT_EQ(other.events[1].kind, "oneShot");

  // A path that names no file: nothing plays, and it is not looked up shot after shot.
  audio.events.clear();
  // Prepared before the counting hook goes in, which shows that Prepare itself looks nothing up.
  const SoundManager::Sound missing = sm().Prepare("sound/missing_shot");
  int looked = 0;
  sm().SetHooks({[this] { return &audio; },
                 [&looked](const std::string&) {
                   ++looked;
                   return std::string();
                 },
                 nullptr, nullptr});
  for (int i = 0; i < 3; ++i) sm().Play(missing);
  // The failed lookup is remembered too: three plays ask once.
  EXPECT_EQ(looked, 1);
  EXPECT_TRUE(audio.events.empty());

  // No handle, or one of a manager since dropped, plays nothing, even where the new
  // manager has a sound of its own under the same number.
  sm().Play(SoundManager::Sound{});
  EXPECT_FALSE(sm().Holds(SoundManager::Sound{}));
  SoundManager::ResetInstance();
  // The reset dropped the hooks along with the manager, so they are put back by hand.
  SetUp();
  const SoundManager::Sound win = sm().Prepare(SoundManager::Win);
  // Both were the first sound prepared in their manager and so share a number. Without that the
  // checks below would prove nothing about telling the two managers apart.
  ASSERT_EQ(win.index, shoot.index);
  EXPECT_FALSE(sm().Holds(shoot));
  sm().Play(shoot);
  EXPECT_TRUE(audio.events.empty());
  sm().Play(win);
  EXPECT_EQ(Last("oneShot").path, "sound/win");
}

TEST_F(SoundManagerTest, WithoutABackendRequestsAreIgnored) {
  // Every hook is empty, so the fixture's log cannot be reached; what counts is that the calls
  // return without a backend.
  SoundManager::Instance().SetHooks({});
  sm().PlayBGM(SoundManager::clip_Bgm_HomeView);
  sm().PlaySound(SoundManager::Win);
  sm().StopAll();
  EXPECT_TRUE(audio.events.empty());
}

class SoundManagerInWorld : public holdout::testing::TestWorld {
 protected:
  engine::NullAudio audio;
};

TEST_F(SoundManagerInWorld, WithoutAHookTheSaveDecides) {
  // Only the backend is given. With no hook for the setting, openSound in the save is asked at
  // each request.
  SoundManager::Instance().SetHooks({[this] { return &audio; }, nullptr, nullptr, nullptr});
  GameDataManager::gameSave.openSound = false;
  SoundManager::Instance().PlayBGM(SoundManager::clip_Bgm_HomeView);
  SoundManager::Instance().PlaySound(SoundManager::Win);
  EXPECT_TRUE(audio.events.empty());
  GameDataManager::gameSave.openSound = true;
  SoundManager::Instance().PlaySound(SoundManager::Win);
  ASSERT_FALSE(audio.events.empty());
  EXPECT_EQ(audio.events.back().path, "sound/win");
}

TEST_F(SoundManagerInWorld, ClipsResolveInTheStagedRootAndTeardownForgetsTheManager) {
  SoundManager::Instance().SetHooks({[this] { return &audio; }, nullptr, nullptr, nullptr});
  SoundManager::Instance().PlayBGM(SoundManager::clip_Bgm_HomeView);
  SoundManager::Instance().PlaySound(SoundManager::KilHead);
  SoundManager::Instance().PlaySound("sound/NoSuchClip");
  std::vector<std::string> loads;
  for (const auto& e : audio.events)
    if (e.kind == "load") loads.push_back(e.path);
  // "sound/NoSuchClip" is in no staged file, so it never gets as far as a load.
  EXPECT_EQ(loads, (std::vector<std::string>{"sound/HomeViewBG", "sound/KilHead"}));
  EXPECT_NE(SoundManager::Instance().bgmSoundChannel, 0u);

  Restart();  // a World teardown drops the manager and its hooks
  audio.events.clear();
  // The new manager remembers no clip and has no backend, so the empty path leaves no trace.
  SoundManager::Instance().PlayBGM("");
  EXPECT_EQ(SoundManager::Instance().bgmSoundChannel, 0u);
  EXPECT_TRUE(audio.events.empty());
}

}  // namespace
}  // namespace holdout
