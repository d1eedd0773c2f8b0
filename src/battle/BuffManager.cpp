/*
 * Holds the running buffs and ends them by the clock. EffectStart adds a buff, UpdateBuff ticks
 * the list, and a buff past its time only marks itself; removal waits until the ticking is over.
 */
#include "battle/BuffManager.h"

namespace holdout {
namespace {
std::unique_ptr<BuffManager>& Slot() {
  static std::unique_ptr<BuffManager> ins;
  return ins;
}
}  // namespace

BuffManager& BuffManager::Instance() {
  if (!Slot()) Slot() = std::make_unique<BuffManager>();
  return *Slot();
}

void BuffManager::ResetInstance() { Slot().reset(); }

engine::DateTime BuffManager::Now() {
  if (auto* clock = engine::DeviceClock::Current()) return clock->Now();
  static engine::DeviceClock real;
  return real.Now();
}

void Buff_Base::EffectStart() {
  endTimer = BuffManager::Now().AddSeconds(duration);
  BuffManager::Instance().buffArray.push_back(shared_from_this());
}

void Buff_Base::EffectUpdate() {
  if (BuffManager::Now() > endTimer) EffectEnd();
}

void Buff_Base::EffectEnd() { isReadyToRemove = true; }

void BuffManager::UpdateBuff() {
  // A buff's update may start another: walk by index over the list as it was.
  const size_t n = buffArray.size();
  // The second bound covers an update that shortens the list; the copied pointer keeps the buff
  // alive meanwhile.
  for (size_t i = 0; i < n && i < buffArray.size(); ++i)
    if (auto b = buffArray[i]) b->EffectUpdate();
  // Going backwards, an erase shifts only entries already checked.
  for (size_t i = buffArray.size(); i-- > 0;)
    if (!buffArray[i] || buffArray[i]->isReadyToRemove) buffArray.erase(buffArray.begin() + static_cast<long>(i));
}

void BuffManager::ClearAllBuff() { buffArray.clear(); }

}  // namespace holdout
