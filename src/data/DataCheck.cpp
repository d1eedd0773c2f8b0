/*
 * Tests loaded balance tables against rules that span several fields, rows or tables, and turns
 * each breach into one line of text. RunCheckData loads the tables from a folder and hands them to
 * CheckData, which runs the check functions one after another over the same read-only manager.
 * They share nothing but a Problems collector, so no check relies on an earlier one having passed,
 * and a breach in one table does not keep the others from being examined. Loading differs: its
 * first fault ends the run before any of these checks start. The search for resource files is
 * optional and comes last.
 */
#include "data/DataCheck.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "data/Util.h"
#include "engine/resources/resources.h"

namespace holdout {

namespace {

// The combat power the military-rank screen places the player at.
constexpr int kRankScreenPower = 1000;
// Number of MonsterCtrl positions that are counted. Position i stands for monster type i + 1, so
// types 1-16 form the horde and 17-20 the bosses, in line with ZombieConfig::SelfType.
constexpr int kMaxMonsterTypes = 20;

// Cuts at every separator and keeps empty pieces: "1,,2" gives three pieces, "1,2," gives three
// with an empty last one, and an empty text gives one empty piece. Callers that test for exactly
// four parts rely on this. The pieces are views into the source text, which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    // Drops the piece just stored together with its separator, so the next search starts right
    // after it.
    s.remove_prefix(at + 1);
  }
}

// Succeeds only when the whole trimmed text is one integer that fits an int; "12x", an empty text
// and an out-of-range number all fail. Callers should use *out only after a true result.
bool ParseIntText(std::string_view s, int* out) {
  s = Trim(s);
  // from_chars does not accept a leading plus sign, so it is removed first; "+5" then reads as 5.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  // from_chars stops quietly at the first character it cannot use, so the end pointer must be
  // compared too; otherwise "3;4" would pass as 3.
  return ec == std::errc() && end == s.data() + s.size();
}

// The decimal twin of ParseIntText. The general format also admits exponents, so "1e3" reads as
// 1000.
bool ParseDecimalText(std::string_view s, double* out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out, std::chars_format::general);
  // from_chars can read "inf" and "nan" as valid numbers; isfinite turns them down, so the range
  // and order comparisons made by callers stay meaningful.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(*out);
}

