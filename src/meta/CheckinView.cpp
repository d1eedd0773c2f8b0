/*
 * Runs the weekly sign-in page: it turns the saved day flags into a streak and offers a gold
 * reward for each streak length reached. The state lives in GameDataManager::gameSave, and ToShow
 * derives the whole page from it, so signing in and claiming both end by calling ToShow again.
 * Signing itself is handed to CheckingView2, the other tab of the same screen. Init has to run
 * before Instance can return this view.
 */
#include "meta/CheckinView.h"

#include <string>

#include "data/ConfigManager.h"
#include "battle/GameManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/ui/pointer_listener.h"
#include "meta/CheckingView2.h"
#include "ui/GameGuideView.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

// The day index used for showing, signing and claiming comes from here, so a clock set as current
// moves them all together.
engine::DateTime Today() {
  if (auto* clock = engine::DeviceClock::Current()) return clock->Now();
  return engine::DeviceClock().Now();
}

// k is the streak length, counted from 1. A missing row pays 0, and a negative index turns into a
// huge size_t that fails the same bounds check.
int RewardOf(int k) {
  const auto& rows = ConfigManager::Instance().checkInArray;
  const size_t i = static_cast<size_t>(k + CheckinView::kRewardRowOffset);
  return i < rows.size() && rows[i] ? rows[i]->Reward : 0;
}

void Enable(const engine::Ref<engine::ui::Image>& img, bool on) {
  if (auto* i = img.get()) i->SetEnabled(on);
}

}  // namespace

CheckinView* CheckinView::Instance() { return ViewSlot<CheckinView>::Get(); }

void CheckinView::Init() {
  auto* view = InstantiateView<CheckinView>("UI/CheckinView", UiRootObject(), "CheckinView");
  ViewSlot<CheckinView>::Set(view);
  view->InstanceInit();
}

void CheckinView::InstanceInit() {
  if (auto* b = Btn_Aword.get()) b->onClick.AddListener([this] { SignIn(); });
  if (auto* b = btn_TabDaily.get()) b->onClick.AddListener([this] { ShowDailyPage(); });
  // Closing the board closes the check-in screen, first-run tutorial included.
  if (auto* close = img_Close.get())
    engine::ui::PointerListener::Get(close->gameObject())->onClick = [this](engine::ui::PointerEventData&) {
      ToHide();
      if (CheckingView2* daily = CheckingView2::Instance()) daily->ToHide();
    };
  // A streak reward is claimed by tapping its cell; the looks inside it let the tap through.
  for (size_t k = 0; k < BtnGold.size(); ++k) {
    engine::GameObject* look = BtnGold[k] ? BtnGold[k]->gameObject() : nullptr;
    engine::GameObject* cell = look ? look->parent() : nullptr;
    if (!cell) continue;
    // The tap stays wired whatever state the cell is in, so GetGold has to decide for itself
    // whether the reward is due. It counts from 1, hence k + 1.
    engine::ui::PointerListener::Get(cell)->onClick = [this, k](engine::ui::PointerEventData&) {
      GetGold(static_cast<int>(k) + 1);
    };
  }
}

// Moves the day that DayOfWeek numbers 0 to the end of the week: 0 becomes 6, 1 becomes 0 and 6
// becomes 5. The result indexes the saved day flags directly.
int CheckinView::WeekdayIndex(const engine::DateTime& day) { return (day.DayOfWeek() + 6) % 7; }

// Counts signed days backwards from today. An unsigned today is skipped, since it can still be
// signed, but an earlier gap ends the count. With days 0, 1 and 3 signed and today 4, day 4 is
// skipped, day 3 counts and day 2 stops it, giving 1. The count never reaches back past index 0.
int CheckinView::Streak(const std::array<bool, kDays>& signedDays, int today) {
  if (today < 0 || today >= kDays) return 0;
  int streak = 0;
  for (int i = today; i >= 0; --i) {
    if (signedDays[static_cast<size_t>(i)])
      ++streak;
    else if (i != today)
      break;
  }
  return streak;
}

void CheckinView::SignToday() {
  GameSave& save = GameDataManager::gameSave;
  const int t = WeekdayIndex(Today());
  // Has to be tested before today is marked: afterwards the streak would be at least 1, and the
  // claims of a broken streak would never be cleared here.
  if (Streak(save.SignInArray, t) == 0) save.SingInGoldArray = {};
  save.SignInArray[static_cast<size_t>(t)] = true;
}

void CheckinView::RaiseAboveHome(engine::GameObject* page) {
  HomeView* home = HomeView::Instance();
  engine::GameObject* homeObj = home ? home->gameObject() : nullptr;
  // Sibling indexes can only be compared under one parent, so a page placed elsewhere is left
  // alone.
  if (!page || !homeObj || page->parent() != homeObj->parent()) return;
  const int at = homeObj->GetSiblingIndex();
  // Taking the page out from before home moves home down by one, so home's old index is the place
  // right after it: page 2 and home 5 become page 5 and home 4.
  if (page->GetSiblingIndex() < at) page->SetSiblingIndex(at);
}

