#include "engine/audio/audio.h"

namespace engine {

ClipId NullAudio::LoadClip(const std::string& resourcePath, const std::string& filePath) {
  (void)filePath;
  events.push_back({"load", resourcePath, 0, {}});
  for (size_t i = 0; i < clipPaths.size(); ++i)
    if (clipPaths[i] == resourcePath) return static_cast<ClipId>(i + 1);
  clipPaths.push_back(resourcePath);
  return static_cast<ClipId>(clipPaths.size());
}

const std::string& NullAudio::PathOf(ClipId id) const {
  static const std::string none;
  return id == 0 || id > clipPaths.size() ? none : clipPaths[id - 1];
}

void NullAudio::PlayMusic(ClipId clip, bool loop, float volume) {
  events.push_back({"music", PathOf(clip), loop ? 1.f : 0.f, {volume, 0, 0}});
}
void NullAudio::StopMusic() { events.push_back({"stopMusic", "", 0, {}}); }
void NullAudio::SetMusicVolume(float volume) { events.push_back({"musicVolume", "", volume, {}}); }
void NullAudio::SetMusicMuted(bool muted) { events.push_back({"musicMuted", "", muted ? 1.f : 0.f, {}}); }
void NullAudio::PlayOneShot(ClipId clip, glm::vec3 position, float volume) {
  events.push_back({"oneShot", PathOf(clip), volume, position});
}

}  // namespace engine
