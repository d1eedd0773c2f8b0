/*
 * Runs the prize wheel: it chooses a prize by weight first and then turns the board to that slot.
 * Free, extra and diamond spins each charge their own cost and meet in StartRoll, which draws a
 * slot, starts the tween and hands the copied row to OnEndRoll; that opens LotteryRewardView,
 * which pays. isRunning spans the time from the start of the tween to its end and blocks closing
 * and further spins. ShowVideoRaffle picks the visible spin button from the two spin counts.
 * Slots, table rows and angle ranges share one index from 0 to 7, so their order must match.
 */
#include "meta/LotteryView.h"

#include <cmath>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/pointer_listener.h"
#include "meta/LotteryRewardView.h"
#include "platform/RewardVideoManager.h"
#include "ui/CurrencyView.h"
#include "ui/HomeView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

constexpr const char* kFreeCountText = "剩余免费次数：";
constexpr const char* kExtraCountText = "剩余额外次数：";
constexpr const char* kExtraLabel = "额外抽奖";
// Where the spin label sits on its button, with and without the video icon before it.
constexpr engine::vec2 kLabelAlone{68.f, 28.f};
constexpr engine::vec2 kLabelAfterIcon{104.f, 28.f};

void SetText(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
  if (auto* text = t.get()) text->SetText(s);
}

void SetObjectShown(engine::Component* c, bool shown) {
  if (c && c->gameObject()) c->gameObject()->SetActive(shown);
}

void BindClick(engine::Component* c, void (LotteryView::*handler)(engine::ui::PointerEventData&), LotteryView* view) {
  if (!c) return;
  engine::ui::PointerListener::Get(c->gameObject())->onClick = [ref = engine::Ref<LotteryView>(view),
                                                                handler](engine::ui::PointerEventData& e) {
    if (LotteryView* v = ref.get()) (v->*handler)(e);
  };
}

}  // namespace

LotteryView* LotteryView::Instance() { return ViewSlot<LotteryView>::Get(); }

void LotteryView::Init() {
  auto* view = InstantiateView<LotteryView>("UI/LotteryView", UiRootObject(), "LotteryView");
  ViewSlot<LotteryView>::Set(view);
  view->InstanceInit();
  // Hidden until the home screen opens it, whatever the template was saved as; not
  // through ToHide, which would also settle the home screen's wheel dot.
  view->SetShown(false);
}

void LotteryView::InstanceInit() {
  const auto& rows = ConfigManager::Instance().lotteryArray;
  for (int k = 0; k < kSlotCount && k < static_cast<int>(rows.size()); ++k) {
    engine::GameObject* slot = k < static_cast<int>(slots.size()) ? slots[k].get() : nullptr;
    // Child 0 is the text and child 1 the picture, so a slot needs both. A slot without them is
    // logged and the rest are still filled.
    if (!slot || slot->childCount() < 2) {
      std::string line = "LotteryView: the board has no slot box_Item";  // appended: GCC 12 mis-warns on +
      line += std::to_string(k);
      engine::Log::Error(line);
      continue;
    }
    const LotteryConfig& row = *rows[k];
    if (auto* text = slot->GetChild(0)->GetComponent<engine::ui::Text>()) text->SetText(SlotText(row));
    const std::string icon = SlotIcon(row.rewardItemID, row.quantity);
    if (auto* image = slot->GetChild(1)->GetComponent<engine::ui::Image>(); image && !icon.empty())
      image->SetSprite(icon);
  }
  // Kept now because ShowVideoRaffle overwrites this text with the extra-spin label and needs the
  // original to put back.
  if (auto* t = txt_FreeRaffle.get()) freeLabel_ = t->text();
  BindClick(img_Close.get(), &LotteryView::ToHide, this);
  BindClick(img_FreeRaffle.get(), &LotteryView::RollFree, this);
  BindClick(img_DiamondRaffle.get(), &LotteryView::RollByDiamond, this);
}

void LotteryView::ToShow() {
  SetShown(true);
  gameObject()->SetAsLastSibling();
  // The wallet stays in sight above the dim: a spin may cost diamonds.
  if (CurrencyView* bar = CurrencyView::Instance()) bar->SetTopLayer();
  // Written before ShowVideoRaffle, which replaces it when no free spin is left but extra ones
  // are.
  SetText(txt_FreeLotteryCount, kFreeCountText + std::to_string(GameDataManager::gameSave.freeLotteryCount));
  ShowVideoRaffle();
}

