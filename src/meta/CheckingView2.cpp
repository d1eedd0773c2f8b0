/*
 * Runs the daily check-in screen from three save fields: TodayCanCheckIn, CheckInNum and
 * CheckingRewards, where true means an award is still to take. A check-in spends the day's flag,
 * raises the count, signs the weekly board, pays the day's row and saves, then redraws through
 * RefrishUi. That redraw may itself open the award panel, so code that closes the panel must do so
 * before redrawing. Open2View stores the award in NowNum; Btn_SuperAward reads it back and claims
 * through a rewarded video. Init must run first, since it fills the slot that Instance reads and
 * binds the clicks.
 */
#include "meta/CheckingView2.h"

#include <array>
#include <functional>
#include <string>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/pointer_listener.h"
#include "meta/CheckinView.h"
#include "platform/RewardVideoManager.h"
#include "ui/HintView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

// Rows 0 to 6 of the check-in table are the days of the cycle; award 1 sits at row 7 and award 3
// at row 9.
constexpr int kCycleDays = 7;
// Row of the check-in table that holds cumulative award num (1 to 3).
constexpr int kAwardRowOffset = 6;
// From this many check-ins on, the award buttons are gone for good.
constexpr int kAwardButtonsUntil = 8;
constexpr std::array<int, 3> kAwardOfferAt{2, 4, 7};

std::shared_ptr<CheckInConfig> Row(int i) {
  const auto& rows = ConfigManager::Instance().checkInArray;
  if (i < 0 || static_cast<size_t>(i) >= rows.size()) return nullptr;
  return rows[static_cast<size_t>(i)];
}

void Hint(const std::string& text) {
  if (HintView* hint = HintView::Instance()) hint->ToShow(text);
}

void OnClick(engine::ui::Image* img, std::function<void()> fn) {
  if (!img) return;
  engine::ui::PointerListener::Get(img->gameObject())->onClick = [fn = std::move(fn)](engine::ui::PointerEventData&) {
    fn();
  };
}

void OnClick(engine::ui::Button* btn, std::function<void()> fn) {
  if (btn) btn->onClick.AddListener(std::move(fn));
}

void SetActive(engine::GameObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}

}  // namespace

CheckingView2* CheckingView2::Instance() { return ViewSlot<CheckingView2>::Get(); }

void CheckingView2::Init() {
  auto* view = InstantiateView<CheckingView2>("UI/CheckingView1", UiRootObject(), "CheckingView2");
  ViewSlot<CheckingView2>::Set(view);
  view->InitUi();
}

void CheckingView2::InitUi() {
  OnClick(Btn_Checking.get(), [this] { Btn_CheckIng(); });
  const auto awards = AwardButtons();
  for (size_t k = 0; k < awards.size(); ++k) OnClick(awards[k], [this, k] { Open2View(static_cast<int>(k) + 1); });
  OnClick(Btn_2View.get(), [this] { Btn_SuperAward(); });
  OnClick(img_CloseView2.get(), [this] { Close(); });
  OnClick(img_Close.get(), [this] { ToHide(); });
  OnClick(btn_TabWeekly.get(), [this] { ShowWeeklyBoard(); });
}

std::vector<engine::ui::Button*> CheckingView2::AwardButtons() const {
  return {Btn_SuperAwake1.get(), Btn_SuperAwake2.get(), Btn_SuperAwake3.get()};
}

void CheckingView2::ToShow() {
  for (int i = 0; i < kCycleDays && static_cast<size_t>(i) < Txt_Day.size(); ++i)
    if (auto row = Row(i); row && Txt_Day[static_cast<size_t>(i)])
      Txt_Day[static_cast<size_t>(i)]->SetText(std::to_string(row->Reward));
  SetShown(true);
  CheckinView::RaiseAboveHome(gameObject());
  RefrishUi();
}

