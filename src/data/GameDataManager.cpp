/*
 * Keeps the player state in memory and mirrors it to one JSON file. Loading takes the file or its
 * backup, repairs it against the config tables, or builds a first-run record; then it applies due
 * resets, starts the minute clock and writes the result. Changes such as AddGold or UpgradeGun
 * edit gameSave first and then write the whole record through SaveLocalData. Everything besides
 * the record itself (listeners, battle link, error texts, timer) sits in one Holder reached
 * through H(). The tables must be loaded before LoadLocalData, and Reset drops the state without
 * writing it.
 */
#include "data/GameDataManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/ConfigManager.h"
#include "data/SaveFile.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/time/device_clock.h"
#include "engine/time/timers.h"

namespace holdout {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveFileName = "GameSave.txt";
// The family a first run unlocks, and the one RepairAgainstTables falls back to when no known gun
// is left.
constexpr const char* kFirstGunFamily = "R1895";
// Slot i of missionArray holds the mission of type i + 1, so slots 0 to 4 stand for types 1 to 5.
// The repair and MissionAddProgress both rely on this.
constexpr int kMissionKinds = 5;
// No play reaches a million chapters, check-ins or revives, and the game counts one past
// each of them: a count above this came from an edit and would overflow.
constexpr int kCountCeiling = 1000000;
// The login gift's wait from one claim to the next.
constexpr int kGiftWaitSeconds = 300;

// Reset assigns a fresh Holder over this one, so a new field is cleared at teardown as long as it
// has a default here.
struct Holder {
  std::vector<std::pair<GameDataManager::ListenerId, std::function<void()>>> listeners;
  GameDataManager::ListenerId nextListener = 1;
  // Borrowed, not owned: whoever registers it must clear it before it goes away.
  IBattleLink* link = nullptr;
  bool firstRun = false;
  // Stays false until LoadLocalData has a complete record; MinuteTick does nothing before that.
  bool loaded = false;
  std::string lastSaveError;
  std::string loadNotice;
  // Unset means the World's data folder, looked up again at each use.
  std::optional<fs::path> folder;
  // Set when a damaged save could not be moved aside: writing would destroy it.
  std::string writesBlocked;
  engine::TimerHandle clock;
};

// A function-local static is built at first use, so callers do not depend on the order in which
// static objects are initialised.
Holder& H() {
  static Holder h;
  return h;
}

// Resets, file stamps and the gift's wait all take their time from here, so they agree on one
// clock.
engine::DateTime Now() {
  if (auto* clock = engine::DeviceClock::Current()) return clock->Now();
  static engine::DeviceClock real;  // no World: the device's own clock
  return real.Now();
}

ConfigManager& Tables() { return ConfigManager::Instance(); }

// Midnight of the Monday that begins the calendar week of `day`.
engine::DateTime WeekStart(const engine::DateTime& day) { return day.Date().AddDays(-((day.DayOfWeek() + 6) % 7)); }

std::shared_ptr<GunConfig> GunById(int id) { return Tables().GetGunConfigByID(id); }

// Adds in 64 bits and clamps back to int, since signed int overflow is undefined. For example
// 2147483000 + 1000 gives 2147483647 rather than a negative balance.
int SaturatingAdd(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// File-name stamp for set-aside copies; colons are avoided so the names travel well.
std::string Stamp(const engine::DateTime& t) {
  // A four-digit year gives 15 characters: eight for the date, a dash and six for the time. The
  // zero padding makes the names sort by time.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                t.Second());
  return buf;
}

// FNV-1a, 64 bits, in 16 hex digits.
std::string Fingerprint(const std::string& text) {
  const std::uint64_t h = engine::HashBytes(engine::kHashSeed, text.data(), text.size());
  // Sixteen digits and the terminating zero.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// True for an empty text too, because the search then finds nothing. A blank file would also fail
// to parse; testing it first gives the player a clearer reason.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Logs the line and also adds it to the notice LoadNotice returns, one line per event.
void Notify(std::string line) {
  engine::Log::Warn(line);
  if (!H().loadNotice.empty()) H().loadNotice += "\n";
  H().loadNotice += line;
}

// A record with construction defaults that refers to the tables' shared collections.
GameSave NewSave() {
  GameSave s;
  // The JSON reader skips this list, so a loaded save gets its check points from this line alone.
  s.CheckPointArray = Tables().checkPointArry;
  s.tomorrowGiftDic = Tables().tomorrowGiftDic;
  return s;
}

// One usable file: the record read from it, plus its path and raw text, which LoadLocalData needs
// to keep a copy of the original when repairs were made.
struct Stored {
  GameSave save;
  fs::path source;
  std::string text;
  std::vector<std::string> repairs;
};

// The save file, else its backup; each one that cannot be used is moved aside first
// so that no later write can replace it.
std::optional<Stored> ReadStored(const fs::path& file) {
  // Taken once, so the save and its backup carry the same stamp when both are set aside.
  const std::string stamp = Stamp(Now());
  const fs::path candidates[] = {file, savefile::BackupPath(file)};
  for (const fs::path& path : candidates) {
    savefile::ReadResult r = savefile::ReadAll(path);
    // A missing file is no damage: it is passed over without a notice, and when both are missing
    // the caller begins a first run.
    if (r.status == savefile::ReadStatus::Missing) continue;
    std::string reason;
    if (r.status == savefile::ReadStatus::Unreadable) {
      reason = r.error;
    } else if (IsBlank(r.text)) {
      reason = "it is empty";
    } else {
      // With exceptions turned off, a syntax error comes back as a discarded value, which is
      // tested below.
      auto j = nlohmann::ordered_json::parse(r.text, nullptr, false);
      Stored st;
      // The record must hold its defaults before reading, because keys missing from the file leave
      // the values found here.
      st.save = NewSave();
      if (!j.is_discarded() && GameSaveFromJson(j, st.save, &st.repairs)) {
        st.source = path;
        st.text = std::move(r.text);
        if (path != file) Notify("The save was restored from its backup " + path.filename().string());
        return st;
      }
      reason = j.is_discarded() ? "it is not valid JSON" : "it does not hold a save object";
    }
    fs::path moved;
    std::string error;
    if (savefile::SetAside(path, "corrupt-" + stamp, &moved, &error)) {
      Notify("The save " + path.filename().string() + " could not be used (" + reason + "); it was kept as " +
             moved.filename().string());
    } else {
      // SaveLocalData refuses to write while this is set. The loop still goes on to the backup, so
      // the game may continue from that, but its progress stays in memory until a later
      // LoadLocalData clears the block.
      H().writesBlocked = "the damaged save " + path.string() + " could not be moved aside (" + error + ")";
      engine::Log::Error("Saving is off: " + H().writesBlocked);
      Notify("The save " + path.filename().string() + " could not be used (" + reason +
             ") nor moved aside; progress will not be saved this session");
    }
  }
  return std::nullopt;
}

// Values the rest of the game indexes by or looks up, brought back within what the
// tables know. Each change is described in repairs.
void RepairAgainstTables(GameSave& s, std::vector<std::string>& repairs) {
  // The order of the steps below matters: the gun list is settled before the guns in use are
  // compared with it, and currPushLevel is brought into range before CurrentChapter picks missions
  // by it. CurrentChapter reads gameSave and not s, so the record passed in must be gameSave
  // itself.
  std::vector<int> known;
  for (int id : s.myGunsID) {
    if (GunById(id))
      known.push_back(id);
    else
      repairs.push_back("myGunsID held the unknown gun id " + std::to_string(id) + "; dropped");
  }
  s.myGunsID = std::move(known);
  // Gives a player without a known gun the first row of the starting family; if the table lacks
  // that family the list stays empty.
  if (s.myGunsID.empty()) {
    const auto* family = Tables().GetGunConfigArrayByName(kFirstGunFamily);
    if (family && !family->empty() && family->front()) {
      s.myGunsID.push_back(family->front()->id);
      repairs.push_back("myGunsID held no gun; the first gun " + std::to_string(family->front()->id) +
                        " was given back");
    }
  }
  // Zero stands for no gun chosen, so it is not looked up.
  if (s.selectedGunId != 0 && !GunById(s.selectedGunId)) {
    repairs.push_back("selectedGunId held the unknown gun id " + std::to_string(s.selectedGunId) + "; set to 0");
    s.selectedGunId = 0;
  }
  for (size_t i = 0; i < s.NowHaveGuns.size(); ++i) {
    if (s.NowHaveGuns[i] != 0 && !GunById(s.NowHaveGuns[i])) {
      repairs.push_back("NowHaveGuns[" + std::to_string(i) + "] held the unknown gun id " +
                        std::to_string(s.NowHaveGuns[i]) + "; set to 0");
      // The slot is zeroed and not erased, which keeps the other guns in their positions.
      s.NowHaveGuns[i] = 0;
    }
  }

  const auto& items = Tables().combatItemArray;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i < s.combatItemConfigArray.size() && s.combatItemConfigArray[i]) continue;
    if (!items[i]) continue;
    // A copy, because setting the count on the table's own row would change the table.
    auto row = std::make_shared<CombatItemConfig>(*items[i]);
    // The repair restores the item but does not hand out the count the table's row may carry.
    row->count = 0;
    if (i < s.combatItemConfigArray.size())
      s.combatItemConfigArray[i] = row;
    else
      s.combatItemConfigArray.push_back(row);
    repairs.push_back("combatItemConfigArray[" + std::to_string(i) + "] was missing; item " + std::to_string(row->id) +
                      " added with count 0");
  }

  // Counts that screens use as positions or price steps.
  struct Floor {
    const char* name;
    // Points into the save, so the loops below change the record directly.
    int* value;
    int bound;  // the least or the most it may hold
  };
  // The least values. currPushLevel starts at 1 because CurrentChapter uses position currPushLevel
  // - 1; a stored -3 becomes 1, the first chapter.
  const Floor floors[] = {
      {"currPushLevel", &s.currPushLevel, 1},         {"resurrectionCount", &s.resurrectionCount, 1},
      {"todayRewardCount", &s.todayRewardCount, 1},   {"CheckInNum", &s.CheckInNum, 0},
      {"todayTotalMission", &s.todayTotalMission, 0},
  };
  for (const auto& f : floors) {
    if (*f.value >= f.bound) continue;
    repairs.push_back(std::string(f.name) + " held " + std::to_string(*f.value) + "; set to " +
                      std::to_string(f.bound));
    *f.value = f.bound;
  }
  // Past the chapter table is real progress (the last row is played again), so only what
  // no play reaches is brought down.
  const Floor ceilings[] = {{"currPushLevel", &s.currPushLevel, kCountCeiling},
                            {"resurrectionCount", &s.resurrectionCount, kCountCeiling},
                            {"todayRewardCount", &s.todayRewardCount, kCountCeiling},
                            {"CheckInNum", &s.CheckInNum, kCountCeiling}};
  // A level of 5000000 comes down to 1000000, while level 300 with a table of 200 chapters is left
  // as it is.
  for (const auto& f : ceilings) {
    if (*f.value <= f.bound) continue;
    repairs.push_back(std::string(f.name) + " held " + std::to_string(*f.value) + "; set to " +
                      std::to_string(f.bound));
    *f.value = f.bound;
  }

  // The gift never waits longer than from one claim to the next; a time more than a day
  // past that (more than a clock or time zone change explains) cannot be shown as a
  // countdown and would hold the gift back for good. A claim starts the same wait, so
  // nothing is gained by it.
  const engine::DateTime now = Now();
  // The limit is 300 + 86400 = 86700 seconds from now. A time 23 hours ahead (82800 seconds) is
  // kept; one two days ahead is cut to 300 seconds from now.
  if (s.todayReward_NextTime > now.AddSeconds(kGiftWaitSeconds + 24 * 3600)) {
    const engine::DateTime wait = now.AddSeconds(kGiftWaitSeconds);
    repairs.push_back("todayReward_NextTime held " + engine::FormatDateTime(s.todayReward_NextTime) +
                      ", beyond the gift's wait; set to " + engine::FormatDateTime(wait));
    s.todayReward_NextTime = wait;
  }

  // Balances and stocks below zero are no one's to spend; screens show them as counts.
  const Floor wallet[] = {{"gold", &s.gold, 0}, {"diamond", &s.diamond, 0}};
  for (const auto& f : wallet) {
    if (*f.value >= f.bound) continue;
    repairs.push_back(std::string(f.name) + " held " + std::to_string(*f.value) + "; set to 0");
    *f.value = f.bound;
  }
  for (size_t i = 0; i < s.combatItemConfigArray.size(); ++i) {
    const auto& row = s.combatItemConfigArray[i];
    if (!row || row->count >= 0) continue;
    repairs.push_back("combatItemConfigArray[" + std::to_string(i) + "].count held " + std::to_string(row->count) +
                      "; set to 0");
    // By now the rows are the save's own, made by the reader or copied above, so this does not
    // reach the table.
    row->count = 0;
  }

  // Guns in use must be guns the player owns.
  const auto owned = [&](int id) { return std::find(s.myGunsID.begin(), s.myGunsID.end(), id) != s.myGunsID.end(); };
  // Catches an id that the table knows but myGunsID does not hold; unknown ids were already set to
  // 0 above.
  if (s.selectedGunId != 0 && !owned(s.selectedGunId)) {
    repairs.push_back("selectedGunId held the unowned gun " + std::to_string(s.selectedGunId) + "; set to 0");
    s.selectedGunId = 0;
  }
  for (size_t i = 0; i < s.NowHaveGuns.size(); ++i) {
    if (s.NowHaveGuns[i] == 0 || owned(s.NowHaveGuns[i])) continue;
    repairs.push_back("NowHaveGuns[" + std::to_string(i) + "] held the unowned gun " +
                      std::to_string(s.NowHaveGuns[i]) + "; set to 0");
    s.NowHaveGuns[i] = 0;
  }

  // A mission the table does not know, or in another type's place, is replaced by the
  // table's mission of its place's type (progress lives in the save's counters).
  for (size_t i = 0; i < s.missionArray.size() && i < static_cast<size_t>(kMissionKinds); ++i) {
    const auto& m = s.missionArray[i];
    if (!m) continue;
    const auto type = static_cast<EMissionType>(i + 1);
    bool known = false;
    // Searches only the missions of the type that belongs in this slot, so a known mission of
    // another type also counts as unknown here.
    for (const auto& row : Tables().GetMissionArrayByType(type)) known = known || (row && row->id == m->id);
    if (known && m->type == type) continue;
    repairs.push_back("missionArray[" + std::to_string(i) + "] held mission " + std::to_string(m->id) +
                      (known ? " of another type" : ", which the table does not have") + "; replaced");
    // An empty slot is filled by the block below, together with slots that were missing from the
    // start.
    s.missionArray[i] = nullptr;
  }

  bool missionsShort = s.missionArray.size() < static_cast<size_t>(kMissionKinds);
  for (const auto& m : s.missionArray) missionsShort = missionsShort || !m;
  if (missionsShort) {
    std::vector<std::shared_ptr<MissionConfig>> level;
    // Missions of the current chapter's level are preferred. Without a chapter this list stays
    // empty and each slot falls back to its type's own list.
    if (auto chapter = GameDataManager::CurrentChapter()) level = Tables().GetMissionArrayByLevel(chapter->level);
    // Grows a short list to five slots but does not cut a longer one.
    s.missionArray.resize(std::max(s.missionArray.size(), static_cast<size_t>(kMissionKinds)));
    for (int i = 0; i < kMissionKinds; ++i) {
      if (s.missionArray[i]) continue;
      const auto type = static_cast<EMissionType>(i + 1);
      std::shared_ptr<MissionConfig> pick;
      // There is no break, so when the level has several missions of this type the last one wins.
      for (const auto& m : level)
        if (m && m->type == type) pick = m;
      if (!pick) {
        auto chain = Tables().GetMissionArrayByType(type);
        // The first mission of the type is the last resort; if there is none either, the slot
        // stays null, and null slots at the end are trimmed after the loop.
        if (!chain.empty()) pick = chain.front();
      }
      if (!pick) continue;
      s.missionArray[i] = pick;
      repairs.push_back("missionArray[" + std::to_string(i) + "] was missing; mission " + std::to_string(pick->id) +
                        " put in its place");
    }
    while (!s.missionArray.empty() && !s.missionArray.back()) s.missionArray.pop_back();
  }
}

// Returns a pointer into the given save, so it must not outlive it; null for a value outside the
// five types. Without a default case the compiler can warn when a new type is not handled.
int* CounterOf(GameSave& s, EMissionType type) {
  switch (type) {
    case EMissionType::_1_KillMonster: return &s.killMonsterCount;
    case EMissionType::_2_PassChapter: return &s.passChapterCount;
    case EMissionType::_3_UseCombatItem: return &s.useCombatItemCount;
    case EMissionType::_4_Revive: return &s._reviveCount;
    case EMissionType::_5_SeeVideo: return &s.seeVideoCount;
  }
  return nullptr;
}

void NotifyCurrency() {
  // A listener may unsubscribe itself while being told.
  auto listeners = H().listeners;
  // Runs over the copy, so a listener removed by another one during this pass is still called once
  // more.
  for (auto& [id, fn] : listeners)
    if (fn) fn();
}

// Clears the handle even when no timers exist any more, so a second call finds nothing to cancel.
void CancelMinuteClock() {
  auto* timers = engine::Timers::Current();
  if (timers && H().clock) timers->Cancel(H().clock);
  H().clock = {};
}

// Ticks on the device clock's minute boundaries: the first at the next full minute.
void StartMinuteClock() {
  // Without this a second LoadLocalData would leave two clocks ticking.
  CancelMinuteClock();
  auto* timers = engine::Timers::Current();
  if (!timers) {
    engine::Log::Error("No timers: the daily reset will only run at the next start");
    return;
  }
  // At second 20 the first tick comes after 40 seconds, at second 0 after 60. Fractions are
  // ignored, which makes a tick slightly late rather than early, so the one at midnight already
  // sees the new day.
  const double first = 60.0 - Now().Second();
  H().clock = timers->Repeat(first, 60.0, [] { GameDataManager::MinuteTick(); });
}

}  // namespace

