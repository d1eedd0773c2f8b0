#include "engine/core/registry.h"

namespace engine {

// Every engine module adds its component types here, by the name templates use.
void RegisterEngineComponents() {}

}  // namespace engine
