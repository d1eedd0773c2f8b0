/*
 * Turns the JSON tables under Config/ into shared row objects and answers lookups on them.
 * LoadAllConfigs runs one loader per table; each passes a callback to ForEachRow, which parses the
 * text and wraps each row in a RowReader that converts values by key. A missing table, malformed
 * text or a value that does not convert throws ConfigError, and LoadAllConfigs then empties what
 * was filled so far and rethrows. The lookups read the filled containers, so they find nothing
 * until a load has succeeded.
 */
#include "data/ConfigManager.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "data/Util.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"

namespace holdout {

namespace {

using json = nlohmann::json;

// A function-local static is built on first use, so Instance works whatever order other statics
// are initialised in.
std::unique_ptr<ConfigManager>& Slot() {
  static std::unique_ptr<ConfigManager> instance;
  return instance;
}

// Leaves out the parts that do not apply: row -1, an empty key and an empty value add nothing.
// Table monster, row 3, key Speed reads: Config table "monster" (Config/monster), row 3, key
// "Speed", then the value and the problem.
std::string Describe(const std::string& table, int row, const std::string& key, const std::string& value,
                     const std::string& problem) {
  std::string s = "Config table \"" + table + "\" (Config/" + table + ")";
  if (row >= 0) s += ", row " + std::to_string(row);
  if (!key.empty()) s += ", key \"" + key + "\"";
  if (!value.empty()) s += ", value " + value;
  return s + ": " + problem;
}

// The offending value as it appears in the table, kept short enough for one line.
std::string Shown(const json& v) {
  // The replace handler matters because dump throws on invalid UTF-8 by default, which would hide
  // the error being reported. A text over 80 bytes keeps 77 and gains three dots.
  std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
  if (s.size() > 80) s = s.substr(0, 77) + "...";
  return s;
}

// The whole trimmed text must be one integer: "+12" gives 12, while "12.0", "12a" and an empty
// text give nothing. The plus is removed by hand because from_chars does not accept one.
std::optional<int> ParseInt(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Parsed wider than int, so 3000000000 is read in full and then turned down by the range test
  // instead of being narrowed.
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// Takes plain and exponent forms, so "1e3" is 1000, and the point is the decimal sign whatever the
// locale. from_chars also reads "inf" and "nan", which is why the result must be finite.
std::optional<double> ParseDecimal(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The text of a number as the table wrote it (integers exactly, decimals in shortest form).
std::string NumberText(const json& v) { return v.dump(); }

// One row object being converted; every failure names the table, row, key and value.
class RowReader {
 public:
  // Keeps references to the table name and the row object, so a reader must not outlive the
  // callback it is handed to.
  RowReader(const std::string& table, int row, const json& obj) : table_(table), row_(row), obj_(obj) {}

  // Being noreturn lets the converters end in Fail without a dummy return value.
  [[noreturn]] void Fail(const std::string& key, const std::string& value, const std::string& problem) const {
    throw ConfigError(table_, row_, key, value, problem);
  }

  // Null means the key is absent. A key holding a JSON null gives a pointer to that null value, so
  // callers can tell the two apart.
  const json* Find(const char* key) const {
    auto it = obj_.find(key);
    return it == obj_.end() ? nullptr : &*it;
  }
  // Checks presence alone: a JSON null passes here and is turned down later by the conversion.
  const json& Required(const char* key) const {
    const json* v = Find(key);
    if (!v) Fail(key, "", "required key is missing");
    return *v;
  }

  // Takes a JSON integer or a string holding one. A JSON decimal fails even when it is whole, so
  // 5.0 is an error while 5 and "5" both give 5.
  int Int(const char* key) const {
    const json& v = Required(key);
    if (v.is_number_integer()) {
      // The parser stores non-negative integers as unsigned and negative ones as signed. Each is
      // compared in its own type before narrowing, so a huge unsigned value cannot wrap into
      // range.
      if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
      } else {
        const auto i = v.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
      }
      Fail(key, Shown(v), "integer out of range");
    }
    if (v.is_string()) {
      if (auto i = ParseInt(v.get_ref<const std::string&>())) return *i;
    }
    Fail(key, Shown(v), "value does not convert to an integer");
  }

  float Decimal(const char* key) const { return DecimalOf(key, Required(key)); }

  // Cuts toward zero: 9.99 gives 9 and -2.7 gives -2. The range is tested after the cut, so
  // 2147483647.9 still fits.
  int TruncatedDecimal(const char* key) const {
    const json& v = Required(key);
    const double d = DecimalValue(key, v);
    const double t = std::trunc(d);
    if (t < INT_MIN || t > INT_MAX) Fail(key, Shown(v), "value out of integer range");
    return static_cast<int>(t);
  }

  // A number is accepted and comes back as its text, so 12 gives "12". Booleans, nulls, arrays and
  // objects fail.
  std::string Text(const char* key) const {
    const json& v = Required(key);
    if (auto s = TextOf(v)) return *s;
    Fail(key, Shown(v), "value does not convert to text");
  }

  // An absent key and a JSON null both mean no value, but an empty string stays a value. A type
  // that has no text form still stops the load.
  std::optional<std::string> OptionalText(const char* key) const {
    const json* v = Find(key);
    if (!v || v->is_null()) return std::nullopt;
    if (auto s = TextOf(*v)) return s;
    Fail(key, Shown(*v), "value does not convert to text");
  }

  // Optional text parsed as a decimal: the key must be there and hold a number's text.
  float OptionalTextDecimal(const char* key) const {
    const json& v = Required(key);
    if (v.is_null()) Fail(key, Shown(v), "value does not convert to a decimal");
    return DecimalOf(key, v);
  }

  // "0" is the origin; anything else is three decimals joined by the full-width comma.
  glm::vec3 MuzzleVector(const char* key) const {
    // Text also turns the JSON number 0 into "0", so the origin may be written with or without
    // quotes. The pieces cut below are views into this string, which must stay alive until they
    // are parsed.
    const std::string text = Text(key);
    if (text == "0") return {0.0f, 0.0f, 0.0f};
    static constexpr std::string_view kSep = "\xEF\xBC\x8C";  // U+FF0C
    std::vector<std::string_view> pieces;
    std::string_view rest = text;
    for (;;) {
      const size_t at = rest.find(kSep);
      // When no separator is left, at is npos and substr takes the whole rest, so the last piece
      // is stored before the loop ends. Two separators in a row yield an empty piece, which fails
      // to parse.
      pieces.push_back(rest.substr(0, at));
      if (at == std::string_view::npos) break;
      rest.remove_prefix(at + kSep.size());
    }
    const std::string shown = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    // Pieces past the third are ignored, so four numbers give a vector of the first three.
    if (pieces.size() < 3) Fail(key, shown, "fewer than three pieces separated by the full-width comma \"，\"");
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
      auto d = ParseDecimal(pieces[i]);
      if (!d) Fail(key, shown, "piece " + std::to_string(i + 1) + " is not a decimal");
      xyz[i] = static_cast<float>(*d);
    }
    return {xyz[0], xyz[1], xyz[2]};
  }

 private:
  static std::optional<std::string> TextOf(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return NumberText(v);
    return std::nullopt;
  }
  // Stays in double so that TruncatedDecimal keeps large whole numbers exact: 16777217 would
  // become 16777216 if it passed through float.
  double DecimalValue(const char* key, const json& v) const {
    std::optional<double> d;
    if (v.is_number())
      d = v.get<double>();
    else if (v.is_string())
      d = ParseDecimal(v.get_ref<const std::string&>());
    if (!d || !std::isfinite(*d)) Fail(key, Shown(v), "value does not convert to a decimal");
    return *d;
  }
  float DecimalOf(const char* key, const json& v) const {
    const double d = DecimalValue(key, v);
    // Tested before the cast, because converting a double beyond float's range is undefined. 1e39
    // is a finite double but lies above the float limit of about 3.4e38.
    if (std::fabs(d) > std::numeric_limits<float>::max()) Fail(key, Shown(v), "decimal out of range");
    return static_cast<float>(d);
  }

  const std::string& table_;
  int row_;
  const json& obj_;
};

// Loads one table's text and hands each row object, with its index, to `row`.
template <typename Fn>
void ForEachRow(const TextLoader& loader, const std::string& table, Fn&& row) {
  const std::string path = "Config/" + table;
  std::optional<std::string> text = loader ? loader(path) : std::nullopt;
  // An empty loader and a loader that finds no text both end here. Row -1 marks a problem of the
  // whole table, so the message names no row.
  if (!text) throw ConfigError(table, -1, "", "", "resource \"" + path + "\" not found");
  json doc;
  try {
    // Parser errors are rethrown as ConfigError, so callers meet one error type that names the
    // table.
    doc = json::parse(*text);
  } catch (const json::exception& e) {
    throw ConfigError(table, -1, "", "", std::string("text does not parse as JSON: ") + e.what());
  }
  if (!doc.is_array()) throw ConfigError(table, -1, "", "", "text is not a JSON array of rows");
  // Rows count from 0, in messages too. An empty array is accepted and makes no callback.
  int index = 0;
  for (const json& element : doc) {
    if (!element.is_object()) throw ConfigError(table, index, "", Shown(element), "row is not a JSON object");
    row(RowReader(table, index, element), index);
    ++index;
  }
}

// Walks the rows in table order, so the first row wins when an id is repeated. Null when no row
// has the id.
template <typename T>
std::shared_ptr<T> FirstWhere(const std::vector<std::shared_ptr<T>>& rows, int id) {
  for (const auto& r : rows)
    if (r->id == id) return r;
  return nullptr;
}

}  // namespace

// The base class is initialised before the members, so Describe reads the strings while they are
// still whole; the moves come after it.
ConfigError::ConfigError(std::string table, int row, std::string key, std::string value, const std::string& problem)
    : std::runtime_error(Describe(table, row, key, value, problem)),
      table_(std::move(table)),
      row_(row),
      key_(std::move(key)),
      value_(std::move(value)) {}

ConfigManager& ConfigManager::Instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<ConfigManager>();
  return *slot;
}

