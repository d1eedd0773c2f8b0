/*
 * Runs the login gift from countdown to payment. ToShow loads the gift that todayRewardCount
 * selects and starts a one-second timer; UpdateCountDown turns the time left into text and, once
 * it has passed, sets canGet and starts the pulse. OpenGift draws the enlarged gift and pays only
 * if canGet is set. Opening cancels the timer, and the way back is ToShow again, which resets the
 * layout, restarts the timer and picks up the next gift after a payment.
 */
#include "meta/TomorrowGiftView.h"

#include <cmath>
#include <cstdio>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/time/device_clock.h"
#include "engine/ui/pointer_listener.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

constexpr const char* kClosedBox = "UI_Image/TomorrowGiftView/bujixiang";
constexpr const char* kPictures = "UI_Image/TomorrowGiftView/";
// RewardId values with their own picture and payment. ShowReward and Pay treat every other id as a
// gun id, so a new kind of reward needs a case in both.
constexpr int kGrenade = 210100, kMolotov = 210200, kLandmine = 210300, kDiamond = 310100, kGold = 310200;

// Closed and open placements of the picture and its text, in the template's layout units.
constexpr engine::vec2 kRewardClosed{4.7f, 8.5f}, kRewardOpen{242.5f, -395.f};
constexpr engine::vec2 kTextClosed{0.f, -41.f}, kTextOpen{242.5f, -549.f};

// Falls back to a temporary DeviceClock when none is current, so the countdown always has a time
// to compare with.
engine::DateTime Now() {
  if (auto* clock = engine::DeviceClock::Current()) return clock->Now();
  return engine::DeviceClock().Now();
}

// Sets position and uniform scale together. The scale is written straight into the transform's
// field, so MarkDirty has to follow it.
void Place(engine::GameObject* obj, engine::vec2 at, float scale) {
  if (!obj) return;
  engine::RectTransform& rt = obj->AddRectTransform();
  rt.SetAnchoredPosition(at);
  obj->transform().localScale = engine::vec3(scale, scale, 1.f);
  rt.MarkDirty();
}

void SetActive(engine::GameObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}

// Pads to at least two digits and cuts nothing: 7 gives "07", 125 gives "125". The 24 bytes hold
// the longest long long with its sign and terminator.
std::string TwoDigits(long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}

}  // namespace

TomorrowGiftView* TomorrowGiftView::Instance() { return ViewSlot<TomorrowGiftView>::Get(); }

void TomorrowGiftView::Init() {
  auto* view = InstantiateView<TomorrowGiftView>("UI/TomorrowGiftView", UiRootObject(), "TomorrowGiftView");
  ViewSlot<TomorrowGiftView>::Set(view);
  view->InstanceInit();
  view->ToShow();
}

void TomorrowGiftView::InstanceInit() {
  if (engine::GameObject* box = box_Gift.get()) {
    using engine::Tween;
    // One round lasts 0.4 + 0.7 + 0.4 + 0.7 + 3 = 5.2 seconds: two swells, then a rest. It loops
    // without end and is kept after use, because ToShow, UpdateCountDown, OpenGift and ToHide
    // restart or rewind this same sequence.
    tg_Sequence = engine::Sequence::Create(box);
    tg_Sequence.Append(Tween::Scale(box, engine::vec3(1.2f, 1.2f, 1.f), 0.4f))
        .Append(Tween::Scale(box, engine::vec3(1.f), 0.7f))
        .Append(Tween::Scale(box, engine::vec3(1.2f, 1.2f, 1.f), 0.4f))
        .Append(Tween::Scale(box, engine::vec3(1.f), 0.7f))
        .AppendInterval(3.f)
        .SetLoops(-1)
        .SetAutoKill(false);
    // Built at rest; the pulse belongs to a gift that can be taken, so it waits for canGet.
    tg_Sequence.Pause();
  }
  if (auto* img = img_Reward.get())
    engine::ui::PointerListener::Get(img->gameObject())->onClick = [this](engine::ui::PointerEventData&) {
      OpenGift();
    };
  // Closing goes through ToShow, since that is where the closed layout, the timer and the current
  // gift are set up again.
  if (auto* img = img_Close.get())
    engine::ui::PointerListener::Get(img->gameObject())->onClick = [this](engine::ui::PointerEventData&) { ToShow(); };
}

