/*
 * Keeps two process-wide maps, one from name to type, traits and factory, the other from type back
 * to name. Add fills both, Create builds a component from the first, and the remaining calls only
 * read. Neither map is locked.
 */
#include "engine/core/registry.h"

#include <map>

#include "engine/core/component.h"

namespace engine {
namespace {

struct Entry {
  std::type_index type;
  Component::TypeTraits traits;
  ComponentRegistry::Factory factory;
};

// std::less<> lets find take a string_view without building a string.
std::map<std::string, Entry, std::less<>>& ByName() {
  static std::map<std::string, Entry, std::less<>> m;
  return m;
}

std::map<std::type_index, std::string>& ByType() {
  static std::map<std::type_index, std::string> m;
  return m;
}

}  // namespace

void ComponentRegistry::Add(std::string name, std::type_index type, const Component::TypeTraits& traits,
                            Factory factory) {
  if (ByName().count(name)) return;
  // Copies the name before the next line moves it. A type registered under two names can be
  // created by either, but NameOf keeps giving the first.
  ByType().emplace(type, name);
  ByName().emplace(std::move(name), Entry{type, traits, std::move(factory)});
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = ByName().find(name);
  if (it == ByName().end()) return nullptr;
  std::unique_ptr<Component> made = it->second.factory();
  // The factory returns only a base pointer, so the concrete type's traits come from the entry.
  if (made) made->SetTraits(it->second.traits);
  return made;
}

bool ComponentRegistry::Has(std::string_view name) { return ByName().find(name) != ByName().end(); }

std::string ComponentRegistry::NameOf(std::type_index type) {
  auto it = ByType().find(type);
  return it == ByType().end() ? std::string() : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (const auto& [name, e] : ByName()) out.push_back(name);
  return out;
}

}  // namespace engine
