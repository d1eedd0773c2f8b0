#include "data/GameSave.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace holdout {
namespace {

using Json = nlohmann::ordered_json;

// ---- writing ---------------------------------------------------------------

Json Date(const engine::DateTime& d) { return engine::FormatDateTime(d); }

Json Row(const MissionConfig& m) {
  Json o = Json::object();
  o["id"] = m.id;
  o["type"] = static_cast<int>(m.type);
  o["Level"] = m.Level;
  o["content"] = m.content;
  o["currProgress"] = m.currProgress;
  o["totalProgress"] = m.totalProgress;
  o["reward"] = m.reward;
  o["isGetReward"] = m.isGetReward;
  return o;
}

Json Row(const CheckPointConfig& c) {
  Json o = Json::object();
  o["name"] = c.name;
  o["image"] = c.image;
  o["CheckpointNum"] = c.CheckpointNum;
  o["num"] = c.num;
  return o;
}

Json Row(const ShareConfig& s) {
  Json o = Json::object();
  o["num"] = s.num;
  o["name"] = s.name;
  o["diamonNum"] = s.diamonNum;
  o["head"] = s.head;
  o["isShare"] = s.isShare;
  return o;
}

Json Row(const TomorrowGiftConfig& t) {
  Json o = Json::object();
  o["loginDayCount"] = t.loginDayCount;
  o["RewardId"] = t.RewardId;
  o["count"] = t.count;
  o["isGet"] = t.isGet;
  return o;
}

Json Row(const CombatItemConfig& c) {
  Json o = Json::object();
  o["id"] = c.id;
  o["name"] = c.name;
  o["modelName"] = c.modelName;
  o["count"] = c.count;
  o["price"] = c.price;
  return o;
}

template <typename T>
Json Rows(const std::vector<std::shared_ptr<T>>& list) {
  Json a = Json::array();
  for (const auto& p : list) a.push_back(p ? Row(*p) : Json(nullptr));
  return a;
}

template <typename T, size_t N>
Json Values(const std::array<T, N>& arr) {
  Json a = Json::array();
  for (const T& v : arr) a.push_back(v);
  return a;
}

// ---- reading ---------------------------------------------------------------

bool AsInt(const Json& v, int& out) {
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
    if (!std::isfinite(d) || d != std::trunc(d) || d < INT_MIN || d > INT_MAX) return false;
    out = static_cast<int>(d);
    return true;
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    int parsed = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
    out = parsed;
    return true;
  }
  return false;
}

bool AsValue(const Json& v, int& out) { return AsInt(v, out); }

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
  out = static_cast<EMissionType>(i);
  return true;
}

class Reader {
 public:
  explicit Reader(std::vector<std::string>* repairs) : repairs_(repairs) {}

  void Note(std::string line) {
    if (repairs_) repairs_->push_back(std::move(line));
  }

  void Bad(const std::string& where, const Json& v, const std::string& kept) {
    Note(where + " held " + Describe(v) + "; kept " + kept);
  }

  template <typename T>
  void Field(const Json& obj, const char* key, T& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!AsValue(*it, out)) Bad(where + key, *it, "the default");
  }

  template <typename T, size_t N>
  void Array(const Json& obj, const char* key, std::array<T, N>& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_array()) {
      Bad(key, *it, "the default");
      return;
    }
    const size_t n = it->size();
    if (n != N)
      Note(std::string(key) + " held " + std::to_string(n) + " values instead of " + std::to_string(N) +
           (n < N ? "; the missing ones take their defaults" : "; the extra ones were dropped"));
    for (size_t i = 0; i < N && i < n; ++i) {
      T value = out[i];
      if (AsValue((*it)[i], value))
        out[i] = value;
      else
        Bad(std::string(key) + "[" + std::to_string(i) + "]", (*it)[i], "the default");
    }
  }

  // A list of rows; an entry that is not an object stays as a null slot so that the
  // positions of the others do not shift.
  template <typename T>
  void RowList(const Json& obj, const char* key, std::vector<std::shared_ptr<T>>& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_array()) {
      Bad(key, *it, "an empty list");
      out.clear();
      return;
    }
    out.clear();
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& e = (*it)[i];
      std::string where = std::string(key) + "[" + std::to_string(i) + "].";
      if (!e.is_object()) {
        Bad(where.substr(0, where.size() - 1), e, "an empty slot");
        out.push_back(nullptr);
        continue;
      }
      auto row = std::make_shared<T>();
      ReadRow(e, *row, where);
      out.push_back(std::move(row));
    }
  }

  void ReadRow(const Json& o, MissionConfig& m, const std::string& w) {
    Field(o, "id", m.id, w);
    Field(o, "type", m.type, w);
    Field(o, "Level", m.Level, w);
    Field(o, "content", m.content, w);
    Field(o, "currProgress", m.currProgress, w);
    Field(o, "totalProgress", m.totalProgress, w);
    Field(o, "reward", m.reward, w);
    Field(o, "isGetReward", m.isGetReward, w);
  }

  void ReadRow(const Json& o, ShareConfig& s, const std::string& w) {
    Field(o, "num", s.num, w);
    Field(o, "name", s.name, w);
    Field(o, "diamonNum", s.diamonNum, w);
    Field(o, "head", s.head, w);
    Field(o, "isShare", s.isShare, w);
  }

  void ReadRow(const Json& o, TomorrowGiftConfig& t, const std::string& w) {
    Field(o, "loginDayCount", t.loginDayCount, w);
    Field(o, "RewardId", t.RewardId, w);
    Field(o, "count", t.count, w);
    Field(o, "isGet", t.isGet, w);
  }

  void ReadRow(const Json& o, CombatItemConfig& c, const std::string& w) {
    Field(o, "id", c.id, w);
    Field(o, "name", c.name, w);
    Field(o, "modelName", c.modelName, w);
    Field(o, "count", c.count, w);
    Field(o, "price", c.price, w);
  }

 private:
  static std::string Describe(const Json& v) {
    std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return std::string(v.type_name()) + " " + text;
  }

  std::vector<std::string>* repairs_;
};

}  // namespace

