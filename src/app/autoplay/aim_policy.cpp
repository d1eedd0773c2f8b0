/*
 * Makes the autoplay bot's choices from plain values, without touching the game. The pickers
 * return an index into the vector they were given, or -1, so a result is good only while that
 * vector stays unchanged. The hand turns a chosen screen point into a capped pointer move, with
 * its delay and error drawn from its own seeded generator. The armory choices build on each other:
 * the purchase is measured against the gun to grow, and the gun to play with matters only once the
 * grown one has no gold price.
 */
#include "app/autoplay/aim_policy.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <glm/geometric.hpp>

namespace holdout::autoplay {

namespace {

// `counts` names the flag a zombie must have set, so one scan serves both the on-screen and the
// in-front search.
int Urgent(const std::vector<SeenZombie>& seen, bool SeenZombie::*counts) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(seen.size()); ++i) {
    const SeenZombie& z = seen[static_cast<size_t>(i)];
    if (!(z.*counts)) continue;
    if (best < 0) {
      best = i;
      continue;
    }
    const SeenZombie& b = seen[static_cast<size_t>(best)];
    // A boss at distance 30 beats a common zombie at 5, while between two of a kind 5 beats 30.
    // Equal distances keep the earlier entry.
    if (z.boss != b.boss ? z.boss : z.toLine < b.toLine) best = i;
  }
  return best;
}

}  // namespace

int MostUrgent(const std::vector<SeenZombie>& seen) { return Urgent(seen, &SeenZombie::inView); }

int LookFor(const std::vector<SeenZombie>& seen) {
  return MostUrgent(seen) >= 0 ? -1 : Urgent(seen, &SeenZombie::inFront);
}

bool WorthShooting(const SeenDrop& drop, bool heartMissing, bool calm) {
  if (!calm || !drop.onScreen || (drop.heart && !heartMissing)) return false;
  return drop.secondsAimed < kDropPatience;
}

// Each zombie in view is tried as the middle of a circle and counts itself. With feet at x = 0, 80
// and 160 and a radius of 90, the outer two gather 2 each and the middle one 3, so the answer is
// their mean, 80.
std::optional<glm::vec2> ItemCluster(const std::vector<SeenZombie>& seen, float radius, int minCount) {
  int bestCount = 0;
  glm::vec2 bestCentre{0.f};
  for (const SeenZombie& a : seen) {
    if (!a.inView) continue;
    int n = 0;
    glm::vec2 sum{0.f};
    for (const SeenZombie& b : seen)
      if (b.inView && glm::distance(a.feet, b.feet) <= radius) {
        ++n;
        sum += b.feet;
      }
    if (n > bestCount) {
      bestCount = n;
      bestCentre = sum / static_cast<float>(n);
    }
  }
  // The floor of 1 keeps a `minCount` of 0 from returning the unset centre when nobody is in view.
  if (bestCount < std::max(minCount, 1)) return std::nullopt;
  return bestCentre;
}

