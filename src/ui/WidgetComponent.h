#pragma once
// Base of the game's view and list-row components: their widget fields bind by
// name from the template they are built from, and each binding is recorded, so a
// misspelt or missing widget is found by a check of the templates rather than by
// a player. The record lives with the component and holds names only.
#include <string>
#include <typeinfo>
#include <string_view>
#include <vector>

#include "engine/core/binder.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace holdout {

struct BoundField {
  std::string name;  // the field, and so the object name it binds to
  std::string kind;  // the component type it needs there ("Text", "Button", ...), or "object"
  bool resolved = false;
};

class WidgetComponent : public engine::Component {
 public:
  const std::vector<BoundField>& boundFields() const { return boundFields_; }

  void Bind(engine::Binder& binder) final;

 protected:
  // Called from Bind with a recorder; bind every widget field here.
  class Widgets {
   public:
    Widgets(engine::Binder& binder, std::vector<BoundField>& record) : b_(binder), record_(record) {}

    template <class T>
    void operator()(std::string_view name, engine::Ref<T>& field) {
      Note(name, engine::ComponentRegistry::NameOf(typeid(T)), b_.Field(name, field));
    }
    void Object(std::string_view name, engine::ObjectRef& field) { Note(name, "object", b_.Object(name, field)); }
    // prefix+first .. prefix+last into one array, in that order.
    template <class T>
    void Numbered(std::string_view prefix, int first, int last, std::vector<engine::Ref<T>>& out) {
      out.clear();
      for (int i = first; i <= last; ++i) {
        engine::Ref<T> r;
        (*this)(std::string(prefix) + std::to_string(i), r);
        out.push_back(r);
      }
    }
    void NumberedObjects(std::string_view prefix, int first, int last, std::vector<engine::ObjectRef>& out) {
      out.clear();
      for (int i = first; i <= last; ++i) {
        engine::ObjectRef r;
        Object(std::string(prefix) + std::to_string(i), r);
        out.push_back(r);
      }
    }

   private:
    void Note(std::string_view name, std::string_view kind, bool ok) {
      record_.push_back({std::string(name), std::string(kind), ok});
    }
    engine::Binder& b_;
    std::vector<BoundField>& record_;
  };

  virtual void BindWidgets(Widgets& w) = 0;

  // Sets the object active or inactive.
  void SetShown(bool shown);

 private:
  std::vector<BoundField> boundFields_;
};

}  // namespace holdout
