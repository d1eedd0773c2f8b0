/*
 * Puts ConfigManager through its full load with tables written as strings, then checks the
 * records, the lookups and the errors that come out. The ConfigTest helper Load wraps its tables
 * in a loader that answers for the tables a test names and gives an empty array for the others, so
 * a test writes only the rows it is about. Sound rows sit in kConversions and broken ones in
 * kMalformed, and one parameterized body runs each list. The manager is a singleton that refuses a
 * second load, so ConfigTest resets it before and after each of its tests. Separate tests cover
 * the shipped tables, the load from a World's resources and the folder loader.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "data/ConfigManager.h"
#include "engine/core/world.h"
#include "test_world.h"

namespace holdout {
namespace {

// Tables by name; every table not given is an empty array, so one table can be tested
// through the full load.
TextLoader TablesLoader(std::map<std::string, std::string> tables, std::string missing = "") {
  // The lambda owns its copies of the tables and of the missing name, so the loader can outlive
  // the call that made it.
  return [tables = std::move(tables), missing](std::string_view path) -> std::optional<std::string> {
    // Keeps what follows the first slash, so "Config/relive" becomes "relive". Without a slash,
    // find gives npos, adding one wraps to 0 and the whole path is kept.
    const std::string name(path.substr(path.find('/') + 1));
    // No value means the resource does not exist, which the load reports as an error. An empty
    // array is a table that exists and has no rows.
    if (name == missing) return std::nullopt;
    auto it = tables.find(name);
    // Only the table under test brings rows, so a failure cannot come from another table's data.
    return it == tables.end() ? std::string("[]") : it->second;
  };
}

// extra is pasted after the fixed keys and must begin with a comma. It can also repeat a key: with
// `, "Damege": 2` the row holds Damege twice, 20 and then 2, and the load reads 2. The tests
// change single columns this way, so the fixed keys must stay in front of extra.
std::string GunRow(int id, const std::string& name, const std::string& extra = "") {
  return R"({"ID": )" + std::to_string(id) + R"(, "Name": ")" + name +
         R"(", "Model": "M", "Type": 1, "ShootInterval": 0.5, "Clip": 6, "Damege": 20, "ShootSpeed": 2,
              "Unlock": 3, "Price": 100, "AudioPrefix": "Pistol", "Combatpower": 200, "ChangeClip": 1.6,
              "Level": 1, "Order": 1, "MuzzleFlash_LocalPos": "0")" +
         extra + "}";
}

// Interval is not among the fixed keys but in the default for extra. A caller that passes its own
// extra therefore drops it and has to write it again, unless the missing Interval is the point, as
// in ChapterWithoutInterval.
std::string ChapterRow(int id, const std::string& extra = R"(, "Interval": "3")") {
  return R"({"ID": )" + std::to_string(id) + R"(, "Level": 1, "MonsterNum": 5, "CommonNum": 5, "EliteNum": 0,
              "BossNum": 0, "BossWave": "0", "TotalWave": 2, "MonsterLeast": 1, "MonsterMost": 3, "Modulus": 1.5,
              "DropCoins": 10, "DropDiamond": 1, "LevelCoins": 100, "LevelDiamond": 2)" +
         extra + "}";
}

class ConfigTest : public ::testing::Test {
 protected:
  // Reset here as well as in TearDown: if a test of another suite left the manager loaded,
  // LoadAllConfigs would throw before this test had checked anything.
  void SetUp() override { ConfigManager::ResetInstance(); }
  void TearDown() override { ConfigManager::ResetInstance(); }
  // Good for one successful call per test, because a manager that is already loaded throws on the
  // next load.
  ConfigManager& Load(std::map<std::string, std::string> tables) {
    ConfigManager& cm = ConfigManager::Instance();
    cm.LoadAllConfigs(TablesLoader(std::move(tables)));
    return cm;
  }
};

// Reads the real asset folder, so a change to the shipped data can fail it: the first gun of the
// R1895 family must keep id 130100, and there must be at least 200 chapters.
TEST_F(ConfigTest, ShippedTablesLoad) {
  ConfigManager& cm = ConfigManager::Instance();
  ASSERT_NO_THROW(cm.LoadAllConfigs(FolderTextLoader(HOLDOUT_ASSET_ROOT)));
  EXPECT_TRUE(cm.loaded());
  const GunGroup* first = cm.GetGunConfigArrayByName("R1895");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->front()->id, 130100);
  EXPECT_GE(cm.chapterDic.size(), 200u);
}

// ---------------------------------------------------------------------------
// Conversions: one row of one table, and what the record holds afterwards.

struct ConversionCase {
  // Becomes the last part of the test's name, so it must be unique in its list and made of
  // letters, digits and underscores.
  const char* name;
  // Must equal the name TablesLoader cuts out of the path. Under any other name the load would see
  // an empty array and the case would not test its row.
  const char* table;
  std::string text;
  // Runs after the load has succeeded; a row that does not convert throws before this is reached.
  std::function<void(const ConfigManager&)> check;
};

class ConversionTest : public ConfigTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, RowConverts) {
  const ConversionCase& c = GetParam();
  ConfigManager& cm = Load({{c.table, c.text}});
  c.check(cm);
}

const ConversionCase kConversions[] = {
    {"IntegerFromString", "relive", R"([{"ID": "7", "Pay": " 40 "}])",
     [](const ConfigManager& cm) {
       EXPECT_EQ(cm.reliveArray[0]->id, 7);
       // The cell is " 40 ", with a blank on each side, so the spaces around a quoted integer are
       // skipped rather than refused.
       EXPECT_EQ(cm.reliveArray[0]->pay, 40);
     }},
    {"NegativeIntegerFromNumber", "relive", R"([{"ID": -3, "Pay": 0}])",
     [](const ConfigManager& cm) { EXPECT_EQ(cm.reliveArray[0]->id, -3); }},
    {"DecimalFromStringAndNumber", "monster",
     R"([{"ID": 1, "ModelName": "Z", "MonsterHp": 50, "Speed": "1.25", "Type": 1, "Scale": 0.5}])",
     [](const ConfigManager& cm) {
       EXPECT_FLOAT_EQ(cm.zombieArray[0]->speed, 1.25f);
       EXPECT_FLOAT_EQ(cm.zombieArray[0]->scale, 0.5f);
     }},
    {"TruncatedDecimalPrice", "item",
     R"([{"id": 1, "name": "a", "modelname": "m", "Price": 12.9}, {"id": 2, "name": "b", "modelname": "m", "Price": "-3.7"}])",
     [](const ConfigManager& cm) {
       // Prices are cut toward zero, from a number and from text alike: 12.9 gives 12, and "-3.7"
       // gives -3 where rounding down would give -4. Integer columns such as Pay refuse a decimal
       // instead, as IntegerFromDecimal shows.
       EXPECT_EQ(cm.combatItemArray[0]->price, 12);
       EXPECT_EQ(cm.combatItemArray[1]->price, -3);
       // The row has no count, so this is the record's starting value.
       EXPECT_EQ(cm.combatItemArray[0]->count, 0);
     }},
    {"TruncatedDecimalStartLevel", "gunbuff",
     R"([{"ID": 1, "StartLevel": "4.99", "EndLevel": 9, "Gun": 5, "Model": "Mp5Gun", "Area": "0,0,1,1", "Monster": 0}])",
     [](const ConfigManager& cm) {
       // "4.99" must be cut to 4 for level 4 to be covered. Rounded to 5, the row would begin one
       // level later and this lookup would find nothing.
       ASSERT_NE(cm.GetGunBuffConfig(4), nullptr);
       EXPECT_EQ(cm.GetGunBuffConfig(4)->StartLevel, 4);
     }},
    {"NumberAsText", "signin", R"([{"Day": 1, "Num": 5, "Total": 0, "Icon": "x", "RewardID": 310200}])",
     [](const ConfigManager& cm) { EXPECT_EQ(cm.checkInArray[0]->Day, "1"); }},
    {"ChapterOptionalTextsMissing", "chapter", "[" + ChapterRow(1) + "]",
     [](const ConfigManager& cm) {
       auto c = cm.GetChapterConfigByID(1);
       ASSERT_NE(c, nullptr);
       // An absent optional text leaves the field without a value, which differs from an empty
       // text.
       EXPECT_FALSE(c->scene.has_value());
       EXPECT_FALSE(c->monsterArea.has_value());
       EXPECT_FALSE(c->lightRotation.has_value());
       EXPECT_FALSE(c->monsterCtrl.has_value());
       // The default extra writes Interval as the text "3", while the next case writes the number
       // 2.5; both forms are accepted.
       EXPECT_FLOAT_EQ(c->interval, 3.0f);
       // The column is called Modulus in the table.
       EXPECT_FLOAT_EQ(c->xMonsterHP, 1.5f);
     }},
    {"ChapterOptionalTextNullAndPresent", "chapter",
     "[" + ChapterRow(1, R"(, "Interval": 2.5, "Scene": null, "MonsterCtrl": "3,0,1")") + "]",
     [](const ConfigManager& cm) {
       auto c = cm.GetChapterConfigByID(1);
       // For an optional text, null counts the same as an absent key. For the required Interval
       // null is an error, see ChapterNullInterval.
       EXPECT_FALSE(c->scene.has_value());
       EXPECT_EQ(c->monsterCtrl.value_or(""), "3,0,1");
       EXPECT_FLOAT_EQ(c->interval, 2.5f);
     }},
    {"TurntableWithoutName", "turntable", R"([{"ID": 1, "Item": 310200, "Quantity": 5, "Probability": 3}])",
     [](const ConfigManager& cm) { EXPECT_FALSE(cm.lotteryArray[0]->name.has_value()); }},
    {"EnumOutsideRangeKept", "gunconfig", "[" + GunRow(1, "A", R"(, "Type": 9, "Unlock": 8)") + "]",
     [](const ConfigManager& cm) {
       // The Type and Unlock in extra win over GunRow's 1 and 3. The load keeps the raw numbers
       // and neither clamps nor refuses them, so code that switches on these enums can meet values
       // like 9.
       EXPECT_EQ(static_cast<int>(cm.GetGunConfigByID(1)->gunType), 9);
       EXPECT_EQ(static_cast<int>(cm.GetGunConfigByID(1)->getMethod), 8);
     }},
    {"MuzzleZero", "gunconfig", "[" + GunRow(1, "A") + "]",
     [](const ConfigManager& cm) { EXPECT_EQ(cm.GetGunConfigByID(1)->muzzleFlash_LocalPos, glm::vec3(0, 0, 0)); }},
    {"MuzzleFullWidthCommas", "gunconfig", "[" + GunRow(1, "A", R"(, "MuzzleFlash_LocalPos": "0.1，-2，3.5，9")") + "]",
     [](const ConfigManager& cm) {
       // The pieces are split at full-width commas, the first three fill x, y and z, and the
       // fourth, 9, is ignored. ASCII commas do not split, which is why "0.1,2,3" fails in
       // kMalformed. A lone "0" is accepted as the zero vector, as MuzzleZero shows.
       EXPECT_EQ(cm.GetGunConfigByID(1)->muzzleFlash_LocalPos, glm::vec3(0.1f, -2.0f, 3.5f));
     }},
    {"MissionDefaults", "mission", R"([{"ID": 9, "Level": 2, "Type": 4, "Amount": 10, "Reward": 7}])",
     [](const ConfigManager& cm) {
       const auto rows = cm.GetMissionArrayByLevel(2);
       ASSERT_EQ(rows.size(), 1u);
       EXPECT_EQ(rows[0]->type, EMissionType::_4_Revive);
       EXPECT_EQ(rows[0]->totalProgress, 10);
       // Progress and the reward flag are no columns of this row; they start at zero and false.
       EXPECT_EQ(rows[0]->currProgress, 0);
       EXPECT_FALSE(rows[0]->isGetReward);
     }},
};

INSTANTIATE_TEST_SUITE_P(Tables, ConversionTest, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Malformed tables: the load stops with one message naming table, row, key and value.

struct MalformedCase {
  // Part of the test's name, under the same rules as in ConversionCase.
  const char* name;
  const char* table;
  std::string text;  // ignored when `missing`
  bool missing;
  // Each fragment must occur somewhere in the message; their order does not matter.
  std::vector<std::string> mentions;
};

class MalformedTest : public ConfigTest, public ::testing::WithParamInterface<MalformedCase> {};

// One body for all the broken tables: the load must throw ConfigError, the message must name the
// table in quotes and hold each fragment, and the manager must come out as if nothing had been
// loaded.
TEST_P(MalformedTest, LoadStopsWithOneClearMessage) {
  const MalformedCase& c = GetParam();
  ConfigManager& cm = ConfigManager::Instance();
  const std::map<std::string, std::string> tables = {{c.table, c.text}};
  try {
    // For a missing resource the table map stays empty and the name goes in as `missing`, so the
    // loader returns no value for it. Otherwise the broken text is served.
    cm.LoadAllConfigs(
        TablesLoader(c.missing ? std::map<std::string, std::string>{} : tables, c.missing ? c.table : ""));
    // Without this a load that accepts the broken table would leave the try block quietly. Only
    // ConfigError is caught below, so another exception type fails the test too.
    FAIL() << "the load succeeded";
  } catch (const ConfigError& e) {
    const std::string msg = e.what();
    EXPECT_EQ(e.table(), c.table);
    EXPECT_NE(msg.find("\"" + std::string(c.table) + "\""), std::string::npos) << msg;
    for (const std::string& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << msg << "\nlacks: " << m;
    EXPECT_EQ(msg.find('\n'), std::string::npos) << "one line: " << msg;
  }
  // Nothing of the failed load stays behind.
  EXPECT_FALSE(cm.loaded());
  // Good rows read before the bad one must not remain. In DuplicateChapterId the rows 4 and 7 are
  // sound and only the third fails, yet chapterDic has to end up empty.
  EXPECT_TRUE(cm.gunConfigDic.empty());
  EXPECT_TRUE(cm.chapterDic.empty());
}

// The fragments fix how the messages count and quote. Rows count from 0, so a bad row after one
// good row is "row 1", while the pieces of a muzzle position count from 1, so the y in "1，y，2" is
// "piece 2". Text values appear with their quotes and numbers without them.
const MalformedCase kMalformed[] = {
    {"MissingResource", "chapter", "", true, {"Config/chapter", "not found"}},
    {"NotJson", "monster", "[{\"ID\": 1,", false, {"does not parse"}},
    {"NotAnArray", "relive", R"({"ID": 1, "Pay": 2})", false, {"array"}},
    {"RowNotObject", "relive", R"([{"ID": 1, "Pay": 2}, 5])", false, {"row 1", "value 5"}},
    {"MissingRequiredKey",
     "gunconfig",
     "[" + GunRow(1, "A") + "," + R"({"ID": 2, "Name": "B"})" + "]",
     false,
     {"row 1", "key \"Model\"", "missing"}},
    {"IntegerNotANumber", "relive", R"([{"ID": "abc", "Pay": 2}])", false, {"row 0", "key \"ID\"", "\"abc\""}},
    {"IntegerFromDecimal", "relive", R"([{"ID": 1, "Pay": 2.5}])", false, {"key \"Pay\"", "2.5"}},
    {"IntegerFromBoolean", "relive", R"([{"ID": true, "Pay": 2}])", false, {"key \"ID\"", "true"}},
    {"IntegerOutOfRange", "relive", R"([{"ID": 3000000000, "Pay": 2}])", false, {"key \"ID\"", "3000000000"}},
    {"DecimalNotANumber",
     "monster",
     R"([{"ID": 1, "ModelName": "Z", "MonsterHp": 5, "Speed": "fast", "Type": 1, "Scale": 1}])",
     false,
     {"key \"Speed\"", "\"fast\""}},
    {"TextFromObject",
     "achievement",
     R"([{"ID": 1, "Name": {"a": 1}, "Power": 0, "Output": 0, "Offline": 0, "Icon1": "a", "Icon2": "b"}])",
     false,
     {"key \"Name\""}},
    {"DuplicateChapterId",
     "chapter",
     "[" + ChapterRow(4) + "," + ChapterRow(7) + "," + ChapterRow(4) + "]",
     false,
     {"row 2", "key \"ID\"", "value 4", "duplicate"}},
    {"ChapterWithoutInterval",
     "chapter",
     "[" + ChapterRow(1, "") + "]",
     false,
     {"row 0", "key \"Interval\"", "missing"}},
    {"ChapterNullInterval",
     "chapter",
     "[" + ChapterRow(1, R"(, "Interval": null)") + "]",
     false,
     {"key \"Interval\"", "null"}},
    {"MuzzleAsciiCommas",
     "gunconfig",
     "[" + GunRow(1, "A", R"(, "MuzzleFlash_LocalPos": "0.1,2,3")") + "]",
     false,
     {"row 0", "key \"MuzzleFlash_LocalPos\"", "\"0.1,2,3\"", "fewer than three"}},
    {"MuzzleTwoPieces",
     "gunconfig",
     "[" + GunRow(1, "A", R"(, "MuzzleFlash_LocalPos": "1，2")") + "]",
     false,
     {"key \"MuzzleFlash_LocalPos\"", "fewer than three"}},
    {"MuzzlePieceNotDecimal",
     "gunconfig",
     "[" + GunRow(1, "A", R"(, "MuzzleFlash_LocalPos": "1，y，2")") + "]",
     false,
     {"key \"MuzzleFlash_LocalPos\"", "piece 2"}},
};

INSTANTIATE_TEST_SUITE_P(Tables, MalformedTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Collections and lookups.

TEST_F(ConfigTest, GunRowsWithTheSameIdKeepTheLaterOne) {
  // Guns differ here from the other tables: a repeated gun id replaces the earlier row, a repeated
  // chapter id stops the load, and repeated monsters or items are found by their first row.
  ConfigManager& cm =
      Load({{"gunconfig", "[" + GunRow(5, "A", R"(, "Damege": 1)") + "," + GunRow(5, "A", R"(, "Damege": 2)") + "]"}});
  ASSERT_NE(cm.GetGunConfigByID(5), nullptr);
  EXPECT_EQ(cm.GetGunConfigByID(5)->damage, 2);
  EXPECT_EQ(cm.GetGunConfigByID(6), nullptr);
}

TEST_F(ConfigTest, GunFamiliesGroupByConsecutiveRuns) {
  // The rows form the runs A(1, 2), B(3), A(4) and C(5). Each run is stored under its name, so the
  // second A run replaces the first, and guns 1 and 2 are no longer reachable through the family.
  ConfigManager& cm = Load({{"gunconfig", "[" + GunRow(1, "A") + "," + GunRow(2, "A") + "," + GunRow(3, "B") + "," +
                                              GunRow(4, "A") + "," + GunRow(5, "C") + "]"}});
  const GunGroup* a = cm.GetGunConfigArrayByName("A");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->size(), 1u);  // only the second run
  EXPECT_EQ(a->front()->id, 4);
  ASSERT_NE(cm.GetGunConfigArrayByName("C"), nullptr);
  // C's run is ended by the end of the table and not by a change of name, so it is found only if
  // the last run is stored after the final row.
  EXPECT_EQ(cm.GetGunConfigArrayByName("C")->front()->id, 5);
  EXPECT_EQ(cm.GetGunConfigArrayByName("D"), nullptr);
  // Names enumerate in the order they first appear: that is the armory's card order.
  ASSERT_EQ(cm.gunNameDic.size(), 3u);
  EXPECT_EQ(cm.gunNameDic.KeyAt(0), "A");
  EXPECT_EQ(cm.gunNameDic.KeyAt(1), "B");
  EXPECT_EQ(cm.gunNameDic.KeyAt(2), "C");
  // The stored group is the table's own list, shared with gunConfigDic.
  EXPECT_EQ(a->front(), cm.GetGunConfigByID(4));
}

TEST_F(ConfigTest, EmptyGunTableMakesNoFamily) {
  // With no rows there is no last run to store, so no empty group may appear under any name.
  ConfigManager& cm = Load({});
  EXPECT_TRUE(cm.gunNameDic.empty());
}

TEST_F(ConfigTest, ChaptersKeepTableOrder) {
  // The ids come as 5, 2, 9 and must enumerate in that order, not sorted.
  ConfigManager& cm = Load({{"chapter", "[" + ChapterRow(5) + "," + ChapterRow(2) + "," + ChapterRow(9) + "]"}});
  ASSERT_EQ(cm.chapterDic.size(), 3u);
  EXPECT_EQ(cm.chapterDic.KeyAt(0), 5);
  EXPECT_EQ(cm.chapterDic.KeyAt(1), 2);
  EXPECT_EQ(cm.chapterDic.KeyAt(2), 9);
  EXPECT_EQ(cm.GetChapterConfigByID(3), nullptr);
}

TEST_F(ConfigTest, ReliveByCount) {
  ConfigManager& cm = Load({{"relive", R"([{"ID": 1, "Pay": 20}, {"ID": 2, "Pay": 40}, {"ID": 3, "Pay": 60}])"}});
  // Counts start at 1. Anything below 1 or past the last row gives no record; the lookup does not
  // fall back to the dearest row.
  const struct {
    int count;
    int pay;  // 0: none
  } cases[] = {{-1, 0}, {0, 0}, {1, 20}, {3, 60}, {4, 0}};
  for (const auto& c : cases) {
    auto r = cm.GetReliveConfigByCount(c.count);
    if (c.pay == 0) {
      EXPECT_EQ(r, nullptr) << c.count;
    } else {
      ASSERT_NE(r, nullptr) << c.count;
      EXPECT_EQ(r->pay, c.pay) << c.count;
    }
  }
}

TEST_F(ConfigTest, GunBuffTakesTheLastCoveringRow) {
  ConfigManager& cm = Load({{"gunbuff", R"([
        {"ID": 1, "StartLevel": 1, "EndLevel": 10, "Gun": 100, "Model": "GrozaGun", "Area": "0,0,1,1", "Monster": 0},
        {"ID": 2, "StartLevel": 5, "EndLevel": 8, "Gun": 200, "Model": "Mp5Gun", "Area": "0,0,1,1", "Monster": 0},
        {"ID": 3, "StartLevel": 20, "EndLevel": 30, "Gun": 300, "Model": "PkmGun", "Area": "0,0,1,1", "Monster": 0}])"}});
  // Both ends of a range belong to it. Levels 5 and 8 lie in rows 1 and 2 and the later row wins
  // with gun 200; level 9 is back to row 1 alone; 15 falls in the gap between the ranges and 31 is
  // past the last.
  const struct {
    int num;
    int gun;  // 0: none
  } cases[] = {{0, 0}, {1, 100}, {5, 200}, {8, 200}, {9, 100}, {15, 0}, {30, 300}, {31, 0}};
  for (const auto& c : cases) {
    auto r = cm.GetGunBuffConfig(c.num);
    if (c.gun == 0) {
      EXPECT_EQ(r, nullptr) << c.num;
    } else {
      ASSERT_NE(r, nullptr) << c.num;
      EXPECT_EQ(r->GunID, c.gun) << c.num;
    }
  }
}

TEST_F(ConfigTest, ZombieLookups) {
  ConfigManager& cm = Load({{"monster", R"([
        {"ID": 1, "ModelName": "A", "MonsterHp": 10, "Speed": 1, "Type": 2, "Scale": 1},
        {"ID": 2, "ModelName": "B", "MonsterHp": 20, "Speed": 1, "Type": 3, "Scale": 1},
        {"ID": 1, "ModelName": "C", "MonsterHp": 30, "Speed": 1, "Type": 2, "Scale": 1}])"}});
  ASSERT_NE(cm.GetZombieConfigByID(1), nullptr);
  EXPECT_EQ(cm.GetZombieConfigByID(1)->modelName, "A");  // first in table order
  EXPECT_EQ(cm.GetZombieConfigByID(7), nullptr);
  // Both rows with id 1 are listed, although the lookup by id reaches only the first of them.
  auto twos = cm.GetZombieConfigByType(2);
  ASSERT_EQ(twos.size(), 2u);
  EXPECT_EQ(twos[0]->modelName, "A");
  EXPECT_EQ(twos[1]->modelName, "C");
  EXPECT_TRUE(cm.GetZombieConfigByType(17).empty());
}

TEST(ZombieConfigTest, SelfTypeFollowsTheRawType) {
  // The cases sit on the borders: 1 to 8 is regular and 9 to 16 elite. The rest is boss, and that
  // takes in 0 and negative types as well as 17 and up.
  const struct {
    int type;
    EZombieType self;
  } cases[] = {{1, EZombieType::_1_Regular}, {8, EZombieType::_1_Regular}, {9, EZombieType::_2_Elite},
               {16, EZombieType::_2_Elite},  {17, EZombieType::_3_Boss},   {20, EZombieType::_3_Boss},
               {0, EZombieType::_3_Boss},    {-4, EZombieType::_3_Boss}};
  for (const auto& c : cases) {
    ZombieConfig z;
    z.type = c.type;
    EXPECT_EQ(z.SelfType(), c.self) << c.type;
  }
}

TEST_F(ConfigTest, ItemLookupFindsTheFirstRow) {
  ConfigManager& cm = Load({{"item", R"([{"id": 3, "name": "a", "modelname": "m", "Price": 1},
                                           {"id": 3, "name": "b", "modelname": "m", "Price": 2}])"}});
  ASSERT_NE(cm.GetCombatItemByID(3), nullptr);
  EXPECT_EQ(cm.GetCombatItemByID(3)->name, "a");
  EXPECT_EQ(cm.GetCombatItemByID(4), nullptr);
}

TEST_F(ConfigTest, MissionLookupsShareTheTableRows) {
  ConfigManager& cm = Load({{"mission", R"([
        {"ID": 11, "Level": 1, "Type": 1, "Amount": 10, "Reward": 1},
        {"ID": 12, "Level": 1, "Type": 2, "Amount": 1, "Reward": 1},
        {"ID": 21, "Level": 2, "Type": 1, "Amount": 20, "Reward": 1}])"}});
  // Missions of one type are collected across levels, in table order.
  auto kills = cm.GetMissionArrayByType(EMissionType::_1_KillMonster);
  ASSERT_EQ(kills.size(), 2u);
  EXPECT_EQ(kills[0]->id, 11);
  EXPECT_EQ(kills[1]->id, 21);
  EXPECT_TRUE(cm.GetMissionArrayByLevel(3).empty());
  // A progress written on a returned row is the table's row.
  cm.GetMissionArrayByLevel(1)[0]->currProgress = 4;
  EXPECT_EQ(cm.GetMissionArrayByType(EMissionType::_1_KillMonster)[0]->currProgress, 4);
}

TEST_F(ConfigTest, LotteryWeightIsTheSum) {
  ConfigManager& cm = Load({{"turntable", R"([
        {"ID": 1, "Item": 1, "Quantity": 1, "Probability": 10}, {"ID": 2, "Item": 1, "Quantity": 1, "Probability": 20},
        {"ID": 3, "Item": 1, "Quantity": 1, "Probability": 30}, {"ID": 4, "Item": 1, "Quantity": 1, "Probability": 40}])"}});
  EXPECT_EQ(cm.GetLotteryAllWeight(), 100);
}

TEST_F(ConfigTest, LoginGiftsByKeyLaterRowReplaces) {
  ConfigManager& cm = Load({{"todayreward", R"([
        {"LoginNum": 2, "Reward": 310200, "Num": 100}, {"LoginNum": 1, "Reward": 310100, "Num": 5},
        {"LoginNum": 2, "Reward": 210100, "Num": 3}])"}});
  // The keys come as 2, 1, 2. The third row replaces the first one's gift, 100 of 310200, with 3
  // of 210100, so two entries are left.
  const TomorrowGiftDic& gifts = *cm.tomorrowGiftDic;
  ASSERT_EQ(gifts.size(), 2u);
  EXPECT_EQ(gifts.KeyAt(0), 2);  // a replaced key keeps its place
  ASSERT_NE(gifts.Find(2), nullptr);
  EXPECT_EQ((*gifts.Find(2))->RewardId, 210100);
  EXPECT_EQ((*gifts.Find(2))->count, 3);
  EXPECT_FALSE((*gifts.Find(2))->isGet);
  EXPECT_EQ(gifts.Find(3), nullptr);
}

TEST_F(ConfigTest, SecondLoadIsRefusedAndKeepsTheTables) {
  ConfigManager& cm = Load({{"chapter", "[" + ChapterRow(1) + "]"}});
  // Even an identical table is refused. Unlike a failed first load, which leaves the manager
  // empty, this error must leave the tables already loaded untouched.
  EXPECT_THROW(cm.LoadAllConfigs(TablesLoader({{"chapter", "[" + ChapterRow(1) + "]"}})), ConfigError);
  EXPECT_TRUE(cm.loaded());
  EXPECT_EQ(cm.chapterDic.size(), 1u);
}

TEST_F(ConfigTest, ResetGivesAnEmptyManager) {
  Load({{"chapter", "[" + ChapterRow(1) + "]"}});
  ConfigManager::ResetInstance();
  EXPECT_FALSE(ConfigManager::Instance().loaded());
  EXPECT_TRUE(ConfigManager::Instance().chapterDic.empty());
}

TEST_F(ConfigTest, LoadWithoutAWorldIsAnErrorNotACrash) {
  // Guards the premise: without a loader argument the tables come from the current World, so a
  // World left over from another test would make this one check something else.
  ASSERT_EQ(engine::World::Current(), nullptr);
  EXPECT_THROW(ConfigManager::Instance().LoadAllConfigs(), ConfigError);
  EXPECT_FALSE(ConfigManager::Instance().loaded());
}

// Built on TestWorld and not on ConfigTest, because here the World supplies the resources and its
// teardown resets the manager.
class ConfigInWorldTest : public testing::TestWorld {};

TEST_F(ConfigInWorldTest, LoadsFromTheWorldResourcesAndResetsWithTheWorld) {
  ConfigManager::Instance().LoadAllConfigs();
  ASSERT_TRUE(ConfigManager::Instance().loaded());
  EXPECT_NE(ConfigManager::Instance().GetGunConfigByID(130100), nullptr);
  Restart();  // tears the World down: every singleton starts clean
  EXPECT_FALSE(ConfigManager::Instance().loaded());
  EXPECT_EQ(ConfigManager::Instance().GetGunConfigByID(130100), nullptr);
}

TEST(FolderTextLoaderTest, StaysInsideTheRoot) {
  const TextLoader load = FolderTextLoader(HOLDOUT_FIXTURES "/config/folder");
  // The text comes back unchanged, down to the final newline.
  EXPECT_EQ(load("Config/relive").value_or(""), "[{\"ID\": 1, \"Pay\": 5}]\n");
  EXPECT_FALSE(load("Config/nothing").has_value());
  // This path and the next lead out of the root and back to the very file that loaded above. The
  // refusal is therefore about leaving the root, not about a file that is not there.
  EXPECT_FALSE(load("../folder/Config/relive").has_value());
  EXPECT_FALSE(load("Config/../../folder/Config/relive").has_value());
  EXPECT_FALSE(load("/etc/hostname").has_value());
}

}  // namespace
}  // namespace holdout