// References from an earlier Instance call dangle after this. The next call builds a new manager,
// whose tables must be loaded again.
void ConfigManager::ResetInstance() { Slot().reset(); }

void ConfigManager::LoadAllConfigs() {
  engine::Resources* resources = engine::Resources::Current();
  if (!resources) throw ConfigError("gameconfig", -1, "", "", "no resource root: no World is running");
  // The lambda borrows the raw pointer, which is enough because the load finishes before this call
  // returns.
  LoadAllConfigs([resources](std::string_view path) { return resources->LoadText(path); });
}

void ConfigManager::LoadAllConfigs(const TextLoader& loader) {
  // A second load would append to the row arrays and double them. The throw comes before the try
  // block, so the tables already loaded stay intact.
  if (loaded_) throw ConfigError("gameconfig", -1, "", "", "the tables are already loaded; they load once");
  try {
    LoadGameConfigs(loader);
    LoadGunConfigs(loader);
    LoadZombieConfigs(loader);
    LoadChapterConfigs(loader);
    LoadMissionConfigs(loader);
    LoadCombatItemConfigs(loader);
    LoadMilitaryRankConfigs(loader);
    LoadCheckPointConfig(loader);
    LoadLotteryConfigs(loader);
    LoadCheckInConfigs(loader);
    LoadTomorrowGiftConfigs(loader);
    LoadReliveConfigs(loader);
    LoadGunBuffConfig(loader);
    LoadTryGunConfig(loader);
  } catch (...) {
    // Keep the shared containers (the save may already point at them) but empty.
    gameConfig = {};
    gunNameDic.clear();
    gunConfigDic.clear();
    zombieArray.clear();
    chapterDic.clear();
    missionArray.clear();
    combatItemArray.clear();
    militaryRankArry.clear();
    checkPointArry->clear();
    lotteryArray.clear();
    checkInArray.clear();
    tomorrowGiftDic->clear();
    reliveArray.clear();
    DropBuffArray.clear();
    TryGunconfigs.clear();
    // The containers are empty again and loaded_ is still false, so a later call may load from the
    // start.
    throw;
  }
  loaded_ = true;
}