Json GameSaveToJson(const GameSave& s) {
  Json j = Json::object();
  j["nextResetDate"] = Date(s.nextResetDate);
  j["nextWeekResetDate"] = Date(s.nextWeekResetDate);
  j["loginDayCount"] = s.loginDayCount;
  j["missionArray"] = Rows(s.missionArray);
  j["currPushLevel"] = s.currPushLevel;
  j["totalKillZombie"] = s.totalKillZombie;
  j["gold"] = s.gold;
  j["diamond"] = s.diamond;
  j["myGunsID"] = s.myGunsID;
  j["CheckPointArray"] = s.CheckPointArray ? Rows(*s.CheckPointArray) : Json(nullptr);
  j["freeLotteryCount"] = s.freeLotteryCount;
  j["videoLotteryCount"] = s.videoLotteryCount;
  Json shares = Json::array();
  for (const auto& share : s.myShareArray) shares.push_back(Row(share));
  j["myShareArray"] = std::move(shares);
  j["SignInArray"] = Values(s.SignInArray);
  j["SingInGoldArray"] = Values(s.SingInGoldArray);
  if (s.tomorrowGiftDic) {
    Json gifts = Json::object();
    for (const auto& [day, row] : *s.tomorrowGiftDic) gifts[std::to_string(day)] = row ? Row(*row) : Json(nullptr);
    j["tomorrowGiftDic"] = std::move(gifts);
  } else {
    j["tomorrowGiftDic"] = nullptr;
  }
  j["GetMilitaryRankAwardTime"] = Date(s.GetMilitaryRankAwardTime);
  j["combatItemConfigArray"] = Rows(s.combatItemConfigArray);
  j["MovieNum"] = s.MovieNum;
  j["resurrectionCount"] = s.resurrectionCount;
  j["todayRewardCount"] = s.todayRewardCount;
  j["todayReward_NextTime"] = Date(s.todayReward_NextTime);
  j["openSound"] = s.openSound;
  j["openVibrate"] = s.openVibrate;
  j["inviteNum"] = s.inviteNum;
  j["selectedGunId"] = s.selectedGunId;
  j["isFirstTimeShare"] = s.isFirstTimeShare;
  j["shareSuccessTime"] = s.shareSuccessTime;
  j["CheckInStartNum"] = s.CheckInStartNum;
  j["CheckInNum"] = s.CheckInNum;
  j["TodayCanCheckIn"] = s.TodayCanCheckIn;
  j["CheckingRewards"] = Values(s.CheckingRewards);
  j["NowHaveGuns"] = Values(s.NowHaveGuns);
  j["ArmorySeeMovie"] = Values(s.ArmorySeeMovie);
  j["todayTotalMission"] = s.todayTotalMission;
  j["totalMissionRewardArray"] = Values(s.totalMissionRewardArray);
  j["killMonsterCount"] = s.killMonsterCount;
  j["passChapterCount"] = s.passChapterCount;
  j["useCombatItemCount"] = s.useCombatItemCount;
  j["_reviveCount"] = s._reviveCount;
  j["seeVideoCount"] = s.seeVideoCount;
  return j;
}

