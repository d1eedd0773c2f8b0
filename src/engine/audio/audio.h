#pragma once
// The audio seam: clips by resource path, one music source per AudioSource
// component, positional one-shots. Backends (SDL2_mixer, null) implement IAudio;
// the World owns the active backend for its whole life. Callers hold clip ids,
// never backend pointers, and must not call into a backend after World teardown.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

using ClipId = std::uint32_t;  // 0 = none

class IAudio {
 public:
  virtual ~IAudio() = default;
  // Loads (or returns the cached) clip for a resolved file; 0 when it cannot be read.
  virtual ClipId LoadClip(const std::string& resourcePath, const std::string& filePath) = 0;
  // Music: one stream at a time.
  virtual void PlayMusic(ClipId clip, bool loop, float volume) = 0;
  virtual void StopMusic() = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetMusicMuted(bool muted) = 0;
  // A fire-and-forget effect at a world position, attenuated by distance to the listener.
  virtual void PlayOneShot(ClipId clip, glm::vec3 position, float volume) = 0;
  virtual void SetListener(glm::vec3 position) = 0;
};

// Records every request, so tests can check what would have been heard.
class NullAudio final : public IAudio {
 public:
  struct Event {
    std::string kind;  // "load", "music", "stopMusic", "musicVolume", "musicMuted", "oneShot"
    std::string path;  // clip path where one applies
    float value = 0;   // volume, or 1/0 for muted/loop
    glm::vec3 position;
  };
  ClipId LoadClip(const std::string& resourcePath, const std::string& filePath) override;
  void PlayMusic(ClipId clip, bool loop, float volume) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;
  void SetMusicMuted(bool muted) override;
  void PlayOneShot(ClipId clip, glm::vec3 position, float volume) override;
  void SetListener(glm::vec3 position) override { listener = position; }

  std::vector<Event> events;
  // Off where nobody reads the record (the game's own runs): it would grow with every
  // sound for as long as the run lasts.
  bool recordEvents = true;
  std::vector<std::string> clipPaths;  // clip id - 1 -> resource path
  glm::vec3 listener;
  const std::string& PathOf(ClipId id) const;

 private:
  void Record(Event e) {
    if (recordEvents) events.push_back(std::move(e));
  }
};

}  // namespace engine
