/*
 * Turns the player record into JSON and back. One Fields function per record type names its keys;
 * Writer and Reader are both passed to it as the visitor, so the two directions cannot drift
 * apart. Reading is tolerant: a damaged value keeps a default or leaves an empty slot and adds a
 * line to the repairs, and only a document that is not an object is refused. The caller fills the
 * record with defaults first, because missing keys leave it as it was.
 */
#include "data/GameSave.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace holdout {
namespace {

using Json = nlohmann::ordered_json;

// ---- the field lists ---------------------------------------------------------
// One list per record type, in the file's key order, serves both directions: the
// writer visits a const record, the reader a mutable one, and each decides by the
// field's type how it goes to and from JSON.

template <class Row, class Plain>
concept RowOf = std::same_as<std::remove_const_t<Row>, Plain>;

// RowOf accepts the record both const and mutable, which lets one function serve writer and
// reader. The quoted key is the file format: if one is renamed, the value in existing saves is no
// longer found and the default is kept.
template <RowOf<MissionConfig> M, class F>
void Fields(M& m, F&& f) {
  f("id", m.id);
  f("type", m.type);
  f("Level", m.Level);
  f("content", m.content);
  f("currProgress", m.currProgress);
  f("totalProgress", m.totalProgress);
  f("reward", m.reward);
  f("isGetReward", m.isGetReward);
}

template <RowOf<CheckPointConfig> C, class F>
void Fields(C& c, F&& f) {
  f("name", c.name);
  f("image", c.image);
  f("CheckpointNum", c.CheckpointNum);
  f("num", c.num);
}

template <RowOf<ShareConfig> S, class F>
void Fields(S& s, F&& f) {
  f("num", s.num);
  f("name", s.name);
  f("diamonNum", s.diamonNum);
  f("head", s.head);
  f("isShare", s.isShare);
}

template <RowOf<TomorrowGiftConfig> T, class F>
void Fields(T& t, F&& f) {
  f("loginDayCount", t.loginDayCount);
  f("RewardId", t.RewardId);
  f("count", t.count);
  f("isGet", t.isGet);
}

template <RowOf<CombatItemConfig> C, class F>
void Fields(C& c, F&& f) {
  f("id", c.id);
  f("name", c.name);
  f("modelName", c.modelName);
  f("count", c.count);
  f("price", c.price);
}

// A new field needs a line here to be saved at all. Saves written before it lack the key and keep
// the default, without a repair line.
template <RowOf<GameSave> S, class F>
void Fields(S& s, F&& f) {
  f("nextResetDate", s.nextResetDate);
  f("nextWeekResetDate", s.nextWeekResetDate);
  f("loginDayCount", s.loginDayCount);
  f("missionArray", s.missionArray);
  f("currPushLevel", s.currPushLevel);
  f("totalKillZombie", s.totalKillZombie);
  f("gold", s.gold);
  f("diamond", s.diamond);
  f("myGunsID", s.myGunsID);
  f("CheckPointArray", s.CheckPointArray);
  f("freeLotteryCount", s.freeLotteryCount);
  f("videoLotteryCount", s.videoLotteryCount);
  f("myShareArray", s.myShareArray);
  f("SignInArray", s.SignInArray);
  f("SingInGoldArray", s.SingInGoldArray);
  f("tomorrowGiftDic", s.tomorrowGiftDic);
  f("GetMilitaryRankAwardTime", s.GetMilitaryRankAwardTime);
  f("combatItemConfigArray", s.combatItemConfigArray);
  f("MovieNum", s.MovieNum);
  f("resurrectionCount", s.resurrectionCount);
  f("todayRewardCount", s.todayRewardCount);
  f("todayReward_NextTime", s.todayReward_NextTime);
  f("openSound", s.openSound);
  f("openVibrate", s.openVibrate);
  f("inviteNum", s.inviteNum);
  f("selectedGunId", s.selectedGunId);
  f("isFirstTimeShare", s.isFirstTimeShare);
  f("shareSuccessTime", s.shareSuccessTime);
  f("CheckInStartNum", s.CheckInStartNum);
  f("CheckInNum", s.CheckInNum);
  f("TodayCanCheckIn", s.TodayCanCheckIn);
  f("CheckingRewards", s.CheckingRewards);
  f("NowHaveGuns", s.NowHaveGuns);
  f("ArmorySeeMovie", s.ArmorySeeMovie);
  f("todayTotalMission", s.todayTotalMission);
  f("totalMissionRewardArray", s.totalMissionRewardArray);
  f("killMonsterCount", s.killMonsterCount);
  f("passChapterCount", s.passChapterCount);
  f("useCombatItemCount", s.useCombatItemCount);
  f("_reviveCount", s._reviveCount);
  f("seeVideoCount", s.seeVideoCount);
}

// ---- writing ---------------------------------------------------------------

class Writer {
 public:
  // Works for nested rows too: each call uses its own Writer, so the keys of a row do not mix with
  // those of its parent.
  template <class Record>
  static Json Object(const Record& record) {
    Writer w;
    Fields(record, w);
    return std::move(w.out_);
  }

