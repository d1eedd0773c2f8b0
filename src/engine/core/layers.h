#pragma once
// Layers: 32 slots an object can be put on (a template's "layer", taken by the objects
// below it that name none). The physics system reads them: its matrix says which layer
// pairs make trigger contacts, and ray queries take a mask of the layers they meet.
// Slot 0 is "Default"; the others are named at start-up, as component types are
// registered, and the names last for the process.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = std::uint32_t;
constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
constexpr LayerMask kAllLayers = ~LayerMask{0};
constexpr LayerMask LayerBit(int layer) { return LayerMask{1} << layer; }

class Layers {
 public:
  // The layer of that name, given the next free slot the first time; -1 once all 32
  // are named or for an empty name.
  static int Define(std::string_view name);
  // The layer of that name; -1 for one never defined.
  static int FromName(std::string_view name);
  // "" for a slot without a name or out of range.
  static const std::string& Name(int layer);
};

}  // namespace engine
