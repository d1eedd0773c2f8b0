/*
 * Produces a repeatable number stream from one process-wide state of four 32-bit words. Seed
 * spreads a 64-bit value over them, and NextU32 returns a number and advances them; the other
 * draws are built on it. The same seed and the same order of calls give the same results, so one
 * extra draw shifts all that follow. The state has no lock.
 */
#include "engine/core/random.h"

namespace engine {
namespace {

struct State {
  std::uint32_t s[4] = {1, 2, 3, 4};
  std::uint64_t seed = 0;
};

State& St() {
  static State st;
  return st;
}

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  auto& st = St();
  st.seed = seed;
  std::uint64_t x = seed;
  std::uint64_t a = SplitMix(x), b = SplitMix(x);
  st.s[0] = static_cast<std::uint32_t>(a);
  st.s[1] = static_cast<std::uint32_t>(a >> 32);
  st.s[2] = static_cast<std::uint32_t>(b);
  st.s[3] = static_cast<std::uint32_t>(b >> 32);
  // An all-zero state would stay zero for good, since the step only shifts, rotates and XORs.
  if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;
}

std::uint64_t Random::CurrentSeed() { return St().seed; }

std::uint32_t Random::NextU32() {
  auto& s = St().s;
  const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

int Random::Int(int minInclusive, int maxExclusive) {
  // Returns without a draw, so an empty range does not advance the stream.
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - static_cast<std::int64_t>(minInclusive));
  // Lemire's multiply-shift: unbiased enough for game picks and fully deterministic.
  const std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
  // For Int(1, 7) the span is 6; a draw of 0x80000000 scales to 3 and returns 4.
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(r));
}

float Random::Value() {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace engine