void CheckinView::ToShow() {
  SetShown(true);
  RaiseAboveHome(gameObject());
  singInNum = 0;
  GameSave& save = GameDataManager::gameSave;
  const int t = WeekdayIndex(Today());

  canSingIn = !save.SignInArray[static_cast<size_t>(t)] && save.TodayCanCheckIn;
  if (auto* b = Btn_Aword.get()) b->SetInteractable(canSingIn);

  for (int i = 0; i < kDays; ++i) {
    const size_t s = static_cast<size_t>(i);
    const bool signedDay = save.SignInArray[s];
    // Only days already past turn gray; today, while unsigned, shows neither mark.
    if (s < grayArry.size()) Enable(grayArry[s], i < t && !signedDay);
    if (s < sureArry.size()) Enable(sureArry[s], signedDay);
  }

  singInNum = Streak(save.SignInArray, t);
  // Runs before the reward loop, which reads the claim flags through the same save reference and
  // so sees them cleared.
  if (singInNum == 0) RefrishDown();
  if (auto* txt = CheckInDayNum.get()) txt->SetText("已连续签到" + std::to_string(singInNum) + "天");

  for (int k = 1; k <= kDays; ++k) {
    const size_t s = static_cast<size_t>(k - 1);
    if (s < TxtGold.size() && TxtGold[s]) TxtGold[s]->SetText(std::to_string(RewardOf(k)));
    // Exactly one of the three looks is on per cell. With a streak of 3 and only reward 1 taken,
    // cell 1 shows notHaveGold, cells 2 and 3 show BtnGold, and the rest show GoldHave.
    const bool reached = singInNum >= k;
    const bool taken = save.SingInGoldArray[s];
    GoldCangetArry[s] = reached && !taken;
    if (s < BtnGold.size()) Enable(BtnGold[s], reached && !taken);
    if (s < notHaveGold.size()) Enable(notHaveGold[s], reached && taken);
    if (s < GoldHave.size()) Enable(GoldHave[s], !reached);
  }
}

void CheckinView::ToHide() {
  // The weekly board is the check-in's second tab: closing it also ends the first
  // run's check-in.
  const bool closing = gameObject()->activeSelf();
  // The active state is read before this call because hiding the page would make every close look
  // like a page that was not up.
  SetShown(false);
  CheckInPutAway(closing);
}

void CheckinView::CheckInPutAway(bool closing) {
  if (HomeView* home = HomeView::Instance()) home->CheckRedPoint_CheckIn();
  // A first run's tutorial begins once today's check-in is put away: the hole opens
  // over the start button. Hiding a page that is not up (a new day's refresh) is no
  // closing.
  const GameManager* gm = GameManager::Instance();
  if (closing && gm && gm->needCombatGuide)
    if (GameGuideView* guide = GameGuideView::Instance()) guide->BeginFirstRun();
}

// Clears the signed days as well as the claims, while RefrishDown keeps the days and drops only
// the claims.
void CheckinView::RefrishSingIn() {
  GameDataManager::gameSave.SignInArray = {};
  GameDataManager::gameSave.SingInGoldArray = {};
  GameDataManager::SaveLocalData();
}

void CheckinView::RefrishDown() {
  GameDataManager::gameSave.SingInGoldArray = {};
  GameDataManager::SaveLocalData();
}

void CheckinView::GetGold(int num) {
  if (num < 1 || num > kDays) return;
  const size_t s = static_cast<size_t>(num - 1);
  GameSave& save = GameDataManager::gameSave;
  const int t = WeekdayIndex(Today());
  // The streak is worked out again from the save and the current day, because the page may have
  // been drawn earlier. A streak of 3 refuses reward 4, and a taken reward is refused too.
  if (Streak(save.SignInArray, t) < num || save.SingInGoldArray[s]) return;
  const int gold = RewardOf(num);
  // Marked before the gold is added, so a repeated call stops at the check above.
  save.SingInGoldArray[s] = true;
  GameDataManager::AddGold(gold);
  if (HintView* hint = HintView::Instance()) hint->ToShow("Gold + " + std::to_string(gold));
  ToShow();
}

void CheckinView::SignIn() {
  if (CheckingView2* daily = CheckingView2::Instance()) daily->Btn_CheckIng();
  // Redraws from the save, which turns the button off once today's flag is set.
  ToShow();
}

void CheckinView::ShowDailyPage() {
  ToHide();
  if (CheckingView2* daily = CheckingView2::Instance()) daily->ToShow();
}

void CheckinView::BindWidgets(Widgets& w) {
  w("Btn_Aword", Btn_Aword);
  w("CheckInDayNum", CheckInDayNum);
  w("img_Close", img_Close);
  w("btn_TabDaily", btn_TabDaily);
  w.Numbered("DayNum", 1, 7, dayArry);
  w.Numbered("DayGray", 1, 7, grayArry);
  w.Numbered("DaySure", 1, 7, sureArry);
  // The next three sets are the looks of one reward cell: claimable, taken and not yet reached.
  w.Numbered("CheckInBtn", 1, 7, BtnGold);
  w.Numbered("CheckInGray", 1, 7, notHaveGold);
  w.Numbered("CheckInSure", 1, 7, GoldHave);
  w.Numbered("GetCheckInAword", 1, 7, TxtGold);
}

}  // namespace holdout
