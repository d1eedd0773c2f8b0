// Row records of the balance tables and the enumerations their columns use.
// Rows are plain values owned (through shared_ptr) by ConfigManager for the life of
// the process; the player save holds some of the very same row objects, so callers
// must not copy a row when they mean to change the table's one.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace holdout {

enum class EGunType : int {
  HandGun = 1,
  Auto = 2,
  ShotGun = 3,
  SubMachineGun = 4,
};

enum class EGunGetMethod : int {
  _1_LiuCheng = 1,
  _2_CheckIn = 2,
  _3_Gold = 3,
  _4_Diamond = 4,
  _5_GiftPackage = 5,
  _6_KillMonster = 6,
  _7_ReachStage = 7,
};

enum class EZombieType : int {
  _1_Regular = 1,
  _2_Elite = 2,
  _3_Boss = 3,
};

// The values double as positions in the save's combat-item list.
enum class ECombatItemType : int {
  Grenade = 2,
  Molotov = 3,
  Landmine = 4,
};

enum class EMissionType : int {
  _1_KillMonster = 1,
  _2_PassChapter = 2,
  _3_UseCombatItem = 3,
  _4_Revive = 4,
  _5_SeeVideo = 5,
};

// gameconfig: read for its presence only.
struct InGameConfig {};

struct GunConfig {
  int id = 0;
  std::string name;
  EGunType gunType = EGunType::HandGun;
  std::string modelName;
  int damage = 0;
  float shootSpeed = 0.0f;
  float changeClip = 0.0f;
  int combatPower = 0;
  glm::vec3 muzzleFlash_LocalPos{0.0f, 0.0f, 0.0f};
  float fireRate = 0.0f;
  int MaxAmmo = 0;
  EGunGetMethod getMethod = EGunGetMethod::_1_LiuCheng;
  int price = 0;
  std::string audioPrefix;
  int Level = 0;
  int Order = 0;
};

struct ZombieConfig {
  int id = 0;
  std::string modelName;
  int type = 0;
  float scale = 0.0f;
  int HP = 0;
  float speed = 0.0f;

  // Derived from the raw type on every read; anything outside 1..16 is a boss.
  EZombieType SelfType() const {
    if (type >= 1 && type <= 8) return EZombieType::_1_Regular;
    if (type >= 9 && type <= 16) return EZombieType::_2_Elite;
    return EZombieType::_3_Boss;
  }
};

struct ChapterConfig {
  int id = 0;
  std::optional<std::string> scene;
  int level = 0;
  int monsterNum = 0;
  int commonNum = 0;
  int eliteNum = 0;
  int bossNum = 0;
  std::string bossWave;
  int totalWave = 0;
  int monsterLease = 0;
  int monsterMost = 0;
  float interval = 0.0f;
  float xMonsterHP = 0.0f;
  std::optional<std::string> monsterArea;
  std::optional<std::string> lightRotation;
  int dropCoins = 0;
  int dropDiamond = 0;
  int levelCoins = 0;
  int levelDiamond = 0;
  std::optional<std::string> monsterCtrl;
};

struct CombatItemConfig {
  int id = 0;
  std::string name;
  std::string modelName;
  int count = 0;
  int price = 0;
};

// The record's name is spelled so throughout the game.
struct DropConfing {
  int projectID = 0;
  int GunID = 0;
  int StartLevel = 0;
  int EndLevel = 0;
  std::string Model;
  std::string Area;
  int MonsterNum = 0;
};

struct ReliveConfig {
  int id = 0;
  int pay = 0;
};

struct TryGunconfigS {
  int GunId = 0;
  int CurLeve = 0;
};

struct CheckPointConfig {
  std::string name;
  std::string image;
  int CheckpointNum = 1;
  int num = 0;
};

struct MissionConfig {
  int id = 0;
  EMissionType type = EMissionType::_1_KillMonster;
  int Level = 0;
  int content = 0;
  int currProgress = 0;
  int totalProgress = 0;
  int reward = 0;
  bool isGetReward = false;
};

struct MilitaryRankConfig {
  int id = 0;
  std::string name;
  int neededPower = 0;
  int output = 0;
  int offline = 0;
  std::string icon1;
  std::string icon2;
};

struct LotteryConfig {
  int id = 0;
  int rewardItemID = 0;
  int quantity = 0;
  std::optional<std::string> name;
  int probability = 0;
};

struct CheckInConfig {
  std::string Day;
  int Reward = 0;
  int Total = 0;
  std::string Icon;
  int RewardID = 0;
};

struct TomorrowGiftConfig {
  int loginDayCount = 1;
  int RewardId = 0;
  int count = 0;
  bool isGet = false;
};

// A map that enumerates its keys in first-insertion order. Replacing the value of an
// existing key keeps the key's place, as the chapter order, the armory's card order
// and the save's login-gift key order all depend on it. Nothing is ever removed.
template <typename K, typename V>
class OrderedMap {
 public:
  using Entry = std::pair<K, V>;

  // Stores v under k; a new key goes last, an existing one keeps its position.
  void Set(const K& k, V v) {
    auto it = index_.find(k);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(v);
      return;
    }
    index_.emplace(k, entries_.size());
    entries_.emplace_back(k, std::move(v));
  }
  // Adds a new key; returns false (and changes nothing) when the key is present.
  bool Add(const K& k, V v) {
    if (index_.count(k) != 0) return false;
    Set(k, std::move(v));
    return true;
  }
  const V* Find(const K& k) const {
    auto it = index_.find(k);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  V* Find(const K& k) {
    auto it = index_.find(k);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(const K& k) const { return index_.count(k) != 0; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // The key at position i in insertion order; callers check i < size().
  const K& KeyAt(std::size_t i) const { return entries_[i].first; }
  const V& ValueAt(std::size_t i) const { return entries_[i].second; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<K, std::size_t> index_;
};

// Collections the player save shares with the tables (it holds them by shared_ptr,
// so they outlive neither side by accident).
using CheckPointList = std::vector<std::shared_ptr<CheckPointConfig>>;
using TomorrowGiftDic = OrderedMap<int, std::shared_ptr<TomorrowGiftConfig>>;

}  // namespace holdout
