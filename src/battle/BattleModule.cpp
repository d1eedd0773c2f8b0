#include "battle/BattleModule.h"

namespace holdout {

void RegisterBattleModule() {}

}  // namespace holdout
