#include "platform/PlatformModule.h"

#include "engine/core/world.h"
#include "platform/CustomFontImportor.h"
#include "platform/Vibration.h"

namespace holdout {

void RegisterPlatformModule() {
  RegisterFontSupport();
  engine::World::AddTeardownHook("Vibration", [] { Vibration::Reset(); });
}

}  // namespace holdout
