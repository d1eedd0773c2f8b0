#pragma once
// The pieces every view shares: the slot that holds the one live view of a class
// (read through the class's static Instance, cleared at World teardown), and the
// creation step that builds a view's template under a parent and takes its component.
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace holdout {

template <class T>
class ViewSlot {
 public:
  static T* Get() { return ref_.get(); }
  static void Set(T* view) { ref_ = engine::Ref<T>(view); }
  static void Reset() { ref_ = {}; }

 private:
  static inline engine::Ref<T> ref_;
};

// Builds `templatePath` under `parent`; throws when the template cannot be built.
engine::GameObject* InstantiateTemplate(std::string_view templatePath, engine::GameObject* parent);
[[noreturn]] void ThrowMissingView(std::string_view templatePath, std::string_view typeName);

// Builds a view's template under `parent` and returns the new object's T. A
// template that cannot be built, or that lacks the component, is a broken
// resource: it throws, and start-up stops with the reason.
template <class T>
T* InstantiateView(std::string_view templatePath, engine::GameObject* parent, std::string_view typeName) {
  T* view = InstantiateTemplate(templatePath, parent)->template GetComponent<T>();
  if (!view) ThrowMissingView(templatePath, typeName);
  return view;
}

// The UI root's object (the UIManager's); throws when there is none.
engine::GameObject* UiRootObject();

}  // namespace holdout
