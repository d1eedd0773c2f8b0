#pragma once
// Input as the World sees it: pointer events in screen pixels (origin bottom-left,
// y up), key presses, and the screen size. Platform backends and the automation
// runner queue events between frames; the World moves them into the current frame
// at its start, so everything within a frame sees the same input.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>

namespace engine {

enum class PointerAction { Down, Move, Up };
enum class Key { Back, F11 };

struct PointerEvent {
  PointerAction action = PointerAction::Down;
  glm::vec2 position{0.f};
};

enum class AppEvent { FocusLost, FocusGained, Background, Foreground };

class Input {
 public:
  void QueuePointer(PointerAction action, glm::vec2 position) { queuedPointer_.push_back({action, position}); }
  void QueueKey(Key key) { queuedKeys_.push_back(key); }
  void QueueAppEvent(AppEvent e) { queuedApp_.push_back(e); }

  // This frame's input.
  const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
  bool GetKeyDown(Key key) const;
  const std::vector<AppEvent>& appEvents() const { return app_; }
  bool pointerHeld() const { return held_; }
  glm::vec2 pointerPosition() const { return position_; }

  glm::ivec2 screenSize() const { return screen_; }
  void SetScreenSize(glm::ivec2 size) { screen_ = size; }

  // Called by the World at the start of each frame.
  void BeginFrame();

 private:
  std::vector<PointerEvent> queuedPointer_, pointer_;
  std::vector<Key> queuedKeys_, keys_;
  std::vector<AppEvent> queuedApp_, app_;
  bool held_ = false;
  glm::vec2 position_{0.f};
  glm::ivec2 screen_{640, 1136};
};

}  // namespace engine
