#include "engine/platform/input.h"

#include <algorithm>

namespace engine {

bool Input::GetKeyDown(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

void Input::BeginFrame() {
  pointer_.swap(queuedPointer_);
  queuedPointer_.clear();
  keys_.swap(queuedKeys_);
  queuedKeys_.clear();
  app_.swap(queuedApp_);
  queuedApp_.clear();
  for (const PointerEvent& e : pointer_) {
    position_ = e.position;
    if (e.action == PointerAction::Down) held_ = true;
    if (e.action == PointerAction::Up) held_ = false;
  }
}

}  // namespace engine