void ConfigManager::LoadGameConfigs(const TextLoader& loader) {
  // Reads no key: a row merely puts the struct's defaults back. The table must still exist and be
  // an array of objects, or the load fails.
  ForEachRow(loader, "gameconfig", [&](const RowReader&, int) { gameConfig = InGameConfig{}; });
}

void ConfigManager::LoadGunConfigs(const TextLoader& loader) {
  // Rows are collected first and filed afterwards, since grouping needs to compare neighbours in
  // table order. A row that fails to convert therefore leaves both gun dictionaries untouched.
  std::vector<std::shared_ptr<GunConfig>> rows;
  ForEachRow(loader, "gunconfig", [&](const RowReader& r, int) {
    auto g = std::make_shared<GunConfig>();
    g->id = r.Int("ID");
    g->name = r.Text("Name");
    g->modelName = r.Text("Model");
    g->gunType = static_cast<EGunType>(r.Int("Type"));
    g->fireRate = r.Decimal("ShootInterval");
    g->MaxAmmo = r.Int("Clip");
    g->damage = r.Int("Damege");
    g->shootSpeed = r.Decimal("ShootSpeed");
    g->getMethod = static_cast<EGunGetMethod>(r.Int("Unlock"));
    g->price = r.Int("Price");
    g->audioPrefix = r.Text("AudioPrefix");
    g->combatPower = r.Int("Combatpower");
    g->changeClip = r.Decimal("ChangeClip");
    g->Level = r.Int("Level");
    g->Order = r.Int("Order");
    g->muzzleFlash_LocalPos = r.MuzzleVector("MuzzleFlash_LocalPos");
    rows.push_back(std::move(g));
  });
  // Families group by consecutive runs: a name's entry is its last run of rows.
  GunGroup group;
  // Rows named A, A, B, A make three runs: the first two A rows are stored when B begins, B when A
  // returns, and the last A row then takes the place of the first run.
  std::string current;
  for (const auto& g : rows) {
    gunConfigDic.Set(g->id, g);
    if (g->name != current) {
      if (!current.empty()) gunNameDic.Set(current, std::move(group));
      group = {};
      current = g->name;
    }
    group.push_back(g);
  }
  // The last run has no name change after it to store it, so it is stored here. An empty table
  // stores nothing.
  if (!group.empty()) gunNameDic.Set(current, std::move(group));
}