void LotteryView::ToHide() {
  // The prize is paid only when the spin ends, so the wheel stays open until then.
  if (isRunning) return;
  if (auto* knob = img_knob.get()) knob->transform().localEulerAngles = engine::vec3(0.f);
  if (HomeView* home = HomeView::Instance()) home->CheckRedPoint_Lottery();
  SetShown(false);
}

void LotteryView::ShowVideoRaffle() {
  const GameSave& save = GameDataManager::gameSave;
  engine::RectTransform* label = txt_FreeRaffle ? txt_FreeRaffle->gameObject()->rectTransform() : nullptr;
  if (save.freeLotteryCount > 0) {
    // Also undoes the extra-spin look, which a daily reset can leave behind while
    // the wheel lives on.
    if (label) label->SetAnchoredPosition(kLabelAlone);
    SetObjectShown(img_VideoIcon.get(), false);
    SetText(txt_FreeRaffle, freeLabel_);
  } else {
    if (label) label->SetAnchoredPosition(kLabelAfterIcon);
    SetObjectShown(img_VideoIcon.get(), true);
    SetText(txt_FreeRaffle, kExtraLabel);
    SetText(txt_FreeLotteryCount, save.videoLotteryCount > 0 ? kExtraCountText + std::to_string(save.videoLotteryCount)
                                                             : kFreeCountText + std::to_string(save.freeLotteryCount));
  }
  // Exactly one of the two spin buttons is to show. With 0 free and 2 extra spins it is
  // img_FreeRaffle; at 0 and 0 the diamond button takes its place.
  const bool spinLeft = save.freeLotteryCount > 0 || save.videoLotteryCount > 0;
  SetObjectShown(img_FreeRaffle.get(), spinLeft);
  SetObjectShown(img_DiamondRaffle.get(), !spinLeft);
}

void LotteryView::RollFree(engine::ui::PointerEventData&) {
  if (isRunning) return;
  GameSave& save = GameDataManager::gameSave;
  if (save.freeLotteryCount > 0) {
    // The day's free spin is paid for with a video; its loading overlay covers the
    // wheel until the host answers, and only a watched video spends the spin.
    RewardVideoManager::ShowVideo([ref = engine::Ref<LotteryView>(this)] {
      if (LotteryView* v = ref.get()) v->SeeMovieFunction();
    });
    return;
  }
  if (save.videoLotteryCount < 1) return;
  save.videoLotteryCount -= 1;
  GameDataManager::SaveLocalData();
  ShowVideoRaffle();
  StartRoll();
}

void LotteryView::SeeMovieFunction() {
  // A late or repeated video answer must not spend a spin that cannot turn the board.
  GameSave& save = GameDataManager::gameSave;
  if (isRunning || save.freeLotteryCount < 1) return;
  // The guard above leaves at least 1, so the lower bound changes nothing; the upper one caps what
  // is left at 99.
  save.freeLotteryCount = static_cast<int>(Util::clamp(static_cast<float>(save.freeLotteryCount - 1), 0.f, 99.f));
  GameDataManager::SaveLocalData();
  SetText(txt_FreeLotteryCount, kFreeCountText + std::to_string(save.freeLotteryCount));
  ShowVideoRaffle();
  StartRoll();
}

void LotteryView::RollByDiamond(engine::ui::PointerEventData&) {
  if (isRunning || GameDataManager::Diamond() < kDiamondSpinPrice) return;
  GameDataManager::AddDiamond(-kDiamondSpinPrice);
  StartRoll();
}