void TomorrowGiftView::ToShow() {
  SetTopLayer();
  if (canGet) tg_Sequence.Restart();
  SetActive(box_GiftBG.get(), false);
  engine::GameObject* reward = img_Reward ? img_Reward->gameObject() : nullptr;
  // ShowReward switches the picture off for gold and diamonds, so it has to be switched on again
  // here.
  SetActive(reward, true);
  Place(reward, kRewardClosed, 1.f);
  engine::GameObject* text = txt_TomorrowGet ? txt_TomorrowGet->gameObject() : nullptr;
  SetActive(text, true);
  Place(text, kTextClosed, 1.f);
  SetActive(img_Gold ? img_Gold->gameObject() : nullptr, false);
  SetActive(img_Diamond ? img_Diamond->gameObject() : nullptr, false);
  if (auto* t = txt_TomorrowGet.get()) t->SetText("");

  if (auto* timers = engine::Timers::Current()) {
    // Drops a timer left from an earlier ToShow, so that repeated calls do not leave two
    // countdowns ticking.
    if (timer_UpdateCountDown) timers->Cancel(timer_UpdateCountDown);
    timer_UpdateCountDown = timers->Repeat(
        1.0, [this] { UpdateCountDown(); }, engine::ObjectRef(gameObject()));
  }
  SetShown(true);

  // Read afresh on each showing: OpenGift raises todayRewardCount, so closing a paid gift moves on
  // to the next one. A missing row or one already taken hides the box.
  todayGiftConfig = GameDataManager::GetTomorrowGiftConfigByLoginDay(GameDataManager::gameSave.todayRewardCount);
  if (!todayGiftConfig || todayGiftConfig->isGet) {
    ToHide();
    return;
  }
  // Puts back the closed box after ShowReward has replaced the sprite with the reward's own.
  if (auto* img = img_Reward.get()) img->SetSprite(kClosedBox);
}

void TomorrowGiftView::ToHide() {
  SetShown(false);
  tg_Sequence.Rewind();
}

void TomorrowGiftView::UpdateCountDown() {
  const double left = GameDataManager::gameSave.todayReward_NextTime.SecondsSince(Now());
  // Rounded down rather than toward zero: with 0.4 seconds left the text is "00:00", and at -0.2
  // the result is -1, which frees the gift at that tick.
  const long long s = static_cast<long long>(std::floor(left));
  if (s >= 0) {
    // hourStr receives whole minutes, not hours: 125 seconds left reads "02:05", and 7200 reads
    // "120:00".
    hourStr = TwoDigits(s / 60);
    secStr = TwoDigits(s % 60);
    if (auto* t = txt_TomorrowGet.get()) t->SetText(hourStr + ":" + secStr);
    canGet = false;
    return;
  }
  if (auto* t = txt_TomorrowGet.get()) t->SetText("Free");
  // The countdown has done its work; the cleared handle tells ToShow and OpenGift that there is
  // nothing to cancel.
  if (auto* timers = engine::Timers::Current(); timers && timer_UpdateCountDown) timers->Cancel(timer_UpdateCountDown);
  timer_UpdateCountDown = {};
  canGet = true;
  tg_Sequence.Restart();
}

// The backdrop's active state is the only record of being open: OpenGift switches it on, ToShow
// off.
bool TomorrowGiftView::IsOpen() const {
  const engine::GameObject* bg = box_GiftBG.get();
  return bg && bg->activeSelf();
}

