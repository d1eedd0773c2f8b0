/*
 * Converts mouse and touch positions to screen pixels with y up and merges both into one pointer.
 * Whichever source presses first owns the pointer through source_, and other presses are refused
 * until it lifts. Each queued Down is therefore followed by its owner's Up before another Down can
 * come.
 */
#include "engine/platform/sdl/pointer_mapping.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Window units can differ from drawable pixels, as on high-density displays. With a 400x300 window
// and an 800x600 drawable, (100, 50) becomes (200, 500). An empty window side falls back to a
// scale of 1.
glm::vec2 WindowToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  const float sx = windowSize.x > 0 ? float(drawableSize.x) / float(windowSize.x) : 1.f;
  const float sy = windowSize.y > 0 ? float(drawableSize.y) / float(windowSize.y) : 1.f;
  return {windowPoint.x * sx, float(drawableSize.y) - windowPoint.y * sy};
}

glm::vec2 TouchToScreen(glm::vec2 normalized, glm::ivec2 drawableSize) {
  const float nx = std::clamp(normalized.x, 0.f, 1.f);
  const float ny = std::clamp(normalized.y, 0.f, 1.f);
  return {nx * float(drawableSize.x), (1.f - ny) * float(drawableSize.y)};
}

glm::ivec2 FitWindowSize(glm::ivec2 desired, glm::ivec2 usable) {
  if (desired.x <= 0 || desired.y <= 0 || usable.x <= 0 || usable.y <= 0) return desired;
  // One scale for both sides keeps the proportions, and the 1.0 means it only shrinks. A desired
  // 1000x2000 in a usable 1500x1000 gives 0.5, so 500x1000.
  const double scale = std::min({1.0, double(usable.x) / desired.x, double(usable.y) / desired.y});
  return {std::max(1, int(std::floor(desired.x * scale))), std::max(1, int(std::floor(desired.y * scale)))};
}

bool PointerTranslator::Translate(const SDL_Event& e, glm::ivec2 windowSize, glm::ivec2 drawableSize, Input& input) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touch screens also produce mouse events; the touch events are the real ones.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      const glm::vec2 p = WindowToScreen({float(e.button.x), float(e.button.y)}, windowSize, drawableSize);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (source_ != Source::None) return false;
        source_ = Source::Mouse;
        input.QueuePointer(PointerAction::Down, p);
      } else {
        // A mouse button whose press was refused during a touch must not end that touch when
        // released.
        if (source_ != Source::Mouse) return false;
        source_ = Source::None;
        input.QueuePointer(PointerAction::Up, p);
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      // Moves pass with no button held too, so the pointer position follows a hovering mouse.
      if (e.motion.which == SDL_TOUCH_MOUSEID || source_ == Source::Touch) return false;
      input.QueuePointer(PointerAction::Move,
                         WindowToScreen({float(e.motion.x), float(e.motion.y)}, windowSize, drawableSize));
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Mouse events that SDL turned into touches would come twice.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      const glm::vec2 p = TouchToScreen({e.tfinger.x, e.tfinger.y}, drawableSize);
      if (e.type == SDL_FINGERDOWN) {
        if (source_ != Source::None) return false;
        source_ = Source::Touch;
        touch_ = e.tfinger.touchId;
        finger_ = e.tfinger.fingerId;
        input.QueuePointer(PointerAction::Down, p);
        return true;
      }
      // Both ids must match the finger that went down; other fingers neither move the pointer nor
      // lift it.
      if (source_ != Source::Touch || e.tfinger.touchId != touch_ || e.tfinger.fingerId != finger_) return false;
      if (e.type == SDL_FINGERUP) {
        source_ = Source::None;
        input.QueuePointer(PointerAction::Up, p);
      } else {
        input.QueuePointer(PointerAction::Move, p);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace engine
