// The player save through GameDataManager::LoadLocalData: reading, recovery from the
// backup, setting damaged files aside, repairs against the tables, the first write.
#include <algorithm>
#include <map>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "data/GameSave.h"
#include "data/SaveFile.h"
#include "engine/core/world.h"
#include "fuzz/support.h"

namespace holdout::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackupMark = "\n\f\n";
const engine::DateTime kNow = engine::DateTime::FromCivil(2026, 12, 23, 10, 15, 30, 60);

// The small complete table set of the tests, read once (loading the shipped tables
// twice for every input made the harness ten times slower).
const std::map<std::string, std::string, std::less<>>& Tables() {
  static const auto tables = [] {
    std::map<std::string, std::string, std::less<>> t;
    for (const auto& e : fs::directory_iterator(SourceDir() / "tests" / "fixtures" / "config" / "tiny" / "Config"))
      if (e.path().extension() == ".json") t["Config/" + e.path().stem().string()] = ReadFile(e.path());
    return t;
  }();
  return tables;
}

std::optional<std::string> FromTables(std::string_view path) {
  auto it = Tables().find(path);
  if (it == Tables().end()) return std::nullopt;
  return it->second;
}

struct Load {
  bool firstRun = false;
  std::string notice;
  std::string written;
};

// One start of the game on the folder: tables, then the save.
Load Start(const fs::path& dir) {
  engine::WorldOptions o;
  o.dataDir = dir;
  engine::World world(o);
  world.deviceClock().Set(kNow);
  ConfigManager::Instance().LoadAllConfigs(&FromTables);
  std::string error;
  if (!GameDataManager::LoadLocalData(&error)) Broken("save", "the save could not be written: " + error);
  Load r;
  r.firstRun = GameDataManager::WasFirstRun();
  r.notice = GameDataManager::LoadNotice();
  r.written = ReadFile(dir / "GameSave.txt");
  if (r.written != GameSaveToText(GameDataManager::gameSave))
    Broken("save", "the file does not hold the state in memory");

  // What the screens and the battle index by must be there after any load.
  const GameSave& s = GameDataManager::gameSave;
  const ConfigManager& tables = ConfigManager::Instance();
  if (s.currPushLevel < 1) Broken("save", "currPushLevel below 1");
  if (s.myGunsID.empty()) Broken("save", "no gun owned");
  for (int id : s.myGunsID)
    if (!tables.GetGunConfigByID(id)) Broken("save", "unknown gun " + std::to_string(id) + " owned");
  if (s.missionArray.size() < 5) Broken("save", "fewer than five missions");
  for (size_t i = 0; i < 5; ++i)
    if (!s.missionArray[i]) Broken("save", "mission slot " + std::to_string(i) + " empty");
  for (size_t i = 0; i < 5; ++i)
    if (static_cast<size_t>(s.missionArray[i]->type) != i + 1) Broken("save", "a mission in another type's place");
  for (size_t i = 0; i < tables.combatItemArray.size(); ++i)
    if (tables.combatItemArray[i] && (i >= s.combatItemConfigArray.size() || !s.combatItemConfigArray[i]))
      Broken("save", "combat item slot " + std::to_string(i) + " empty");
  for (const auto& item : s.combatItemConfigArray)
    if (item && item->count < 0) Broken("save", "a negative item stock");
  if (s.gold < 0 || s.diamond < 0) Broken("save", "a negative balance");
  const auto owned = [&](int id) { return std::find(s.myGunsID.begin(), s.myGunsID.end(), id) != s.myGunsID.end(); };
  if (s.selectedGunId != 0 && !owned(s.selectedGunId)) Broken("save", "an unowned gun selected");
  for (int id : s.NowHaveGuns)
    if (id != 0 && !owned(id)) Broken("save", "an unowned gun in hand");
  return r;
}

// Whether some file of the folder other than the save itself holds exactly these bytes.
bool KeptSomewhere(const fs::path& dir, std::string_view bytes) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".corrupt-") == std::string::npos) continue;
    if (e.is_regular_file() && ReadFile(e.path()) == bytes) return true;
  }
  return false;
}

}  // namespace

Result Save(std::string_view input) {
  PrepareProcess();
  static const fs::path dir = ScratchDir("save");
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());

  std::string_view main = input, backup;
  const size_t mark = input.find(kBackupMark);
  const bool hasBackup = mark != std::string_view::npos;
  if (hasBackup) {
    main = input.substr(0, mark);
    backup = input.substr(mark + kBackupMark.size());
    WriteFile(savefile::BackupPath(dir / "GameSave.txt"), backup);
  }
  WriteFile(dir / "GameSave.txt", main);

  const Load first = Start(dir);
  const bool fromBackup = first.notice.find("restored from its backup") != std::string::npos;
  // No step may lose what the player had: a file the load did not use is kept aside.
  if ((first.firstRun || fromBackup) && !KeptSomewhere(dir, main))
    Broken("save", "the unusable save was not kept aside byte for byte");
  if (hasBackup && first.firstRun && !KeptSomewhere(dir, backup))
    Broken("save", "the unusable backup was not kept aside byte for byte");

  // What the game wrote is a save it reads back as it is, with nothing to repair.
  const Load second = Start(dir);
  if (second.firstRun) Broken("save", "the written save was not read back");
  if (!second.notice.empty()) Broken("save", "the written save needed repairs: " + second.notice);
  if (second.written != first.written) Broken("save", "reading the written save changed it");

  Result r;
  r.outcome = first.firstRun ? Outcome::Rejected : Outcome::Accepted;
  r.detail = first.firstRun         ? "set aside; a new save was started"
             : fromBackup           ? "restored from the backup"
             : first.notice.empty() ? "read as it was"
                                    : "read with repairs";
  return r;
}

}  // namespace holdout::fuzz
