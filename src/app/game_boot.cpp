#include "app/app_hooks.h"

namespace holdout {

// Wired to the game's parts as they land (data check, data layer start-up,
// first scene, showcase viewer).
AppHooks GameBootHooks() { return {}; }

}  // namespace holdout