bool GameDataManager::LoadLocalData(std::string* error) {
  // These describe one load only, so what an earlier call left is cleared before anything is read.
  H().firstRun = false;
  H().loadNotice.clear();
  H().writesBlocked.clear();
  const fs::path file = SaveFilePath();

  if (auto stored = ReadStored(file)) {
    // The record must be in gameSave before the repair runs, because the repair asks
    // CurrentChapter, which reads it there.
    gameSave = std::move(stored->save);
    engine::Log::Info("读取本地存档 GameSave");
    RepairAgainstTables(gameSave, stored->repairs);
    if (!stored->repairs.empty()) {
      for (const auto& line : stored->repairs) engine::Log::Warn("Save repaired: " + line);
      fs::path copy;
      std::string copyError;
      // Keeps the text as it was read, before the save at the end of this method replaces the file
      // with the repaired record.
      if (savefile::KeepCopy(stored->source, "repaired-" + Stamp(Now()), stored->text, &copy, &copyError))
        Notify("Parts of the save were damaged and have been repaired; the original was kept as " +
               copy.filename().string());
      else
        Notify(
            "Parts of the save were damaged and have been repaired; no copy of the original "
            "could be kept (" +
            copyError + ")");
    }
  } else {
    // Reached when neither file could be used as well as when neither exists; in the first case
    // the notice already says what was set aside.
    H().firstRun = true;
    gameSave = NewSave();
    if (H().link) H().link->OnFirstRun();
    RandomShare();
    RandomGetMilitaryRankAwardTime();
    // Must come before AddCombatItem below, which looks the grenade up by its position in this
    // list.
    InitCombatItemSave();
    DailyReset();
    SetTodayReward_NextTime();
    UnlockGun(kFirstGunFamily);
    AddCombatItem(ECombatItemType::Grenade, 1);
  }

  const engine::DateTime now = Now();
  // Adds one login day per load, however many days have passed. A first run has just set the reset
  // to the next midnight, so it normally skips this.
  if (now >= gameSave.nextResetDate) {
    gameSave.loginDayCount = SaturatingAdd(gameSave.loginDayCount, 1);
    DailyReset();
  }
  if (now >= gameSave.nextWeekResetDate) WeeklyReset();
  engine::Log::Info("连续登录天数：" + std::to_string(gameSave.loginDayCount));
  // Set before the clock starts, since MinuteTick ignores ticks until then.
  H().loaded = true;
  StartMinuteClock();
  return SaveLocalData(error);
}

