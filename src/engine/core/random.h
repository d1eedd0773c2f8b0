#pragma once
// The one engine random source (xoshiro128**), seedable from the command line so
// headless runs replay exactly. Process-wide; a World re-seeds it when created.
#include <cstdint>

namespace engine {

class Random {
 public:
  static void Seed(std::uint64_t seed);
  static std::uint64_t CurrentSeed();
  static std::uint32_t NextU32();
  // Integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
  static int Int(int minInclusive, int maxExclusive);
  // Float in [0, 1], both ends included.
  static float Value();
  // Float in [min, max], both ends included.
  static float Range(float min, float max);
};

}  // namespace engine
