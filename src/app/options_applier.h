#pragma once
// Keeps the window, the renderer and the frame pacing in step with the player's
// options (platform/PlayerOptions): all of them before the first frame, then whatever
// changed, and the pacing again when the window moves to a display of another rate.
// Full screen toggled by the player (F11) is written back to the options and saved.
// Borrows everything it is given; the app makes one per run, inside the World's life.
#include <cstdint>
#include <string>

#include "app/frame_pacer.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "platform/PlayerOptions.h"

namespace holdout {

class OptionsApplier {
 public:
  struct Scope {
    bool window = false;  // full screen follows the options (free windowed runs)
    bool pace = false;    // the frame cap holds the rate (free windowed runs)
  };
  OptionsApplier(PlayerOptions& options, engine::IPlatform& platform, engine::World& world, Scope scope,
                 FramePacer pacer = FramePacer());

  // After the platform's pump, before the frame.
  void BeforeFrame();
  // After the frame was shown: waits for the frame cap.
  void AfterFrame();

  const FramePacer& pacer() const { return pacer_; }
  // The swap interval in use (0: the pacer alone).
  int swapInterval() const { return swapInterval_; }
  // "frame rate 59.98 fps over 590 frames (cap 60, held by vsync)", for the log.
  std::string Summary() const;

 private:
  void Apply();

  PlayerOptions& options_;
  engine::IPlatform& platform_;
  engine::World& world_;
  Scope scope_;
  FramePacer pacer_;
  bool applied_ = false;
  std::uint64_t appliedRevision_ = 0;
  int displayRate_ = 0;
  int swapInterval_ = 0;
  bool fullscreenSeen_ = false;
  std::int64_t frames_ = 0;
};

}  // namespace holdout
