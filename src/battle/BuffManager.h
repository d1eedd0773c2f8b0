#pragma once
// Timed buffs of a battle. BuffManager is a plain object made on first use and
// dropped at every World teardown; it holds the active buffs in start order and
// ticks them from the battle controller's frame. Buff_Base measures its time on
// the device's wall clock, so a buff runs out on time even while the battle is
// paused. The buff kinds (the drop's unlimited fire) come with the drops.
#include <memory>
#include <vector>

#include "engine/time/device_clock.h"

namespace holdout {

// Made with std::make_shared: EffectStart hands the manager a share of the buff.
class Buff_Base : public std::enable_shared_from_this<Buff_Base> {
 public:
  virtual ~Buff_Base() = default;
  int id = 0;
  bool isReadyToRemove = false;
  float duration = 0.f;  // seconds
  engine::DateTime endTimer{};

  // endTimer := now + duration; joins the buff manager's list.
  virtual void EffectStart();
  // Ends the buff once the wall clock is past endTimer.
  virtual void EffectUpdate();
  virtual void EffectEnd();
};

class BuffManager {
 public:
  static BuffManager& Instance();
  static void ResetInstance();

  std::vector<std::shared_ptr<Buff_Base>> buffArray;
  // Set when the drop starts a buff; cleared by the battle reset.
  bool usedFastReload = false;

  // EffectUpdate of every buff in list order, then drops those ready to go (last first).
  void UpdateBuff();
  // Empties the list without ending the buffs.
  void ClearAllBuff();

  // The wall clock the buffs measure by.
  static engine::DateTime Now();
};

}  // namespace holdout