std::uint64_t BotRandom::Next() {
  // splitmix64
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits fill a double's precision exactly, and the factor is 2 to the power -53, so the
// largest result stays below 1.
double BotRandom::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

// Box-Muller: two uniform draws make one normal value. Turning the first draw round to exclude 0
// keeps the logarithm finite.
double BotRandom::Normal(double sigma) {
  const double u1 = 1.0 - Uniform();  // (0, 1]
  const double u2 = Uniform();
  return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

glm::vec2 AimHand::Step(glm::vec2 sight, glm::vec2 target, std::uint64_t targetKey, double now, double dt) {
  // A fresh hand holds key 0, so a caller's keys must start above 0 for the first target to get
  // its reaction time.
  if (targetKey != key_) {
    key_ = targetKey;
    moveFrom_ = now + rng_.Uniform(s_.reactionMin, s_.reactionMax);
    errorUntil_ = 0;
  }
  if (now >= errorUntil_) {
    error_ = {static_cast<float>(rng_.Normal(s_.errorPixels)), static_cast<float>(rng_.Normal(s_.errorPixels))};
    errorUntil_ = now + s_.errorHold;
  }
  if (now < moveFrom_ || dt <= 0) return {0.f, 0.f};
  // With 186 pixels to go, no error and a frame of 1/60 s, the gap becomes 100, the approach takes
  // 0.15 of it, 15 pixels, and the cap of 720 / 60 cuts that to 12. The limit of 1 on the share
  // keeps a long frame from overshooting.
  const glm::vec2 gap = (target + error_ - sight) / s_.closingFactor;
  glm::vec2 move = gap * std::min(1.f, s_.approach * static_cast<float>(dt));
  const float cap = s_.maxSpeed * static_cast<float>(dt);
  const float len = glm::length(move);
  if (len > cap) move *= cap / len;
  return move;
}

std::optional<double> ParseShortAmount(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  double scale = 1;
  static constexpr std::pair<char, double> kUnits[] = {{'k', 1e3}, {'m', 1e6}, {'b', 1e9}, {'t', 1e12}};
  if (!text.empty())
    for (const auto& [unit, factor] : kUnits)
      if (text.back() == unit) {
        scale = factor;
        text.remove_suffix(1);
        break;
      }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "1.37k" gives 1.37 * 1000 = 1370, but "12/30" stops at the
  // slash and gives none.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value * scale;
}

int PlayCard(const std::vector<ArmoryCard>& cards) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
    const ArmoryCard& c = cards[static_cast<size_t>(i)];
    if (c.owned && (best < 0 || c.power > cards[static_cast<size_t>(best)].power)) best = i;
  }
  return best;
}

int GrowCard(const std::vector<ArmoryCard>& cards) {
  int best = -1;
  const auto better = [&](const ArmoryCard& c, const ArmoryCard& b) {
    // A gun that still has a gold price goes before one that has none, whatever their powers.
    // Current power only settles equal first levels.
    if (c.goldPrice.has_value() != b.goldPrice.has_value()) return c.goldPrice.has_value();
    return c.basePower != b.basePower ? c.basePower > b.basePower : c.power > b.power;
  };
  for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
    const ArmoryCard& c = cards[static_cast<size_t>(i)];
    if (c.owned && (best < 0 || better(c, cards[static_cast<size_t>(best)]))) best = i;
  }
  return best;
}

Purchase ChoosePurchase(const std::vector<ArmoryCard>& cards, double gold, double diamonds, double diamondReserve) {
  const int grow = GrowCard(cards);
  // A grown gun with a first level of 100 sets the bar at about 115, so a gun of 110 is passed
  // over and one of 120 is considered. Each affordable find raises the bar, which leaves the
  // strongest one. With no gun owned the bar is 0.
  const double bar = grow >= 0 ? cards[static_cast<size_t>(grow)].basePower * kBetterGunMargin : 0;
  Purchase best;
  double bestBase = bar;
  for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
    const ArmoryCard& c = cards[static_cast<size_t>(i)];
    if (c.owned || c.basePower <= bestBase) continue;
    if (c.goldPrice && *c.goldPrice <= gold) {
      best = {Purchase::Kind::BuyWithGold, i};
      bestBase = c.basePower;
    } else if (c.diamondPrice && *c.diamondPrice <= diamonds - diamondReserve) {
      best = {Purchase::Kind::BuyWithDiamonds, i};
      bestBase = c.basePower;
    }
  }
  if (best.kind != Purchase::Kind::None || grow < 0) return best;
  const ArmoryCard& g = cards[static_cast<size_t>(grow)];
  if (g.goldPrice) return *g.goldPrice <= gold ? Purchase{Purchase::Kind::Upgrade, grow} : Purchase{};
  // GrowCard found an owned card, so PlayCard finds one too and the index is valid.
  const int play = PlayCard(cards);
  const ArmoryCard& p = cards[static_cast<size_t>(play)];
  if (p.goldPrice && *p.goldPrice <= gold) return {Purchase::Kind::Upgrade, play};
  return {};
}

}  // namespace holdout::autoplay
