#pragma once
// The engine log: stderr at a chosen level, an optional file in the data folder,
// and an in-memory capture that tests and the automation runner read. Process-wide;
// Init may be called again to change sinks. Texts are written byte for byte (UTF-8).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error, Off };

struct LogOptions {
  LogLevel stderrLevel = LogLevel::Info;
  std::filesystem::path file;  // empty = no file
  bool capture = true;
};

class Log {
 public:
  static void Init(const LogOptions& options);
  static void Debug(std::string_view text);
  static void Info(std::string_view text);
  static void Warn(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Every captured line (all levels), oldest first, and a cursor for "since last check".
  static std::vector<std::string> Captured();
  static size_t CaptureSize();
  static std::vector<std::string> CapturedSince(size_t mark);
  static void ClearCapture();
  static bool ParseLevel(std::string_view name, LogLevel* out);
};

}  // namespace engine
