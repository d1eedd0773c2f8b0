/*
 * Shows the result of a battle and leads on to home, to another battle or to a rewarded video.
 * Init builds the view hidden and wires its buttons; ToShow fills it, starts the count-ups and
 * waits for the opening animation before DelayFunction may offer the recruit gift. NowGold and
 * NowDiamond carry the earned amounts from ToShow to the video's callback. Again and Next share
 * one path, nextChanlenge, which takes the chapter from the save.
 */
#include "ui/WinView.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "battle/GameManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/resources/json_util.h"
#include "engine/ui/pointer_listener.h"
#include "platform/RewardVideoManager.h"
#include "ui/BattleView.h"
#include "ui/GameGuideView.h"
#include "ui/NewRecruitGiftView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

engine::vec4 HtmlColor(const char* hex) {
  // Starts as opaque white, which remains the result if the parser writes nothing.
  engine::vec4 c{1.f};
  engine::json::ParseColor(nlohmann::json(hex), &c);
  return c;
}

// The number a count-up text holds now; 0 for anything else.
int TextNumber(const engine::ui::Text& t) { return std::atoi(t.text().c_str()); }

}  // namespace

WinView* WinView::Instance() { return ViewSlot<WinView>::Get(); }

void WinView::Init() {
  auto* view = InstantiateView<WinView>("UI/WinView", UiRootObject(), "WinView");
  // The slot is filled only after the template was built, since InstantiateView throws on failure
  // and then leaves the slot as it was.
  ViewSlot<WinView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void WinView::InstanceInit() {
  const engine::Ref<WinView> self(this);
  auto onClick = [self](engine::Component* widget, void (WinView::*handler)()) {
    if (!widget) return;
    // The handler holds a Ref and not a raw pointer, so a click that arrives after the view is
    // gone does nothing.
    engine::ui::PointerListener::Get(widget->gameObject())->onClick = [self, handler](engine::ui::PointerEventData&) {
      if (WinView* v = self.get()) (v->*handler)();
    };
  };
  onClick(Btn_GoHome.get(), &WinView::Click_GoHome);
  onClick(Btn_again.get(), &WinView::Click_Again);
  onClick(Btn_next.get(), &WinView::Click_Next);
  onClick(Btn_SeeMovie.get(), &WinView::Click_SeeMovie);
}

void WinView::ToShow(int KilHeadNum, int KilNum, int earnedGold, int earnedDiamond, bool iswin) {
  SetShown(true);
  // Ends the count-ups and the opening wait of an earlier showing, which could otherwise write old
  // totals or offer the gift too early.
  StopAllCoroutines();
  NowDiamond = earnedDiamond;
  NowGold = earnedGold;
  StartCoroutine(CountUp(txt_num3, earnedGold));
  StartCoroutine(CountUp(txt_num4, earnedDiamond));
  if (BattleView* hud = BattleView::Instance()) hud->notCanSpeak();
  if (engine::ui::Text* t = txt_num1.get()) t->SetText(std::to_string(KilHeadNum));
  if (engine::ui::Text* t = txt_num2.get()) t->SetText(std::to_string(KilNum));
  if (engine::ui::Text* title = txt_WinLose.get()) {
    title->SetText(iswin ? "Victory" : "Lose");
    title->SetColor(HtmlColor(iswin ? "#F1AB3C" : "#FF0000"));
  }
  // Exactly one of the two is enabled: Next after a win, Again after a loss.
  SetButtonEnabled(Btn_again.get(), !iswin);
  SetButtonEnabled(Btn_next.get(), iswin);
  // Twice nothing is nothing: no video is offered for a battle that earned nothing.
  if (engine::ui::Button* video = Btn_SeeMovie.get()) {
    const bool earned = earnedGold > 0 || earnedDiamond > 0;
    video->SetInteractable(earned);
    if (auto* look = video->gameObject()->GetComponent<engine::ui::Image>())
      look->SetSprite(earned ? "UI_Image/Common/btn_orange" : "UI_Image/Common/btn_disabled");
  }
  GameManager* gm = GameManager::Instance();
  GameGuideView* guide = GameGuideView::Instance();
  const bool guideUp = guide && guide->gameObject()->activeInHierarchy();
  // The result ends the combat guide whether only its flag is set or only its panel is up; both
  // are cleared together.
  if ((gm && gm->needCombatGuide) || guideUp) {
    if (guide) guide->ToHide();
    if (gm) gm->needCombatGuide = false;
  }
  // Stays 0 when there is no animation or no such clip, and DelayFunction then follows without a
  // real wait.
  double opening = 0;
  if (auto* clip = gameObject()->GetComponent<engine::Animation>()) {
    clip->Play(kOpenClip);
    if (const engine::AnimationClip* c = clip->FindClip(kOpenClip)) opening = c->duration();
  }
  StartCoroutine(AfterOpening(opening));
}

void WinView::ToHide() { SetShown(false); }

// Each step adds the remaining gap divided by kCountUpSteps, rounded up, so the number slows as it
// nears the end. With 10 steps and an end of 100 it would show 10, 19, 28, 36 and reach 68 after
// the tenth.
engine::Routine WinView::CountUp(engine::Ref<engine::ui::Text> text, int endValue) {
  if (engine::ui::Text* t = text.get()) t->SetText("0");
  for (int i = 0; i < kCountUpSteps; ++i) {
    // Fetched anew after each wait, because the widget may have gone in the meantime.
    if (engine::ui::Text* t = text.get()) {
      const int now = TextNumber(*t);
      // The division is done in double so that a small gap still moves: 3 / 10 rounds up to 1,
      // where integer division would give 0.
      const int step = static_cast<int>(std::ceil(static_cast<double>(endValue - now) / kCountUpSteps));
      t->SetText(std::to_string(now + step));
    }
    co_await engine::WaitForSeconds{kCountUpStepSeconds};
  }
  // The loop can stop short of the total, so the exact value is written last.
  if (engine::ui::Text* t = text.get()) t->SetText(std::to_string(endValue));
}

engine::Routine WinView::AfterOpening(double seconds) {
  co_await engine::WaitForSeconds{seconds};
  DelayFunction();
}

void WinView::SetButtonEnabled(engine::ui::Button* button, bool enabled) {
  if (!button) return;
  button->SetInteractable(enabled);
  if (auto* look = button->gameObject()->GetComponent<engine::ui::Image>())
    look->SetSprite(enabled ? "UI_Image/Common/btn_orange" : "UI_Image/Common/btn_disabled");
}

void WinView::Click_GoHome() {
  ToHide();
  if (GameManager* gm = GameManager::Instance()) gm->BackToHomeView();
}

void WinView::Click_Again() { nextChanlenge(); }

void WinView::Click_Next() { nextChanlenge(); }

void WinView::nextChanlenge() {
  ToHide();
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->HaveDrop = true;
  // The old battle's data is reset before the chapter's configuration and scene are loaded; the
  // guide steps below come after all three.
  gm->ResetData_SingleBattle();
  gm->LoadChapterConfig();
  gm->LoadScene(false);
  // The item a guide teaches is given before its chapter starts.
  const int chapter = GameDataManager::gameSave.currPushLevel;
  GameGuideView* guide = GameGuideView::Instance();
  // Both the flag and the chapter must match. Chapter 3 with needLandmineGuide set gives one
  // landmine; any other case leaves through the return, with no item and no guide.
  if (gm->needMolotovGuide && chapter == 2) {
    GameDataManager::AddCombatItem(ECombatItemType::Molotov, 1);
    if (guide) guide->LoadMolotovGuide();
  } else if (gm->needLandmineGuide && chapter == 3) {
    GameDataManager::AddCombatItem(ECombatItemType::Landmine, 1);
    if (guide) guide->LoadLandmineGuide();
  } else {
    return;
  }
  if (guide) {
    guide->ToShow();
    guide->NextStep();
  }
  // Has to follow AddCombatItem so that the HUD counts the item just given.
  if (BattleView* hud = BattleView::Instance()) hud->UpdateGrenadeCount();
}

void WinView::Click_SeeMovie() {
  const engine::Ref<WinView> self(this);
  RewardVideoManager::ShowVideo(
      [self] {
        // Paid once per showing of the screen, even if the host answers twice.
        WinView* v = self.get();
        // The answer may come after the view was closed or destroyed, and then nothing is paid.
        if (!v || !v->gameObject()->activeInHierarchy()) return;
        GameDataManager::AddGold(v->NowGold);
        GameDataManager::AddDiamond(v->NowDiamond);
        // Hides the screen, which is what makes the active check above reject a second answer.
        v->Click_GoHome();
      },
      [self] {
        // The answer resumed the battle under the result screen: it stays over.
        WinView* v = self.get();
        GameManager* gm = GameManager::Instance();
        if (v && gm && v->gameObject()->activeInHierarchy()) gm->PauseGame();
      });
}

void WinView::DelayFunction() {
  // The gift needs a level of at least 2 and no R1895 owned: level 1 returns here, level 2 without
  // the gun goes on.
  if (GameDataManager::gameSave.currPushLevel < 2 || GameDataManager::OwnedGun("R1895")) return;
  NewRecruitGiftView::Init();
  if (NewRecruitGiftView* gift = NewRecruitGiftView::Instance()) gift->ShowHuanYingLi();
}

void WinView::BindWidgets(Widgets& w) {
  // Each string is the object name looked up in the template, so a widget renamed there must be
  // renamed here too. The methods above test each reference before using it, so an unbound widget
  // is passed over.
  w("txt_WinLose", txt_WinLose);
  w("txt_num1", txt_num1);
  w("txt_num2", txt_num2);
  w("txt_num3", txt_num3);
  w("txt_num4", txt_num4);
  w("Btn_GoHome", Btn_GoHome);
  w("Btn_SeeMovie", Btn_SeeMovie);
  w("Btn_next", Btn_next);
  w("Btn_again", Btn_again);
}

}  // namespace holdout
