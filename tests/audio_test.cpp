// The SDL2_mixer backend on SDL's dummy device (heard by nobody, but mixed) and with
// no device at all; one-shot placement relative to the listener.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <fstream>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/core/log.h"
#include "sdl_test_env.h"
#include "test_world.h"

namespace {

using engine::SdlAudio;

// A mono 16-bit PCM tone of `seconds`.
void WriteWav(const std::filesystem::path& file, double seconds) {
  // A length of 2.0 gives 44100 samples, which is 88200 bytes of audio after the 44-byte header.
  const int rate = 22050;
  const auto samples = std::uint32_t(rate * seconds);
  std::ofstream out(file, std::ios::binary);
  // Both helpers copy the integer's bytes as they lie in memory. WAV fields are little-endian, so
  // the header comes out right because the host is little-endian too.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk
  // and 8 of the data chunk's header make 36, then two bytes for each sample.
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  // A sawtooth of 50 samples a cycle, so 441 Hz, climbing from -15000 to 14400. The subtraction
  // runs in unsigned arithmetic and wraps for small i; the cast to 16 bits brings back the
  // negative value.
  for (std::uint32_t i = 0; i < samples; ++i) u16(std::uint16_t(std::int16_t((i % 50) * 600 - 15000)));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    holdout::testing::UseHermeticSdl();
    engine::Log::Init({engine::LogLevel::Error, {}, true});
    // CountLogged checks exact counts, so lines captured by an earlier test must not be left in.
    engine::Log::ClearCapture();
    dir_ = holdout::testing::MakeTempDir("audio");
    tone_ = dir_ / "tone.wav";
    // Two seconds keep a one-shot sounding while a test counts the busy channels.
    WriteWav(tone_, 2.0);
    std::ofstream(dir_ / "broken.wav") << "RIFF but not a sound";
  }
  void TearDown() override {
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Counts the lines that hold the text, so a line naming it twice still counts once.
  static size_t CountLogged(const std::string& part) {
    size_t n = 0;
    for (const std::string& line : engine::Log::Captured()) n += line.find(part) != std::string::npos;
    return n;
  }
  std::filesystem::path dir_, tone_;
};

TEST_F(AudioTest, ClipsAreDecodedOnceAndBadFilesGiveNoClip) {
  SdlAudio audio({"dummy"});
  ASSERT_FALSE(audio.silent());
  const engine::ClipId a = audio.LoadClip("sound/tone", tone_.string());
  EXPECT_NE(a, 0u);
  // The path does not exist, so the same id can only come from the name given first.
  EXPECT_EQ(audio.LoadClip("sound/tone", "/elsewhere/ignored.wav"), a) << "cached by resource path";
  EXPECT_EQ(audio.LoadClip("sound/missing", (dir_ / "missing.wav").string()), 0u);
  EXPECT_EQ(audio.LoadClip("sound/broken", (dir_ / "broken.wav").string()), 0u);
  EXPECT_EQ(audio.LoadClip("sound/broken", (dir_ / "broken.wav").string()), 0u);
  EXPECT_EQ(CountLogged("sound/broken"), 1u) << "a bad clip is reported once";
}

TEST_F(AudioTest, MusicPlaysStopsAndKeepsPlayingWhenMuted) {
  SdlAudio audio({"dummy"});
  const engine::ClipId music = audio.LoadClip("sound/music", tone_.string());
  audio.PlayMusic(music, true, 0.8f);
  EXPECT_TRUE(audio.musicPlaying());
  audio.SetMusicMuted(true);
  EXPECT_TRUE(audio.musicPlaying()) << "muting silences without stopping";
  audio.SetMusicVolume(0.2f);
  audio.StopMusic();
  EXPECT_FALSE(audio.musicPlaying());
  audio.PlayMusic(0, true, 1.f);
  EXPECT_FALSE(audio.musicPlaying()) << "no clip, no music";
}

TEST_F(AudioTest, OneShotsUseFreeChannelsBesideTheMusic) {
  SdlAudio audio({"dummy", 44100, 4});
  const engine::ClipId clip = audio.LoadClip("sound/shot", tone_.string());
  audio.PlayMusic(clip, true, 1.f);
  audio.SetListener({0, 0, 0});
  // The farthest shot lies about 6.4 units away, well inside the 60 units of hearing, so shots
  // four and five are lost for want of a channel and not for distance.
  for (int i = 0; i < 5; ++i) audio.PlayOneShot(clip, {float(i), 0, 5}, 1.f);
  EXPECT_EQ(audio.oneShotsPlaying(), 3) << "three channels beside the music; extra shots are dropped";
  EXPECT_TRUE(audio.musicPlaying()) << "effects never take the music channel";
}

TEST_F(AudioTest, NoDeviceMeansSilenceReportedOnce) {
  SdlAudio audio({"no-such-driver"});
  EXPECT_TRUE(audio.silent());
  const engine::ClipId clip = audio.LoadClip("sound/tone", tone_.string());
  EXPECT_NE(clip, 0u) << "the clip exists; it is just not heard";
  audio.PlayMusic(clip, true, 1.f);
  audio.PlayOneShot(clip, {1, 2, 3}, 1.f);
  audio.SetMusicMuted(true);
  audio.StopMusic();
  EXPECT_FALSE(audio.musicPlaying());
  EXPECT_EQ(CountLogged("no sound device"), 1u);
}

TEST_F(AudioTest, LostDeviceIsReopenedAndMusicResumes) {
  SdlAudio audio({"dummy"});
  const engine::ClipId music = audio.LoadClip("sound/music", tone_.string());
  audio.PlayMusic(music, true, 1.f);
  // The queue takes a copy of the event, and nothing happens until Update reads it. An iscapture
  // of 0 marks a playback device.
  SDL_Event e{};
  e.type = SDL_AUDIODEVICEREMOVED;
  e.adevice.iscapture = 0;
  SDL_PushEvent(&e);
  audio.Update();
  EXPECT_EQ(audio.reopenCount(), 1);
  EXPECT_FALSE(audio.silent());
  EXPECT_TRUE(audio.musicPlaying()) << "music that was on comes back";
  // The id was handed out before the device was lost and must still work on the new one.
  audio.PlayOneShot(music, {0, 0, 1}, 1.f);
  EXPECT_EQ(audio.oneShotsPlaying(), 1) << "clips decode again for the new device";
  // SDL's queue is shared by the whole process, so a leftover event could reach a later test.
  SDL_FlushEvent(SDL_AUDIODEVICEREMOVED);
}

TEST_F(AudioTest, DeviceAppearingAfterASilentStartIsOpenedAndMusicStarts) {
  // SDL's disk device records to a file: in a folder that does not exist yet it
  // cannot open, while SDL's audio itself is up and watching for devices.
  const std::filesystem::path out = dir_ / "later" / "mix.raw";
  ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "1", 1);
  SdlAudio audio({"disk"});
  ASSERT_TRUE(audio.silent()) << "the disk device should not open into a missing folder";
  const engine::ClipId music = audio.LoadClip("sound/music", tone_.string());
  audio.PlayMusic(music, true, 1.f);
  EXPECT_FALSE(audio.musicPlaying());

