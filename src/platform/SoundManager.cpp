#include "platform/SoundManager.h"

#include "data/GameDataManager.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"

namespace holdout {

std::unique_ptr<SoundManager> SoundManager::ins_;

SoundManager& SoundManager::Instance() {
  if (!ins_) ins_ = std::make_unique<SoundManager>();
  return *ins_;
}

void SoundManager::ResetInstance() { ins_.reset(); }

bool SoundManager::SoundOn() const { return hooks_.soundOn ? hooks_.soundOn() : GameDataManager::gameSave.openSound; }

engine::ClipId SoundManager::Load(engine::IAudio& audio, const std::string& path) const {
  std::string file;
  if (hooks_.resolveFile) {
    file = hooks_.resolveFile(path);
  } else if (engine::Resources* res = engine::Resources::Current()) {
    if (auto f = res->ResolveSound(path)) file = f->string();
  }
  // A path that names no file has nothing to play; the resolver has reported it.
  if (file.empty()) return 0;
  return audio.LoadClip(path, file);
}

void SoundManager::PlayBGM(const std::string& url) {
  if (!SoundOn()) return;
  engine::IAudio* audio = Audio();
  if (!audio) return;
  audio->SetMusicMuted(false);
  if (!url.empty()) {
    bgmSoundChannel = Load(*audio, url);
    // The source now holds this clip; with none loaded it falls silent.
    if (bgmSoundChannel == 0) {
      audio->StopMusic();
      return;
    }
  } else if (bgmSoundChannel == 0) {
    return;
  }
  audio->PlayMusic(bgmSoundChannel, musicLoop_, musicVolume_);
}

void SoundManager::StopBGM() {
  if (engine::IAudio* audio = Audio()) audio->StopMusic();
}

void SoundManager::StopAll() {
  StopBGM();
  if (engine::IAudio* audio = Audio()) audio->SetMusicMuted(true);
  bgmSoundChannel = 0;
}

void SoundManager::PlaySound(const std::string& url) {
  if (!SoundOn()) return;
  engine::IAudio* audio = Audio();
  if (!audio) return;
  engine::ClipId clip = Load(*audio, url);
  if (clip == 0) return;
  glm::vec3 at = hooks_.playerPosition ? hooks_.playerPosition() : glm::vec3(0.0f);
  audio->PlayOneShot(clip, at, 1.0f);
}

void SoundManager::PlayGunSound(const std::string& url) { PlaySound("sound/" + url); }

}  // namespace holdout
