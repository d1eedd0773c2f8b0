#pragma once
// The host application the game runs inside: the one way to ask it for something is
// Call(method, args); what it has to say comes back later as a message to a named
// scene object (World::SendMessage), delivered between frames. The desktop build
// installs DesktopHost; a phone build installs its own over the same interface.
//
// Process-wide: Install sets the host the game calls (nullptr removes it); the
// installed host is forgotten at every World teardown, so whoever builds a World
// installs the host it wants for it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace holdout {

using HostArg = std::variant<std::int32_t, std::string>;

class IHostApplication {
 public:
  virtual ~IHostApplication() = default;
  // Runs `method` on the host, ignoring any result. Throws (a std::exception) when
  // the call cannot be made: no host, no such method, the host refused it.
  virtual void Call(std::string_view method, std::span<const HostArg> args) = 0;

  static IHostApplication* Current();
  static void Install(IHostApplication* host);
};

}  // namespace holdout
