#pragma once
// Sound through SDL2_mixer: clips decoded once per resource path, music on a reserved
// mixer channel, positional one-shots on the others. With no audio device at all the
// backend stays silent (reported once) and keeps accepting calls; a device that goes
// away is reopened on the next call, and one that appears later is opened then. One instance per process (SDL_mixer is global);
// destroy it before SDL shuts down, and never hand out Mix_Chunk pointers.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

struct Mix_Chunk;
union SDL_Event;

namespace engine {

struct SdlAudioOptions {
  std::string driver;  // SDL audio driver name; empty = SDL's choice (SDL_AUDIODRIVER)
  int frequency = 44100;
  int mixChannels = 24;  // one of them is kept for music
};

// Where a one-shot sits for SDL_mixer: angle 0 ahead (+Z), 90 right; distance 0..255.
struct OneShotPlacement {
  int angle = 0;
  int distance = 0;
};
inline constexpr float kAudibleDistance = 60.f;  // world units where the mixer's distance is largest
OneShotPlacement PlaceOneShot(glm::vec3 listener, glm::vec3 source);

class SdlAudio final : public IAudio {
 public:
  explicit SdlAudio(SdlAudioOptions options = {});
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  ClipId LoadClip(const std::string& resourcePath, const std::string& filePath) override;
  void PlayMusic(ClipId clip, bool loop, float volume) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;
  void SetMusicMuted(bool muted) override;
  void PlayOneShot(ClipId clip, glm::vec3 position, float volume) override;
  void SetListener(glm::vec3 position) override;

  // True while no device is open: every call is accepted and nothing is heard.
  bool silent() const { return !open_; }
  bool musicPlaying() const;
  int oneShotsPlaying() const;
  int reopenCount() const { return reopens_; }
  // Reopens the device now if SDL reported it gone, or opens one SDL reported new
  // while silent (the calls above do this too).
  void Update();

 private:
  struct Clip {
    std::string resourcePath, filePath;
    Mix_Chunk* chunk = nullptr;
    bool failed = false;
  };
  bool Open();
  void Close();
  Mix_Chunk* ChunkOf(ClipId id);
  void ApplyMusicVolume();
  static int OnEvent(void* self, ::SDL_Event* e);

  SdlAudioOptions options_;
  std::vector<Clip> clips_;
  std::map<std::string, ClipId, std::less<>> byPath_;
  bool open_ = false, sdlStarted_ = false, reportedSilence_ = false;
  std::atomic<bool> deviceLost_{false}, deviceAdded_{false};
  int reopens_ = 0;
  glm::vec3 listener_{0.f};
  // Music state survives a device reopen.
  ClipId musicClip_ = 0;
  bool musicLoop_ = true, musicMuted_ = false, musicOn_ = false;
  float musicVolume_ = 1.f;
};

}  // namespace engine
