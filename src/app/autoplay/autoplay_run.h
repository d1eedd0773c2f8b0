#pragma once
// `holdout --autoplay N`: the bot plays N battles from the current save, one line per
// battle and a summary at the end. The run drives the World through the same
// FrameDriver as the automation runner: headless as fast as the machine goes at the
// fixed step, in a window at the screen's pace.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/autoplay_bot.h"
#include "app/main_loop.h"

namespace holdout::autoplay {

struct AutoplayLimits {
  int battles = 1;
  // Ends the run once this chapter is won (0: play `battles` battles).
  int untilChapter = 0;
  // Ends the run when one chapter is lost this many times in a row (0: never).
  int maxAttempts = 0;
  // A bot that has done nothing for this many game seconds is stuck: the run fails.
  double stuckSeconds = 180;
};

struct AutoplayResult {
  int exitCode = 0;
  std::string message;  // the summary, after a line on why the run stopped early
  std::vector<BattleRecord> records;
  std::int64_t frames = 0;
  double wallSeconds = 0;
  // For the soak, read between battles (as the battle after kMemoryMark, and the one
  // after the last, is set up): resident memory (kB) and the most it had been by then.
  long residentAtMark = 0, residentAtEnd = 0;
  long peakResidentAtMark = 0, peakResidentAtEnd = 0;
  size_t heapAtMark = 0, heapAtEnd = 0;  // bytes the allocator has handed out and not had back
};

inline constexpr size_t kMemoryMark = 20;

// Plays until the limits say stop. Each finished battle goes to `onRecord` as it ends.
AutoplayResult RunAutoplay(engine::World& world, FrameDriver& driver, const BotOptions& bot,
                           const AutoplayLimits& limits, const std::function<void(const BattleRecord&)>& onRecord);

// "autoplay: 5 battles, 5 won (5 first tries), 212.4 s of battle, 61 kills, ..."
std::string Summary(const std::vector<BattleRecord>& records, std::int64_t frames, double wallSeconds);

// The record as one CSV row and back (the balance report's children write these).
std::string RecordCsvHeader();
std::string RecordToCsv(const BattleRecord& r);
std::optional<BattleRecord> RecordFromCsv(const std::string& line);

}  // namespace holdout::autoplay
