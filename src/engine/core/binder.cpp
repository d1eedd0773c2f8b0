/*
 * Finds the object a template field should bind to. A string redirect is final: if its path is
 * found nowhere, the result is null and the field's own name is not tried.
 */
#include "engine/core/binder.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace engine {

GameObject* Binder::FindNamed(std::string_view field) const {
  if (redirects_ && redirects_->is_object()) {
    auto it = redirects_->find(std::string(field));
    if (it != redirects_->end() && it->is_string()) {
      const std::string path = it->get<std::string>();
      if (path.empty()) return nullptr;
      // FindChild looks only below its starting object, so the root's own name is compared here.
      if (root_ && root_->name() == path) return root_;
      if (root_)
        if (GameObject* o = root_->FindChild(path)) return o;
      if (GameObject* o = self_->FindChild(path)) return o;
      return World::Current() ? World::Current()->FindIncludingInactive(path) : nullptr;
    }
  }
  if (GameObject* o = self_->FindInDescendants(field)) return o;
  if (root_ && root_ != self_)
    if (GameObject* o = root_->FindInDescendants(field)) return o;
  return nullptr;
}

}  // namespace engine
