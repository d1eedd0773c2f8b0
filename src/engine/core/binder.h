#pragma once
// Binds a component's object and widget fields by name when a template is
// instantiated: a field named "txt_Wave" takes the component on the descendant
// object named "txt_Wave". The search covers the component's own object and its
// subtree (depth-first, inactive included), then the instantiation root's subtree.
// A template may redirect a field with "bind": {"field": "path/from/root"}.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace engine {

class Binder {
 public:
  Binder(GameObject* self, GameObject* root, const nlohmann::json* redirects)
      : self_(self), root_(root), redirects_(redirects) {}

  GameObject* FindNamed(std::string_view name) const;

  bool Object(std::string_view field, ObjectRef& out) const {
    GameObject* o = FindNamed(field);
    if (o) out = o;
    return o != nullptr;
  }

  template <class T>
  bool Field(std::string_view field, Ref<T>& out) const {
    GameObject* o = FindNamed(field);
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (c) out = c;
    return c != nullptr;
  }

  // "Name1".."Name7" style: fields prefix+first .. prefix+last; missing ones stay none.
  template <class T>
  void Numbered(std::string_view prefix, int first, int last, std::vector<Ref<T>>& out) const {
    out.clear();
    for (int i = first; i <= last; ++i) {
      Ref<T> r;
      Field(std::string(prefix) + std::to_string(i), r);
      out.push_back(r);
    }
  }
  void NumberedObjects(std::string_view prefix, int first, int last, std::vector<ObjectRef>& out) const {
    out.clear();
    for (int i = first; i <= last; ++i) {
      ObjectRef r;
      Object(std::string(prefix) + std::to_string(i), r);
      out.push_back(r);
    }
  }

  GameObject* self() const { return self_; }
  GameObject* root() const { return root_; }

 private:
  GameObject* self_;
  GameObject* root_;
  const nlohmann::json* redirects_;
};

}  // namespace engine
