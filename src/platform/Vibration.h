#pragma once
// The device's vibration for the game: one short buzz on request, through the
// platform the run was built with (a controller's rumble on the desktop; recorded by
// every platform, so tests count the requests). The app sets the platform when the
// game starts; it is forgotten at World teardown, and a request without one is
// dropped. The player's setting is the caller's to honour.
#include "engine/platform/platform.h"

namespace holdout {

class Vibration {
 public:
  // Length of the short buzz, in milliseconds.
  static constexpr int kShortMilliseconds = 20;

  static void SetPlatform(engine::IPlatform* platform);
  static engine::IPlatform* Platform();
  static void VibrateShort();
  static void Reset();
};

}  // namespace holdout