  SDL_Event added{};
  added.type = SDL_AUDIODEVICEADDED;
  added.adevice.iscapture = 1;
  SDL_PushEvent(&added);
  audio.Update();
  EXPECT_TRUE(audio.silent()) << "a new microphone is not a way to play";

  // Creating the folder removes the one obstacle to opening the disk device, so the next playback
  // event can succeed.
  std::filesystem::create_directories(out.parent_path());
  added.adevice.iscapture = 0;
  SDL_PushEvent(&added);
  audio.Update();
  EXPECT_FALSE(audio.silent());
  EXPECT_EQ(audio.reopenCount(), 1);
  EXPECT_TRUE(audio.musicPlaying()) << "the music asked for while silent starts";
  EXPECT_EQ(CountLogged("no sound device"), 1u);

  SDL_PushEvent(&added);
  audio.Update();
  EXPECT_EQ(audio.reopenCount(), 1) << "another device while one is open changes nothing";
  SDL_FlushEvent(SDL_AUDIODEVICEADDED);
  ::unsetenv("SDL_DISKAUDIOFILE");
  ::unsetenv("SDL_DISKAUDIODELAY");
}

TEST(OneShotPlacement, AngleAndDistanceFromTheListener) {
  struct Case {
    const char* name;
    glm::vec3 source;
    int angle;
    int distance;
  };
  // The listener stands away from the origin, so a placement that forgot to subtract its position
  // would fail the rows.
  const glm::vec3 listener{10, 1, 10};
  // Angles run clockwise from +z, with +x at 90. Distance scales 60 units onto 0 to 255: 30 units
  // give 127.5, rounded to 128, and 490 units are capped at 255.
  const Case cases[] = {
      {"ahead", {10, 1, 40}, 0, 128},  // 30 of 60 units
      {"right", {40, 1, 10}, 90, 128},        {"behind", {10, 1, -20}, 180, 128},
      {"left", {-20, 1, 10}, 270, 128},       {"overhead", {10, 31, 10}, 0, 128},  // no direction on the ground plane
      {"at the listener", {10, 1, 10}, 0, 0}, {"beyond hearing", {10, 1, 500}, 0, 255},
  };
  for (const Case& c : cases) {
    const engine::OneShotPlacement p = engine::PlaceOneShot(listener, c.source);
    EXPECT_EQ(p.angle, c.angle) << c.name;
    EXPECT_EQ(p.distance, c.distance) << c.name;
  }
}

}  // namespace
