/*
 * Keeps audio requests as entries in a list and plays nothing, so a caller can read back what was
 * asked for. A clip id is a position in clipPaths plus one.
 */
#include "engine/audio/audio.h"

namespace engine {

ClipId NullAudio::LoadClip(const std::string& resourcePath, const std::string& filePath) {
  (void)filePath;
  // Recorded before the lookup, so a repeated load is listed again though it returns the same id.
  Record({"load", resourcePath, 0, {}});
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
  // The loop flag takes value, so the volume travels in position.x: looping at 0.5 records 1 and
  // (0.5, 0, 0).
  Record({"music", PathOf(clip), loop ? 1.f : 0.f, {volume, 0, 0}});
}
void NullAudio::StopMusic() { Record({"stopMusic", "", 0, {}}); }
void NullAudio::SetMusicVolume(float volume) { Record({"musicVolume", "", volume, {}}); }
void NullAudio::SetMusicMuted(bool muted) { Record({"musicMuted", "", muted ? 1.f : 0.f, {}}); }
void NullAudio::PlayOneShot(ClipId clip, glm::vec3 position, float volume) {
  Record({"oneShot", PathOf(clip), volume, position});
}

}  // namespace engine
