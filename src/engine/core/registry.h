#pragma once
// Component types by name, so templates can add them. Registration is explicit
// (engine/register_engine.h, then the game's RegisterGameComponents) and lasts for
// the process; registering a name twice keeps the first factory.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  static void Register(std::string name) {
    Add(std::move(name), std::type_index(typeid(T)), Component::TraitsOf<T>(),
        [] { return std::unique_ptr<Component>(new T()); });
  }
  // `traits` are those of the type `factory` makes; Create stamps them on what it made.
  static void Add(std::string name, std::type_index type, const Component::TypeTraits& traits, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  // Registered name of a type, or "" when unregistered.
  static std::string NameOf(std::type_index type);
  static std::vector<std::string> Names();
};

}  // namespace engine
