#pragma once
// What the autoplay bot decides from what it sees, kept apart from the game so the
// choices can be tried on small made-up screens: which zombie to aim at, where a
// thrown item would catch several, how a hand moves the aiming pad (a limited turn
// rate, a short reaction to a new target, a small aiming error), how the short money
// figures on screen read, and what a thrifty player buys in the armory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace holdout::autoplay {

// A live zombie as the camera shows it.
struct SeenZombie {
  glm::vec2 aim{0.f};   // the screen point of the upper body
  glm::vec2 head{0.f};  // the screen point of the head
  glm::vec2 feet{0.f};  // the screen point of its feet
  float toLine = 0.f;   // world distance left to the defended line
  bool boss = false;
  bool inView = false;   // in front of the camera and on the screen
  bool inFront = false;  // in front of the camera, on the screen or past its edges
};

// The zombie to shoot: bosses before the rest, then the one nearest the line; -1
// when none is in view.
int MostUrgent(const std::vector<SeenZombie>& seen);

// Where to turn when nobody is in view but zombies walk past the edges of the
// screen: the most urgent of those in front of the camera, in the same order; -1
// when none is.
int LookFor(const std::vector<SeenZombie>& seen);

// A drop on the field, as it looks and how long the bot has aimed at it.
struct SeenDrop {
  bool heart = false;  // a heart mends one lost heart and stays put while every heart is held
  bool onScreen = false;
  double secondsAimed = 0;  // without it going
};

// Seconds of aiming at a drop before the bot gives it up: the sight reaches anything
// it can reach well within this, and a shot that takes the drop takes it at once.
inline constexpr double kDropPatience = 2.5;

// Whether the drop is worth the sight now: on screen and only when nothing presses
// (`calm`), not a heart while every heart is held, and not once it has outlasted the
// patience (past the sight's reach, or where the gun does not fire).
bool WorthShooting(const SeenDrop& drop, bool heartMissing, bool calm);

// The feet centre of the largest group of at least `minCount` zombies in view whose
// feet lie within `radius` pixels of one of them; none when no group is that large.
std::optional<glm::vec2> ItemCluster(const std::vector<SeenZombie>& seen, float radius, int minCount);

// A small deterministic random source (the same numbers on every machine and library).
class BotRandom {
 public:
  explicit BotRandom(std::uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}
  std::uint64_t Next();
  // Uniform in [0, 1).
  double Uniform();
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Normal with mean 0 and the given deviation.
  double Normal(double sigma);

 private:
  std::uint64_t state_;
};

struct HandSettings {
  float maxSpeed = 720.f;  // pointer pixels per second at most
  float approach = 9.f;    // share of the remaining gap closed per second (before the cap)
  // The view turns with the sight, so a target comes toward the sight by about this
  // many pixels for each pixel the sight moves.
  float closingFactor = 1.86f;
  float errorPixels = 4.f;  // deviation of the aiming error
  double reactionMin = 0.12, reactionMax = 0.26;
  double errorHold = 0.6;  // seconds an aiming error holds before the hand settles anew
};

// The finger on the aiming pad: each frame, how far the pointer moves to bring the
// sight onto a target.
class AimHand {
 public:
  AimHand(HandSettings settings, std::uint64_t seed) : s_(settings), rng_(seed) {}
  // The pointer's move this frame. `target` is the point aimed at, `targetKey`
  // names the target (a new key means a new target: the hand reacts, then turns).
  glm::vec2 Step(glm::vec2 sight, glm::vec2 target, std::uint64_t targetKey, double now, double dt);
  const HandSettings& settings() const { return s_; }

 private:
  HandSettings s_;
  BotRandom rng_;
  std::uint64_t key_ = 0;
  double moveFrom_ = 0;    // game time the hand starts moving toward the current target
  double errorUntil_ = 0;  // when the current aiming error is rolled again
  glm::vec2 error_{0.f};
};

// A money or power figure as the screen shows it ("150", "1.37k", "2.5m"); none for
// anything else.
std::optional<double> ParseShortAmount(std::string_view text);

// One gun card of the armory as it reads on screen.
struct ArmoryCard {
  int slot = 1;   // 1..3
  int index = 0;  // position in the slot's list
  std::string name;
  double power = 0;      // at the level shown
  double basePower = 0;  // the first power the player saw for this gun (its first level, bar the starting gun)
  bool owned = false;
  bool equipped = false;
  std::optional<double> goldPrice;     // the gold button is up: buy, or upgrade an owned gun
  std::optional<double> diamondPrice;  // the diamond button is up: buy
};

struct Purchase {
  enum class Kind { None, BuyWithGold, BuyWithDiamonds, Upgrade };
  Kind kind = Kind::None;
  int card = -1;  // index into the cards
};

// A new gun is worth buying when its first level beats the gun grown so far by this much.
inline constexpr double kBetterGunMargin = 1.15;

// The gun to play with: the strongest owned; -1 when none is owned.
int PlayCard(const std::vector<ArmoryCard>& cards);
// The gun to grow: the owned gun with the best first level that can still be upgraded
// (else the best of all owned); -1 when none is owned.
int GrowCard(const std::vector<ArmoryCard>& cards);

// What a thrifty player does next: buy a gun whose first level clearly beats the one
// it grows, when it can pay (gold, or diamonds beyond what it keeps for revives);
// otherwise upgrade the gun it grows, or the one it plays with once the grown one is at
// its top; nothing when nothing is affordable.
Purchase ChoosePurchase(const std::vector<ArmoryCard>& cards, double gold, double diamonds, double diamondReserve);

}  // namespace holdout::autoplay