void CheckingView2::ToHide() {
  // Read before hiding, since afterwards it would be false even for a screen that was open, and
  // CheckInPutAway needs to tell the two apart.
  const bool closing = gameObject()->activeSelf();
  SetShown(false);
  CheckinView::CheckInPutAway(closing);
}

// Compares the button with the save each frame and redraws only when they differ. RefrishUi sets
// the button from the same flag, so one redraw settles it.
void CheckingView2::Update() {
  const engine::ui::Button* b = Btn_Checking.get();
  if (b && b->interactable() != GameDataManager::gameSave.TodayCanCheckIn) RefrishUi();
}

// Hides with SetShown and not ToHide, because ToHide would run CheckInPutAway while the player is
// still within the check-in pages.
void CheckingView2::ShowWeeklyBoard() {
  SetShown(false);
  if (CheckinView* board = CheckinView::Instance()) board->ToShow();
}

void CheckingView2::RefrishUi() {
  const GameSave& save = GameDataManager::gameSave;
  const int n = save.CheckInNum;
  const int d = n % kCycleDays;

  const auto awards = AwardButtons();
  if (n >= kAwardButtonsUntil) {
    for (auto* b : awards) SetActive(b ? b->gameObject() : nullptr, false);
    if (engine::GameObject* left = Left.get()) {
      left->transform().localPosition = engine::vec3(0.f);
      left->AddRectTransform().SetAnchoredPosition({0.f, 0.f});
    }
  } else {
    // An award button can be tapped until its award is taken, even before the award is reached;
    // the panel then shows a preview.
    for (size_t k = 0; k < awards.size(); ++k)
      if (awards[k]) awards[k]->SetInteractable(save.CheckingRewards[k]);
  }

  // Greyed once today's check-in is made (a tap then only says so in the log).
  if (auto* b = Btn_Checking.get()) b->SetInteractable(save.TodayCanCheckIn);

  // A cycle completed today keeps all seven marks until tomorrow's check-in begins the next.
  const bool checkedToday = !save.TodayCanCheckIn;
  // Example: 9 check-ins give 2 marks. With 7, d is 0, so the marks are 7 on the day itself and 0
  // once TodayCanCheckIn is true again.
  int marks = d;
  if (d == 0) marks = checkedToday && n > 0 ? kCycleDays : 0;
  for (size_t i = 0; i < Img_Day.size(); ++i)
    SetActive(Img_Day[i] ? Img_Day[i]->gameObject() : nullptr, static_cast<int>(i) < marks);

  // The offer comes at 2, 4 and 7 check-ins; the panel itself decides, from the
  // award's own Total, whether it is a claim or a preview.
  for (int num = 1; num <= 3; ++num) {
    // Awards are tried in order and the loop stops at the first hit, so with 7 check-ins and award
    // 1 taken, award 2 is offered before award 3.
    if (n >= kAwardOfferAt[static_cast<size_t>(num - 1)] && save.CheckingRewards[static_cast<size_t>(num - 1)]) {
      Open2View(num);
      break;
    }
  }
}

void CheckingView2::Btn_CheckIng() {
  GameSave& save = GameDataManager::gameSave;
  if (!save.TodayCanCheckIn) {
    engine::Log::Info("今日已经签到");
    return;
  }
  // Picked before the count goes up: check-in 1 reads row 0, and check-in 8, with CheckInNum at 7,
  // reads row 0 again.
  auto row = Row(save.CheckInNum % kCycleDays);
  save.TodayCanCheckIn = false;
  save.CheckInNum += 1;
  CheckinView::SignToday();
  // The day is counted before it is paid, so the payment's write holds both.
  if (row && row->RewardID == kGoldId) {
    GameDataManager::AddGold(row->Reward);
    Hint("Gold + " + std::to_string(row->Reward));
  } else if (row && row->RewardID == kDiamondId) {
    GameDataManager::AddDiamond(row->Reward);
    Hint("Diamond + " + std::to_string(row->Reward));
  } else {
    engine::Log::Info("今日已签到");
  }
  GameDataManager::SaveLocalData();
  RefrishUi();
}

