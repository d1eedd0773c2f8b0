#include "engine/core/registry.h"
#include "engine/ui/ui.h"

namespace engine {

// Every engine module adds its component types here, by the name templates use.
void RegisterEngineComponents() {
  ui::RegisterUiComponents();
}

}  // namespace engine