  void operator()(const char* key, int v) { out_[key] = v; }
  // Needed beside the int version so that flags are stored as true and false, the only form the
  // reader accepts for them.
  void operator()(const char* key, bool v) { out_[key] = v; }
  void operator()(const char* key, const std::string& v) { out_[key] = v; }
  // Stored as the enum's number, so renumbering EMissionType would change the meaning of existing
  // saves.
  void operator()(const char* key, EMissionType v) { out_[key] = static_cast<int>(v); }
  void operator()(const char* key, const engine::DateTime& d) { out_[key] = engine::FormatDateTime(d); }
  void operator()(const char* key, const std::vector<int>& v) { out_[key] = v; }

  template <class T, size_t N>
  void operator()(const char* key, const std::array<T, N>& values) {
    // Elements are appended one by one in order; the reader matches them by position.
    Json a = Json::array();
    for (const T& v : values) a.push_back(v);
    out_[key] = std::move(a);
  }

  template <class T>
  void operator()(const char* key, const std::vector<std::shared_ptr<T>>& rows) {
    out_[key] = Rows(rows);
  }

  void operator()(const char* key, const std::vector<ShareConfig>& rows) {
    Json a = Json::array();
    for (const auto& row : rows) a.push_back(Object(row));
    out_[key] = std::move(a);
  }

  void operator()(const char* key, const std::shared_ptr<CheckPointList>& list) {
    // A missing list is written as null, which is distinct from an empty one.
    out_[key] = list ? Rows(*list) : Json(nullptr);
  }

  void operator()(const char* key, const std::shared_ptr<TomorrowGiftDic>& gifts) {
    if (!gifts) {
      out_[key] = nullptr;
      return;
    }
    Json o = Json::object();
    // JSON keys are text, so day 3 is stored under "3" and the reader turns it back into a number.
    for (const auto& [day, row] : *gifts) o[std::to_string(day)] = row ? Object(*row) : Json(nullptr);
    out_[key] = std::move(o);
  }

 private:
  template <class T>
  static Json Rows(const std::vector<std::shared_ptr<T>>& rows) {
    Json a = Json::array();
    // A null row is written as null, so the rows after it keep their positions when read again.
    for (const auto& p : rows) a.push_back(p ? Object(*p) : Json(nullptr));
    return a;
  }

  Json out_ = Json::object();
};

// ---- reading ---------------------------------------------------------------

bool AsInt(const Json& v, int& out) {
  // Tested first because the library also counts unsigned numbers as integers, and a huge one read
  // as signed could wrap. Out of range means refused, not cut: 4294967297 would otherwise become
  // 1.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT_MAX)) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i < INT_MIN || i > INT_MAX) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Accepts whole numbers only: 3.0 reads as 3, while 3.5 is refused. The range is checked
    // before the cast, which would be undefined for larger values.
    if (!std::isfinite(d) || d != std::trunc(d) || d < INT_MIN || d > INT_MAX) return false;
    out = static_cast<int>(d);
    return true;
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    int parsed = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // The whole text must be a number in int range: "12" reads as 12, while "12x" and an empty
    // text are refused.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
    out = parsed;
    return true;
  }
  return false;
}

