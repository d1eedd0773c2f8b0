/*
 * Connects the platform layer to the engine: component types are registered by name, and
 * process-wide state gets a reset to run at World teardown.
 */
#include "platform/PlatformModule.h"

#include "engine/core/registry.h"
#include "engine/core/teardown.h"
#include "platform/CustomFontImportor.h"
#include "platform/DesktopHostAnswers.h"
#include "platform/DesktopVideo.h"
#include "platform/IHostApplication.h"
#include "platform/PlayerOptions.h"
#include "platform/RecieveSDK.h"
#include "platform/RewardVideoManager.h"
#include "platform/SDKManager.h"
#include "platform/SoundManager.h"
#include "platform/Vibration.h"

namespace holdout {

void RegisterPlatformModule() {
  RegisterFontSupport();
  engine::ComponentRegistry::Register<SDKManager>("SDKManager");
  engine::ComponentRegistry::Register<RecieveSDK>("RecieveSDK");
  engine::ComponentRegistry::Register<DesktopVideo>("DesktopVideo");
  engine::ResetAtTeardown("SoundManager", &SoundManager::ResetInstance);
  engine::ResetAtTeardown("DesktopHostAnswers", DesktopHostAnswers::Instance());
  engine::ResetAtTeardown("SDKManager", &SDKManager::ResetInstance);
  // Drops only the pause link, which points into a World; the overlay and red-dot callbacks stay
  // registered.
  engine::ResetAtTeardown("RewardVideoManager", &RewardVideoManager::ResetPauseLink);
  // Wrapped in a lambda because Install takes an argument. From then until the next Install,
  // Current() is nullptr and SDKManager's host calls fail.
  engine::ResetAtTeardown("IHostApplication", [] { IHostApplication::Install(nullptr); });
  engine::ResetAtTeardown("DesktopVideo", &DesktopVideo::ResetCurrent);
  engine::ResetAtTeardown("Vibration", &Vibration::Reset);
  engine::ResetAtTeardown("PlayerOptions", &PlayerOptions::ResetInstance);
}

}  // namespace holdout