// Collects the findings in the order they are added, which is also the order in which they are
// printed.
class Problems {
 public:
  // A negative row means the finding concerns the whole table or is identified in the text itself,
  // and the row number is then left out. Rows count from 0, as in ConfigError.
  void Add(const std::string& table, int row, const std::string& what) {
    std::string line = table;
    if (row >= 0) line += " row " + std::to_string(row);
    lines_.push_back(line + ": " + what);
  }
  // Moves the lines out instead of copying them, so call it once, after the last Add.
  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

std::string ChapterName(const ChapterConfig& c) { return "(ID " + std::to_string(c.id) + ") "; }

// Tests each chapter on its own, plus its links to the monster and mission tables. One chapter can
// yield several findings.
void CheckChapters(const ConfigManager& cm, Problems& p) {
  if (cm.chapterDic.empty()) p.Add("chapter", -1, "the table has no chapter");
  std::set<int> missionLevels;
  for (const auto& m : cm.missionRows()) missionLevels.insert(m->Level);
  // Position of the chapter in chapterDic, which enumerates in insertion order; it is not the
  // chapter's id.
  int row = 0;
  for (const auto& [id, cp] : cm.chapterDic) {
    const ChapterConfig& c = *cp;
    const std::string name = ChapterName(c);
    if (!c.scene || c.scene->empty()) p.Add("chapter", row, name + "has no Scene (map)");
    if (c.totalWave < 1) p.Add("chapter", row, name + "TotalWave " + std::to_string(c.totalWave) + " is below 1");
    if (c.monsterLease < 1 || c.monsterLease > c.monsterMost)
      p.Add("chapter", row,
            name + "needs 1 <= MonsterLeast <= MonsterMost, has " + std::to_string(c.monsterLease) + " and " +
                std::to_string(c.monsterMost));
    // Written as a negated comparison so that a NaN is reported as well; "xMonsterHP <= 0" would
    // let it through.
    if (!(c.xMonsterHP > 0.0f)) p.Add("chapter", row, name + "Modulus must be positive");

    // MonsterCtrl: integers; every type asked for has rows; the horde fills every wave.
    int counts[kMaxMonsterTypes] = {};
    // Turns false once MonsterCtrl is absent or holds a bad piece. The totals are then incomplete,
    // and the horde and boss tests below are skipped so they don't add misleading follow-up
    // findings.
    bool ctrlOk = true;
    if (!c.monsterCtrl) {
      p.Add("chapter", row, name + "has no MonsterCtrl");
      ctrlOk = false;
    } else {
      const auto pieces = Split(*c.monsterCtrl, ',');
      for (size_t i = 0; i < pieces.size(); ++i) {
        int n = 0;
        if (!ParseIntText(pieces[i], &n)) {
          p.Add("chapter", row,
                name + "MonsterCtrl piece " + std::to_string(i + 1) + " \"" + std::string(pieces[i]) +
                    "\" is not an integer");
          ctrlOk = false;
          // Carries on with the remaining pieces, so one pass names every bad piece. The bad one
          // leaves its count at 0.
          continue;
        }
        // Pieces past the twentieth must still be integers, but they are not counted; the bound
        // also keeps the write inside the array.
        if (i < kMaxMonsterTypes) counts[i] = n;
      }
    }
    int horde = 0, bosses = 0;
    for (int i = 0; i < kMaxMonsterTypes; ++i) {
      // A zero or negative count asks for nothing, so it neither lowers the totals nor needs a
      // monster row. For "5,0,3" only types 1 and 3 are looked up, and the horde is 8.
      if (counts[i] <= 0) continue;
      (i < 16 ? horde : bosses) += counts[i];
      if (cm.GetZombieConfigByType(i + 1).empty())
        p.Add("chapter", row,
              name + "MonsterCtrl asks for " + std::to_string(counts[i]) + " of monster type " + std::to_string(i + 1) +
                  ", which has no monster row");
    }
    // Multiplied as long long so that large table values cannot overflow int. With MonsterLeast 5
    // and TotalWave 4 the horde must hold at least 20; 18 is reported. Bosses do not count towards
    // it.
    if (ctrlOk && static_cast<long long>(horde) < static_cast<long long>(c.monsterLease) * c.totalWave)
      p.Add("chapter", row,
            name + "horde of " + std::to_string(horde) + " zombies is fewer than MonsterLeast " +
                std::to_string(c.monsterLease) + " x TotalWave " + std::to_string(c.totalWave) + " = " +
                std::to_string(static_cast<long long>(c.monsterLease) * c.totalWave));

    // BossWave: decimals, ascending; a boss wave needs a boss to spawn.
    const auto pieces =
        c.bossWave.find(',') == std::string::npos ? std::vector<std::string_view>{c.bossWave} : Split(c.bossWave, ',');
    bool hasBossWave = false;
    // Lower than any finite value, so the first piece always passes the order test.
    double last = -INFINITY;
    for (const auto& piece : pieces) {
      double v = 0;
      if (!ParseDecimalText(piece, &v)) {
        p.Add("chapter", row, name + "BossWave \"" + c.bossWave + "\" is not a list of numbers");
        // One finding covers the whole text, so parsing stops here; a boss wave found in an
        // earlier piece still counts.
        break;
      }
      // Equal neighbours are accepted; only a step down is reported.
      if (v < last) p.Add("chapter", row, name + "BossWave \"" + c.bossWave + "\" is not in ascending order");
      last = v;
      // Only a whole number from 1 to TotalWave counts as a boss wave. With TotalWave 5, "3,6" has
      // one because of the 3, while "0", "2.5" or "6" alone parse correctly but require no boss.
      if (v >= 1 && v <= c.totalWave && v == std::floor(v)) hasBossWave = true;
    }
    if (hasBossWave && ctrlOk && bosses == 0)
      p.Add("chapter", row, name + "has a boss wave but MonsterCtrl holds no boss (types 17-20)");

    // MosterArea: four decimals.
    bool areaOk = c.monsterArea.has_value();
    if (areaOk) {
      const auto parts = Split(*c.monsterArea, ',');
      areaOk = parts.size() == 4;
      for (const auto& part : parts) {
        double v = 0;
        // Once areaOk is false it stays false, whether from a wrong number of parts or a bad part;
        // the remaining parts are then not parsed.
        areaOk = areaOk && ParseDecimalText(part, &v);
      }
    }
    if (!areaOk) p.Add("chapter", row, name + "MosterArea \"" + c.monsterArea.value_or("") + "\" is not four decimals");

    // Ties the chapter to the mission table: a chapter's level must occur as the Level of at least
    // one mission row.
    if (!missionLevels.count(c.level))
      p.Add("chapter", row, name + "mission Level " + std::to_string(c.level) + " has no mission rows");
    ++row;
  }
}

// The combat items are addressed by row position, so the order of the table matters as much as its
// content: rows 2, 3 and 4 must carry exactly these ids.
void CheckItems(const ConfigManager& cm, Problems& p) {
  const struct {
    size_t row;
    int id;
    const char* what;
  } expected[] = {{2, 210100, "grenade"}, {3, 210200, "molotov"}, {4, 210300, "landmine"}};
  if (cm.combatItemArray.size() < 5)
    p.Add("item", -1,
          "needs at least five rows (rows 2, 3, 4 are the grenade, molotov and landmine), has " +
              std::to_string(cm.combatItemArray.size()));
  for (const auto& e : expected) {
    // A short table has already been reported above; skipping absent rows avoids reading past the
    // end while the rows that do exist are still tested.
    if (e.row >= cm.combatItemArray.size()) continue;
    const int id = cm.combatItemArray[e.row]->id;
    if (id != e.id)
      p.Add("item", static_cast<int>(e.row),
            "must be the " + std::string(e.what) + " (id " + std::to_string(e.id) + "), has id " + std::to_string(id));
  }
}

// Tests the mission table from two sides: across the five types within one Level, and along the
// Levels within one type.
void CheckMissions(const ConfigManager& cm, Problems& p) {
  const auto& rows = cm.missionRows();
  if (rows.empty()) p.Add("mission", -1, "the table has no mission");
  // The day's missions are one level's rows, addressed by position type - 1.
  std::map<int, std::vector<int>> typesByLevel;
  // Types are appended in table order, so each list keeps the sequence of the rows and not just
  // which types occur.
  for (const auto& m : rows) typesByLevel[m->Level].push_back(static_cast<int>(m->type));
  for (const auto& [level, types] : typesByLevel) {
    const std::vector<int> want = {1, 2, 3, 4, 5};
    // Comparing whole vectors catches a missing, repeated or misplaced type at once: 1,2,2,4,5 and
    // 2,1,3,4,5 both fail.
    if (types != want) {
      std::string got;
      for (int t : types) {
        if (!got.empty()) got += ',';
        got += std::to_string(t);
      }
      p.Add("mission", -1,
            "the rows of Level " + std::to_string(level) + " have types " + got +
                "; they must be one of each type in order 1,2,3,4,5");
    }
  }
  // A claimed mission is replaced by the type's row at position Level: each type's
  // rows must run Level 1, 2, 3, ... in table order.
  for (int type = 1; type <= 5; ++type) {
    int expect = 1, index = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (static_cast<int>(rows[i]->type) != type) continue;
      if (rows[i]->Level != expect) {
        p.Add("mission", static_cast<int>(i),
              "is step " + std::to_string(index + 1) + " of type " + std::to_string(type) + " but has Level " +
                  std::to_string(rows[i]->Level) + " (expected " + std::to_string(expect) + ")");
        // After one gap the later rows of this type would probably all be off too, so only the
        // first is reported. Levels 1, 2, 4 give "step 3 ... has Level 4 (expected 3)".
        break;
      }
      ++expect;
      ++index;
    }
  }
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->totalProgress < 1)
      p.Add("mission", static_cast<int>(i), "Amount " + std::to_string(rows[i]->totalProgress) + " is below 1");
}

