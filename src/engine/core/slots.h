#pragma once
// Slot reuse for the engine's generation-counted tables (objects, components,
// timers, routines, tweens): a freed slot is taken before the table grows. The
// caller owns both vectors and bumps the slot's generation when it frees it.
#include <cstdint>
#include <vector>

namespace engine {

// Index of a free slot in `table`, growing it by one default entry when none is free.
template <class Entry>
std::uint32_t AcquireSlot(std::vector<Entry>& table, std::vector<std::uint32_t>& freeSlots) {
  if (!freeSlots.empty()) {
    const std::uint32_t slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
  }
  table.emplace_back();
  return static_cast<std::uint32_t>(table.size() - 1);
}

}  // namespace engine
