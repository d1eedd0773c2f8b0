#pragma once
// The options a desktop player sets: aim sensitivity, the frame cap, battery saver and
// full screen. They live in their own small file, "options.json" in the data folder
// next to the save, and never in the save. One set per process, made on first use and
// dropped at every World teardown (RegisterPlatformModule registers the reset). The app
// loads it at start-up and applies it to the main loop, the renderer and the window;
// aiming reads the sensitivity; the settings panel changes values and calls Save.
//
// A missing file means the defaults. A broken or unknown one never stops the game: it
// falls back to the backup the last good write left, else to the defaults, and a
// single entry that cannot be used falls back to its default; each such fallback is a
// log line. Writes are atomic, as the save's are.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace holdout {

enum class FrameCap { Fps30, Fps60, Display };

class PlayerOptions {
 public:
  static constexpr const char* kFileName = "options.json";
  static constexpr int kFormatVersion = 1;
  static constexpr float kMinAimSensitivity = 0.25f;
  static constexpr float kMaxAimSensitivity = 4.f;
  static constexpr float kDefaultAimSensitivity = 1.f;
  // Battery saver: frames per second and the 3D scene's share of the screen's resolution.
  static constexpr int kBatterySaverFrameRate = 30;
  static constexpr float kBatterySaverRenderScale = 0.5f;
  // The rate of FrameCap::Display when the display does not say.
  static constexpr int kFallbackDisplayRate = 60;

  static PlayerOptions& Instance();
  static void ResetInstance();

  // Reads <dataDir>/options.json (see above). The folder is kept for Save.
  void Load(const std::filesystem::path& dataDir);
  // Writes the options atomically; false (and a log line) when that fails or no
  // folder was loaded. The previous file becomes the backup.
  bool Save();
  // Saves when anything changed since the last load or save.
  bool SaveIfChanged();
  const std::filesystem::path& file() const { return file_; }

  // Multiplies every aim input (stick, keys, pad, mouse), kMin..kMaxAimSensitivity.
  float aimSensitivity() const { return aimSensitivity_; }
  void SetAimSensitivity(float value);  // clamped; NaN is ignored
  FrameCap frameCap() const { return frameCap_; }
  void SetFrameCap(FrameCap cap);
  bool batterySaver() const { return batterySaver_; }
  void SetBatterySaver(bool on);
  bool fullScreen() const { return fullScreen_; }
  void SetFullScreen(bool on);

  // The frame rate to hold: the cap, the display's rate (`displayRate`, 0 when it
  // is not known) or battery saver's, whichever is lowest that applies.
  int TargetFrameRate(int displayRate) const;
  // The 3D scene's resolution as a share of the screen's.
  float renderScale() const { return batterySaver_ ? kBatterySaverRenderScale : 1.f; }
  // Changes whenever a value does, so appliers can tell they are behind.
  std::uint64_t revision() const { return revision_; }

  // The file's text, and the reverse: values read from `text` over the defaults,
  // every problem described in `problems`. `usable` is false when the text as a whole
  // cannot be used (not JSON, not an object, an unknown version).
  std::string ToJson() const;
  static PlayerOptions FromJson(std::string_view text, std::vector<std::string>* problems, bool* usable);

 private:
  void Changed() { ++revision_; }

  std::filesystem::path file_;
  float aimSensitivity_ = kDefaultAimSensitivity;
  FrameCap frameCap_ = FrameCap::Display;
  bool batterySaver_ = false;
  bool fullScreen_ = false;
  std::uint64_t revision_ = 0;
  std::uint64_t savedRevision_ = 0;
};

}  // namespace holdout
