#include "platform/PlatformModule.h"

#include "platform/CustomFontImportor.h"

namespace holdout {

void RegisterPlatformModule() { RegisterFontSupport(); }

}  // namespace holdout
