#pragma once
// Turns SDL's mouse and touch events into the engine's one pointer, in engine
// screen space (drawable pixels, origin bottom-left). Pure translation with no SDL
// calls, so it can be driven from hand-made events; the SDL platform owns one.
// Callers pass the window and drawable sizes current at the time of the event.
#include <cstdint>

#include <SDL.h>
#include <glm/ext/vector_int2.hpp>
#include <glm/vec2.hpp>

#include "engine/platform/input.h"

namespace engine {

// A point in window coordinates (SDL: logical pixels, origin top-left) in screen space.
glm::vec2 WindowToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize);
// A touch point (SDL: 0..1 over the window, origin top-left) in screen space.
glm::vec2 TouchToScreen(glm::vec2 normalized, glm::ivec2 drawableSize);
// The default window: `desired` scaled down (aspect kept) to fit `usable`, never up.
glm::ivec2 FitWindowSize(glm::ivec2 desired, glm::ivec2 usable);

class PointerTranslator {
 public:
  // Queues what `e` means for the pointer; false when the event is not a pointer
  // event or was dropped (a synthesized duplicate, a second finger, a non-left button).
  bool Translate(const SDL_Event& e, glm::ivec2 windowSize, glm::ivec2 drawableSize, Input& input);
  bool held() const { return source_ != Source::None; }

 private:
  enum class Source { None, Mouse, Touch };
  Source source_ = Source::None;
  SDL_FingerID finger_ = 0;
  SDL_TouchID touch_ = 0;
};

}  // namespace engine
