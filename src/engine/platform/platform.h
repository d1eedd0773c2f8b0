#pragma once
// The platform seam: window and input pump, drawable size, full screen, refresh rate
// and swap interval, vibration, the private data folder and quit. Backends: SDL2 (desktop, later Android) and null (headless).
// The main loop owns the platform for the whole run and pumps it once per frame,
// before World::Frame; nothing else may pump events.
#include <filesystem>
#include <string>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "engine/platform/input.h"

namespace engine {

struct VibrationRequest {
  double gameTime = 0;
  int milliseconds = 0;
  bool delivered = false;  // a device actually rumbled
};

class IPlatform {
 public:
  virtual ~IPlatform() = default;
  // Moves pending OS events into `input` (pointer in engine screen space). Returns
  // false once the user or the OS asked to quit.
  virtual bool PumpEvents(Input& input) = 0;
  virtual glm::ivec2 DrawableSize() const = 0;
  virtual void Vibrate(int milliseconds, double gameTime) = 0;
  const std::vector<VibrationRequest>& vibrations() const { return vibrations_; }
  // Off where nobody reads the record (the game's own runs): it grows with every request.
  void SetRecordVibrations(bool on) { recordVibrations_ = on; }
  // The private data folder (created if missing); empty when none can be had.
  virtual std::filesystem::path PrefPath() = 0;
  virtual bool hasWindow() const { return false; }
  // Desktop full screen; nothing where there is no window.
  virtual void SetFullscreen(bool) {}
  virtual bool fullscreen() const { return false; }
  // The refresh rate of the display showing the window, in Hz; 0 when not known.
  virtual int DisplayRefreshRate() const { return 0; }
  // Display refreshes the swap waits for per frame (0: none). False when the driver
  // refuses; the swap then does not wait.
  virtual bool SetSwapInterval(int) { return false; }

 protected:
  std::vector<VibrationRequest> vibrations_;
  bool recordVibrations_ = true;
};

class NullPlatform final : public IPlatform {
 public:
  explicit NullPlatform(glm::ivec2 size = {640, 1136}, std::filesystem::path prefPath = {})
      : size_(size), prefPath_(std::move(prefPath)) {}
  bool PumpEvents(Input& input) override {
    input.SetScreenSize(size_);
    return !quit_;
  }
  glm::ivec2 DrawableSize() const override { return size_; }
  void SetSize(glm::ivec2 size) { size_ = size; }
  void Vibrate(int milliseconds, double gameTime) override {
    if (recordVibrations_) vibrations_.push_back({gameTime, milliseconds, false});
  }
  std::filesystem::path PrefPath() override { return prefPath_; }
  void RequestQuit() { quit_ = true; }

 private:
  glm::ivec2 size_;
  std::filesystem::path prefPath_;
  bool quit_ = false;
};

}  // namespace engine
