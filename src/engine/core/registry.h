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

namespace engine {

class Component;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  static void Register(std::string name) {
    Add(std::move(name), std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(new T()); });
  }
  static void Add(std::string name, std::type_index type, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  // Registered name of a type, or "" when unregistered.
  static std::string NameOf(std::type_index type);
  static std::vector<std::string> Names();
};

}  // namespace engine
