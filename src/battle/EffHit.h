#pragma once
// EffHit: one pooled hit spark, an instance of "FX/Sparks" made when the EffHit is
// made and kept (never destroyed, not hidden on return: the effect ends by itself).
// Init() sends the EffHit back to the pool under "EffHit" one second later.
#include <memory>

#include "engine/core/handle.h"

namespace holdout {

class EffHit : public std::enable_shared_from_this<EffHit> {
 public:
  static constexpr const char* kSign = "EffHit";
  static constexpr double kLendSeconds = 1.0;

  EffHit();
  void Init();

  engine::ObjectRef effHit_SP3;
};

}  // namespace holdout
