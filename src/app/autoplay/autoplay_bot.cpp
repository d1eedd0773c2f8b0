/*
 * Plays the game from what its screens show, answering with queued pointer events. BeforeFrame
 * resumes a coroutine plan, which looks for the panel on top, deals with it over as many frames as
 * it needs, and then looks again. In a battle it steers the sight frame by frame; after a win it
 * may visit the armory, and the gun slot chosen there is the one the next fight switches to. A
 * battle's record is opened when the fight begins, updated as hearts change, and moved to the
 * finished list when the result has been read.
 */
#include "app/autoplay/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/scene3d/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "meta/ArmoryView.h"
#include "meta/CheckinView.h"
#include "meta/CheckingView2.h"
#include "meta/ItemShopView.h"
#include "meta/LotteryRewardView.h"
#include "meta/LotteryView.h"
#include "meta/MilitaryRankView.h"
#include "ui/BattleView.h"
#include "ui/CurrencyView.h"
#include "ui/GameGuideView.h"
#include "ui/HomeView.h"
#include "ui/LoadingView.h"
#include "ui/NewRecruitGiftView.h"
#include "ui/PushLevelView.h"
#include "ui/ResurrectionView.h"
#include "ui/SettingView.h"
#include "ui/ShowRewardView.h"
#include "ui/TryGunView.h"
#include "ui/WinView.h"