void CheckGuns(const ConfigManager& cm, Problems& p) {
  // Counts the rows per name over all gun ids. Comparing this with the size of the family's group
  // shows whether some rows of that name are not in the group.
  std::map<std::string, int> rowsByName;
  for (const auto& [id, g] : cm.gunConfigDic) rowsByName[g->name] += 1;
  std::set<int> orders;
  for (const auto& [name, group] : cm.gunNameDic) {
    // Keeps the front() and back() calls below valid.
    if (group.empty()) continue;
    const std::string fam = "family \"" + name + "\"";
    if (name.empty()) p.Add("gunconfig", -1, "a family has an empty Name");
    if (rowsByName[name] != static_cast<int>(group.size()))
      p.Add("gunconfig", -1,
            fam + " is split by rows of another family; only its last run of " + std::to_string(group.size()) +
                " rows is used");
    // A family's armory slot is taken from its first row; Order values in later rows are not
    // looked at.
    orders.insert(group.front()->Order);
    for (size_t i = 0; i < group.size(); ++i) {
      const GunConfig& g = *group[i];
      const std::string at = fam + " id " + std::to_string(g.id);
      if (g.Level < 0 || g.Level > 20)
        p.Add("gunconfig", -1, at + " has Level " + std::to_string(g.Level) + " outside 0..20");
      const int type = static_cast<int>(g.gunType);
      if (type < 1 || type > 4) p.Add("gunconfig", -1, at + " has Type " + std::to_string(type) + " outside 1..4");
      // Integer division: a damage of 6 gives 0 and is reported, while 7 to 13 give 1.
      if (g.gunType == EGunType::ShotGun && g.damage / 7 < 1)
        p.Add("gunconfig", -1, at + " is a shotgun whose Damege " + std::to_string(g.damage) + " / 7 is 0");
      if (g.MaxAmmo < 1) p.Add("gunconfig", -1, at + " has Clip " + std::to_string(g.MaxAmmo));
      if (!(g.changeClip > 0.0f)) p.Add("gunconfig", -1, at + " has a ChangeClip that is not positive");
      if (!(g.fireRate > 0.0f)) p.Add("gunconfig", -1, at + " has a ShootInterval that is not positive");
      if (g.modelName.empty() || g.audioPrefix.empty()) p.Add("gunconfig", -1, at + " has no Model or AudioPrefix");
      // The remaining tests compare a row with the one before it, which the first row does not
      // have.
      if (i == 0) continue;
      const GunConfig& prev = *group[i - 1];
      // Level and id must both rise by exactly one, so the next level can be reached as id + 1. Id
      // 130100 at Level 0 must be followed by 130101 at Level 1.
      if (g.Level != prev.Level + 1 || g.id != prev.id + 1)
        p.Add("gunconfig", -1,
              at + " (Level " + std::to_string(g.Level) + ") does not follow id " + std::to_string(prev.id) +
                  " (Level " + std::to_string(prev.Level) +
                  "): levels must be consecutive with the next level's id one more");
      if (g.damage < prev.damage || g.combatPower < prev.combatPower)
        p.Add("gunconfig", -1, at + " is weaker than the level before it");
      // Starts at the third row, so the price of the second may be lower than that of the first;
      // from there on prices may stay equal but not fall.
      if (i >= 2 && g.price < prev.price)
        p.Add("gunconfig", -1, at + " costs less to upgrade than the level before it");
    }
    // Past the last level the armory must find no next level of this family.
    const auto after = cm.GetGunConfigByID(group.back()->id + 1);
    if (after && after->name == name)
      p.Add("gunconfig", -1, fam + ": id " + std::to_string(after->id) + " continues the family outside its run");
  }
  // Slots 1 to 3 must each be filled by at least one family. Two families sharing a slot, or a
  // higher Order, are not reported.
  for (int order = 1; order <= 3; ++order)
    if (!orders.count(order)) p.Add("gunconfig", -1, "no family fills armory slot (Order) " + std::to_string(order));

  // Guns the game names by family or id.
  const struct {
    const char* name;
    int firstId;  // 0: any
  } families[] = {{"R1895", 130100}, {"USP", 0}, {"SCAR", 0}, {"M870", 0}, {"MG3", 0}};
  for (const auto& f : families) {
    const GunGroup* g = cm.GetGunConfigArrayByName(f.name);
    if (!g || g->empty()) {
      p.Add("gunconfig", -1, std::string("the game needs a family \"") + f.name + "\"");
    } else if (f.firstId && g->front()->id != f.firstId) {
      p.Add("gunconfig", -1, std::string("family \"") + f.name + "\" must start at id " + std::to_string(f.firstId));
    }
  }
  for (int id : {120100, 120400}) {
    // Goes from id to row to family, because being present is not enough: the gun must also open
    // its group. An unknown id leaves group null and ends in the same finding.
    const auto g = cm.GetGunConfigByID(id);
    const GunGroup* group = g ? cm.GetGunConfigArrayByName(g->name) : nullptr;
    if (!group || group->front()->id != id)
      p.Add("gunconfig", -1, "the video gun " + std::to_string(id) + " must be the first row of its family");
  }
  if (!cm.GetGunConfigByID(150400)) p.Add("gunconfig", -1, "the mini-gun 150400 is missing");
}

