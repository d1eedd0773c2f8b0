// Rewarded videos end to end inside one World: the request (pause, host call, overlay),
// the host's answer and what each answer does and in which order, the releases when
// the host cannot or does not answer, and the desktop host's simulated video with its
// scripted answers, on a bare scene and on the game's first scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/register_game.h"
#include "data/DataStartup.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/instantiate.h"
#include "engine/time/device_clock.h"
#include "engine/ui/ui.h"
#include "platform/DesktopHost.h"
#include "platform/DesktopHostAnswers.h"
#include "platform/DesktopVideo.h"
#include "platform/IHostApplication.h"
#include "platform/RecieveSDK.h"
#include "platform/RewardVideoManager.h"
#include "platform/SDKManager.h"
#include "battle/GameManager.h"
#include "meta/CheckingView2.h"
#include "ui/BattleView.h"
#include "test_world.h"
#include "ui/HomeView.h"
#include "ui/LoadingView.h"
#include "ui/UIManager.h"
#include "ui/UiModule.h"

namespace {

using engine::GameObject;
using holdout::DesktopHostAnswers;
using holdout::DesktopVideo;
using holdout::GameDataManager;
using holdout::RewardVideoManager;
using holdout::SDKManager;

// Compares whole lines, not parts of them, so a trailing space in an answer counts as a
// difference. It sees everything captured since the last ClearCapture.
bool Logged(const std::string& line) {
  const auto lines = engine::Log::Captured();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The hooks append this count to their event names, which shows whether each ran before or after
// the video was counted.
int SeenVideos() { return GameDataManager::gameSave.seeVideoCount; }

// A World with the data layer, SDKManager on "GameController" and every seam the
// request goes through recorded in one list, so that tests see the order.
class RewardVideo : public holdout::testing::TestWorld {
 protected:
  // Stands in for the phone's host and turns each call into one event: the method followed by its
  // arguments, separated by spaces. ContinueGame, for example, is recorded as "host JavaFuncName
  // 1".
  class Host : public holdout::IHostApplication {
   public:
    explicit Host(RewardVideo& t) : t_(t) {}
    void Call(std::string_view method, std::span<const holdout::HostArg> args) override {
      std::string e = "host " + std::string(method);
      for (const auto& a : args)
        e += " " + (std::holds_alternative<std::int32_t>(a) ? std::to_string(std::get<std::int32_t>(a))
                                                            : std::get<std::string>(a));
      // Recorded before the throw below, so a failing call still shows up in the order of events.
      t_.events.push_back(e);
      if (!t_.hostFailure.empty()) throw std::runtime_error(t_.hostFailure);
    }

   private:
    RewardVideo& t_;
  };
  // Records the two calls without pausing anything.
  class PauseLink : public holdout::IVideoPauseLink {
   public:
    explicit PauseLink(RewardVideo& t) : t_(t) {}
    void PauseGame() override { t_.events.push_back("pause"); }
    void GameContinue() override { t_.events.push_back("continue"); }

   private:
    RewardVideo& t_;
  };

  void SetUp() override {
    holdout::RegisterGameComponents();
    TestWorld::SetUp();
    // A fixed time, set before the data layer starts, keeps the tests independent of the day they
    // run on.
    world().deviceClock().Set(engine::DateTime::FromCivil(2026, 3, 2, 10, 0, 0, 0));
    std::string error;
    ASSERT_TRUE(holdout::StartDataLayer(&error)) << error;
    // The name is the address of the host's answers: Answer sends its message to "GameController",
    // and SDKManager must sit on that object to receive it.
    controller = world().CreateObject("GameController");
    sdk = controller->AddComponent<SDKManager>();
    holdout::IHostApplication::Install(&host);
    RewardVideoManager::SetPauseLink(&link);
    // The count is read when the hook runs, not when it is set. "hide:1" therefore means the video
    // had been counted by the time the overlay went, "hide:0" that it had not.
    RewardVideoManager::SetLoadingOverlay([this] { events.push_back("show"); },
                                          [this] { events.push_back("hide:" + std::to_string(SeenVideos())); });
    RewardVideoManager::SetMissionRedPointRefresh(
        [this] { events.push_back("redpoint:" + std::to_string(SeenVideos())); });
  }
  // The hooks set in SetUp capture this fixture, so they must not stay registered once the test is
  // over.
  void TearDown() override {
    TestWorld::TearDown();
    // Back to the game's own registrations, which outlive a World.
    holdout::RegisterUiModule();
  }

  // A video request whose success action records itself as `name`.
  void Request(const std::string& name) {
    // The name is captured by value because the action runs long after this call has returned.
    RewardVideoManager::ShowVideo([this, name] { events.push_back(name + ":" + std::to_string(SeenVideos())); });
  }
  // The host's answer, delivered at the start of the next frame as a host's is.
  void Answer(const std::string& result) {
    world().SendMessage("GameController", "adsCallback", result);
    Step();
  }
  // Swapping leaves the list empty, so the next comparison covers only what has happened since
  // this call. Tests also use it just to drop events they don't care about.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> e;
    e.swap(events);
    return e;
  }

  using Events = std::vector<std::string>;
  Events events;
  // While this is empty the host's calls succeed; otherwise they throw with this text.
  std::string hostFailure;
  Host host{*this};
  PauseLink link{*this};
  GameObject* controller = nullptr;
  SDKManager* sdk = nullptr;
};

TEST_F(RewardVideo, ARequestPausesCallsTheHostAndCoversTheScreenThenSuccessPaysInOrder) {
  Request("action");
  EXPECT_EQ(TakeEvents(), (Events{"pause", "host showAds", "show"})) << "showAds goes without arguments";
  EXPECT_TRUE(Logged("播放广告"));

  Answer("AdsSucc");
  // The action runs before the mission counts; both before the overlay goes.
  EXPECT_EQ(TakeEvents(), (Events{"continue", "action:0", "redpoint:1", "hide:1"}));
  EXPECT_TRUE(Logged("resultStr===== AdsSucc"));
  EXPECT_TRUE(Logged("广告播放成功"));
  const auto& mission = GameDataManager::gameSave.missionArray.at(4);
  ASSERT_TRUE(mission);
  EXPECT_EQ(mission->type, holdout::EMissionType::_5_SeeVideo);
  // Progress stops at the mission's total: with a total of 3 one video gives 1, with a total of 0
  // it stays 0.
  EXPECT_EQ(mission->currProgress, std::min(1, mission->totalProgress));
  // Read back from disk because the count in memory would look right even if nothing had been
  // saved.
  std::ifstream saved(dataDir() / "GameSave.txt");
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_NE(text.str().find("\"seeVideoCount\":1"), std::string::npos) << "the count reaches the file";
}

TEST_F(RewardVideo, EveryOtherAnswerOnlyResumesAndHides) {
  // The near misses, with other case or a trailing space, show that only the exact text "AdsSucc"
  // counts as success.
  for (const std::string result : {"", "adssucc", "ADSSUCC", "AdsSucc ", "AdsFail", "AdsSkip"}) {
    SCOPED_TRACE("answer \"" + result + "\"");
    Request("action");
    TakeEvents();
    // Without this a success line or an equal result from an earlier round could decide the checks
    // below.
    engine::Log::ClearCapture();
    Answer(result);
    EXPECT_EQ(TakeEvents(), (Events{"continue", "hide:0"}));
    EXPECT_TRUE(Logged("resultStr===== " + result));
    EXPECT_FALSE(Logged("广告播放成功"));
  }
  EXPECT_EQ(SeenVideos(), 0);
}

TEST_F(RewardVideo, TwoRequestsBeforeOneAnswerRunOnlyTheSecondAction) {
  Request("first");
  Request("second");
  TakeEvents();
  Answer("AdsSucc");
  // The second request replaced the stored action, and the single answer resumes and hides once
  // for both requests.
  EXPECT_EQ(TakeEvents(), (Events{"continue", "second:0", "redpoint:1", "hide:1"}));
}

TEST_F(RewardVideo, ASecondSuccessAnswerRunsTheActionAndCountsAgain) {
  Request("action");
  Answer("AdsSucc");
  // No new request is made here: the stored action survives a success, so it runs again and sees
  // the count at 1 instead of 0.
  Answer("AdsSucc");
  EXPECT_EQ(TakeEvents(), (Events{"pause", "host showAds", "show", "continue", "action:0", "redpoint:1", "hide:1",
                                  "continue", "action:1", "redpoint:2", "hide:2"}));
}

// A screen over a paused battle hands in what a failed video does (pause again): it
// runs after the resume, for the latest request only, and never on success.
TEST_F(RewardVideo, OnlyAFailedAnswerRunsTheLatestRequestsFailureActionAfterTheResume) {
  RewardVideoManager::ShowVideo([this] { events.push_back("won"); }, [this] { events.push_back("first failed"); });
  RewardVideoManager::ShowVideo([this] { events.push_back("won"); }, [this] { events.push_back("second failed"); });
  TakeEvents();
  Answer("AdsSkip");
  EXPECT_EQ(TakeEvents(), (Events{"continue", "second failed", "hide:0"}));
  // The success action is still stored after the failed answer, so "won" runs without another
  // request, while the failure action stays silent.
  Answer("AdsSucc");
  EXPECT_EQ(TakeEvents(), (Events{"continue", "won", "redpoint:1", "hide:1"}));
  Request("plain");  // a request without one forgets the earlier failure action
  TakeEvents();
  Answer("AdsTimeout");
  EXPECT_EQ(TakeEvents(), (Events{"continue", "hide:1"}));
}

TEST_F(RewardVideo, SuccessWithNoActionEverStoredStillCountsAndHides) {
  // No request has been made in this test, so there is no action to run; the steps around it must
  // work without one.
  Answer("AdsSucc");
  EXPECT_EQ(TakeEvents(), (Events{"continue", "redpoint:1", "hide:1"}));
}

TEST_F(RewardVideo, AnActionThatAsksForAnotherVideoRunsWholeAndTheNewRequestIsKept) {
  bool firstRan = false;
  // The action replaces itself while it is still running. Setting the flag after the nested
  // request proves that its captures are still usable at that point.
  RewardVideoManager::ShowVideo([&] {
    Request("again");
    firstRan = true;  // the running action outlives its replacement in the slot
  });
  Answer("AdsSucc");
  EXPECT_TRUE(firstRan);
  TakeEvents();
  Answer("AdsSucc");
  // "again:1" shows that the first success had been counted before this action ran; the second
  // raises the count to 2.
  EXPECT_EQ(TakeEvents(), (Events{"continue", "again:1", "redpoint:2", "hide:2"}));
}

TEST_F(RewardVideo, AFailingHostCallIsAnsweredAsAFailedVideoAtOnce) {
  hostFailure = "no host activity";
  Request("action");
  EXPECT_TRUE(Logged("callSdk error:no host activity"));
  // The overlay is shown even though the call before it failed, so a release is needed or the
  // screen would stay covered.
  EXPECT_EQ(TakeEvents(), (Events{"pause", "host showAds", "show"}));
  Step();
  EXPECT_EQ(TakeEvents(), (Events{"continue", "hide:0"})) << "released on the next frame, no reward";
  EXPECT_TRUE(Logged("resultStr===== AdsCallFailed"));
  // Goes past the thirty-second limit, so a wait left running after the failure would show up as a
  // second release.
  StepSeconds(31);
  EXPECT_TRUE(TakeEvents().empty()) << "and released once only";
}

TEST_F(RewardVideo, NoHostAtAllIsAFailingCall) {
  holdout::IHostApplication::Install(nullptr);
  Request("action");
  Step();
  // There is no "host showAds" because there is no host to record it. The events of the request
  // and of its release are compared in one list, since none were taken in between.
  EXPECT_EQ(TakeEvents(), (Events{"pause", "show", "continue", "hide:0"}));
  EXPECT_TRUE(Logged("callSdk error:no host application"));
}

TEST_F(RewardVideo, ARequestWithoutAnswerIsReleasedAsFailedAfterThirtySecondsOfGameTime) {
  Request("action");
  TakeEvents();
  StepSeconds(29.9);
  EXPECT_TRUE(TakeEvents().empty()) << "still waiting just before 30 s";
  // 29.9 + 0.2 = 30.1 seconds, just past the limit.
  StepSeconds(0.2);
  EXPECT_EQ(TakeEvents(), (Events{"continue", "hide:0"}));
  EXPECT_TRUE(Logged("resultStr===== AdsTimeout"));
  StepSeconds(40);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(RewardVideo, AnAnswerStopsTheWaitAndANewRequestWaitsAFullThirtySeconds) {
  Request("first");
  StepSeconds(20);
  Request("second");
  // Forty seconds have now passed since the first request but only twenty since the second. A wait
  // still counted from the first would have run out at thirty.
  StepSeconds(20);
  TakeEvents();
  EXPECT_FALSE(Logged("resultStr===== AdsTimeout")) << "the second request restarted the wait";
  Answer("AdsSucc");
  // Long enough for any wait still running to expire; the list below must show the one release
  // caused by the answer.
  StepSeconds(40);
  EXPECT_EQ(TakeEvents(), (Events{"continue", "second:0", "redpoint:1", "hide:1"}));
}

TEST_F(RewardVideo, WithoutSDKManagerNothingIsPausedOrCovered) {
  // Destroyed at once, not at the end of a frame, so that Instance() is already null when the
  // request is made.
  world().DestroyImmediate(controller);
  ASSERT_EQ(SDKManager::Instance(), nullptr);
  Request("action");
  // A pause or overlay would have nobody to lift it here, since answers are addressed to the
  // object just destroyed.
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(RewardVideo, ContinueGameTellsTheHostJavaFuncNameOne) {
  sdk->ContinueGame();
  EXPECT_EQ(TakeEvents(), (Events{"host JavaFuncName 1"}));
}

TEST_F(RewardVideo, RecieveSDKTakesItsMessageAndDoesNothing) {
  controller->AddComponent<holdout::RecieveSDK>();
  Answer("AdsSucc");
  TakeEvents();
  engine::Log::ClearCapture();
  // The method name differs from the one in Answer only in its capital A. It is a separate message
  // and must not reach the reward path, although it carries the success text.
  world().SendMessage("GameController", "AdsCallback", "AdsSucc");
  Step();
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_TRUE(engine::Log::Captured().empty()) << "handled, so no warning about a missing receiver";
}

// The desktop host on a bare UI root: the showing, its countdown, skip, and the answers
// taken from the command line's default and the script's queue.
class DesktopHostVideo : public RewardVideo {
 protected:
  void SetUp() override {
    RewardVideo::SetUp();
    ui = world().CreateObject("UIRoot");
    ui->AddRectTransform();
    ui->AddComponent<engine::ui::Canvas>();
    engine::ui::EventSystem::Get(world());
    // Stands for the loading overlay, which comes to the front when it is shown.
    cover = world().CreateObject("Cover", ui);
    cover->AddRectTransform();
    cover->AddComponent<engine::ui::Image>();
    cover->SetActive(false);
    // These replace the recording hooks of the base fixture: they log the same events and also
    // move the cover, so that the order on screen can be checked.
    RewardVideoManager::SetLoadingOverlay(
        [this] {
          cover->SetActive(true);
          cover->SetAsLastSibling();
          events.push_back("show");
        },
        [this] {
          cover->SetActive(false);
          events.push_back("hide:" + std::to_string(SeenVideos()));
        });
    // Takes the place of the recording host, so no "host ..." events appear in the tests of this
    // fixture.
    holdout::IHostApplication::Install(&desktop);
  }
  // Null until a video has been shown, as there is no DesktopVideo before that.
  GameObject* VideoBox() {
    DesktopVideo* v = DesktopVideo::Current();
    return v ? v->box_Video.get() : nullptr;
  }
  // The existence of the box is not enough: DesktopVideo remains after a showing has ended, with
  // its box hidden.
  bool Showing() {
    GameObject* box = VideoBox();
    return box && box->activeInHierarchy();
  }

  holdout::DesktopHost desktop;
  GameObject* ui = nullptr;
  GameObject* cover = nullptr;
};

TEST_F(DesktopHostVideo, PlaysAboutThreeSecondsInFrontOfEverythingThenAnswersSuccess) {
  Request("action");
  Step();
  ASSERT_TRUE(Showing());
  // The last child lies in front, and the cover made itself last when it was shown, so the video
  // has to move behind it in the list afterwards.
  EXPECT_EQ(ui->children().back(), DesktopVideo::Current()->gameObject()) << "in front of the loading overlay";
  EXPECT_EQ(DesktopVideo::Current()->txt_Countdown->text(), "3");
  GameObject* hit = engine::ui::EventSystem::Get(world()).Raycast({320, 568});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit, VideoBox()) << "the video takes the touches";

  StepSeconds(1.5);
  // About 1.5 of 3 seconds are left, and the countdown rounds up to 2. The bar stands near 1.5 / 3
  // = 0.5, with some tolerance for the length of a frame.
  EXPECT_EQ(DesktopVideo::Current()->txt_Countdown->text(), "2");
  EXPECT_NEAR(DesktopVideo::Current()->pb_Progress->value(), 0.5f, 0.05f);
  TakeEvents();
  // About 2.9 seconds in, the video must still be running; the 0.2 seconds that follow take it
  // past 3 and deliver the answer.
  StepSeconds(1.4);
  EXPECT_TRUE(Showing());
  EXPECT_TRUE(TakeEvents().empty());
  StepSeconds(0.2);
  EXPECT_FALSE(Showing());
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_EQ(TakeEvents(), (Events{"continue", "action:0", "redpoint:1", "hide:1"}));
}

TEST_F(DesktopHostVideo, TheSkipButtonAnswersAsAFailureAtOnce) {
  Request("action");
  Step(30);
  TakeEvents();
  GameObject* skip = DesktopVideo::Current()->btn_Skip->gameObject();
  const engine::vec2 at = engine::ui::ScreenCenter(skip);
  world().input().QueuePointer(engine::PointerAction::Down, at);
  // Press and release at the same point are handled in one frame and make up a click.
  world().input().QueuePointer(engine::PointerAction::Up, at);
  Step();
  EXPECT_FALSE(Showing());
  // The click hides the video in its own frame; the answer is a message and arrives at the start
  // of the next one.
  Step();
  EXPECT_EQ(TakeEvents(), (Events{"continue", "hide:0"}));
  EXPECT_TRUE(Logged("resultStr===== AdsSkip"));
}

// The default answers every request that finds the queue empty. With "AdsFail" and "whatever"
// queued over a default of "AdsSucc", three requests get those two in order and then "AdsSucc".
struct AnswerCase {
  const char* name;
  std::string defaultAnswer;
  std::vector<std::string> queued;
  std::vector<std::string> results;  // of three requests, one after the other
};

TEST_F(DesktopHostVideo, AnswersComeFromTheQueueOldestFirstThenFromTheDefault) {
  const AnswerCase cases[] = {
      {"succ", "AdsSucc", {}, {"AdsSucc", "AdsSucc", "AdsSucc"}},
      {"fail", "AdsFail", {}, {"AdsFail", "AdsFail", "AdsFail"}},
      {"queued first", "AdsSucc", {"AdsFail", "whatever"}, {"AdsFail", "whatever", "AdsSucc"}},
      {"queued over fail", "AdsFail", {"AdsSucc"}, {"AdsSucc", "AdsFail", "AdsFail"}},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same answers object serves every case in the loop, so each case sets the default anew
    // and must use up its own queue, which is checked at the end of the round.
    auto& answers = DesktopHostAnswers::Instance();
    answers.SetDefaultAnswer(c.defaultAnswer);
    for (const auto& q : c.queued) answers.Queue(q);
    for (const auto& expected : c.results) {
      engine::Log::ClearCapture();
      Request("action");
      // Three seconds of video and a little more for the answer to arrive.
      StepSeconds(3.2);
      EXPECT_TRUE(Logged("resultStr===== " + expected)) << expected;
    }
    EXPECT_FALSE(answers.hasQueued());
  }
}

TEST_F(DesktopHostVideo, AnAnswerQueuedWhileTheVideoPlaysIsThatRequestsAnswer) {
  DesktopHostAnswers::Instance().SetDefaultAnswer("AdsFail");
  Request("action");
  StepSeconds(1);
  // The answer is chosen when the video ends, not when it is requested, so one queued a second
  // into the showing still replaces the default.
  DesktopHostAnswers::Instance().Queue("AdsSucc");
  StepSeconds(2.2);
  EXPECT_TRUE(Logged("resultStr===== AdsSucc"));
}

TEST_F(DesktopHostVideo, NeverWithholdsTheAnswerUntilTheGameReleasesItselfAfterThirtySeconds) {
  DesktopHostAnswers::Instance().SetDefaultAnswer("never");
  Request("action");
  StepSeconds(3.2);
  EXPECT_FALSE(Showing()) << "the video has ended";
  EXPECT_TRUE(cover->activeSelf()) << "but no answer came: the overlay stays";
  // A withheld request is counted, not forgotten, which is what allows it to be answered later.
  EXPECT_EQ(DesktopVideo::Current()->withheld(), 1u);
  TakeEvents();
  // 3.2 + 26.6 = 29.8 seconds since the request, just short of the limit; the next 0.4 take it to
  // 30.2.
  StepSeconds(26.6);
  EXPECT_TRUE(TakeEvents().empty());
  StepSeconds(0.4);
  EXPECT_EQ(TakeEvents(), (Events{"continue", "hide:0"}));
  EXPECT_FALSE(cover->activeSelf());

  // A late answer still counts: the host's withheld request takes the next scripted
  // answer that is not "never", and a success then pays as any success does.
  DesktopHostAnswers::Instance().Queue("never");
  DesktopHostAnswers::Instance().Queue("AdsSucc");
  // Leaves time for the withheld request to pick up its answer and for the message to be delivered
  // in the following frame.
  Step(2);
  // The release by timeout left the action stored and the count at 0, so the late success runs it
  // as "action:0".
  EXPECT_EQ(TakeEvents(), (Events{"continue", "action:0", "redpoint:1", "hide:1"}));
  EXPECT_EQ(DesktopVideo::Current()->withheld(), 0u);
}

TEST_F(DesktopHostVideo, TwoRequestsDuringOneShowingAreAnsweredOnceEach) {
  Request("first");
  StepSeconds(1);
  // The second request neither restarts nor extends the showing: 1 + 2.2 = 3.2 seconds after the
  // first, both have been answered.
  Request("second");
  TakeEvents();
  StepSeconds(2.2);
  // Both answers run the second action, because a request replaces the stored one. It sees a count
  // of 0 the first time and 1 the second.
  EXPECT_EQ(TakeEvents(),
            (Events{"continue", "second:0", "redpoint:1", "hide:1", "continue", "second:1", "redpoint:2", "hide:2"}));
}

TEST_F(DesktopHostVideo, UnknownMethodsAreRefusedAndJavaFuncNameIsOnlyLogged) {
  // Called directly on the host, so that the exception reaches the test instead of being caught
  // and logged on the way.
  EXPECT_THROW(desktop.Call("openStore", {}), std::runtime_error);
  sdk->ContinueGame();
  EXPECT_TRUE(Logged("desktop host: JavaFuncName(1)"));
  EXPECT_EQ(DesktopVideo::Current(), nullptr) << "nothing shown";
}

// On the game's first scene, whose battle controller's object carries SDKManager: the
// real loading overlay, the home screen and the desktop host. Today's check-in, open
// on a first start, is put away as the player would.
class VideoOnTheFirstScene : public holdout::testing::TestWorld {
 protected:
  void SetUp() override {
    holdout::RegisterGameComponents();
    TestWorld::SetUp();
    ASSERT_NE(engine::Instantiate("Scenes/Main"), nullptr);
    Step();
    GameObject* controller = world().Find("GameController");
    ASSERT_NE(controller, nullptr);
    // The instance must be the scene's own component, as the host's answers go to the object with
    // this name.
    ASSERT_EQ(SDKManager::Instance(), controller->GetComponent<SDKManager>());
    holdout::CheckingView2::Instance()->ToHide();
    holdout::IHostApplication::Install(&desktop);
  }
  holdout::DesktopHost desktop;
};

TEST_F(VideoOnTheFirstScene, TheVideoPlaysOverTheLoadingOverlayWhichStaysUntilTheAnswer) {
  int rewards = 0;
  RewardVideoManager::ShowVideo([&rewards] { ++rewards; });
  Step();
  GameObject* root = holdout::UIManager::Instance()->gameObject();
  GameObject* loading = holdout::LoadingView::Instance()->gameObject();
  GameObject* video = DesktopVideo::Current()->gameObject();
  EXPECT_TRUE(loading->activeInHierarchy());
  EXPECT_EQ(root->children().back(), video);
  // The overlay is directly below the video, with nothing between them.
  EXPECT_EQ(loading->GetSiblingIndex() + 1, video->GetSiblingIndex());

  // Skipped: no reward, the overlay goes, the home screen takes touches again (its
  // start button starts the battle).
  GameObject* start = holdout::HomeView::Instance()->Btn_StartGame->gameObject();
  GameObject* hud = holdout::BattleView::Instance()->gameObject();
  auto tap = [this](engine::vec2 at) {
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Step();
  };
  const engine::vec2 startAt = engine::ui::ScreenCenter(start);
  // The same point is tapped twice in this test: now the video takes the touch, and after the skip
  // the start button does.
  tap(startAt);
  EXPECT_FALSE(hud->activeInHierarchy()) << "the video lies over the home screen";
  tap(engine::ui::ScreenCenter(DesktopVideo::Current()->btn_Skip->gameObject()));
  // One more frame, since the answer to the skip arrives only at the start of the next one.
  Step();
  EXPECT_FALSE(loading->activeInHierarchy());
  EXPECT_EQ(rewards, 0);
  tap(startAt);
  EXPECT_TRUE(hud->activeInHierarchy());
  // The tap above started a battle; the second half of the test begins from the home screen again.
  holdout::GameManager::Instance()->BackToHomeView();

  // Watched to the end: the reward, and the missions' red dot once the video mission is done.
  auto& mission = GameDataManager::gameSave.missionArray.at(4);
  ASSERT_TRUE(mission);
  // With a total of 1 a single counted video completes the mission. The skipped one did not count.
  mission->totalProgress = 1;
  GameObject* dot = holdout::HomeView::Instance()->img_RedPointQuest->gameObject();
  // Hidden by hand, so that finding it active at the end shows that the success refreshed it.
  dot->SetActive(false);
  RewardVideoManager::ShowVideo([&rewards] { ++rewards; });
  StepSeconds(3.2);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(loading->activeInHierarchy());
  EXPECT_TRUE(dot->activeSelf());
}

}  // namespace