bool GameDataManager::SaveLocalData(std::string* error) {
  std::string why;
  bool ok = false;
  std::string text;
  if (!H().writesBlocked.empty()) {
    // Reported as a failed write without touching the disk, so the damaged file stays as it is.
    why = "saving is off: " + H().writesBlocked;
  } else {
    // The whole text is built before the file is touched, so a failure while building it cannot
    // leave half a record behind.
    text = GameSaveToText(gameSave);
    const fs::path file = SaveFilePath();
    std::error_code ec;
    // An error here is not reported by itself: if the folder is really missing, the write below
    // fails and gives the reason.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    ok = savefile::WriteDurably(file, text, &why);
  }
  if (ok) {
    // Also lets the same failure be logged again if it returns after a successful write.
    H().lastSaveError.clear();
    // Tells a watcher which whole state the file now holds, e.g. a test that kills the game.
    engine::Log::Debug("Save written: " + Fingerprint(text));
    return true;
  }
  // Saves are frequent, so a failure that repeats with the same reason is logged once; the caller
  // still gets false and the reason each time.
  if (why != H().lastSaveError) engine::Log::Error("The save could not be written: " + why);
  H().lastSaveError = why;
  if (error) *error = why;
  return false;
}

// A negative amount spends. Listeners run after the balance has changed, so they can read Gold()
// directly. A failed write is not returned here; LastSaveError holds it.
void GameDataManager::AddGold(int v) {
  gameSave.gold = SaturatingAdd(gameSave.gold, v);
  NotifyCurrency();
  SaveLocalData();
}