void LotteryView::StartRoll() {
  if (isRunning) return;
  const ConfigManager& config = ConfigManager::Instance();
  const std::optional<int> slot = SlotForDraw(config.lotteryArray, Util::GetRandomInt(1, config.GetLotteryAllWeight()));
  if (!slot) {
    engine::Log::Error("LotteryView: the turntable's eight rows do not make up its total weight; no spin");
    return;
  }
  engine::GameObject* board = img_Board ? img_Board->gameObject() : nullptr;
  if (!board) return;
  // Set only after the last early return: the tween's end clears it through OnEndRoll, so a flag
  // set without a tween would lock the wheel.
  isRunning = true;
  lastSlot_ = *slot;
  const float target = static_cast<float>(getTargetAngle(*slot));
  // From the board's place on the dial, so every spin turns the full fourteen times.
  board->transform().localEulerAngles = {0.f, 0.f, std::fmod(board->transform().localEulerAngles.z, 360.f)};
  // Copied, so the prize paid at the end is the row drawn here even if the table changes while the
  // board turns.
  const LotteryConfig reward = *config.lotteryArray[*slot];
  // The end angle is absolute and already holds the full turns. With a target of 5100, a start
  // left at 5060 would move only 40 degrees; reduced to 20, it turns 5080.
  spin_ = engine::Tween::LocalRotate(board, {0.f, 0.f, target}, kSpinSeconds);
  spin_.OnComplete([ref = engine::Ref<LotteryView>(this), reward] {
    if (LotteryView* v = ref.get()) v->OnEndRoll(reward);
  });
}

// A random angle inside the slot's range varies where the board stops; at() throws for an index
// outside the ranges.
int LotteryView::getTargetAngle(int index) const {
  const AngleRange& range = rewardAngle.at(static_cast<size_t>(index));
  return Util::GetRandomInt(range.min, range.max) + kFullTurns;
}

void LotteryView::OnEndRoll(const LotteryConfig& reward) {
  // Cleared before the panel is looked up, so a missing panel cannot leave the wheel stuck.
  isRunning = false;
  if (LotteryRewardView* panel = LotteryRewardView::Instance())
    panel->ToShow(reward.rewardItemID, reward.quantity);
  else
    engine::Log::Error("LotteryView: no prize panel to pay " + std::to_string(reward.rewardItemID));
}

std::optional<int> LotteryView::SlotForDraw(const std::vector<std::shared_ptr<LotteryConfig>>& rows, int r) {
  // Walks the weights: with 10, 20 and 5, a draw of 10 gives slot 0; 11 leaves 1 and then -19, so
  // slot 1; 31 gives slot 2. A row of weight 0 is not chosen as long as draws start at 1.
  for (int k = 0; k < kSlotCount && k < static_cast<int>(rows.size()); ++k) {
    r -= rows[k]->probability;
    if (r <= 0) return k;
  }
  return std::nullopt;
}

std::string LotteryView::SlotText(const LotteryConfig& row) {
  // Amounts from 1000 up go through GetGoldText and smaller ones are written in full; a row
  // without a name shows the amount alone.
  const std::string amount =
      row.quantity >= 1000 ? Util::GetGoldText(static_cast<float>(row.quantity)) : std::to_string(row.quantity);
  return amount + row.name.value_or("");
}

// The ids and limits repeat those of LotteryRewardView::RewardIcon, with another folder; change
// both together so that wheel and panel agree on the prize's picture.
std::string LotteryView::SlotIcon(int rewardItemID, int quantity) {
  switch (rewardItemID) {
    case 210100: return "res/LotteryView/Grenade.png";
    case 210200: return "res/LotteryView/Molotov.png";
    case 210300: return "res/LotteryView/Landmine.png";
    case 210400: return "res/LotteryView/Barrier.png";
    case 310100:
      return quantity <= 200   ? "res/LotteryView/zuanshi.png"
             : quantity <= 500 ? "res/LotteryView/zuanshiduo.png"
                               : "res/LotteryView/zuanshizuiduo.png";
    case 310200:
      return quantity <= 2000    ? "res/LotteryView/jinbi.png"
             : quantity <= 10000 ? "res/LotteryView/jingbiduo.png"
                                 : "res/LotteryView/jingbizuiduo.png";
    default: return {};
  }
}

void LotteryView::BindWidgets(Widgets& w) {
  w("img_Board", img_Board);
  w.Object("box_Wheel", box_Wheel);
  w("img_knob", img_knob);
  w("txt_FreeLotteryCount", txt_FreeLotteryCount);
  w("img_FreeRaffle", img_FreeRaffle);
  w("txt_FreeRaffle", txt_FreeRaffle);
  w("img_VideoIcon", img_VideoIcon);
  w("img_DiamondRaffle", img_DiamondRaffle);
  w("img_Close", img_Close);
  // box_Item0 to box_Item7 fill slots in order, which ties each box to the table row and angle
  // range of the same index.
  w.NumberedObjects("box_Item", 0, 7, slots);
}

}  // namespace holdout