void ConfigManager::LoadZombieConfigs(const TextLoader& loader) {
  ForEachRow(loader, "monster", [&](const RowReader& r, int) {
    auto z = std::make_shared<ZombieConfig>();
    z->id = r.Int("ID");
    z->modelName = r.Text("ModelName");
    z->HP = r.Int("MonsterHp");
    z->speed = r.Decimal("Speed");
    z->type = r.Int("Type");
    z->scale = r.Decimal("Scale");
    // Repeated ids are not turned down here; GetZombieConfigByID returns the earliest.
    zombieArray.push_back(std::move(z));
  });
}

void ConfigManager::LoadChapterConfigs(const TextLoader& loader) {
  ForEachRow(loader, "chapter", [&](const RowReader& r, int) {
    auto c = std::make_shared<ChapterConfig>();
    c->id = r.Int("ID");
    c->scene = r.OptionalText("Scene");
    c->level = r.Int("Level");
    c->monsterNum = r.Int("MonsterNum");
    c->commonNum = r.Int("CommonNum");
    c->eliteNum = r.Int("EliteNum");
    c->bossNum = r.Int("BossNum");
    c->bossWave = r.Text("BossWave");
    c->totalWave = r.Int("TotalWave");
    c->monsterLease = r.Int("MonsterLeast");
    c->monsterMost = r.Int("MonsterMost");
    // Interval and Modulus must both be present and convert to a number; an absent key or a null
    // stops the load. Modulus becomes the factor that ZombieRuntime::Init applies to a zombie's
    // health.
    c->interval = r.OptionalTextDecimal("Interval");
    c->xMonsterHP = r.OptionalTextDecimal("Modulus");
    // Keys match by exact spelling. As this one is optional, a spelling that differs from the
    // table's would leave monsterArea empty without an error.
    c->monsterArea = r.OptionalText("MosterArea");
    c->lightRotation = r.OptionalText("LightRotation");
    c->dropCoins = r.Int("DropCoins");
    c->dropDiamond = r.Int("DropDiamond");
    c->levelCoins = r.Int("LevelCoins");
    c->levelDiamond = r.Int("LevelDiamond");
    c->monsterCtrl = r.OptionalText("MonsterCtrl");
    // Copied out first, because c gives up its row in the Add call and its id is needed both there
    // and in the message.
    const int id = c->id;
    if (!chapterDic.Add(id, std::move(c))) {
      // Each earlier row added exactly one key, so a key's position is also its row number. If row
      // 4 repeats the id of row 1, the search stops at 1. It must end, since Add has just reported
      // the id as present.
      int first = 0;
      while (chapterDic.KeyAt(first) != id) ++first;
      r.Fail("ID", std::to_string(id), "duplicate chapter id (first used by row " + std::to_string(first) + ")");
    }
  });
}