void GameDataManager::AddDiamond(int v) {
  gameSave.diamond = SaturatingAdd(gameSave.diamond, v);
  NotifyCurrency();
  SaveLocalData();
}

// Compares the names of the owned rows and not their ids, so a gun upgraded to another id with the
// same name still counts as owned.
bool GameDataManager::OwnedGun(const std::string& name) {
  for (int id : gameSave.myGunsID) {
    auto gun = GunById(id);
    if (gun && gun->name == name) return true;
  }
  return false;
}

void GameDataManager::UnlockGun(const std::string& name) {
  // Keeps a repeated unlock from adding the family's first row beside an upgraded one.
  if (OwnedGun(name)) return;
  const auto* family = Tables().GetGunConfigArrayByName(name);
  if (!family || family->empty() || !family->front()) {
    engine::Log::Error("UnlockGun: the gun table has no family " + name);
    return;
  }
  gameSave.myGunsID.push_back(family->front()->id);
  std::sort(gameSave.myGunsID.begin(), gameSave.myGunsID.end());
  SaveLocalData();
}

// Swaps the id in place, so the number of guns does not change; if currGunID is not owned nothing
// changes and nothing is written. nextGunID must be an id from the gun table, because the next
// load drops unknown ones.
void GameDataManager::UpgradeGun(int currGunID, int nextGunID) {
  auto it = std::find(gameSave.myGunsID.begin(), gameSave.myGunsID.end(), currGunID);
  if (it == gameSave.myGunsID.end()) return;
  *it = nextGunID;
  SaveLocalData();
}