// Follows the gun and reward ids that other tables store, and tests the row counts and positions
// those tables depend on.
void CheckGunIdRefs(const ConfigManager& cm, Problems& p) {
  const auto isGun = [&](int id) { return cm.GetGunConfigByID(id) != nullptr; };
  const auto& buffs = cm.gunBuffRows();
  for (size_t i = 0; i < buffs.size(); ++i) {
    const DropConfing& d = *buffs[i];
    const int row = static_cast<int>(i);
    if (d.Model != "GrozaGun" && d.Model != "Mp5Gun" && d.Model != "PkmGun")
      p.Add("gunbuff", row, "Model \"" + d.Model + "\" is none of GrozaGun, Mp5Gun, PkmGun");
    const auto parts = Split(d.Area, ',');
    bool ok = parts.size() == 4;
    for (const auto& part : parts) {
      int v = 0;
      ok = ok && ParseIntText(part, &v);
    }
    if (!ok) p.Add("gunbuff", row, "Area \"" + d.Area + "\" is not four integers");
    if (!isGun(d.GunID)) p.Add("gunbuff", row, "Gun " + std::to_string(d.GunID) + " is not a gun id");
    if (d.StartLevel > d.EndLevel) p.Add("gunbuff", row, "StartLevel is after EndLevel");
  }
  for (size_t i = 0; i < cm.TryGunconfigs.size(); ++i) {
    const int id = cm.TryGunconfigs[i]->GunId;
    // An id of 0 is accepted as a row without a gun; any other value must exist in the gun table.
    if (id != 0 && !isGun(id))
      p.Add("guntrial", static_cast<int>(i), "GunID " + std::to_string(id) + " is not a gun id");
  }

  if (cm.lotteryArray.size() != 8)
    p.Add("turntable", -1, "the wheel needs exactly eight rows, has " + std::to_string(cm.lotteryArray.size()));
  for (size_t i = 0; i < cm.lotteryArray.size(); ++i)
    if (cm.lotteryArray[i]->probability < 0) p.Add("turntable", static_cast<int>(i), "Probability is negative");
  if (cm.GetLotteryAllWeight() < 1) p.Add("turntable", -1, "the weights add up to nothing");

  const auto& signin = cm.checkInArray;
  if (signin.size() < 14)
    p.Add("signin", -1,
          "needs rows 0-13 (seven days, three awards, the weekly board), has " + std::to_string(signin.size()));
  // Both bounds are needed: a table with fewer than seven rows is already reported above and must
  // not be read past its end. The same holds for the award rows 7-9 below.
  for (size_t i = 0; i < signin.size() && i < 7; ++i)
    if (signin[i]->RewardID != 310200 && signin[i]->RewardID != 310100)
      p.Add("signin", static_cast<int>(i),
            "a daily row must pay gold (310200) or diamonds (310100), has RewardID " +
                std::to_string(signin[i]->RewardID));
  for (size_t i = 7; i < signin.size() && i < 10; ++i) {
    if (!isGun(signin[i]->RewardID))
      p.Add("signin", static_cast<int>(i),
            "an award row must name a gun id, has RewardID " + std::to_string(signin[i]->RewardID));
    if (signin[i]->Total < 1) p.Add("signin", static_cast<int>(i), "an award row needs a Total of at least 1");
  }

  // A reward is either one of five fixed ids, the three combat items and the two currencies, or
  // the id of a gun.
  const auto knownReward = [&](int id) {
    return id == 210100 || id == 210200 || id == 210300 || id == 310100 || id == 310200 || isGun(id);
  };
  const TomorrowGiftDic& gifts = *cm.tomorrowGiftDic;
  for (size_t i = 0; i < gifts.size(); ++i) {
    const TomorrowGiftConfig& g = *gifts.ValueAt(i);
    if (!knownReward(g.RewardId))
      p.Add("todayreward", -1,
            "LoginNum " + std::to_string(g.loginDayCount) + " pays unknown reward " + std::to_string(g.RewardId));
  }
  // The ladder advances one step per claim; a missing step hides the gift box for good.
  for (size_t step = 1; step <= gifts.size(); ++step)
    if (!gifts.Contains(static_cast<int>(step)))
      p.Add("todayreward", -1, "the ladder has no LoginNum " + std::to_string(step));

  if (cm.reliveArray.empty()) p.Add("relive", -1, "needs at least one row");

  const auto& ranks = cm.militaryRankArry;
  if (ranks.empty()) {
    p.Add("achievement", -1, "needs at least one rank");
  } else if (ranks.front()->neededPower > kRankScreenPower) {
    p.Add("achievement", 0,
          "the first rank needs " + std::to_string(ranks.front()->neededPower) + " power, above the " +
              std::to_string(kRankScreenPower) + " the rank screen uses");
  }
  // Starts at 1 so that each rank has a predecessor; equal power is accepted.
  for (size_t i = 1; i < ranks.size(); ++i)
    if (ranks[i]->neededPower < ranks[i - 1]->neededPower)
      p.Add("achievement", static_cast<int>(i), "needs less power than the rank before it");
}

