/*
 * Keeps one process-wide table of 32 names in which a layer's number is its index and an empty
 * string marks a free slot. Nothing here removes a name, so a number stays good once given.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, kLayerCount>& Names() {
  static std::array<std::string, kLayerCount> names = [] {
    std::array<std::string, kLayerCount> n;
    n[kDefaultLayer] = "Default";
    return n;
  }();
  return names;
}

}  // namespace

int Layers::FromName(std::string_view name) {
  // An empty name would otherwise match the first unnamed slot.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

int Layers::Define(std::string_view name) {
  if (name.empty()) return -1;
  if (const int known = FromName(name); known >= 0) return known;
  auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[i].empty()) {
      names[i] = std::string(name);
      return i;
    }
  return -1;
}

const std::string& Layers::Name(int layer) {
  static const std::string none;
  return layer >= 0 && layer < kLayerCount ? Names()[layer] : none;
}

}  // namespace engine