void ConfigManager::LoadMissionConfigs(const TextLoader& loader) {
  ForEachRow(loader, "mission", [&](const RowReader& r, int) {
    auto m = std::make_shared<MissionConfig>();
    m->id = r.Int("ID");
    m->Level = r.Int("Level");
    m->type = static_cast<EMissionType>(r.Int("Type"));
    m->totalProgress = r.Int("Amount");
    m->reward = r.Int("Reward");
    missionArray.push_back(std::move(m));
  });
}

void ConfigManager::LoadCombatItemConfigs(const TextLoader& loader) {
  ForEachRow(loader, "item", [&](const RowReader& r, int) {
    auto it = std::make_shared<CombatItemConfig>();
    it->id = r.Int("id");
    it->name = r.Text("name");
    it->modelName = r.Text("modelname");
    // A price with a fraction is cut, not rounded: 6.99 is kept as 6.
    it->price = r.TruncatedDecimal("Price");
    combatItemArray.push_back(std::move(it));
  });
}

void ConfigManager::LoadMilitaryRankConfigs(const TextLoader& loader) {
  ForEachRow(loader, "achievement", [&](const RowReader& r, int) {
    auto m = std::make_shared<MilitaryRankConfig>();
    m->id = r.Int("ID");
    m->name = r.Text("Name");
    m->neededPower = r.Int("Power");
    m->output = r.Int("Output");
    m->offline = r.Int("Offline");
    m->icon1 = r.Text("Icon1");
    m->icon2 = r.Text("Icon2");
    militaryRankArry.push_back(std::move(m));
  });
}

void ConfigManager::LoadCheckPointConfig(const TextLoader& loader) {
  ForEachRow(loader, "checkPoint", [&](const RowReader& r, int) {
    auto c = std::make_shared<CheckPointConfig>();
    c->name = r.Text("Name");
    c->image = r.Text("Image");
    c->CheckpointNum = r.Int("CheckPointConfig");
    c->num = r.Int("Num");
    checkPointArry->push_back(std::move(c));
  });
}

void ConfigManager::LoadLotteryConfigs(const TextLoader& loader) {
  ForEachRow(loader, "turntable", [&](const RowReader& r, int) {
    auto l = std::make_shared<LotteryConfig>();
    l->id = r.Int("ID");
    l->rewardItemID = r.Int("Item");
    l->quantity = r.Int("Quantity");
    l->name = r.OptionalText("Name");
    l->probability = r.Int("Probability");
    lotteryArray.push_back(std::move(l));
  });
}

void ConfigManager::LoadCheckInConfigs(const TextLoader& loader) {
  ForEachRow(loader, "signin", [&](const RowReader& r, int) {
    auto c = std::make_shared<CheckInConfig>();
    // The day is kept as text, so a JSON number 1 is stored as "1".
    c->Day = r.Text("Day");
    c->Reward = r.Int("Num");
    c->Total = r.Int("Total");
    c->Icon = r.Text("Icon");
    c->RewardID = r.Int("RewardID");
    checkInArray.push_back(std::move(c));
  });
}

void ConfigManager::LoadTomorrowGiftConfigs(const TextLoader& loader) {
  ForEachRow(loader, "todayreward", [&](const RowReader& r, int) {
    auto t = std::make_shared<TomorrowGiftConfig>();
    t->loginDayCount = r.Int("LoginNum");
    t->RewardId = r.Int("Reward");
    t->count = r.Int("Num");
    // Copied before the call because the order in which arguments are evaluated is not fixed: t
    // could already be empty when its day count is read.
    const int key = t->loginDayCount;
    tomorrowGiftDic->Set(key, std::move(t));
  });
}

void ConfigManager::LoadReliveConfigs(const TextLoader& loader) {
  ForEachRow(loader, "relive", [&](const RowReader& r, int) {
    auto c = std::make_shared<ReliveConfig>();
    c->id = r.Int("ID");
    c->pay = r.Int("Pay");
    // Table order matters here, since GetReliveConfigByCount picks a row by position and ignores
    // its id.
    reliveArray.push_back(std::move(c));
  });
}

