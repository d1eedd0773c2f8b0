/*
 * Runs the last chance to return to a lost battle. ToShow pauses the battle, fixes the price and
 * starts a one-second tick. From there the offer leads either to Revive, through diamonds or a
 * finished video, or to ReviveFail when the tick runs out. bShowingMovie freezes the tick while a
 * video's answer is pending, and both answers check whether the offer is still on screen before
 * acting on it.
 */
#include "ui/ResurrectionView.h"

#include <algorithm>
#include <string>

#include "battle/GameManager.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/pointer_listener.h"
#include "platform/RewardVideoManager.h"
#include "platform/SoundManager.h"
#include "ui/BattleView.h"
#include "ui/HintView.h"
#include "ui/ViewPattern.h"
#include "ui/WinView.h"

namespace holdout {
namespace {

// The name under which the repeating tick is started and cancelled; both sides must use the same
// one.
constexpr const char* kCountdown = "countdown";

bool HudShown() {
  BattleView* hud = BattleView::Instance();
  return hud && hud->gameObject()->activeInHierarchy();
}

// An answer that comes after the offer lapsed (the request was released after 30 s)
// resumed a lost battle under the defeat screen: it stays over.
void KeepDefeatPaused() {
  WinView* result = WinView::Instance();
  GameManager* gm = GameManager::Instance();
  if (gm && result && result->gameObject()->activeInHierarchy()) gm->PauseGame();
}

}  // namespace

ResurrectionView* ResurrectionView::Instance() { return ViewSlot<ResurrectionView>::Get(); }

void ResurrectionView::Init() {
  auto* view = InstantiateView<ResurrectionView>("UI/ResurrectionView", UiRootObject(), "ResurrectionView");
  ViewSlot<ResurrectionView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void ResurrectionView::InstanceInit() {
  const engine::Ref<ResurrectionView> self(this);
  if (auto* b = Btn_UseDiamon.get())
    engine::ui::PointerListener::Get(b->gameObject())->onClick = [self](engine::ui::PointerEventData&) {
      if (ResurrectionView* v = self.get()) v->useDiamon();
    };
  if (auto* b = ButtonSeeMovie.get())
    engine::ui::PointerListener::Get(b->gameObject())->onClick = [self](engine::ui::PointerEventData&) {
      if (ResurrectionView* v = self.get()) v->SeeMovie();
    };
}

int ResurrectionView::PriceFor(int resurrectionCount) {
  const ConfigManager& config = ConfigManager::Instance();
  const int rows = static_cast<int>(config.reliveArray.size());
  // This return also protects the clamp below, whose upper bound must not be less than its lower
  // bound of 1.
  if (rows == 0) return 0;
  // A count below 1 (a damaged save) asks the first price rather than nothing.
  const auto row = config.GetReliveConfigByCount(std::clamp(resurrectionCount, 1, rows));
  // With five rows, count 3 asks for row 3 and count 9 for row 5. A row that is not found costs 0.
  return row ? row->pay : 0;
}

void ResurrectionView::ToShow() {
  SetShown(true);
  SetTopLayer();
  NowTime = kCountdownStart;
  bShowingMovie = false;
  if (auto* t = Txt_Time.get()) t->SetText(std::to_string(NowTime));
  // Drops a tick left from an earlier opening; two running at once would count down twice as fast.
  CancelInvoke(kCountdown);
  InvokeRepeating(kCountdown, 1.0, 1.0, [this] { RefrishTime(); });
  // The price is fixed here, and useDiamon charges this stored value, so the player pays what the
  // label showed.
  CostNum = PriceFor(GameDataManager::gameSave.resurrectionCount);
  if (ConfigManager::Instance().reliveArray.empty()) engine::Log::Error("The relive table is empty: no diamond price");
  if (auto* t = Txt_DiamonNum.get()) {
    // Appended rather than concatenated: GCC 12 mis-warns on "X" + to_string here.
    std::string price = "X";
    price += std::to_string(CostNum);
    t->SetText(price);
  }
  // An empty table gives price 0, which any balance from 0 up would cover; disabling the button
  // keeps that from being a free revive.
  if (auto* b = Btn_UseDiamon.get()) b->SetInteractable(!ConfigManager::Instance().reliveArray.empty());
  if (GameManager* gm = GameManager::Instance()) gm->PauseGame();
}

void ResurrectionView::ToHide() {
  SetShown(false);
  CancelInvoke(kCountdown);
}

void ResurrectionView::RefrishTime() {
  // The tick keeps firing during a video but changes nothing, so the count resumes from the same
  // number if the video fails.
  if (bShowingMovie) return;
  // Tested before the decrement, so 0 stays readable for a full second: ticks one to five show 4,
  // 3, 2, 1, 0 and the sixth ends the offer.
  if (NowTime <= 0) {
    engine::Log::Info("时间到");
    ToHide();
    ReviveFail();
    return;
  }
  NowTime -= 1;
  if (auto* t = Txt_Time.get()) t->SetText(std::to_string(NowTime));
}

void ResurrectionView::useDiamon() {
  // A refusal leaves the offer open with its countdown running, so the video is still a choice.
  if (GameDataManager::Diamond() < CostNum) {
    if (HintView* hint = HintView::Instance()) hint->ToShow("Not Enough Diamonds");
    return;
  }
  GameDataManager::AddDiamond(-CostNum);
  Revive();
}

void ResurrectionView::SeeMovie() {
  // Set before the request, so that no tick can end the offer while the answer is pending; both
  // callbacks clear it.
  bShowingMovie = true;
  const engine::Ref<ResurrectionView> self(this);
  RewardVideoManager::ShowVideo(
      [self] {
        ResurrectionView* v = self.get();
        if (!v) return;
        v->bShowingMovie = false;
        // A reward revives the player while the offer is up; once it has closed, the answer must
        // not bring back a battle already lost.
        if (v->gameObject()->activeInHierarchy())
          v->seemoviefunction();
        else
          KeepDefeatPaused();
      },
      [self] {
        // No hearts are left: the battle the answer resumed waits again under the
        // offer, whose countdown goes on.
        ResurrectionView* v = self.get();
        if (!v) return;
        v->bShowingMovie = false;
        if (v->gameObject()->activeInHierarchy()) {
          if (GameManager* gm = GameManager::Instance()) gm->PauseGame();
        } else {
          KeepDefeatPaused();
        }
      });
}

void ResurrectionView::seemoviefunction() { Revive(); }

// Shared end of both ways back. The hearts and the lost-heart count are reset together, before the
// battle runs on, so the display and the count agree.
void ResurrectionView::Revive() {
  GameManager* gm = GameManager::Instance();
  if (BattleView* hud = BattleView::Instance())
    if (engine::GameObject* hearts = hud->box_Hearts.get())
      for (engine::GameObject* heart : hearts->children()) heart->SetActive(true);
  if (gm) {
    gm->minusedHeart = 0;
    gm->GameContinue();
    gm->SetIsResurrected_this_Round(true);
  }
  // Raises the count that PriceFor reads, so the next offer asks for the next row's price.
  GameDataManager::gameSave.resurrectionCount += 1;
  IsGAMEOVER();
  ToHide();
  GameDataManager::MissionAddProgress(EMissionType::_4_Revive, 1);
}

// Covers a revive with no zombie left alive: the boss flag is cleared, and if the wave count has
// reached the chapter's total the battle is won here. With 10 waves in total, waveCount 10 wins
// and 9 lets the battle go on.
void ResurrectionView::IsGAMEOVER() {
  ZombieManager* zm = ZombieManager::Instance();
  GameManager* gm = GameManager::Instance();
  if (!zm || !gm || !zm->LiveZombies().empty()) return;
  zm->haveBoos = false;
  if (gm->currChapterConfig && zm->waveCount >= gm->currChapterConfig->totalWave) gm->GameOver_Win();
}

void ResurrectionView::ReviveFail() {
  // Without the battle HUD on screen there is no battle to lose, so the sound, the result screen
  // and the save are all skipped.
  if (!HudShown()) return;
  CancelInvoke(kCountdown);
  SoundManager::Instance().PlaySound(SoundManager::Lost);
  if (WinView* result = WinView::Instance())
    result->ToShow(ZombieRuntime::KilheadNum, ZombieRuntime::KilNum, ZombieRuntime::earned_Gold_SingleBattle,
                   ZombieRuntime::earned_Diamond_SingleBattle, false);
  GameDataManager::SaveLocalData();
}

void ResurrectionView::BindWidgets(Widgets& w) {
  w("Btn_UseDiamon", Btn_UseDiamon);
  w("ButtonSeeMovie", ButtonSeeMovie);
  w("Txt_Time", Txt_Time);
  w("Txt_DiamonNum", Txt_DiamonNum);
}

}  // namespace holdout
