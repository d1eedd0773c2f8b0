#pragma once
// Plays the game's music on the one music source and its effects as positional
// one-shots, gated by the player's sound setting (the save's openSound). One manager, made on first use
// and dropped at every World teardown. It reaches the backend, the save flag and
// the player position only through its Hooks, so it never holds a backend pointer
// across a teardown; files resolve through the current World's resources unless a
// hook says otherwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/audio.h"

namespace holdout {

class SoundManager {
 public:
  struct Hooks {
    std::function<engine::IAudio*()> audio;                      // active backend; none = silent
    std::function<std::string(const std::string&)> resolveFile;  // resource path -> file, "" = none
    std::function<bool()> soundOn;                               // unset = the save's openSound
    std::function<glm::vec3()> playerPosition;                   // world position of the player rig
  };

  // Clip table: resource paths under "sound/".
  static inline const std::string clip_Bgm_HomeView = "sound/HomeViewBG";
  static inline const std::string GetAward = "sound/getAward";
  static inline const std::string Lock = "sound/lock";
  static inline const std::string Lost = "sound/lost";
  static inline const std::string StartGame = "sound/startgame";
  static inline const std::string Win = "sound/win";
  static inline const std::string Zombine01 = "sound/zombine01";
  static inline const std::string Zombine02 = "sound/zombine02";
  static inline const std::string clip_Sound_IncreasingGold = "sound/increasinggold";
  static inline const std::string KilHead = "sound/KilHead";
  // Gun sounds: audioPrefix + one of these, passed to PlayGunSound.
  static inline const std::string GunShootSuffix = "_Shoot";
  static inline const std::string GunReloadSuffix = "_Reload";
  static inline const std::string GunEquipSuffix = "_Equip";

  SoundManager();
  static SoundManager& Instance();
  static void ResetInstance();

  void SetHooks(Hooks hooks);
  // Settings of the music source (they belong to the source, not to a request).
  void SetMusicSource(bool loop, float volume) {
    musicLoop_ = loop;
    musicVolume_ = volume;
  }

  void PlayBGM(const std::string& url);
  void StopBGM();
  void StopAll();
  void PlaySound(const std::string& url);
  void PlayGunSound(const std::string& url);

  // A sound named once and played by handle, for what plays shot after shot: its
  // clip is found on first play (and again if the backend or the hooks change), never
  // looked up by name again. Handles belong to this manager; one from a manager
  // since dropped is not held and plays nothing.
  struct Sound {
    std::uint32_t index = 0;  // 0: none
    std::uint32_t manager = 0;
  };
  Sound Prepare(const std::string& url);
  Sound PrepareGunSound(const std::string& url) { return Prepare("sound/" + url); }
  bool Holds(Sound sound) const {
    return sound.index != 0 && sound.manager == serial_ && sound.index <= sounds_.size();
  }
  void Play(Sound sound);

  // The music clip last loaded; 0 = none.
  engine::ClipId bgmSoundChannel = 0;

 private:
  bool SoundOn() const;
  engine::IAudio* Audio() const { return hooks_.audio ? hooks_.audio() : nullptr; }
  engine::ClipId Load(engine::IAudio& audio, const std::string& path) const;

  struct Prepared {
    std::string path;
    engine::IAudio* audio = nullptr;  // the backend clip was loaded on; none = not yet
    engine::ClipId clip = 0;
  };
  void PlayAt(engine::IAudio& audio, engine::ClipId clip);

  Hooks hooks_;
  std::vector<Prepared> sounds_;
  std::uint32_t serial_;
  bool musicLoop_ = true;
  float musicVolume_ = 1.0f;
  static std::unique_ptr<SoundManager> ins_;
};

}  // namespace holdout
