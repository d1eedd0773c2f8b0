/*
 * Plays clips through SDL_mixer, with channel 0 for music and the other channels for one-shots.
 * Calls that load, play or adjust sound begin with Update, which acts on flags raised by the event
 * watch, so the device is closed and reopened on the caller's thread. Clip records and the last
 * music request outlive the device, while decoded chunks do not: Close frees them and ChunkOf
 * decodes them again when next needed.
 */
#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int kMusicChannel = 0;
int Volume(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

OneShotPlacement PlaceOneShot(glm::vec3 listener, glm::vec3 source) {
  const glm::vec3 d = source - listener;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  OneShotPlacement p;
  // Straight above or below: no direction to speak of, keep it centred.
  if (flat > 1e-4f) {
    // x comes first so that +Z is 0 and +X is 90. A source towards -X gives -90, which the next
    // line wraps to 270.
    const float degrees = std::atan2(d.x, d.z) * 57.29578f;
    p.angle = (int(std::lround(degrees)) + 360) % 360;
  }
  const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Height counts here, unlike in the angle. A source 30 units away gives 127.5, rounded to 128;
  // from 60 units on it stays at 255.
  p.distance = std::clamp(int(std::lround(dist / kAudibleDistance * 255.f)), 0, 255);
  return p;
}

SdlAudio::SdlAudio(SdlAudioOptions options) : options_(std::move(options)) {
  // Must come before the audio subsystem starts, since that is when SDL picks its driver.
  if (!options_.driver.empty())
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options_.driver.c_str(), SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0) {
    sdlStarted_ = true;
    SDL_AddEventWatch(&SdlAudio::OnEvent, this);
  }
  Open();
}

SdlAudio::~SdlAudio() {
  Close();
  if (sdlStarted_) {
    SDL_DelEventWatch(&SdlAudio::OnEvent, this);
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
  }
}

int SdlAudio::OnEvent(void* self, SDL_Event* e) {
  // May run on SDL's audio thread: only raise a flag.
  if (e->type == SDL_AUDIODEVICEREMOVED && !e->adevice.iscapture) static_cast<SdlAudio*>(self)->deviceLost_.store(true);
  if (e->type == SDL_AUDIODEVICEADDED && !e->adevice.iscapture) static_cast<SdlAudio*>(self)->deviceAdded_.store(true);
  return 0;
}

bool SdlAudio::Open() {
  if (!sdlStarted_ || Mix_OpenAudio(options_.frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (!reportedSilence_) {
      Log::Warn(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
      reportedSilence_ = true;
    }
    open_ = false;
    return false;
  }
  open_ = true;
  Mix_AllocateChannels(std::max(2, options_.mixChannels));
  // Keeps channel 0 out of the search made by Mix_PlayChannel(-1), so a one-shot cannot take the
  // music's place. The minimum of two channels above leaves at least one for effects.
  Mix_ReserveChannels(1);
  return true;
}

void SdlAudio::Close() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  // Freed only after every channel is halted. The failed flags stay set, so a clip that could not
  // be decoded is not tried again after a reopen.
  for (Clip& c : clips_) {
    if (c.chunk) Mix_FreeChunk(c.chunk);
    c.chunk = nullptr;
  }
  Mix_CloseAudio();
  open_ = false;
}

void SdlAudio::Update() {
  // Reads and clears in one step, so a removal reported after this point is kept for the next
  // call.
  const bool lost = deviceLost_.exchange(false);
  // SDL announces every device, the open one included: only a silent backend cares.
  const bool added = deviceAdded_.exchange(false) && !open_;
  if (!lost && !added) return;
  if (lost) {
    Log::Warn("audio: the sound device went away; reopening it");
    Close();
    reportedSilence_ = false;
  } else {
    Log::Info("audio: a sound device appeared; opening it");
  }
  ++reopens_;
  // The music starts again from its beginning. If Open fails, musicOn_ stays set and the next
  // device to open picks the music up.
  if (Open() && musicOn_) PlayMusic(musicClip_, musicLoop_, musicVolume_);
}

Mix_Chunk* SdlAudio::ChunkOf(ClipId id) {
  if (id == 0 || id > clips_.size() || !open_) return nullptr;
  Clip& c = clips_[id - 1];
  if (!c.chunk && !c.failed) {
    c.chunk = Mix_LoadWAV(c.filePath.c_str());
    if (!c.chunk) {
      c.failed = true;
      Log::Error("audio: clip \"" + c.resourcePath + "\" could not be decoded: " + Mix_GetError());
    }
  }
  return c.chunk;
}

ClipId SdlAudio::LoadClip(const std::string& resourcePath, const std::string& filePath) {
  Update();
  // A known path keeps its first file; filePath is not looked at again.
  if (auto it = byPath_.find(resourcePath); it != byPath_.end()) return clips_[it->second - 1].failed ? 0 : it->second;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath, ec)) {
    Log::Error("audio: clip \"" + resourcePath + "\" has no file at \"" + filePath + "\"");
    return 0;
  }
  clips_.push_back({resourcePath, filePath, nullptr, false});
  const auto id = ClipId(clips_.size());
  byPath_.emplace(resourcePath, id);
  // Decoded now when a device is open; a silent backend decodes once a device returns.
  if (open_ && !ChunkOf(id)) return 0;
  return id;
}

void SdlAudio::ApplyMusicVolume() {
  if (open_) Mix_Volume(kMusicChannel, musicMuted_ ? 0 : Volume(musicVolume_));
}

void SdlAudio::PlayMusic(ClipId clip, bool loop, float volume) {
  Update();
  // Stored before the device is checked, so music requested while silent starts once a device
  // opens.
  musicClip_ = clip;
  musicLoop_ = loop;
  musicVolume_ = volume;
  musicOn_ = clip != 0;
  Mix_Chunk* chunk = ChunkOf(clip);
  if (!chunk) return;
  ApplyMusicVolume();
  // Loop count -1 repeats without end and 0 plays once. Using the fixed channel replaces whatever
  // music was playing there.
  Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0);
}

void SdlAudio::StopMusic() {
  Update();
  musicOn_ = false;
  if (open_) Mix_HaltChannel(kMusicChannel);
}

void SdlAudio::SetMusicVolume(float volume) {
  Update();
  musicVolume_ = volume;
  ApplyMusicVolume();
}

void SdlAudio::SetMusicMuted(bool muted) {
  Update();
  musicMuted_ = muted;
  ApplyMusicVolume();
}

void SdlAudio::PlayOneShot(ClipId clip, glm::vec3 position, float volume) {
  Update();
  Mix_Chunk* chunk = ChunkOf(clip);
  if (!chunk) return;
  const int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) return;  // every channel busy: this one is dropped
  // Set for each play, because a mixer channel keeps the volume of its previous sound.
  Mix_Volume(channel, Volume(volume));
  // Placed once, from the listener's position at this moment; later movement does not shift a
  // sound already playing.
  const OneShotPlacement p = PlaceOneShot(listener_, position);
  Mix_SetPosition(channel, Sint16(p.angle), Uint8(p.distance));
}

void SdlAudio::SetListener(glm::vec3 position) {
  Update();
  listener_ = position;
}

bool SdlAudio::musicPlaying() const { return open_ && Mix_Playing(kMusicChannel) != 0; }

int SdlAudio::oneShotsPlaying() const {
  if (!open_) return 0;
  return Mix_Playing(-1) - (Mix_Playing(kMusicChannel) ? 1 : 0);
}

}  // namespace engine
