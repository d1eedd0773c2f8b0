#include "platform/PlatformModule.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "platform/CustomFontImportor.h"
#include "platform/DesktopVideo.h"
#include "platform/IHostApplication.h"
#include "platform/RecieveSDK.h"
#include "platform/RewardVideoManager.h"
#include "platform/SDKManager.h"

namespace holdout {

void RegisterPlatformModule() {
  RegisterFontSupport();
  engine::ComponentRegistry::Register<SDKManager>("SDKManager");
  engine::ComponentRegistry::Register<RecieveSDK>("RecieveSDK");
  engine::ComponentRegistry::Register<DesktopVideo>("DesktopVideo");
  engine::World::AddTeardownHook("SDKManager", &SDKManager::ResetInstance);
  engine::World::AddTeardownHook("RewardVideoManager", &RewardVideoManager::ResetPauseLink);
  engine::World::AddTeardownHook("IHostApplication", [] { IHostApplication::Install(nullptr); });
  engine::World::AddTeardownHook("DesktopVideo", &DesktopVideo::ResetCurrent);
}

}  // namespace holdout
