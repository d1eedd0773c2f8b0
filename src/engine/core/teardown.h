#pragma once
// Process-wide holders (singletons, caches, lists of live components) are reset at every
// World teardown, so each World, and each test, starts clean. The module that owns a
// holder registers its reset in its start-up function (RegisterXModule), never on first
// use: a World that reaches the holder another way (a test writing the save before
// loading it) would otherwise leave its state to the next World.
#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/world.h"

namespace engine {

// Runs `reset` at every World teardown, after the World's objects and systems are gone,
// in registration order. The name stands for the holder: registering it again replaces
// the reset, so a start-up that runs more than once still registers it once.
inline void ResetAtTeardown(std::string name, std::function<void()> reset) {
  World::AddTeardownHook(std::move(name), std::move(reset));
}

// Puts a plain holder back to a fresh T at every World teardown: a singleton's static
// pointer (`ResetAtTeardown("GameManager", GameManager::instance_)` sets it to null), a
// cache, a settings record.
template <class T>
requires(!std::invocable<T&> && std::is_default_constructible_v<T>) void ResetAtTeardown(std::string name, T& holder) {
  World::AddTeardownHook(std::move(name), [&holder] { holder = T{}; });
}

}  // namespace engine