void GameDataManager::AddCombatItem(ECombatItemType type, int count) {
  auto row = GetCombatItem(type);
  if (!row) {
    engine::Log::Error("AddCombatItem: no item at position " + std::to_string(static_cast<int>(type)));
    return;
  }
  // The row is shared with whoever else holds it, so they see the new count at once. A negative
  // count takes items away, with no lower limit here.
  row->count = SaturatingAdd(row->count, count);
  SaveLocalData();
}

// The enum's number is used directly as the position, so the rows must stay in the order of
// ECombatItemType.
std::shared_ptr<CombatItemConfig> GameDataManager::GetCombatItem(ECombatItemType type) {
  const int pos = static_cast<int>(type);
  if (pos < 0 || static_cast<size_t>(pos) >= gameSave.combatItemConfigArray.size()) return nullptr;
  return gameSave.combatItemConfigArray[static_cast<size_t>(pos)];
}

// Appends without clearing, so it belongs only to the first run's new record. The rows are the
// table's own, shared and not copied.
void GameDataManager::InitCombatItemSave() {
  for (const auto& row : Tables().combatItemArray) gameSave.combatItemConfigArray.push_back(row);
}

void GameDataManager::RandomShare() {
  // Clearing first keeps a second call from leaving 40 rows. Nothing is drawn at random: the same
  // 20 rows, numbered from 1, are made each time.
  gameSave.myShareArray.clear();
  const std::string name = "邀请一位好友";
  const std::string head(1, ' ');
  for (int i = 1; i <= 20; ++i) gameSave.myShareArray.push_back(ShareConfig{i, name, 100, head, false});
  SaveLocalData();
}

