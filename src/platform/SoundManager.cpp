/*
 * Plays music and effects through whatever backend the hooks return at the moment of the call, and
 * does nothing when there is none. Effects are played by path, loading on each call, or by a
 * handle from Prepare, whose clip is kept per backend. Clip id 0 means no clip throughout.
 */
#include "platform/SoundManager.h"

#include "data/GameDataManager.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"

namespace holdout {

std::unique_ptr<SoundManager> SoundManager::ins_;

namespace {
std::uint32_t g_managers = 0;
}

// Serials start at 1, so a default Sound, with manager 0, matches no manager.
SoundManager::SoundManager() : serial_(++g_managers) {}

void SoundManager::SetHooks(Hooks hooks) {
  hooks_ = std::move(hooks);
  // Files may resolve differently now.
  for (Prepared& p : sounds_) p.audio = nullptr;
}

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
  // Undoes the mute that StopAll leaves on the music source.
  audio->SetMusicMuted(false);
  // An empty url replays the clip last loaded, if there is one.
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
  // Unlike StopBGM, this forgets the clip, so PlayBGM("") afterwards plays nothing.
  bgmSoundChannel = 0;
}

void SoundManager::PlaySound(const std::string& url) {
  if (!SoundOn()) return;
  engine::IAudio* audio = Audio();
  if (!audio) return;
  PlayAt(*audio, Load(*audio, url));
}

void SoundManager::PlayAt(engine::IAudio& audio, engine::ClipId clip) {
  if (clip == 0) return;
  // Without a position hook the sound is placed at the world origin.
  glm::vec3 at = hooks_.playerPosition ? hooks_.playerPosition() : glm::vec3(0.0f);
  audio.PlayOneShot(clip, at, 1.0f);
}

void SoundManager::PlayGunSound(const std::string& url) { PlaySound("sound/" + url); }

SoundManager::Sound SoundManager::Prepare(const std::string& url) {
  // Handles are one-based because 0 means none: the first path gets 1, and preparing it again
  // returns 1. Entries are never removed, so an index keeps its meaning.
  for (size_t i = 0; i < sounds_.size(); ++i)
    if (sounds_[i].path == url) return {static_cast<std::uint32_t>(i + 1), serial_};
  sounds_.push_back({url, nullptr, 0});
  return {static_cast<std::uint32_t>(sounds_.size()), serial_};
}

void SoundManager::Play(Sound sound) {
  // Holds must pass before the index is used below; it rejects 0 and handles of a dropped manager.
  if (!Holds(sound) || !SoundOn()) return;
  engine::IAudio* audio = Audio();
  if (!audio) return;
  Prepared& p = sounds_[sound.index - 1];
  if (p.audio != audio) {
    // A path that names no file is looked up (and reported) once per backend.
    p.clip = Load(*audio, p.path);
    p.audio = audio;
  }
  PlayAt(*audio, p.clip);
}

}  // namespace holdout
