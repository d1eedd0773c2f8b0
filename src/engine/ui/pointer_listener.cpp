/*
 * Finds or attaches the listener on an object and answers which event kinds it takes, judged by
 * the handlers assigned to it at that moment.
 */
#include "engine/ui/pointer_listener.h"

#include "engine/core/game_object.h"

namespace engine::ui {

PointerListener* PointerListener::Get(GameObject* obj) {
  if (!obj) return nullptr;
  if (auto* l = obj->GetComponent<PointerListener>()) return l;
  return obj->AddComponent<PointerListener>();
}

// Read afresh on each call, so assigning or clearing a handler changes the answer at once.
bool PointerListener::Accepts(PointerEventKind kind) const {
  switch (kind) {
    case PointerEventKind::Click: return static_cast<bool>(onClick);
    case PointerEventKind::Down: return static_cast<bool>(onDown);
    case PointerEventKind::Up: return static_cast<bool>(onUp);
    case PointerEventKind::BeginDrag: return static_cast<bool>(onBeginDrag);
    case PointerEventKind::Drag: return static_cast<bool>(onDrag);
    case PointerEventKind::EndDrag: return static_cast<bool>(onEndDrag);
    case PointerEventKind::InitializePotentialDrag: return false;
  }
  return false;
}

}  // namespace engine::ui