void GameDataManager::RandomGetMilitaryRankAwardTime() {
  gameSave.GetMilitaryRankAwardTime = Now();
  SaveLocalData();
}

void GameDataManager::DailyReset() {
  const engine::DateTime today = Now().Date();
  // The weekly sign-in board shows one calendar week: the first reset after the last
  // day played (the day before the stored reset) in an earlier week clears it.
  if (gameSave.nextResetDate.ticks > engine::DateTime::kTicksPerDay &&
      WeekStart(gameSave.nextResetDate.AddDays(-1)) < WeekStart(today)) {
    // For example, a stored reset of Monday means Sunday was the last day played, which lies in
    // the week before, so the board is cleared. A stored reset of Wednesday points to Tuesday, and
    // on that same Wednesday the board stays.
    gameSave.SignInArray = {};
    gameSave.SingInGoldArray = {};
  }
  // Counted from today and not from the old date, so a player who was away for a week gets one
  // reset, not seven. It must follow the week check above, which needs the old date.
  gameSave.nextResetDate = today.AddDays(1);
  engine::Log::Info("每_日_重置时间：" + engine::FormatDateTime(gameSave.nextResetDate));
  RandomizeMissions();
  gameSave.freeLotteryCount = 1;
  gameSave.videoLotteryCount = 1;
  gameSave.MovieNum = 1;
  gameSave.resurrectionCount = 1;
  gameSave.todayTotalMission = 0;
  gameSave.totalMissionRewardArray = {false, false, false};
  gameSave.TodayCanCheckIn = true;
}

