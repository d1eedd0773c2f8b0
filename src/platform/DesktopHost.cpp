/*
 * Matches the method name against the two it knows and throws for the rest; showAds only starts
 * playback, and the answer comes later from DesktopVideo.
 */
#include "platform/DesktopHost.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "platform/DesktopVideo.h"

namespace holdout {

void DesktopHost::Call(std::string_view method, std::span<const HostArg> args) {
  if (method == "showAds") {
    DesktopVideo* video = DesktopVideo::Ensure();
    if (!video) throw std::runtime_error("the desktop host cannot show a video here");
    video->Play(receiver_);
    return;
  }
  if (method == "JavaFuncName") {
    std::string text = "desktop host: JavaFuncName(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) text += ", ";
      // Numbers are written bare and strings quoted, as in JavaFuncName(3, "go").
      if (const auto* n = std::get_if<std::int32_t>(&args[i]))
        text += std::to_string(*n);
      else
        text += '"' + std::get<std::string>(args[i]) + '"';
    }
    engine::Log::Info(text + ")");
    return;
  }
  throw std::runtime_error("the desktop host has no method \"" + std::string(method) + "\"");
}

}  // namespace holdout