void CheckingView2::Open2View(int num) {
  NowNum = num;
  auto row = Row(num + kAwardRowOffset);
  NowGun = row ? ConfigManager::Instance().GetGunConfigByID(row->RewardID) : nullptr;
  SetActive(View2.get(), true);
  const int total = row ? row->Total : 0;
  if (auto* t = Txt_2Tital.get())
    t->SetText("Congratulations! You have logged in for " + std::to_string(total) +
               " days cumulatively.Please claim your special reward!");
  if (auto* t = Txt_Name.get()) t->SetText(NowGun ? NowGun->name : std::string());
  if (auto* img = Img_Weapen.get(); img && NowGun) img->SetSprite("UI_Image/ArmoryIcons/" + NowGun->modelName);

  const GameSave& save = GameDataManager::gameSave;
  const bool taken = num < 1 || num > 3 || !save.CheckingRewards[static_cast<size_t>(num - 1)];
  // A missing row, too few check-ins or a taken award gives a preview with the claim button
  // hidden. With Total 4, for instance, a CheckInNum of 3 shows the preview and 4 shows the claim.
  const bool preview = !row || save.CheckInNum < total || taken;
  if (preview)
    if (auto* t = Txt_2Tital.get()) t->SetText("You'll Get This Gun");
  SetActive(Btn_2View ? Btn_2View->gameObject() : nullptr, !preview);
}

void CheckingView2::Btn_SuperAward() {
  const int num = NowNum;
  auto row = Row(num + kAwardRowOffset);
  const GameSave& save = GameDataManager::gameSave;
  if (!row || num < 1 || num > 3 || save.CheckInNum < row->Total || !save.CheckingRewards[static_cast<size_t>(num - 1)])
    return;
  // Looked up before the video starts, so nobody watches one for a gun the table cannot name.
  auto gun = ConfigManager::Instance().GetGunConfigByID(row->RewardID);
  if (!gun) {
    engine::Log::Error("Check-in award " + std::to_string(num) + " names the unknown gun " +
                       std::to_string(row->RewardID));
    return;
  }
  const std::string name = gun->name;
  // Number and name are copied into the callback, since NowNum may point to another award when the
  // video ends.
  RewardVideoManager::ShowVideo([num, name] {
    GameSave& s = GameDataManager::gameSave;
    if (!s.CheckingRewards[static_cast<size_t>(num - 1)]) return;  // taken meanwhile
    s.CheckingRewards[static_cast<size_t>(num - 1)] = false;
    GameDataManager::UnlockGun(name);
    GameDataManager::SaveLocalData();
    if (CheckingView2* view = CheckingView2::Instance()) {
      // Close comes first because RefrishUi may open the panel again for the next award; the other
      // order would hide that offer.
      view->Close();
      view->RefrishUi();
    }
  });
}

void CheckingView2::Close() { SetActive(View2.get(), false); }

void CheckingView2::BindWidgets(Widgets& w) {
  w("Btn_Checking", Btn_Checking);
  w("Btn_SuperAwake1", Btn_SuperAwake1);
  w("Btn_SuperAwake2", Btn_SuperAwake2);
  w("Btn_SuperAwake3", Btn_SuperAwake3);
  w.Object("Left", Left);
  w.Object("View2", View2);
  w("Txt_2Tital", Txt_2Tital);
  w("Txt_Name", Txt_Name);
  w("Img_Weapen", Img_Weapen);
  w("Btn_2View", Btn_2View);
  w("img_Close", img_Close);
  w("img_CloseView2", img_CloseView2);
  w("btn_TabWeekly", btn_TabWeekly);
  // The numbered names start at 1 but the vectors at 0, so Txt_Day1 is element 0 and pairs with
  // table row 0.
  w.Numbered("Txt_Day", 1, 7, Txt_Day);
  w.Numbered("Img_Day", 1, 7, Img_Day);
}

}  // namespace holdout