void GameDataManager::WeeklyReset() {
  engine::Log::Info("每周重置");
  // Seven days from the day this runs, whichever weekday that is, unlike the sign-in board, which
  // follows calendar weeks.
  gameSave.nextWeekResetDate = Now().Date().AddDays(7);
  engine::Log::Info("每_周_重置时间：" + engine::FormatDateTime(gameSave.nextWeekResetDate));
}

void GameDataManager::RandomizeMissions() {
  if (auto chapter = CurrentChapter()) {
    // Without a chapter the previous missions stay in place.
    gameSave.missionArray = Tables().GetMissionArrayByLevel(chapter->level);
    // The rows are the table's own: one claimed on an earlier day of this session is a new mission today.
    for (const auto& m : gameSave.missionArray)
      if (m) m->isGetReward = false;
  } else
    engine::Log::Error("RandomizeMissions: no chapter to take the day's missions from");
  SaveLocalData();
}

void GameDataManager::MissionAddProgress(EMissionType type, int amount) {
  // Points at the running total in the save, which the mission's own progress is derived from.
  int* counter = CounterOf(gameSave, type);
  if (!counter) {
    engine::Log::Error("MissionAddProgress: unknown mission type " + std::to_string(static_cast<int>(type)));
    return;
  }
  *counter = SaturatingAdd(*counter, amount);
  const size_t pos = static_cast<size_t>(static_cast<int>(type) - 1);
  if (pos < gameSave.missionArray.size() && gameSave.missionArray[pos]) {
    MissionConfig& m = *gameSave.missionArray[pos];
    // The counter may pass the goal but the mission shows no more than it: with a counter of 12
    // and a total of 10 the progress is 10.
    m.currProgress = std::min(*counter, m.totalProgress);
  } else {
    engine::Log::Error("MissionAddProgress: today's missions lack type " + std::to_string(static_cast<int>(type)));
  }
  SaveLocalData();
}