// Resource existence, looked up quietly (the checker lists what is missing itself).
void CheckResources(const ConfigManager& cm, const std::string& root, Problems& p) {
  // The game's own resolver, so the checker finds exactly what the game would load.
  const engine::Resources resources{std::filesystem::path(root)};
  std::set<std::string> reported;
  // Reports a path unless it is found with at least one of the given extensions, so either a .wav
  // or an .ogg is enough for a sound. The table and who texts only serve the message.
  const auto need = [&](const std::string& path, std::initializer_list<std::string_view> exts, const std::string& table,
                        const std::string& who) {
    // A missing file named by several rows is listed once, under the first row that names it.
    if (reported.count(path)) return;
    if (resources.Locate(path, exts)) return;
    reported.insert(path);
    std::string kinds;
    for (std::string_view e : exts) {
      if (!kinds.empty()) kinds += " or ";
      kinds += e;
    }
    p.Add(table, -1, "missing resource \"" + path + "\" (" + kinds + ") named by " + who);
  };
  for (size_t i = 0; i < cm.zombieArray.size(); ++i)
    need("Zombies/" + cm.zombieArray[i]->modelName, {".json"}, "monster", "row " + std::to_string(i));
  int row = 0;
  for (const auto& [id, c] : cm.chapterDic) {
    // A chapter without a scene has no path to look up; CheckChapters reports it.
    if (c->scene) need("Prefabs/Maps/" + *c->scene, {".json"}, "chapter", "row " + std::to_string(row));
    ++row;
  }
  for (const auto& [name, group] : cm.gunNameDic) {
    if (group.empty()) continue;
    // Icon and sounds are looked up for the first row of the family only; differing names in later
    // levels are not examined.
    const GunConfig& g = *group.front();
    const std::string who = "family \"" + name + "\"";
    need("UI_Image/ArmoryIcons/" + g.modelName, {".png"}, "gunconfig", who);
    for (const char* s : {"_Shoot", "_Reload", "_Equip"})
      need("sound/" + g.audioPrefix + s, {".wav", ".ogg"}, "gunconfig", who);
  }
  // Only gifts that pay a gun need a picture here; for combat items and currencies the lookup
  // returns none and the gift is skipped.
  for (const auto& [step, gift] : *cm.tomorrowGiftDic)
    if (auto g = cm.GetGunConfigByID(gift->RewardId))
      need("UI_Image/TomorrowGiftView/" + g->modelName, {".png"}, "todayreward", "LoginNum " + std::to_string(step));
  for (size_t i = 0; i < cm.militaryRankArry.size(); ++i) {
    need("UI_Image/MilitaryRankView/" + cm.militaryRankArry[i]->icon1, {".png"}, "achievement",
         "row " + std::to_string(i));
    need("UI_Image/MilitaryRankView/" + cm.militaryRankArry[i]->icon2, {".png"}, "achievement",
         "row " + std::to_string(i));
  }
  const auto& buffs = cm.gunBuffRows();
  for (size_t i = 0; i < buffs.size(); ++i)
    need("FX/" + buffs[i]->Model, {".json"}, "gunbuff", "row " + std::to_string(i));
}

}  // namespace

