/*
 * Keeps one pointer to the screens, null until Install, replaced by each later call.
 */
#include "battle/IBattleScreens.h"

namespace holdout {
namespace {
IBattleScreens* installed = nullptr;
}

IBattleScreens* IBattleScreens::Current() { return installed; }

void IBattleScreens::Install(IBattleScreens* screens) { installed = screens; }

}  // namespace holdout