void ConfigManager::LoadGunBuffConfig(const TextLoader& loader) {
  ForEachRow(loader, "gunbuff", [&](const RowReader& r, int) {
    auto d = std::make_shared<DropConfing>();
    d->projectID = r.Int("ID");
    // StartLevel may carry a fraction and loses it, so 3.5 starts at level 3. EndLevel must be an
    // integer.
    d->StartLevel = r.TruncatedDecimal("StartLevel");
    d->EndLevel = r.Int("EndLevel");
    d->GunID = r.Int("Gun");
    d->Model = r.Text("Model");
    d->Area = r.Text("Area");
    d->MonsterNum = r.Int("Monster");
    DropBuffArray.push_back(std::move(d));
  });
}

void ConfigManager::LoadTryGunConfig(const TextLoader& loader) {
  ForEachRow(loader, "guntrial", [&](const RowReader& r, int) {
    auto t = std::make_shared<TryGunconfigS>();
    t->GunId = r.Int("GunID");
    t->CurLeve = r.Int("ID");
    TryGunconfigs.push_back(std::move(t));
  });
}

std::shared_ptr<GunConfig> ConfigManager::GetGunConfigByID(int id) const {
  const auto* g = gunConfigDic.Find(id);
  return g ? *g : nullptr;
}

// The pointer leads into the dictionary itself, so it must not be kept past ResetInstance. Null
// when the name is unknown.
const GunGroup* ConfigManager::GetGunConfigArrayByName(const std::string& name) const { return gunNameDic.Find(name); }

std::shared_ptr<ZombieConfig> ConfigManager::GetZombieConfigByID(int id) const { return FirstWhere(zombieArray, id); }

// The result shares its rows with the table, so a change made through it shows everywhere. It
// follows table order and is empty when no row has the type.
std::vector<std::shared_ptr<ZombieConfig>> ConfigManager::GetZombieConfigByType(int type) const {
  std::vector<std::shared_ptr<ZombieConfig>> out;
  for (const auto& z : zombieArray)
    if (z->type == type) out.push_back(z);
  return out;
}

std::shared_ptr<ChapterConfig> ConfigManager::GetChapterConfigByID(int id) const {
  const auto* c = chapterDic.Find(id);
  return c ? *c : nullptr;
}

std::shared_ptr<CombatItemConfig> ConfigManager::GetCombatItemByID(int id) const {
  return FirstWhere(combatItemArray, id);
}

std::shared_ptr<ReliveConfig> ConfigManager::GetReliveConfigByCount(int count) const {
  // Count starts at 1: with three rows, 1 gives the first, 3 the last and 4 null. Zero must be
  // stopped here, since it would pass the size test and then wrap around when 1 is taken off.
  if (count < 1 || static_cast<size_t>(count) > reliveArray.size()) return nullptr;
  return reliveArray[static_cast<size_t>(count) - 1];
}

std::shared_ptr<DropConfing> ConfigManager::GetGunBuffConfig(int num) const {
  std::shared_ptr<DropConfing> found;
  // Both ends of a range count, and the loop runs on after a match, so the last matching row wins.
  // With rows for 1 to 10 and then 5 to 8, level 6 gives the second and level 9 the first.
  for (const auto& d : DropBuffArray)
    if (d->StartLevel <= num && num <= d->EndLevel) found = d;
  return found;
}

std::vector<std::shared_ptr<MissionConfig>> ConfigManager::GetMissionArrayByType(EMissionType type) const {
  std::vector<std::shared_ptr<MissionConfig>> out;
  for (const auto& m : missionArray)
    if (m->type == type) out.push_back(m);
  return out;
}

std::vector<std::shared_ptr<MissionConfig>> ConfigManager::GetMissionArrayByLevel(int level) const {
  std::vector<std::shared_ptr<MissionConfig>> out;
  for (const auto& m : missionArray)
    if (m->Level == level) out.push_back(m);
  return out;
}

int ConfigManager::GetLotteryAllWeight() const {
  // Summed in a wider type so that adding int weights cannot overflow before the limits are
  // tested. No rows give 0.
  long long sum = 0;
  for (const auto& l : lotteryArray) sum += l->probability;
  // Saturate rather than wrap: a wrapped total would make the wheel draw from nonsense.
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

TextLoader FolderTextLoader(const std::string& root) {
  // The lambda shares ownership, so the resource reader lives as long as some copy of the returned
  // loader does.
  auto resources = std::make_shared<engine::Resources>(root);
  return [resources](std::string_view path) { return resources->LoadText(path); };
}

}  // namespace holdout