namespace holdout::autoplay {
namespace {

using engine::GameObject;

GameObject* Obj(engine::Component* c) { return c ? c->gameObject() : nullptr; }
template <class T>
GameObject* Obj(const engine::Ref<T>& r) {
  return Obj(static_cast<engine::Component*>(r.get()));
}
// Null counts as hidden, so a missing view or an unset reference can be passed straight in.
bool Shown(GameObject* o) { return o && o->activeInHierarchy(); }
bool Shown(engine::Component* c) { return Shown(Obj(c)); }
template <class T>
bool Shown(const engine::Ref<T>& r) {
  return Shown(Obj(r));
}
// A hidden label reads as empty text, so a figure the player cannot see is not taken for a value.
std::string TextOf(const engine::Ref<engine::ui::Text>& t) { return Shown(t) ? t->text() : std::string(); }
std::optional<double> AmountOf(const engine::Ref<engine::ui::Text>& t) { return ParseShortAmount(TextOf(t)); }
// Hidden or unreadable text gives 0, the same as a shown zero; "1.37k" gives 1370.
int IntOf(const engine::Ref<engine::ui::Text>& t) {
  const auto v = AmountOf(t);
  return v ? static_cast<int>(std::lround(*v)) : 0;
}

// The close control of a panel that the bot has no business in.
GameObject* StrayPanelClose() {
  // The first panel shown, in this order, is the one closed, and any other waits for a later pass
  // of the plan. BattleBlocked and AtHome use the result only to learn whether such a panel is up.
  if (ItemShopView* v = ItemShopView::Instance(); Shown(v)) return Obj(v->img_Close);
  if (SettingView* v = SettingView::Instance(); Shown(v)) return Obj(v->img_Close);
  if (LotteryView* v = LotteryView::Instance(); Shown(v)) return Obj(v->img_Close);
  if (MilitaryRankView* v = MilitaryRankView::Instance(); Shown(v)) return Obj(v->img_Close);
  if (CheckinView* v = CheckinView::Instance(); Shown(v)) return Obj(v->img_Close);
  if (ShowRewardView* v = ShowRewardView::Instance(); Shown(v)) return Obj(v->img_Close);
  return nullptr;
}

// The HUD's showcase button that opens the armory on list `slot`.
GameObject* SlotButton(int slot) {
  HomeView* home = HomeView::Instance();
  if (!home) return nullptr;
  switch (slot) {
    case 1: return Obj(home->Btn_AKGun);
    case 2: return Obj(home->Btn_ShanDanGun);
    case 3: return Obj(home->Btn_HandsGun);
  }
  return nullptr;
}

// Goes depth first: a child's whole subtree is searched before its next sibling. The starting
// object itself is not compared.
const GameObject* FindDeep(const GameObject* obj, std::string_view name) {
  for (const GameObject* c : obj->children()) {
    if (c->name() == name) return c;
    if (const GameObject* d = FindDeep(c, name)) return d;
  }
  return nullptr;
}

// Share of targets the bot goes for the head on, as a fair shot would.
constexpr double kHeadAimShare = 0.4;
// Passes through Guide allowed on one unchanged text; from the ninth on it returns without
// tapping.
constexpr int kGuideTries = 8;
constexpr double kThink = 0.35;       // seconds a player looks at a new panel before acting
constexpr float kGripRadius = 160.f;  // how far the finger strays from the pad before it grips anew
constexpr float kItemClusterRadius = 90.f;
constexpr int kItemClusterSize = 3;
// Seconds after a throw before AimFrame looks for a crowd again.
constexpr double kItemCooldown = 4.0;
// How near, in pixels, the sight must be to the crowd's centre before the item is thrown.
constexpr float kThrowTolerance = 14.f;
constexpr float kCalmDistance = 12.f;  // no zombie this near the line: time for the drop

}  // namespace

std::string FormatRecord(const BattleRecord& r) {
  char line[320];
  // The size limit cuts an overlong gun name short instead of letting it run past the buffer.
  std::snprintf(line, sizeof line,
                "chapter %d %s%s %.1f s kills %d head shots %d hearts lost %d items %d gold +%d diamonds +%d gun %s "
                "level %d",
                r.chapter, r.won ? "won" : "lost", r.revived ? " (revived)" : "", r.seconds, r.kills, r.headShots,
                r.heartsLost, r.itemsUsed, r.gold, r.diamonds, r.gun.c_str(), r.gunLevel);
  return line;
}

// The hand and the bot's own choices draw from separately seeded generators, so how often the hand
// rolls its error does not shift the head-or-body draws.
AutoplayBot::AutoplayBot(engine::World& world, BotOptions options)
    : world_(world), options_(options), hand_(options.hand, options.seed * 2 + 1), rng_(options.seed), plan_(Play()) {
  // Idle time counts from the bot's start, which a script may call late in a run.
  lastAction_ = world.time();
  plan_.Start();
}

void AutoplayBot::BeforeFrame() {
  // Resuming runs the plan up to its next wait. A failure inside the coroutine is then raised
  // here, in the caller's own stack.
  gate_.Resume();
  plan_.RethrowIfFailed();
}

// Leaves the list empty, so each record is handed out once.
std::vector<BattleRecord> AutoplayBot::TakeFinished() { return std::exchange(finished_, {}); }

double AutoplayBot::idleSeconds() const { return world_.time() - lastAction_; }

void AutoplayBot::Touch() { lastAction_ = world_.time(); }

// The bot's pointer events all go through here, which keeps `pointer_` and `down_` true to what
// was last queued. Release, GripPad and the aiming step rely on both; an event queued elsewhere
// would leave them out of date.
void AutoplayBot::Queue(int action, glm::vec2 at) {
  const auto a = static_cast<engine::PointerAction>(action);
  world_.input().QueuePointer(a, at);
  pointer_ = at;
  down_ = a != engine::PointerAction::Up;
  Touch();
}

Task AutoplayBot::Wait(double seconds) {
  // Counted in world time, so the wait stretches for as long as that clock stands still. Zero
  // seconds returns without giving up a frame.
  const double until = world_.time() + seconds;
  while (world_.time() < until) co_await Next();
}

Task AutoplayBot::Release() {
  if (!down_) co_return;
  Queue(static_cast<int>(engine::PointerAction::Up), pointer_);
  co_await Next();
}

Task AutoplayBot::TapAt(glm::vec2 at) {
  // There is a single pointer, so a finger still on the aiming pad must be lifted before it can
  // press elsewhere. Down and up are queued a frame apart so that the UI meets them as separate
  // steps.
  co_await Release();
  Queue(static_cast<int>(engine::PointerAction::Down), at);
  co_await Next();
  Queue(static_cast<int>(engine::PointerAction::Up), at);
  co_await Next();
}

Task AutoplayBot::Tap(GameObject* obj) {
  // A null or hidden object is skipped without a frame passing, so callers that loop need a wait
  // of their own.
  if (!Shown(obj)) co_return;
  co_await TapAt(engine::ui::ScreenCenter(obj));
}

// --- what is on screen ------------------------------------------------------------

bool AutoplayBot::BattleBlocked() const {
  // Fight leaves its loop when this turns true, and Play then finds out which panel is the cause.
  if (Shown(LoadingView::Instance()) || Shown(ResurrectionView::Instance()) || Shown(WinView::Instance()) ||
      Shown(TryGunView::Instance()) || StrayPanelClose())
    return true;
  if (GameGuideView* g = GameGuideView::Instance(); Shown(g) && Shown(g->img_mask)) return true;
  BattleView* hud = BattleView::Instance();
  return !Shown(hud);
}

int AutoplayBot::HeartsHeld() const {
  BattleView* hud = BattleView::Instance();
  GameObject* row = hud ? hud->box_Hearts.get() : nullptr;
  if (!row) return 0;
  // Only the active children count as hearts held, while HeartSlots counts all of them; the
  // difference is the hearts missing.
  return static_cast<int>(std::count_if(row->children().begin(), row->children().end(),
                                        [](GameObject* h) { return h->activeInHierarchy(); }));
}

int AutoplayBot::HeartSlots() const {
  BattleView* hud = BattleView::Instance();
  GameObject* row = hud ? hud->box_Hearts.get() : nullptr;
  return row ? static_cast<int>(row->childCount()) : 0;
}

// This is the figure as displayed, so it is only as exact as its digits: "1.37k" reads as 1370
// even when the balance is a little off that. Shop therefore checks after paying that the figures
// changed.
std::optional<double> AutoplayBot::WalletGold() const {
  CurrencyView* c = CurrencyView::Instance();
  return c ? AmountOf(c->txt_Gold) : std::nullopt;
}

std::optional<double> AutoplayBot::WalletDiamonds() const {
  CurrencyView* c = CurrencyView::Instance();
  return c ? AmountOf(c->txt_Diamond) : std::nullopt;
}

std::vector<SeenZombie> AutoplayBot::LookAtField(std::vector<std::uint64_t>* keys) {
  std::vector<SeenZombie> seen;
  // `keys` runs parallel to the returned vector: entry i names zombie i, so both must be filled
  // together.
  keys->clear();
  GameManager* gm = GameManager::Instance();
  ZombieManager* zm = ZombieManager::Instance();
  const engine::Camera* cam = gm ? gm->mainCamera.get() : nullptr;
  if (!cam || !zm) return seen;
  // The line is looked up by name only while the reference is empty, not on every frame.
  if (!crossLine_.get()) crossLine_ = world_.Find("CrossLine");
  const GameObject* line = crossLine_.get();
  const glm::vec2 screen = cam->screenSize();
  for (ZombieRuntime* z : zm->LiveZombies()) {
    if (z->isPlayingDieAni) continue;
    const engine::vec3 feet = z->transform().position();
    const GameObject* headObj = FindDeep(z->gameObject(), "Head");
    // Without a "Head" object the head is put 1.6 units above the feet, scaled with the zombie:
    // 2.4 units at a scale of 1.5.
    const engine::vec3 headAt =
        headObj ? headObj->transform().position() : feet + engine::vec3{0.f, 1.6f * z->transform().lossyScale().y, 0.f};
    // The body point lies 0.7 of the way from feet to head, so 1.4 units up when the head is at 2.
    const engine::vec3 a = cam->WorldToScreenPoint(feet + (headAt - feet) * 0.7f);
    const engine::vec3 h = cam->WorldToScreenPoint(headAt);
    const engine::vec3 f = cam->WorldToScreenPoint(feet);
    SeenZombie s;
    s.aim = {a.x, a.y};
    s.head = {h.x, h.y};
    s.feet = {f.x, f.y};
    s.inFront = a.z > 0.f;
    // The upper-body point alone decides this, so a zombie with just its head or feet inside the
    // screen does not count as in view.
    s.inView = a.z > 0.f && a.x >= 0.f && a.x <= screen.x && a.y >= 0.f && a.y <= screen.y;
    // Without the line, depth from the camera takes its place, which still puts nearer zombies
    // first.
    s.toLine = line ? std::abs(feet.z - line->transform().position().z) : a.z;
    s.boss = z->config && z->config->SelfType() == EZombieType::_3_Boss;
    seen.push_back(s);
    keys->push_back(static_cast<std::uint64_t>(engine::IdOf(z->gameObject()).index) + 1);
  }
  return seen;
}

void AutoplayBot::CountHearts() {
  const int hearts = HeartsHeld();
  // Going from 3 hearts to 1 adds 2 to the losses. A heart gained only moves the mark that the
  // next call compares with.
  if (current_ && hearts < lastHearts_) current_->heartsLost += lastHearts_ - hearts;
  // Every heart back after the last one went: the revive was taken.
  if (current_ && lastHearts_ == 0 && hearts > 0) current_->revived = true;
  lastHearts_ = hearts;
}

void AutoplayBot::BeginRecord() {
  BattleRecord r;
  if (PushLevelView* p = PushLevelView::Instance()) r.chapter = IntOf(p->txt_MidLvl);
  // Losing chapter 4 twice and then winning it gives attempts 1, 2 and 3; a win or another chapter
  // starts again at 1.
  if (r.chapter == lastChapter_ && !wonLast_)
    ++attempt_;
  else
    attempt_ = 1;
  r.attempt = attempt_;
  lastChapter_ = r.chapter;
  r.seconds = world_.time();  // the start until the end replaces it
  current_ = r;
  lastHearts_ = HeartsHeld();
  reviveTried_ = false;
  // Holds items back for the first two seconds of the battle.
  itemReadyAt_ = world_.time() + 2.0;
}

// --- the plan ---------------------------------------------------------------------

Task AutoplayBot::Play() {
  // The order of the checks is the order of priority: the first match is dealt with, and the next
  // pass looks at the screen afresh.
  for (;;) {
    // Each pass gives up at least one frame, so a branch whose tap was skipped cannot spin while
    // the game stands still.
    co_await Next();
    // The result screen is looked for before the HUD, so a battle that ended with its HUD hidden
    // counts as finished and not as no battle. The plan ends here without reading the result, so
    // this mode adds nothing to the finished list.
    if (options_.oneBattle) {
      if (Shown(WinView::Instance())) {
        co_await Release();
        outcome_ = Outcome::ResultShown;
        co_return;
      }
      if (!Shown(BattleView::Instance())) {
        outcome_ = Outcome::NoBattle;
        co_return;
      }
    }
    if (Shown(LoadingView::Instance())) continue;  // a video plays
    if (NewRecruitGiftView* gift = NewRecruitGiftView::Instance(); Shown(gift)) {
      co_await Wait(kThink);
      co_await Tap(Obj(gift->Btn_Click));
      continue;
    }
    if (Shown(CheckingView2::Instance())) {
      co_await CheckIn();
      continue;
    }
    if (Shown(ResurrectionView::Instance())) {
      co_await Revive();
      continue;
    }
    if (Shown(WinView::Instance())) {
      co_await ReadResult();
      continue;
    }
    if (TryGunView* t = TryGunView::Instance(); Shown(t)) {
      co_await Release();
      co_await Wait(kThink);
      co_await Tap(Obj(t->img_Close));
      continue;
    }
    if (GameObject* close = StrayPanelClose()) {
      co_await Release();
      co_await Wait(kThink);
      co_await Tap(close);
      continue;
    }
    // Panels over the tutorial's mask take the touches first, so they go first.
    if (GameGuideView* g = GameGuideView::Instance(); Shown(g) && Shown(g->img_mask)) {
      co_await Guide();
      continue;
    }
    if (ArmoryView* a = ArmoryView::Instance(); Shown(a)) {
      co_await Tap(Obj(a->img_Close));
      continue;
    }
    if (Shown(BattleView::Instance())) {
      co_await Fight();
      continue;
    }
    if (Shown(HomeView::Instance())) {
      co_await AtHome();
      continue;
    }
  }
}

Task AutoplayBot::CheckIn() {
  CheckingView2* v = CheckingView2::Instance();
  co_await Wait(kThink);
  if (Shown(v->Btn_Checking) && v->Btn_Checking->interactable()) {
    co_await Tap(Obj(v->Btn_Checking));
    co_await Wait(kThink);
    // A button that can still be pressed means the tap did not take, and closing the panel avoids
    // trying again at once. Otherwise the panel is left for the plan's next pass, which closes
    // View2 or the panel itself.
    if (Shown(CheckingView2::Instance()) && v->Btn_Checking->interactable()) co_await Tap(Obj(v->img_Close));
    co_return;
  }
  if (Shown(v->View2.get())) {
    co_await Tap(Obj(v->img_CloseView2));
    co_return;
  }
  co_await Tap(Obj(v->img_Close));
}

Task AutoplayBot::Guide() {
  GameGuideView* g = GameGuideView::Instance();
  BattleView* hud = BattleView::Instance();
  co_await Release();
  co_await Wait(kThink);
  const std::string text = g->txt_Guide ? g->txt_Guide->text() : std::string();
  // A step that does not move on after several taps is not ours to pass: stop tapping
  // and let the run's idle check tell.
  guideTries_ = text == guideText_ ? guideTries_ + 1 : 1;
  guideText_ = text;
  if (guideTries_ > kGuideTries) co_return;
  // The step is told by the screen shown and by words in the guide's text. A text that matches
  // neither word gets no tap and runs into the limit on tries.
  if (Shown(HomeView::Instance()) && !Shown(hud)) {
    co_await Tap(Obj(HomeView::Instance()->Btn_StartGame));
  } else if (text.find("arrow") != std::string::npos) {
    co_await Tap(Obj(hud->SwitchItem));
  } else if (text.find("Tap on") != std::string::npos) {
    const int before = IntOf(hud->txt_GrenadeNum);
    co_await Tap(Obj(hud->img_CombatItem));
    // An item counts as used only if the number shown went down, not merely because the button was
    // tapped.
    if (current_ && IntOf(hud->txt_GrenadeNum) < before) ++current_->itemsUsed;
  }
}

Task AutoplayBot::Revive() {
  ResurrectionView* v = ResurrectionView::Instance();
  // Counted before anything else so that the loss of the last heart is on record; CountHearts
  // recognises a revive by hearts returning after a count of 0.
  CountHearts();
  co_await Release();
  if (reviveTried_) co_return;  // a failed video: the offer runs out
  co_await Wait(0.6);
  reviveTried_ = true;
  // An unreadable price counts as huge and an unreadable wallet as empty, so in doubt the bot
  // takes the video and keeps its diamonds.
  const double price = AmountOf(v->Txt_DiamonNum).value_or(1e18);
  const double diamonds = WalletDiamonds().value_or(0);
  if (Shown(v->Btn_UseDiamon) && diamonds >= price)
    co_await Tap(Obj(v->Btn_UseDiamon));
  else
    co_await Tap(Obj(v->ButtonSeeMovie));
}

Task AutoplayBot::ReadResult() {
  WinView* w = WinView::Instance();
  co_await Release();
  // The figures count up over half a second after the opening.
  co_await Wait(1.2);
  // The panel may have gone during the wait, and its labels would then read as empty.
  if (!Shown(w)) co_return;
  if (!current_) BeginRecord();
  CountHearts();
  BattleRecord r = *current_;
  // Clearing it makes the next Fight open a new record instead of adding to this one.
  current_.reset();
  r.won = w->txt_WinLose && w->txt_WinLose->text() == "Victory";
  // Until now `seconds` held the start time. A start at 10 read at 71.2 gives 71.2 - 1.2 - 10 =
  // 60, with the wait above taken off.
  r.seconds = world_.time() - 1.2 - r.seconds;
  r.headShots = IntOf(w->txt_num1);
  r.kills = IntOf(w->txt_num2);
  r.gold = IntOf(w->txt_num3);
  r.diamonds = IntOf(w->txt_num4);
  // Reported, not played on: the gun in hand and what its next level costs.
  if (GameManager* gm = GameManager::Instance(); gm && gm->gunRuntime) {
    const int id = gm->gunRuntime->gunID;
    if (auto row = ConfigManager::Instance().GetGunConfigByID(id)) {
      r.gun = row->name;
      r.gunLevel = row->Level;
      // The next level of a gun is the row with the following id, as long as the name is the same.
      // Another name, or no row, means there is no further level, and the price is reported as 0.
      auto next = ConfigManager::Instance().GetGunConfigByID(id + 1);
      r.nextUpgradePrice = next && next->name == row->name ? next->price : 0;
    }
  }
  r.walletGold = GameDataManager::Gold();
  wonLast_ = r.won;
  finished_.push_back(r);
  co_await Wait(kThink);
  if (!r.won) {
    co_await Tap(Obj(w->Btn_again));
  } else if (options_.shop) {
    // Set before going home, where AtHome looks at it to choose between shopping and starting the
    // next battle.
    shopPending_ = true;
    co_await Tap(Obj(w->Btn_GoHome));
  } else {
    co_await Tap(Obj(w->Btn_next));
  }
}

Task AutoplayBot::AtHome() {
  if (shopPending_ && options_.shop) {
    // Cleared before shopping starts, so one win brings one visit even if the visit breaks off
    // early.
    shopPending_ = false;
    co_await Shop();
    co_return;
  }
  co_await Wait(kThink);
  // The screen may have changed during the wait, so everything is checked again. The start button
  // is pressed only when a battle HUD exists and is hidden.
  if (!Shown(HomeView::Instance()) || BattleView::Instance() == nullptr || Shown(BattleView::Instance())) co_return;
  if (Shown(CheckingView2::Instance()) || StrayPanelClose()) co_return;
  co_await Tap(Obj(HomeView::Instance()->Btn_StartGame));
}

// --- the battle -------------------------------------------------------------------

Task AutoplayBot::GripPad() {
  BattleView* hud = BattleView::Instance();
  // A long turn is made of several strokes: each one lifts the finger, presses the pad's centre
  // and drags on from there.
  const glm::vec2 c = engine::ui::ScreenCenter(Obj(hud->sp_JoyStick));
  co_await Release();
  Queue(static_cast<int>(engine::PointerAction::Down), c);
  co_await Next();
  // Far enough for the drag to begin.
  Queue(static_cast<int>(engine::PointerAction::Move), c + glm::vec2{0.f, -30.f});
  co_await Next();
}

Task AutoplayBot::Fight() {
  BattleView* hud = BattleView::Instance();
  if (!current_) BeginRecord();
  // The gun played with, in hand.
  const size_t slot = static_cast<size_t>(mainSlot_ - 1);
  if (mainSlot_ > 0 && slot < hud->img_SlotOn.size() && !Shown(hud->img_SlotOn[slot]) &&
      slot < hud->Btn_SwitchGun.size() && Shown(hud->Btn_SwitchGun[slot]) && !Shown(hud->Img_SwitchGunGry[slot]))
    co_await Tap(Obj(hud->Btn_SwitchGun[slot]));
  while (!BattleBlocked()) {
    co_await AimFrame();
    co_await Next();
  }
  // The aiming finger is lifted here so that it is not still dragging when the next panel is
  // handled.
  co_await Release();
}

Task AutoplayBot::ThrowItem() {
  BattleView* hud = BattleView::Instance();
  const int before = IntOf(hud->txt_GrenadeNum);
  // Tapping lifts the aiming finger first, so the next frame with a target grips the pad again.
  co_await Tap(Obj(hud->img_CombatItem));
  if (current_ && IntOf(hud->txt_GrenadeNum) < before) ++current_->itemsUsed;
  // The pause applies even when no item was used, which keeps a failed throw from being repeated
  // on every frame.
  itemReadyAt_ = world_.time() + kItemCooldown;
}

Task AutoplayBot::AimFrame() {
  // One look at the field leads to at most one action: a tap, a new grip or a single move. A crowd
  // for an item is considered first, then the most urgent zombie, and a drop worth shooting
  // replaces either.
  BattleView* hud = BattleView::Instance();
  GameManager* gm = GameManager::Instance();
  CountHearts();

  std::vector<std::uint64_t> keys;
  const std::vector<SeenZombie> seen = LookAtField(&keys);
  const glm::vec2 sight = engine::ui::ScreenCenter(Obj(hud->img_FrontSight));
  const double now = world_.time();
  // Zombies in the field count as activity, so holding the sight still on one of them does not add
  // up to idle time.
  if (!seen.empty()) Touch();

  // An item ready for a crowd: switch to one that is left, aim at their feet, throw.
  std::optional<glm::vec2> target;
  // Key 1 is the thrown item and 2 the drop. Zombie keys from LookAtField start at 1 and get 2
  // added, so the lowest is 3 and the hand sees every change between these kinds as a new target.
  std::uint64_t key = 0;
  bool throwing = false;
  if (now >= itemReadyAt_) {
    if (auto crowd = ItemCluster(seen, kItemClusterRadius, kItemClusterSize)) {
      if (IntOf(hud->txt_GrenadeNum) <= 0) {
        // The first two empty kinds each lead to a switch, and the third ends the search. After
        // that the kinds are looked through again only once 20 seconds have passed.
        if (itemsLeft_ || now - itemsCheckedAt_ > 20.0) {
          // Look through the other kinds; three empty in a row means none is left.
          if (++switchesInARow_ >= 3) {
            itemsLeft_ = false;
            itemsCheckedAt_ = now;
            switchesInARow_ = 0;
          } else {
            co_await Tap(Obj(hud->SwitchItem));
            co_return;
          }
        }
      } else {
        switchesInARow_ = 0;
        itemsLeft_ = true;
        target = *crowd;
        key = 1;
        throwing = true;
      }
    }
  }
  if (!target) {
    int urgent = MostUrgent(seen);
    // Nobody on screen but zombies past its edges: turn toward them.
    if (urgent < 0) urgent = LookFor(seen);
    if (urgent >= 0) {
      key = keys[static_cast<size_t>(urgent)] + 2;
      // Head or body is drawn once when the target changes; drawing it on every frame would make
      // the aim jump between the two points.
      if (key != aimKey_) {
        aimKey_ = key;
        aimHead_ = rng_.Uniform() < kHeadAimShare;
      }
      const SeenZombie& z = seen[static_cast<size_t>(urgent)];
      target = aimHead_ ? z.head : z.aim;
    }
  }
  // The drop, when no zombie presses: shot to take it.
  GameObject* drop = gm ? gm->DropObject.get() : nullptr;
  // Another drop, or none, starts the patience count from zero.
  if (drop != dropSeen_.get()) {
    dropSeen_ = engine::ObjectRef(drop);
    dropAimed_ = 0;
  }
  if (drop && drop->activeInHierarchy() && gm->mainCamera.get()) {
    // An empty field counts as calm too, since no zombie is near the line.
    const bool calm =
        std::none_of(seen.begin(), seen.end(), [](const SeenZombie& z) { return z.toLine <= kCalmDistance; });
    const engine::vec3 p = gm->mainCamera->WorldToScreenPoint(drop->transform().position());
    const glm::vec2 screen = gm->mainCamera->screenSize();
    SeenDrop d;
    d.heart = drop->name() == "RedHeart(Clone)";
    d.onScreen = p.z > 0.f && p.x >= 0.f && p.x <= screen.x && p.y >= 0.f && p.y <= screen.y;
    d.secondsAimed = dropAimed_;
    if (WorthShooting(d, HeartsHeld() < HeartSlots(), calm)) {
      target = glm::vec2{p.x, p.y};
      key = 2;
      throwing = false;
      // Only frames spent aiming at the drop use up its patience; time spent on zombies in between
      // does not.
      dropAimed_ += world_.deltaTime();
    }
  }
  if (!target) co_return;
  if (throwing && glm::distance(*target, sight) <= kThrowTolerance) {
    co_await ThrowItem();
    co_return;
  }
  if (!down_) {
    co_await GripPad();
    co_return;
  }
  // The hand does not move when the time step is zero, so a frame without game time is treated as
  // 1/60 s.
  const glm::vec2 move = hand_.Step(sight, *target, key, now, world_.deltaTime() > 0 ? world_.deltaTime() : 1.0 / 60);
  if (move == glm::vec2{0.f}) co_return;
  const glm::vec2 pad = engine::ui::ScreenCenter(Obj(hud->sp_JoyStick));
  // The new position is tested before it is queued: from 155 pixels out, a step of 12 straight
  // outward would reach 167, past the 160 allowed, so the pad is gripped again instead.
  if (glm::distance(pointer_ + move, pad) > kGripRadius) {
    co_await GripPad();
    co_return;
  }
  Queue(static_cast<int>(engine::PointerAction::Move), pointer_ + move);
}

// --- the armory ---------------------------------------------------------------------

Task AutoplayBot::ShowCard(int slot, int index) {
  ArmoryView* a = ArmoryView::Instance();
  // An open armory may be on another slot's list, so it is closed and opened again by the button
  // of the slot wanted.
  if (Shown(a)) {
    co_await Tap(Obj(a->img_Close));
    co_await Wait(0.2);
  }
  co_await Tap(SlotButton(slot));
  co_await Wait(0.6);
  // The armory did not open. The caller gets no sign of this and has to look at the screen itself.
  if (!Shown(a)) co_return;
  // Back to the first card, then on to the one wanted.
  for (int i = 0; i < 30; ++i) {
    const std::string before = TextOf(a->Txt_GunName);
    co_await Tap(Obj(a->Btn_PrevGun));
    co_await Wait(0.25);
    // A name that stays the same after a tap on the previous button marks the first card. The
    // limit of 30 taps ends the search in any case.
    if (TextOf(a->Txt_GunName) == before) break;
  }
  for (int i = 0; i < index; ++i) {
    co_await Tap(Obj(a->Btn_NextGun));
    co_await Wait(0.25);
  }
}

Task AutoplayBot::SurveySlot(int slot, std::vector<ArmoryCard>* cards) {
  ArmoryView* a = ArmoryView::Instance();
  co_await ShowCard(slot, 0);
  if (!Shown(a)) co_return;
  for (int index = 0; index < 30; ++index) {
    ArmoryCard c;
    c.slot = slot;
    c.index = index;
    c.name = TextOf(a->Txt_GunName);
    // From the second card on, `back()` is the card added in the pass before, so it belongs to
    // this slot. Seeing its name again means the next button no longer moves.
    if (index > 0 && c.name == cards->back().name) break;  // the last card stays put
    c.power = AmountOf(a->Txt_FightNum).value_or(0);
    // `emplace` stores a power only the first time a name is met. A gun first seen at 100 and
    // later upgraded to 130 keeps a `basePower` of 100.
    c.basePower = firstPower_.emplace(c.name, c.power).first->second;
    c.equipped = Shown(a->GetGunGray);
    // Either form of the button marks the gun as owned, and the grey form also marks it as
    // equipped.
    c.owned = c.equipped || Shown(a->GetGun);
    // At the top level the gold button upgrades nothing and its price is stale.
    if (Shown(a->UseGold) && !(c.owned && Shown(a->MaxLevel))) c.goldPrice = AmountOf(a->Txt_GoldNum);
    if (Shown(a->UseDiamon)) c.diamondPrice = AmountOf(a->Txt_DiamonNum);
    cards->push_back(c);
    co_await Tap(Obj(a->Btn_NextGun));
    co_await Wait(0.25);
  }
}

Task AutoplayBot::Shop() {
  ArmoryView* a = ArmoryView::Instance();
  // Every round surveys all the slots afresh, because a purchase changes prices, powers and the
  // money left. The limit of 40 bounds the visit even if something could still be bought.
  for (int round = 0; round < 40; ++round) {
    std::vector<ArmoryCard> cards;
    for (int slot = 1; slot <= 3; ++slot) co_await SurveySlot(slot, &cards);
    if (cards.empty()) break;
    const double gold = WalletGold().value_or(0);
    const double diamonds = WalletDiamonds().value_or(0);
    const Purchase p = ChoosePurchase(cards, gold, diamonds, options_.diamondReserve);
    if (p.kind == Purchase::Kind::None) {
      // Nothing to buy: the strongest gun equipped in its slot, to play with.
      if (const int play = PlayCard(cards); play >= 0) {
        const ArmoryCard& m = cards[static_cast<size_t>(play)];
        // Fight reads this to switch to the chosen gun's slot at the start of a battle.
        mainSlot_ = m.slot;
        if (!m.equipped) {
          co_await ShowCard(m.slot, m.index);
          co_await Tap(Obj(a->GetGun));
        }
      }
      break;
    }
    const ArmoryCard& c = cards[static_cast<size_t>(p.card)];
    co_await ShowCard(c.slot, c.index);
    // Stops the visit if another card is on screen, since the tap below would then buy or upgrade
    // the wrong gun.
    if (TextOf(a->Txt_GunName) != c.name) break;
    const std::string goldBefore = CurrencyView::Instance() ? TextOf(CurrencyView::Instance()->txt_Gold) : "";
    const std::string diamondsBefore = CurrencyView::Instance() ? TextOf(CurrencyView::Instance()->txt_Diamond) : "";
    // The gold button serves both buying and upgrading, so only a diamond purchase needs the other
    // one.
    co_await Tap(Obj(p.kind == Purchase::Kind::BuyWithDiamonds ? a->UseDiamon : a->UseGold));
    co_await Wait(kThink);
    const bool paid = CurrencyView::Instance() && (TextOf(CurrencyView::Instance()->txt_Gold) != goldBefore ||
                                                   TextOf(CurrencyView::Instance()->txt_Diamond) != diamondsBefore);
    if (!paid) break;  // the screen read more money than there was
  }
  if (Shown(a)) co_await Tap(Obj(a->img_Close));
}

}  // namespace holdout::autoplay
