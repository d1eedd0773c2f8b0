#include "platform/PlatformModule.h"

#include "engine/core/teardown.h"
#include "platform/CustomFontImportor.h"
#include "platform/DesktopHostAnswers.h"
#include "platform/SoundManager.h"

namespace holdout {

void RegisterPlatformModule() {
  RegisterFontSupport();
  engine::ResetAtTeardown("SoundManager", &SoundManager::ResetInstance);
  engine::ResetAtTeardown("DesktopHostAnswers", DesktopHostAnswers::Instance());
}

}  // namespace holdout