void TomorrowGiftView::OpenGift() {
  // The open gift is closed with img_Close; tapping its picture again changes nothing.
  if (IsOpen() || !todayGiftConfig) return;
  SetTopLayer();
  // Stops the ticks, which would otherwise write the time over the reward's label.
  if (auto* timers = engine::Timers::Current(); timers && timer_UpdateCountDown) timers->Cancel(timer_UpdateCountDown);
  timer_UpdateCountDown = {};
  tg_Sequence.Rewind();

  SetActive(box_GiftBG.get(), true);
  Place(img_Reward ? img_Reward->gameObject() : nullptr, kRewardOpen, 3.f);
  // The pulse may have been stopped in mid-swell, so the box is set to its plain size.
  if (engine::GameObject* box = box_Gift.get()) {
    box->transform().localScale = engine::vec3(1.f);
    if (box->rectTransform()) box->rectTransform()->MarkDirty();
  }
  Place(txt_TomorrowGet ? txt_TomorrowGet->gameObject() : nullptr, kTextOpen, 1.f);

  const TomorrowGiftConfig& gift = *todayGiftConfig;
  ShowReward(gift);
  if (auto* t = txt_Des.get()) t->SetText("Congratulations!");
  // A preview ends here with the save untouched; canGet stays false until a later tick finds the
  // time passed.
  if (!canGet) {
    if (auto* t = txt_Des.get()) t->SetText("Next Reward");
    return;
  }

  // Taken, counted and timed before the payment, whose write then holds it all.
  todayGiftConfig->isGet = true;
  GameSave& save = GameDataManager::gameSave;
  save.todayRewardCount += 1;
  GameDataManager::SetTodayReward_NextTime();
  canGet = false;
  Pay(gift);
  GameDataManager::SaveLocalData();
}

// Swaps the closed box for the reward. Items read like "Grenade + 3", while a gun shows its name
// without a count.
void TomorrowGiftView::ShowReward(const TomorrowGiftConfig& gift) {
  auto* img = img_Reward.get();
  auto* text = txt_TomorrowGet.get();
  auto picture = [&](const std::string& sprite, const std::string& label) {
    if (img) img->SetSprite(sprite);
    if (text) text->SetText(label);
  };
  const std::string n = std::to_string(gift.count);
  switch (gift.RewardId) {
    case kGrenade: picture(std::string(kPictures) + "Grenade", "Grenade + " + n); return;
    case kMolotov: picture(std::string(kPictures) + "Molotov", "Molotov + " + n); return;
    case kLandmine: picture(std::string(kPictures) + "Landmine", "LandMine + " + n); return;
    case kDiamond:
    // Currencies have their own image objects, so the shared picture is hidden and one of the two
    // is shown instead.
    case kGold: {
      const bool gold = gift.RewardId == kGold;
      SetActive(img ? img->gameObject() : nullptr, false);
      SetActive((gold ? img_Gold : img_Diamond) ? (gold ? img_Gold : img_Diamond)->gameObject() : nullptr, true);
      if (text) text->SetText((gold ? "Gold + " : "Diamond + ") + n);
      return;
    }
    default: {
      auto gun = ConfigManager::Instance().GetGunConfigByID(gift.RewardId);
      if (!gun) {
        engine::Log::Error("Login gift " + std::to_string(gift.loginDayCount) + " names the unknown reward " +
                           std::to_string(gift.RewardId));
        if (text) text->SetText("");
        return;
      }
      picture(kPictures + gun->modelName, gun->name);
    }
  }
}

// Uses the same ids as ShowReward. A gun is unlocked by name and ignores count; an id that matches
// no gun pays nothing.
void TomorrowGiftView::Pay(const TomorrowGiftConfig& gift) {
  switch (gift.RewardId) {
    case kGrenade: GameDataManager::AddCombatItem(ECombatItemType::Grenade, gift.count); return;
    case kMolotov: GameDataManager::AddCombatItem(ECombatItemType::Molotov, gift.count); return;
    case kLandmine: GameDataManager::AddCombatItem(ECombatItemType::Landmine, gift.count); return;
    case kDiamond: GameDataManager::AddDiamond(gift.count); return;
    case kGold: GameDataManager::AddGold(gift.count); return;
    default:
      if (auto gun = ConfigManager::Instance().GetGunConfigByID(gift.RewardId)) GameDataManager::UnlockGun(gun->name);
  }
}

void TomorrowGiftView::BindWidgets(Widgets& w) {
  w.Object("box_GiftBG", box_GiftBG);
  w("txt_Des", txt_Des);
  w("img_Close", img_Close);
  w.Object("box_Gift", box_Gift);
  w("img_Reward", img_Reward);
  w("txt_TomorrowGet", txt_TomorrowGet);
  w("img_Gold", img_Gold);
  w("img_Diamond", img_Diamond);
}

}  // namespace holdout
