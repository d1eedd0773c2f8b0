// The small panels on the game's first scene: the currency bar, the settings panel at
// home and over a battle, the trial-gun offer with its video, the new-recruit gift
// and the reward pop-up.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "hud_fixture.h"
#include "platform/PlayerOptions.h"
#include "platform/SoundManager.h"
#include "ui/CurrencyView.h"
#include "ui/HomeView.h"
#include "ui/LoadingView.h"
#include "ui/NewRecruitGiftView.h"
#include "ui/SettingView.h"
#include "ui/ShowRewardView.h"
#include "ui/TryGunView.h"

namespace holdout::testing {
namespace {

// Adds to HudWorld what these tests share: short names for two panels, a search in the log of
// audio events, and checks on how a switch is drawn and which panel lies in front. The panels are
// fetched anew at each call, so no pointer is kept from one world to another.
class SmallPanels : public HudWorld {
 protected:
  SettingView* settings() { return SettingView::Instance(); }
  TryGunView* offer() { return TryGunView::Instance(); }
  // The log also holds what start-up played, so a test notes its length before acting and passes
  // that to AudioSince.
  size_t AudioMark() const { return audio.events.size(); }
  // A negative value, the default, matches an event of that kind whatever its value.
  bool AudioSince(size_t mark, const std::string& kind, float value = -1) const {
    for (size_t i = mark; i < audio.events.size(); ++i)
      if (audio.events[i].kind == kind && (value < 0 || audio.events[i].value == value)) return true;
    return false;
  }
  std::string QuitLabel() {
    return Ui("SettingView/box_Panel/quitGame/lbl_quitGame")->GetComponent<engine::ui::Text>()->text();
  }
  // The last among its siblings is the one in front. The object must have a parent.
  static bool InFrontOfViews(engine::GameObject* obj) { return obj && obj->parent()->children().back() == obj; }
  // Whether a switch shows `open`: its knob to the right, the on look up, the off down.
  static void ExpectSwitch(const engine::Ref<engine::ui::Image>& knob, bool open) {
    engine::GameObject* o = knob->gameObject();
    // The knob is the first child, found by its place and not by name; 62 is its x when on and 0
    // when off.
    EXPECT_FLOAT_EQ(o->GetChild(0)->rectTransform()->anchoredPosition.x, open ? 62.f : 0.f);
    EXPECT_EQ(o->FindChild("img_Open")->activeSelf(), open);
    EXPECT_EQ(o->FindChild("img_Close")->activeSelf(), !open);
  }
};

TEST_F(SmallPanels, TheCurrencyBarShowsTheWalletInTheShortGoldForm) {
  // Adds the difference, so the wallet ends at exactly 1500 whatever it held: from 300 it adds
  // 1200, from 2000 it takes 500.
  GameDataManager::AddGold(1500 - GameDataManager::Gold());
  GameDataManager::AddDiamond(12 - GameDataManager::Diamond());
  CurrencyView* bar = CurrencyView::Instance();
  EXPECT_EQ(TextOf(bar->txt_Gold), "1.5k");
  EXPECT_EQ(TextOf(bar->txt_Diamond), "12");
  StartPlainChapter(2);
  EXPECT_TRUE(InFrontOfViews(bar->gameObject())) << "brought to the front over the HUD";
}

TEST_F(SmallPanels, SoundOffAtHomeStopsTheMusicAtOnceAndOnAgainPlaysNothingUntilAsked) {
  settings()->ToShow();
  ASSERT_TRUE(Shown(settings()));
  ExpectSwitch(settings()->knob_Sound, true);
  const size_t mark = AudioMark();
  ASSERT_TRUE(Tap(settings()->knob_Sound));
  EXPECT_TRUE(AudioSince(mark, "stopMusic"));
  EXPECT_TRUE(AudioSince(mark, "musicMuted", 1.f));
  EXPECT_FALSE(GameDataManager::gameSave.openSound);
  // Read back from the disk, not from memory: the tap itself must have saved the choice.
  EXPECT_EQ(SaveOnDisk()["openSound"], false);
  ExpectSwitch(settings()->knob_Sound, false);

  // A second mark, so that nothing logged while turning the sound off can count for turning it on.
  const size_t on = AudioMark();
  ASSERT_TRUE(Tap(settings()->knob_Sound));
  EXPECT_TRUE(GameDataManager::gameSave.openSound);
  ExpectSwitch(settings()->knob_Sound, true);
  // Lifting the mute is not a request to play. The same mark serves again below, where showing
  // home does ask for music.
  EXPECT_FALSE(AudioSince(on, "music"));
  // The next music request plays again.
  HomeView::Instance()->ToShow();
  EXPECT_TRUE(AudioSince(on, "music"));
}

TEST_F(SmallPanels, TheVibrationSwitchIsSavedAndDrawnFromTheSaveOnEveryShow) {
  settings()->ToShow();
  ASSERT_TRUE(Tap(settings()->knob_Vibrate));
  EXPECT_FALSE(GameDataManager::gameSave.openVibrate);
  EXPECT_EQ(SaveOnDisk()["openVibrate"], false);
  ExpectSwitch(settings()->knob_Vibrate, false);
  ASSERT_TRUE(Tap(settings()->img_Close));
  // Changed behind the hidden panel's back. A switch that only followed its own taps would still
  // show off at the next show.
  GameDataManager::gameSave.openVibrate = true;
  settings()->ToShow();
  ExpectSwitch(settings()->knob_Vibrate, true);
}

TEST_F(SmallPanels, QuitLeavesABattleWithoutResumingItAndEndsTheGameAtHome) {
  StartPlainChapter(2);
  world().input().QueueKey(engine::Key::Back);
  Step();
  ASSERT_TRUE(Shown(settings()));
  EXPECT_TRUE(Paused());
  EXPECT_EQ(QuitLabel(), "Leave Battle");
  ASSERT_TRUE(Tap(settings()->quitGame));
  EXPECT_FALSE(Shown(settings()));
  EXPECT_FALSE(HudShown());
  EXPECT_TRUE(Shown(HomeView::Instance()));
  // The panel hides without letting the battle go on, unlike a plain close, so nothing runs in the
  // moment before home is up.
  EXPECT_TRUE(Paused()) << "not resumed on the way home";
  EXPECT_FALSE(world().quitRequested());

  // The same panel and button at home: the label and what the button does both depend on whether a
  // battle is on.
  settings()->ToShow();
  EXPECT_EQ(QuitLabel(), "Quit Game");
  ASSERT_TRUE(Tap(settings()->quitGame));
  EXPECT_TRUE(world().quitRequested());
}

TEST_F(SmallPanels, TheTrialOfferNamesTheGunWithAFullWidthColonBeforeItsPower) {
  StartPlainChapter(3);
  ASSERT_TRUE(Shown(offer()));
  EXPECT_TRUE(Paused());
  EXPECT_EQ(offer()->tryGunId(), 140200);
  EXPECT_EQ(TextOf(offer()->Txt_GunName), "AUG");
  // The literal is in two pieces because a hex escape swallows every hex digit after it: joined
  // up, the 1 of "1.92k" would be read as part of the escape.
  EXPECT_EQ(TextOf(offer()->Txt_power),
            "Power\xEF\xBC\x9A"
            "1.92k");
  EXPECT_EQ(offer()->Img_Weapon->spriteName(), "UI_Image/ArmoryIcons/AUG");
  EXPECT_TRUE(Logged("试用AUG"));
  EXPECT_TRUE(InFrontOfViews(offer()->gameObject()));
}

TEST_F(SmallPanels, DecliningTheTrialResumesTheBattleWithTheGunItHad) {
  StartPlainChapter(3);
  // Noted while the offer is up, to show that the offer alone did not change the gun and declining
  // does not either.
  const int inHand = gun->gunConfig->id;
  ASSERT_TRUE(Tap(offer()->img_Close));
  EXPECT_FALSE(Shown(offer()));
  EXPECT_FALSE(Paused());
  EXPECT_EQ(gun->gunConfig->id, inHand);
  EXPECT_FALSE(gm->isTryGun);
}

TEST_F(SmallPanels, ATrialVideoThatFailsKeepsTheOfferOverThePausedBattleAndOneThatSucceedsLendsTheGun) {
  StartPlainChapter(3);
  // The player's own choice, to be compared after the trial gun is in hand.
  const int selected = GameDataManager::gameSave.selectedGunId;
  ASSERT_TRUE(Tap(offer()->Btn_GetAword));
  EXPECT_TRUE(Shown(LoadingView::Instance()));
  // The video ended without earning the reward, so the offer has to stay and the battle has to
  // stay paused.
  Answer("AdsSkip");
  EXPECT_TRUE(Shown(offer()));
  EXPECT_TRUE(Paused()) << "the battle does not run on behind the offer";
  // Time passes here so that a resume set off with a delay would show up too.
  StepSeconds(2);
  EXPECT_TRUE(Paused());

  // The same button again: a failed video must leave the offer ready for another try.
  ASSERT_TRUE(Tap(offer()->Btn_GetAword));
  Answer("AdsSucc");
  EXPECT_FALSE(Shown(offer()));
  EXPECT_FALSE(Paused());
  EXPECT_TRUE(gm->isTryGun);
  EXPECT_EQ(gun->gunConfig->id, 140200);
  EXPECT_EQ(GameDataManager::gameSave.selectedGunId, selected) << "a trial gun is lent, not chosen";
  // Going home ends the loan.
  gm->BackToHomeView();
  EXPECT_FALSE(gm->isTryGun);
}

TEST_F(SmallPanels, EveryNewRecruitGiftInitMakesAnotherPanelAndTheFirstGiftPays) {
  EXPECT_EQ(NewRecruitGiftView::Instance(), nullptr) << "not made at start-up";
  // Set by hand so that clearing it can be seen once the gift is paid.
  gm->needRecruitGift = true;
  NewRecruitGiftView::Init();
  NewRecruitGiftView* first = NewRecruitGiftView::Instance();
  NewRecruitGiftView::Init();
  // Instance gives the panel made last, so first and second are different objects and the rest of
  // the test uses the second.
  NewRecruitGiftView* second = NewRecruitGiftView::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_FALSE(Shown(second)) << "its template is saved hidden";

  // Noted before the gift, as the test checks what was added (2000 gold and 100 diamonds) and not
  // the totals.
  const int gold = GameDataManager::Gold();
  const int diamonds = GameDataManager::Diamond();
  second->ShowXinBingLi();
  EXPECT_TRUE(Shown(second));
  EXPECT_TRUE(second->box_XinBLi.get()->activeSelf());
  EXPECT_FALSE(second->box_HuanYingLi.get()->activeSelf());
  EXPECT_FALSE(gm->needRecruitGift);
  EXPECT_TRUE(GameDataManager::OwnedGun("SCAR"));
  EXPECT_EQ(GameDataManager::Gold(), gold + 2000);
  EXPECT_EQ(GameDataManager::Diamond(), diamonds + 100);
  // After the gift the gun in hand is the one at the head of the owned list.
  EXPECT_EQ(gun->gunID, GameDataManager::gameSave.myGunsID.front());
  ASSERT_TRUE(Tap(second->Btn_Click));
  EXPECT_FALSE(Shown(second));
  // The inner box is put away as well as the panel, so it is not still up at the next show.
  EXPECT_FALSE(second->box_XinBLi.get()->activeSelf());
}

TEST_F(SmallPanels, TheRewardPopUpShowsThePictureAtItsOwnSizeAndClosesWithItsButton) {
  ShowRewardView* popup = ShowRewardView::Instance();
  ASSERT_FALSE(Shown(popup));
  popup->ToShow("UI_Image/Common/chest_diamond", "Diamond  X30");
  ASSERT_TRUE(Shown(popup));
  EXPECT_TRUE(InFrontOfViews(popup->gameObject()));
  EXPECT_EQ(TextOf(popup->txt_Des), "Diamond  X30");
  const engine::ui::Sprite* sprite = popup->img_Reward->sprite();
  // Checked first, because the size compared below means something only for a picture that was
  // really loaded.
  ASSERT_TRUE(sprite && sprite->loaded);
  EXPECT_EQ(popup->img_Reward->gameObject()->rectTransform()->sizeDelta, sprite->size());
  ASSERT_TRUE(Tap(popup->img_Close));
  EXPECT_FALSE(Shown(popup));
}

// The desktop options on the settings panel: each control changes PlayerOptions and
// the file beside the save at once, and never the save itself.
TEST_F(SmallPanels, TheDesktopOptionsAreWrittenToTheirOwnFileAtEachChange) {
  PlayerOptions& o = PlayerOptions::Instance();
  // Loading from the test's own folder ties the options to the file that onDisk reads.
  o.Load(dataDir());
  // Opens the file anew at every call, so each check sees what the last tap wrote. A missing or
  // broken file makes parse throw, which fails the test.
  const auto onDisk = [&] {
    std::ifstream in(dataDir() / PlayerOptions::kFileName);
    return nlohmann::json::parse(in);
  };
  // The whole save as text, compared again near the end: a change to any field would show.
  const std::string saveBefore = SaveOnDisk().dump();
  settings()->ToShow();
  ExpectSwitch(settings()->knob_FullScreen, false);
  ExpectSwitch(settings()->knob_BatterySaver, false);
  EXPECT_EQ(TextOf(settings()->txt_Sensitivity), "1x");

  ASSERT_TRUE(Tap(settings()->knob_FullScreen));
  EXPECT_TRUE(o.fullScreen());
  EXPECT_EQ(onDisk()["fullScreen"], true);
  ExpectSwitch(settings()->knob_FullScreen, true);
  ASSERT_TRUE(Tap(settings()->knob_BatterySaver));
  EXPECT_TRUE(o.batterySaver());
  EXPECT_EQ(onDisk()["batterySaver"], true);

  struct Cap {
    // A pointer to a member, so one loop can tap each tab of the panel and compare it with the
    // others.
    engine::Ref<engine::ui::Button> SettingView::*tab;
    FrameCap cap;
    const char* written;
  };
  const Cap caps[] = {{&SettingView::tab_Cap30, FrameCap::Fps30, "30"},
                      {&SettingView::tab_Cap60, FrameCap::Fps60, "60"},
                      {&SettingView::tab_CapDisplay, FrameCap::Display, "display"}};
  for (const Cap& c : caps) {
    SCOPED_TRACE(c.written);
    ASSERT_TRUE(Tap(settings()->*c.tab));
    EXPECT_EQ(o.frameCap(), c.cap);
    EXPECT_EQ(onDisk()["frameCap"], c.written);
    // All three tabs are looked at after each tap: the one just chosen must be on and the one
    // chosen before must have gone off.
    for (const Cap& other : caps)
      EXPECT_EQ((settings()->*other.tab)->gameObject()->GetComponent<engine::ui::Image>()->spriteName(),
                other.cap == c.cap ? "UI_Image/Common/tab_on" : "UI_Image/Common/tab_off");
  }

  // The slider runs over log2 of the sensitivity, snapped to quarter steps; a tap at
  // a point of the bar sets it there.
  engine::ui::Slider* slider = settings()->sld_Sensitivity.get();
  struct Point {
    float along;  // of the bar's width, from its left end
    float sensitivity;
    const char* shown;
  };
  // The bar runs from -2 to 2, so a point stands for -2 + 4 * along. At 0.53 that is 0.12, nearest
  // to step 0, so 2^0 = 1. At 0.6 it is 0.4, nearest to 0.5, so 2^0.5 = 1.41421, shown as "1.4x".
  const Point points[] = {
      {0.f, 0.25f, "0.25x"}, {1.f, 4.f, "4x"}, {0.75f, 2.f, "2x"}, {0.53f, 1.f, "1x"}, {0.6f, 1.41421f, "1.4x"}};
  for (const Point& p : points) {
    SCOPED_TRACE(p.shown);
    const engine::Rect r = engine::ui::ScreenRect(slider->gameObject());
    const engine::vec2 at{r.x + r.width * p.along, r.y + r.height / 2};
    // Down and up at one point within one step make a tap without any drag.
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Step();
    EXPECT_NEAR(o.aimSensitivity(), p.sensitivity, 1e-4f);
    EXPECT_NEAR(onDisk()["aimSensitivity"].get<float>(), p.sensitivity, 1e-4f);
    EXPECT_EQ(TextOf(settings()->txt_Sensitivity), p.shown);
    // The slider must stand at the snapped step and not where it was touched: 0.5 for the tap at
    // 0.6, not 0.4.
    EXPECT_NEAR(slider->value(), std::log2(p.sensitivity), 1e-4f) << "the slider shows the step it took";
  }
  EXPECT_EQ(SaveOnDisk().dump(), saveBefore) << "the save's form is not touched";

  // Shown again after the file changed elsewhere, it reads the options afresh.
  settings()->ToHide();
  // Set directly while the panel is hidden, so only a fresh read on showing can bring the new
  // values up.
  o.SetAimSensitivity(0.5f);
  o.SetBatterySaver(false);
  settings()->ToShow();
  EXPECT_EQ(TextOf(settings()->txt_Sensitivity), "0.5x");
  // log2(0.5) is -1.
  EXPECT_NEAR(slider->value(), -1.f, 1e-5f);
  ExpectSwitch(settings()->knob_BatterySaver, false);
}

}  // namespace
}  // namespace holdout::testing
