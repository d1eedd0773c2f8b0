#include "app/options_applier.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace holdout {

namespace {
// How often (in frames) the display's rate is looked at again.
constexpr int kDisplayCheckFrames = 60;
}  // namespace

OptionsApplier::OptionsApplier(PlayerOptions& options, engine::IPlatform& platform, engine::World& world, Scope scope,
                               FramePacer pacer)
    : options_(options), platform_(platform), world_(world), scope_(scope), pacer_(std::move(pacer)) {}

void OptionsApplier::BeforeFrame() {
  if (applied_ && scope_.window && platform_.fullscreen() != fullscreenSeen_) {
    // The player toggled it (F11): that is their choice from now on.
    fullscreenSeen_ = platform_.fullscreen();
    options_.SetFullScreen(fullscreenSeen_);
    options_.SaveIfChanged();
    appliedRevision_ = options_.revision();
  }
  bool due = !applied_ || options_.revision() != appliedRevision_;
  if (!due && scope_.pace && ++frames_ % kDisplayCheckFrames == 0) due = platform_.DisplayRefreshRate() != displayRate_;
  if (due) Apply();
}

void OptionsApplier::Apply() {
  applied_ = true;
  appliedRevision_ = options_.revision();
  if (scope_.window) {
    platform_.SetFullscreen(options_.fullScreen());
    fullscreenSeen_ = platform_.fullscreen();
  }
  if (auto* renderer = world_.GetSystem<engine::Renderer>()) renderer->SetSceneScale(options_.renderScale());
  if (!scope_.pace) return;
  displayRate_ = platform_.DisplayRefreshRate();
  const int target = options_.TargetFrameRate(displayRate_);
  // The display's own rhythm where the cap divides it (no tearing); the pacer checks
  // that the swap really waits and takes over where it does not.
  int interval = displayRate_ > 0 && target > 0 && displayRate_ % target == 0 ? displayRate_ / target : 0;
  if (interval > 0 && !platform_.SetSwapInterval(interval)) interval = 0;
  if (interval == 0) platform_.SetSwapInterval(0);
  swapInterval_ = interval;
  pacer_.SetTarget(target, interval > 0);
  engine::Log::Info("frame cap " + std::to_string(target) + " fps on a display of " +
                    (displayRate_ > 0 ? std::to_string(displayRate_) + " Hz" : std::string("unknown rate")) +
                    (interval > 0 ? ", vsync every " + std::to_string(interval) + " refresh" : ", no vsync") +
                    (options_.renderScale() < 1.f ? "; battery saver" : ""));
}

void OptionsApplier::AfterFrame() {
  if (scope_.pace) pacer_.FrameDone();
}

std::string OptionsApplier::Summary() const {
  char line[160];
  std::snprintf(line, sizeof line, "frame rate %.2f fps over %lld frames (cap %d, held by %s)", pacer_.measuredRate(),
                static_cast<long long>(pacer_.measuredFrames()), pacer_.target(),
                pacer_.limiting() ? "the frame cap" : "vsync");
  return line;
}

}  // namespace holdout