std::string GameSaveToText(const GameSave& save) {
  return GameSaveToJson(save).dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool GameSaveFromJson(const Json& j, GameSave& s, std::vector<std::string>* repairs) {
  if (!j.is_object()) return false;
  Reader r(repairs);
  const std::string top;
  r.Field(j, "nextResetDate", s.nextResetDate, top);
  r.Field(j, "nextWeekResetDate", s.nextWeekResetDate, top);
  r.Field(j, "loginDayCount", s.loginDayCount, top);
  r.RowList(j, "missionArray", s.missionArray);
  r.Field(j, "currPushLevel", s.currPushLevel, top);
  r.Field(j, "totalKillZombie", s.totalKillZombie, top);
  r.Field(j, "gold", s.gold, top);
  r.Field(j, "diamond", s.diamond, top);
  if (auto it = j.find("myGunsID"); it != j.end()) {
    if (!it->is_array()) {
      r.Bad("myGunsID", *it, "an empty list");
      s.myGunsID.clear();
    } else {
      s.myGunsID.clear();
      for (size_t i = 0; i < it->size(); ++i) {
        int id = 0;
        if (AsInt((*it)[i], id))
          s.myGunsID.push_back(id);
        else
          r.Bad("myGunsID[" + std::to_string(i) + "]", (*it)[i], "nothing in its place");
      }
    }
  }
  // CheckPointArray stays the table's list: the stored copy is never read back.
  r.Field(j, "freeLotteryCount", s.freeLotteryCount, top);
  r.Field(j, "videoLotteryCount", s.videoLotteryCount, top);
  if (auto it = j.find("myShareArray"); it != j.end()) {
    if (!it->is_array()) {
      r.Bad("myShareArray", *it, "an empty list");
      s.myShareArray.clear();
    } else {
      s.myShareArray.clear();
      for (size_t i = 0; i < it->size(); ++i) {
        ShareConfig share;
        const std::string where = "myShareArray[" + std::to_string(i) + "]";
        if ((*it)[i].is_object())
          r.ReadRow((*it)[i], share, where + ".");
        else
          r.Bad(where, (*it)[i], "an empty slot");
        s.myShareArray.push_back(std::move(share));
      }
    }
  }
  r.Array(j, "SignInArray", s.SignInArray);
  r.Array(j, "SingInGoldArray", s.SingInGoldArray);
  if (auto it = j.find("tomorrowGiftDic"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) {
      r.Bad("tomorrowGiftDic", *it, "the table's gifts");
    } else {
      if (!s.tomorrowGiftDic) s.tomorrowGiftDic = std::make_shared<TomorrowGiftDic>();
      for (auto e = it->begin(); e != it->end(); ++e) {
        const std::string where = "tomorrowGiftDic[\"" + e.key() + "\"]";
        int day = 0;
        if (!AsInt(Json(e.key()), day)) {
          r.Note(where + " has no day number for a key; dropped");
          continue;
        }
        if (!e.value().is_object()) {
          r.Bad(where, e.value(), "the table's gift");
          continue;
        }
        auto row = std::make_shared<TomorrowGiftConfig>();
        r.ReadRow(e.value(), *row, where + ".");
        s.tomorrowGiftDic->Set(day, std::move(row));
      }
    }
  }
  r.Field(j, "GetMilitaryRankAwardTime", s.GetMilitaryRankAwardTime, top);
  r.RowList(j, "combatItemConfigArray", s.combatItemConfigArray);
  r.Field(j, "MovieNum", s.MovieNum, top);
  r.Field(j, "resurrectionCount", s.resurrectionCount, top);
  r.Field(j, "todayRewardCount", s.todayRewardCount, top);
  r.Field(j, "todayReward_NextTime", s.todayReward_NextTime, top);
  r.Field(j, "openSound", s.openSound, top);
  r.Field(j, "openVibrate", s.openVibrate, top);
  r.Field(j, "inviteNum", s.inviteNum, top);
  r.Field(j, "selectedGunId", s.selectedGunId, top);
  r.Field(j, "isFirstTimeShare", s.isFirstTimeShare, top);
  r.Field(j, "shareSuccessTime", s.shareSuccessTime, top);
  r.Field(j, "CheckInStartNum", s.CheckInStartNum, top);
  r.Field(j, "CheckInNum", s.CheckInNum, top);
  r.Field(j, "TodayCanCheckIn", s.TodayCanCheckIn, top);
  r.Array(j, "CheckingRewards", s.CheckingRewards);
  r.Array(j, "NowHaveGuns", s.NowHaveGuns);
  r.Array(j, "ArmorySeeMovie", s.ArmorySeeMovie);
  r.Field(j, "todayTotalMission", s.todayTotalMission, top);
  r.Array(j, "totalMissionRewardArray", s.totalMissionRewardArray);
  r.Field(j, "killMonsterCount", s.killMonsterCount, top);
  r.Field(j, "passChapterCount", s.passChapterCount, top);
  r.Field(j, "useCombatItemCount", s.useCombatItemCount, top);
  r.Field(j, "_reviveCount", s._reviveCount, top);
  r.Field(j, "seeVideoCount", s.seeVideoCount, top);
  return true;
}

}  // namespace holdout
