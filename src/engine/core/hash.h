#pragma once
// FNV-1a over bytes, 64 bits: a stable hash for keys made of plain data (shared baked
// tables, file fingerprints). Not for hostile input or anything that must resist
// collisions on purpose.
#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr std::uint64_t kHashSeed = 0xCBF29CE484222325ull;

// Folds `size` bytes into `h`; start from kHashSeed.
inline std::uint64_t HashBytes(std::uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

}  // namespace engine
