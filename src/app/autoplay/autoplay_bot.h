#pragma once
// The autoplay bot: a player made of code. It plays through the same input path as a
// finger (pointer events queued into the engine's input before each frame) and
// decides from what the screen shows: the views' widgets (what is up, texts, where a
// button is) and where the camera shows each live zombie and the drop. It drags the
// aiming pad toward the most urgent zombie with a human turn rate and a small aiming
// error and lets the gun fire, throws items at clusters, shoots the drop when the
// field allows, takes the revive (diamonds when it can pay, else the video), and
// between battles spends gold in the armory as a thrifty player would. With the same
// seed and the same save it plays the same way. The game's own state is read only
// to report what happened (the gun's name and level, the next upgrade's price).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/autoplay/aim_policy.h"
#include "app/autoplay/bot_task.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace holdout::autoplay {

// One battle as the player saw it end.
struct BattleRecord {
  int chapter = 0;
  bool won = false;
  double seconds = 0;  // game time from the HUD coming up to the result screen
  int kills = 0, headShots = 0, heartsLost = 0, itemsUsed = 0;
  int gold = 0, diamonds = 0;  // earned in the battle, as the result screen shows
  bool revived = false;
  std::string gun;
  int gunLevel = 0;
  int nextUpgradePrice = 0;  // 0 at the last level
  long long walletGold = 0;  // after the battle's pay
  int attempt = 1;           // 1 for the first try at this chapter
};

// "chapter 3 won 41.2 s kills 12 ..." — the line the autoplay run prints.
std::string FormatRecord(const BattleRecord& r);

struct BotOptions {
  std::uint64_t seed = 1;
  bool shop = true;
  int diamondReserve = 60;  // diamonds kept for revives
  HandSettings hand;
  // Plays only the battle on screen and stops once its result screen shows (or the
  // battle is gone without one), instead of playing battle after battle.
  bool oneBattle = false;
};

class AutoplayBot {
 public:
  AutoplayBot(engine::World& world, BotOptions options);
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  // Reads the screen and queues this frame's input; call before every frame.
  void BeforeFrame();
  // The battles that ended since the last call, oldest first.
  std::vector<BattleRecord> TakeFinished();
  // Game seconds since the bot last pressed anything or saw a battle move; a stuck
  // run shows here.
  double idleSeconds() const;

  // How a one-battle run stands.
  enum class Outcome { Playing, ResultShown, NoBattle };
  Outcome outcome() const { return outcome_; }
  bool pointerDown() const { return down_; }

 private:
  Task Play();
  Task Fight();
  Task AimFrame();
  Task ThrowItem();
  Task GripPad();
  Task ReadResult();
  Task Revive();
  Task Guide();
  Task CheckIn();
  Task AtHome();
  Task Shop();
  Task SurveySlot(int slot, std::vector<ArmoryCard>* cards);
  Task ShowCard(int slot, int index);
  Task Wait(double seconds);
  Task TapAt(glm::vec2 at);
  Task Tap(engine::GameObject* obj);
  Task Release();
  FrameGate::Awaiter Next() { return gate_.NextFrame(); }

  void Queue(int action, glm::vec2 at);
  std::vector<SeenZombie> LookAtField(std::vector<std::uint64_t>* keys);
  bool BattleBlocked() const;
  int HeartsHeld() const;
  int HeartSlots() const;  // the hearts a battle starts with, shown or lost
  // Hearts lost since the last look, and whether a revive gave them back.
  void CountHearts();
  std::optional<double> WalletGold() const;
  std::optional<double> WalletDiamonds() const;
  void BeginRecord();
  void Touch();

  engine::World& world_;
  BotOptions options_;
  AimHand hand_;
  BotRandom rng_;
  FrameGate gate_;
  Task plan_;

  bool down_ = false;
  glm::vec2 pointer_{0.f};
  double lastAction_ = 0;

  std::optional<BattleRecord> current_;
  std::vector<BattleRecord> finished_;
  int lastHearts_ = 0;
  int lastChapter_ = 0;
  int attempt_ = 0;
  bool wonLast_ = true;
  double itemReadyAt_ = 0;
  double itemsCheckedAt_ = -1e9;
  bool itemsLeft_ = true;
  int switchesInARow_ = 0;
  bool reviveTried_ = false;
  std::string guideText_;
  int guideTries_ = 0;
  std::uint64_t aimKey_ = 0;
  bool aimHead_ = false;
  bool shopPending_ = true;
  std::map<std::string, double> firstPower_;
  int mainSlot_ = 0;  // the armory list of the gun to play with; 0 until the armory was seen: the gun in hand
  engine::ObjectRef crossLine_;
  engine::ObjectRef dropSeen_;
  double dropAimed_ = 0;  // seconds the drop on the field has been aimed at
  Outcome outcome_ = Outcome::Playing;
};

}  // namespace holdout::autoplay