// Does not write the save; the caller does that, as LoadLocalData does at its end.
void GameDataManager::SetTodayReward_NextTime() { gameSave.todayReward_NextTime = Now().AddSeconds(kGiftWaitSeconds); }

// Null both when the save has no gift map and when the map has no row for that day.
std::shared_ptr<TomorrowGiftConfig> GameDataManager::GetTomorrowGiftConfigByLoginDay(int day) {
  if (!gameSave.tomorrowGiftDic) return nullptr;
  const auto* row = gameSave.tomorrowGiftDic->Find(day);
  return row ? *row : nullptr;
}

// Compares dates and does not count ticks, so ticks missed while the device slept lead to one
// reset at the next call.
void GameDataManager::MinuteTick() {
  if (!H().loaded) return;
  const engine::DateTime now = Now();
  if (now >= gameSave.nextResetDate) DailyReset();
  if (now >= gameSave.nextWeekResetDate) WeeklyReset();
}

GameDataManager::ListenerId GameDataManager::SubscribeCurrencyChanged(std::function<void()> listener) {
  // Ids count up and are not reused before Reset, so an old id cannot remove a newer listener.
  const ListenerId id = H().nextListener++;
  H().listeners.emplace_back(id, std::move(listener));
  return id;
}

void GameDataManager::UnsubscribeCurrencyChanged(ListenerId id) {
  auto& l = H().listeners;
  // An id that is not in the list removes nothing.
  l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& e) { return e.first == id; }), l.end());
}

void GameDataManager::SetBattleLink(IBattleLink* link) { H().link = link; }

std::shared_ptr<ChapterConfig> GameDataManager::CurrentChapter() {
  if (H().link) return H().link->CurrentChapterOrPick();
  const auto& chapters = Tables().chapterDic;
  if (chapters.empty()) return nullptr;
  // Computed in 64 bits so that subtracting 1 cannot overflow. With 100 chapters, level 120 wants
  // position 119 and gets 99, the last row; level 0 wants -1 and gets 0.
  const long long wanted = static_cast<long long>(gameSave.currPushLevel) - 1;
  const long long last = static_cast<long long>(chapters.size()) - 1;
  const long long pos = std::clamp(wanted, 0LL, last);
  if (pos != wanted)
    engine::Log::Warn("Chapter " + std::to_string(gameSave.currPushLevel) +
                      " is not in the chapter table; using position " + std::to_string(pos + 1));
  return chapters.ValueAt(static_cast<size_t>(pos));
}

bool GameDataManager::WasFirstRun() { return H().firstRun; }

const std::string& GameDataManager::LastSaveError() { return H().lastSaveError; }

const std::string& GameDataManager::LoadNotice() { return H().loadNotice; }

// Takes effect at the next read or write and lasts until Reset, so it belongs before
// LoadLocalData.
void GameDataManager::SetSaveFolder(fs::path folder) { H().folder = std::move(folder); }

fs::path GameDataManager::SaveFilePath() {
  if (H().folder) return *H().folder / kSaveFileName;
  auto* world = engine::World::Current();
  // Without a World the save goes to the current working directory.
  return (world ? world->dataDir() : fs::path(".")) / kSaveFileName;
}

void GameDataManager::Reset() {
  // Must come first: the timer's handle is in the Holder, and once that is replaced the clock
  // could no longer be cancelled.
  CancelMinuteClock();
  H() = Holder{};
  gameSave = GameSave{};
}

}  // namespace holdout
