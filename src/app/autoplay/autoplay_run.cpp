#include "app/autoplay/autoplay_run.h"

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/platform/memory.h"

namespace holdout::autoplay {
namespace {

// A figure of the process in kB from the kernel's status file ("VmRSS:" resident now,
// "VmHWM:" the most it has been); 0 when unknown.
long StatusKilobytes(std::string_view field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return 0;
}

// Frames the run plays on after its last battle for the set-up of the next one (two
// minutes of game time, more than the bot spends between battles).
constexpr int kMemoryTailFrames = 7200;

}  // namespace

AutoplayResult RunAutoplay(engine::World& world, FrameDriver& driver, const BotOptions& bot,
                           const AutoplayLimits& limits, const std::function<void(const BattleRecord&)>& onRecord) {
  AutoplayResult result;
  const auto started = std::chrono::steady_clock::now();
  AutoplayBot player(world, bot);
  // The memory figures are read between battles: at the release that sets up the battle
  // after the mark (and the one after the last), when the finished battle's objects,
  // its last corpses included, are gone and the next one's are not yet built. At a
  // record the battle may still stand behind its result (a defeat keeps its zombies).
  bool markPending = false, endPending = false;
  const auto readMark = [&] {
    result.residentAtMark = StatusKilobytes("VmRSS:");
    result.peakResidentAtMark = StatusKilobytes("VmHWM:");
    result.heapAtMark = mallinfo2().uordblks;
    markPending = false;
  };
  const auto readEnd = [&] {
    result.residentAtEnd = StatusKilobytes("VmRSS:");
    result.peakResidentAtEnd = StatusKilobytes("VmHWM:");
    result.heapAtEnd = mallinfo2().uordblks;
    endPending = false;
  };
  engine::SetFreedMemoryObserver([&] {
    if (markPending) readMark();
    if (endPending) readEnd();
  });
  // The observer reads this frame's locals: it goes with them, however the run ends.
  struct ObserverGuard {
    ~ObserverGuard() { engine::SetFreedMemoryObserver({}); }
  } observerGuard;
  int lostInARow = 0;
  bool done = false;
  while (!done) {
    player.BeforeFrame();
    const bool goOn = driver.Step();
    ++result.frames;
    for (BattleRecord& r : player.TakeFinished()) {
      if (onRecord) onRecord(r);
      lostInARow = r.won ? 0 : lostInARow + 1;
      const bool reached = limits.untilChapter > 0 && r.won && r.chapter >= limits.untilChapter;
      result.records.push_back(std::move(r));
      if (result.records.size() == kMemoryMark) markPending = true;
      if (reached || (limits.untilChapter <= 0 && static_cast<int>(result.records.size()) >= limits.battles))
        done = true;
      if (limits.maxAttempts > 0 && lostInARow >= limits.maxAttempts) {
        result.exitCode = 0;
        result.message = "autoplay: chapter " + std::to_string(result.records.back().chapter) + " lost " +
                         std::to_string(lostInARow) + " times in a row; stopping";
        done = true;
      }
    }
    if (done) break;
    if (!goOn) {
      result.exitCode = 1;
      result.message = "autoplay: the game quit after " + std::to_string(result.records.size()) + " battles";
      break;
    }
    if (player.idleSeconds() > limits.stuckSeconds) {
      result.exitCode = 1;
      result.message = "autoplay: the bot found nothing to do for " + std::to_string(int(limits.stuckSeconds)) +
                       " s of game time at frame " + std::to_string(world.frameCount());
      break;
    }
  }
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (result.records.size() >= kMemoryMark) {
    endPending = true;
    // Into the next battle's set-up; a run that stopped on an error, or never gets
    // there, reads its figures where it is.
    for (int f = 0; done && (markPending || endPending) && f < kMemoryTailFrames; ++f) {
      player.BeforeFrame();
      if (!driver.Step()) break;
      player.TakeFinished();
    }
    if (markPending) readMark();
    if (endPending) readEnd();
  }
  std::string summary = Summary(result.records, result.frames, result.wallSeconds);
  if (result.residentAtMark > 0) {
    char memory[320];
    std::snprintf(memory, sizeof memory,
                  "\nautoplay: between battles, resident memory %.1f MB after battle %zu, %.1f MB after battle %zu "
                  "(%+.1f%%), at most %.1f MB, %.1f MB; heap in use %.1f MB, %.1f MB (%+.1f%%)",
                  result.residentAtMark / 1024.0, kMemoryMark, result.residentAtEnd / 1024.0, result.records.size(),
                  100.0 * (result.residentAtEnd - result.residentAtMark) / result.residentAtMark,
                  result.peakResidentAtMark / 1024.0, result.peakResidentAtEnd / 1024.0, result.heapAtMark / 1048576.0,
                  result.heapAtEnd / 1048576.0,
                  100.0 * (static_cast<double>(result.heapAtEnd) - static_cast<double>(result.heapAtMark)) /
                      static_cast<double>(std::max<size_t>(result.heapAtMark, 1)));
    summary += memory;
  }
  result.message = result.message.empty() ? summary : result.message + "\n" + summary;
  return result;
}

std::string Summary(const std::vector<BattleRecord>& records, std::int64_t frames, double wallSeconds) {
  int won = 0, firstTries = 0, chaptersTried = 0, kills = 0, heads = 0, hearts = 0, items = 0;
  long long gold = 0, diamonds = 0;
  double seconds = 0;
  for (const BattleRecord& r : records) {
    won += r.won;
    if (r.attempt == 1) {
      ++chaptersTried;
      firstTries += r.won;
    }
    kills += r.kills;
    heads += r.headShots;
    hearts += r.heartsLost;
    items += r.itemsUsed;
    gold += r.gold;
    diamonds += r.diamonds;
    seconds += r.seconds;
  }
  char line[400];
  std::snprintf(line, sizeof line,
                "autoplay: %zu battles, %d won (%d of %d chapters on the first try), %.1f s of battle, %d kills, %d "
                "head shots, %d hearts lost, %d items, gold +%lld, diamonds +%lld; %lld frames in %.1f s (%.0f "
                "frames/s)",
                records.size(), won, firstTries, chaptersTried, seconds, kills, heads, hearts, items, gold, diamonds,
                static_cast<long long>(frames), wallSeconds, wallSeconds > 0 ? frames / wallSeconds : 0.0);
  return line;
}

std::string RecordCsvHeader() {
  return "chapter,attempt,won,seconds,kills,head_shots,hearts_lost,items_used,gold,diamonds,revived,gun,gun_level,"
         "next_upgrade_price,wallet_gold";
}

std::string RecordToCsv(const BattleRecord& r) {
  char line[256];
  std::snprintf(line, sizeof line, "%d,%d,%d,%.3f,%d,%d,%d,%d,%d,%d,%d,%s,%d,%d,%lld", r.chapter, r.attempt,
                r.won ? 1 : 0, r.seconds, r.kills, r.headShots, r.heartsLost, r.itemsUsed, r.gold, r.diamonds,
                r.revived ? 1 : 0, r.gun.c_str(), r.gunLevel, r.nextUpgradePrice, r.walletGold);
  return line;
}

std::optional<BattleRecord> RecordFromCsv(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) f.push_back(cell);
  if (f.size() != 15) return std::nullopt;
  try {
    BattleRecord r;
    r.chapter = std::stoi(f[0]);
    r.attempt = std::stoi(f[1]);
    r.won = f[2] == "1";
    r.seconds = std::stod(f[3]);
    r.kills = std::stoi(f[4]);
    r.headShots = std::stoi(f[5]);
    r.heartsLost = std::stoi(f[6]);
    r.itemsUsed = std::stoi(f[7]);
    r.gold = std::stoi(f[8]);
    r.diamonds = std::stoi(f[9]);
    r.revived = f[10] == "1";
    r.gun = f[11];
    r.gunLevel = std::stoi(f[12]);
    r.nextUpgradePrice = std::stoi(f[13]);
    r.walletGold = std::stoll(f[14]);
    return r;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace holdout::autoplay
