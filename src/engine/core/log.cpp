/*
 * Sends each text through one mutex-guarded state that holds the spdlog logger and the captured
 * lines. Init builds the logger; a Write that comes first builds one from default options. Level
 * filtering happens in the sinks, while the capture takes texts of any level. Readers get copies
 * made under the lock, so later writes do not disturb them.
 */
#include "engine/core/log.h"

#include <mutex>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::vector<std::string> captured;
  bool capture = true;
};

LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Off: return spdlog::level::off;
  }
  return spdlog::level::info;
}

// Runs with the state's mutex held, so it must not call Log: the mutex is not recursive.
std::shared_ptr<spdlog::logger> MakeLogger(const LogOptions& o) {
  auto err = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  // The threshold sits on the sink, not the logger: with stderr at Warn, an Info line still
  // reaches the file.
  err->set_level(ToSpd(o.stderrLevel));
  std::vector<spdlog::sink_ptr> sinks{err};
  if (!o.file.empty()) {
    try {
      // The true argument truncates, so each Init that names this file starts it empty.
      auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(o.file.string(), true);
      file->set_level(spdlog::level::debug);
      sinks.push_back(file);
    } catch (const spdlog::spdlog_ex& e) {
      // Written straight to the sink because the logger does not exist yet; logging then goes on
      // with stderr alone.
      err->log(
          spdlog::details::log_msg("holdout", spdlog::level::warn, std::string("log file not opened: ") + e.what()));
    }
  }
  auto logger = std::make_shared<spdlog::logger>("holdout", sinks.begin(), sinks.end());
  logger->set_level(spdlog::level::debug);
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  // Flushes after every line, so the file is current even if the process dies.
  logger->flush_on(spdlog::level::debug);
  return logger;
}

}  // namespace

void Log::Init(const LogOptions& options) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.logger = MakeLogger(options);
  s.capture = options.capture;
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.logger) s.logger = MakeLogger(LogOptions{});
  // The text is passed as an argument, not as the format, so braces in it are printed as they are.
  s.logger->log(ToSpd(level), "{}", text);
  if (s.capture) s.captured.emplace_back(text);
}

void Log::Debug(std::string_view t) { Write(LogLevel::Debug, t); }
void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warn(std::string_view t) { Write(LogLevel::Warn, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }

std::vector<std::string> Log::Captured() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.captured;
}

size_t Log::CaptureSize() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.captured.size();
}

std::vector<std::string> Log::CapturedSince(size_t mark) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // A mark left over from before ClearCapture can lie past the end. With 5 lines captured, mark 3
  // gives the last two and mark 5 gives none.
  if (mark >= s.captured.size()) return {};
  return {s.captured.begin() + static_cast<std::ptrdiff_t>(mark), s.captured.end()};
}

void Log::ClearCapture() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.captured.clear();
}

// Matches exact lower-case names; `out` is left untouched when the name is unknown.
bool Log::ParseLevel(std::string_view name, LogLevel* out) {
  struct Entry {
    std::string_view name;
    LogLevel level;
  };
  static constexpr Entry kLevels[] = {{"debug", LogLevel::Debug},
                                      {"info", LogLevel::Info},
                                      {"warn", LogLevel::Warn},
                                      {"error", LogLevel::Error},
                                      {"off", LogLevel::Off}};
  for (const auto& e : kLevels)
    if (e.name == name) {
      *out = e.level;
      return true;
    }
  return false;
}

}  // namespace engine