// Returns one line per breach, grouped by check in the order below; an empty result means no rule
// was broken. The tables must already be loaded, since empty ones are themselves reported.
std::vector<std::string> CheckData(const ConfigManager& config, const DataCheckOptions& options) {
  Problems p;
  CheckChapters(config, p);
  CheckItems(config, p);
  CheckMissions(config, p);
  CheckGuns(config, p);
  CheckGunIdRefs(config, p);
  // Needs the resource folder on disk, unlike the checks above, which work on the loaded tables
  // alone.
  if (options.resources) CheckResources(config, options.resourceRoot, p);
  return p.Take();
}

// Prints the findings and returns 0 when there are none, otherwise 1, both for a failed load and
// for broken rules.
int RunCheckData(const std::string& assetRoot, bool resources, std::ostream& out) {
  // A local manager keeps this run apart from the one behind ConfigManager::Instance().
  ConfigManager config;
  try {
    config.LoadAllConfigs(FolderTextLoader(assetRoot));
  } catch (const ConfigError& e) {
    // Loading throws at its first fault and leaves no table behind, so there is just this one
    // message and nothing further to check.
    out << e.what() << "\n";
    return 1;
  }
  DataCheckOptions options;
  options.resources = resources;
  options.resourceRoot = assetRoot;
  const std::vector<std::string> problems = CheckData(config, options);
  for (const std::string& line : problems) out << line << "\n";
  if (problems.empty()) {
    out << "data check: the tables under " << assetRoot << " are sound\n";
    return 0;
  }
  out << "data check: " << problems.size() << " problem" << (problems.size() == 1 ? "" : "s") << "\n";
  return 1;
}

}  // namespace holdout