bool AsValue(const Json& v, int& out) { return AsInt(v, out); }

// Strict on purpose of the format: 0, 1 or "true" are refused and the default is kept.
bool AsValue(const Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

// A null text reads as empty, as the record's own default would be.
bool AsValue(const Json& v, std::string& out) {
  if (v.is_null()) {
    out.clear();
    return true;
  }
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

bool AsValue(const Json& v, engine::DateTime& out) {
  if (!v.is_string()) return false;
  auto parsed = engine::ParseDateTime(v.get_ref<const std::string&>());
  if (!parsed) return false;
  out = *parsed;
  return true;
}

bool AsValue(const Json& v, EMissionType& out) {
  int i = 0;
  if (!AsInt(v, i)) return false;
  // Any int passes here; whether the type fits its slot is checked later against the mission
  // table.
  out = static_cast<EMissionType>(i);
  return true;
}

// Holds for types that have an AsValue of their own. Since out is a non-const reference, no
// conversion can make another type match, so lists and maps go to their own Read versions.
template <class T>
concept Scalar = requires(const Json& v, T& out) {
  { AsValue(v, out) } -> std::same_as<bool>;
};

// Collects the lines that say what a read kept in place of a damaged value.
class Repairs {
 public:
  // lines may be null, in which case the notes are dropped and reading works the same.
  explicit Repairs(std::vector<std::string>* lines) : lines_(lines) {}

  void Note(std::string line) {
    if (lines_) lines_->push_back(std::move(line));
  }
  void Bad(const std::string& where, const Json& v, const std::string& kept) {
    Note(where + " held " + Describe(v) + "; kept " + kept);
  }

 private:
  static std::string Describe(const Json& v) {
    // Invalid UTF-8 is replaced here, because the default handling would throw while describing a
    // damaged value.
    std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Keeps a repair line short: 50 bytes become the first 37 and three dots, 40 in all.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return std::string(v.type_name()) + " " + text;
  }

  std::vector<std::string>* lines_;
};

// Reads the keys of one JSON object into a record through its field list. Missing
// keys keep the record's values; `where` prefixes the names in repair lines
// ("missionArray[2].").
class Reader {
 public:
  // Holds references to the repairs and the JSON object, so both must outlive the Reader; Object
  // below keeps it within one call.
  Reader(Repairs& repairs, const Json& object, std::string where)
      : repairs_(repairs), object_(object), where_(std::move(where)) {}

  template <class Record>
  static void Object(Repairs& repairs, const Json& object, Record& record, std::string where) {
    Reader r(repairs, object, std::move(where));
    Fields(record, r);
  }

  template <class T>
  void operator()(const char* key, T& out) {
    auto it = object_.find(key);
    // Only keys named in the field list are looked up, so unknown keys in the file are ignored,
    // and they are gone after the next save.
    if (it == object_.end()) return;
    Read(*it, where_ + key, out);
  }

 private:
  template <Scalar T>
  void Read(const Json& v, const std::string& name, T& out) {
    // Relies on each AsValue leaving out untouched when it fails, so the value from before the
    // read is what stays.
    if (!AsValue(v, out)) repairs_.Bad(name, v, "the default");
  }

  template <class T, size_t N>
  void Read(const Json& v, const std::string& name, std::array<T, N>& out) {
    if (!v.is_array()) {
      repairs_.Bad(name, v, "the default");
      return;
    }
    const size_t n = v.size();
    // For an array of three, two stored values fill the first two places and the third keeps its
    // default; of five stored values the last two are dropped.
    if (n != N)
      repairs_.Note(name + " held " + std::to_string(n) + " values instead of " + std::to_string(N) +
                    (n < N ? "; the missing ones take their defaults" : "; the extra ones were dropped"));
    for (size_t i = 0; i < N && i < n; ++i) {
      T value = out[i];
      if (AsValue(v[i], value))
        out[i] = value;
      else
        repairs_.Bad(name + "[" + std::to_string(i) + "]", v[i], "the default");
    }
  }

  // A bad id is dropped: the list holds only guns the player has.
  void Read(const Json& v, const std::string& name, std::vector<int>& out) {
    // Cleared before the check, so a value that is not an array ends as an empty list and not as
    // the old one.
    out.clear();
    if (!v.is_array()) {
      repairs_.Bad(name, v, "an empty list");
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      int id = 0;
      if (AsInt(v[i], id))
        out.push_back(id);
      else
        repairs_.Bad(name + "[" + std::to_string(i) + "]", v[i], "nothing in its place");
    }
  }

  // A list of rows; an entry that is not an object stays as a null slot so that the
  // positions of the others do not shift.
  template <class T>
  void Read(const Json& v, const std::string& name, std::vector<std::shared_ptr<T>>& out) {
    out.clear();
    if (!v.is_array()) {
      repairs_.Bad(name, v, "an empty list");
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      const std::string where = name + "[" + std::to_string(i) + "]";
      if (!v[i].is_object()) {
        repairs_.Bad(where, v[i], "an empty slot");
        out.push_back(nullptr);
        continue;
      }
      // Each row starts from its own defaults, so a key missing in the file does not take a value
      // from the row before.
      auto row = std::make_shared<T>();
      // The prefix makes a repair line name the exact place, such as missionArray[2].id.
      Object(repairs_, v[i], *row, where + ".");
      out.push_back(std::move(row));
    }
  }

  // Invite slots are plain rows: a damaged entry becomes a default slot.
  void Read(const Json& v, const std::string& name, std::vector<ShareConfig>& out) {
    out.clear();
    if (!v.is_array()) {
      repairs_.Bad(name, v, "an empty list");
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      ShareConfig share;
      const std::string where = name + "[" + std::to_string(i) + "]";
      if (v[i].is_object())
        Object(repairs_, v[i], share, where + ".");
      else
        repairs_.Bad(where, v[i], "an empty slot");
      out.push_back(std::move(share));
    }
  }

  // The check-point list stays the table's: the stored copy is never read back.
  void Read(const Json&, const std::string&, std::shared_ptr<CheckPointList>&) {}

  // Stored gifts replace the table's by day; null keeps the table's map.
  void Read(const Json& v, const std::string& name, std::shared_ptr<TomorrowGiftDic>& gifts) {
    // Leaves the map the caller put in the record, without a repair line.
    if (v.is_null()) return;
    if (!v.is_object()) {
      repairs_.Bad(name, v, "the table's gifts");
      return;
    }
    if (!gifts) gifts = std::make_shared<TomorrowGiftDic>();
    for (auto e = v.begin(); e != v.end(); ++e) {
      const std::string where = name + "[\"" + e.key() + "\"]";
      int day = 0;
      // Wrapping the key as a JSON string reuses the strict text rule of AsInt: "7" gives day 7,
      // while "day7" is noted and dropped.
      if (!AsInt(Json(e.key()), day)) {
        repairs_.Note(where + " has no day number for a key; dropped");
        continue;
      }
      if (!e.value().is_object()) {
        repairs_.Bad(where, e.value(), "the table's gift");
        continue;
      }
      // The day's row is replaced as a whole: keys missing from the stored gift take the defaults
      // of a new row, not the table's values.
      auto row = std::make_shared<TomorrowGiftConfig>();
      Object(repairs_, e.value(), *row, where + ".");
      gifts->Set(day, std::move(row));
    }
  }

  Repairs& repairs_;
  const Json& object_;
  std::string where_;
};

}  // namespace

// Also supplies the automation dump's section, so the dump has the same layout as the file.
Json GameSaveToJson(const GameSave& save) { return Writer::Object(save); }

std::string GameSaveToText(const GameSave& save) {
  // Compact, on one line. Invalid UTF-8 is replaced and does not throw, so one damaged name cannot
  // stop the whole save from being written.
  return GameSaveToJson(save).dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool GameSaveFromJson(const Json& j, GameSave& into, std::vector<std::string>* repairs) {
  // The only refusal, made before anything in the record is changed; the caller then treats the
  // file as unusable.
  if (!j.is_object()) return false;
  Repairs r(repairs);
  Reader::Object(r, j, into, "");
  return true;
}

}  // namespace holdout
