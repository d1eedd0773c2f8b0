/*
 * Runs the data checker on sound and on deliberately broken table sets and compares the problem
 * lines it gives. There are two ways in: RunCheckData reads a resource root on disk, writes its
 * report to a stream and returns an exit code, while CheckData works on a ConfigManager filled
 * through a TextLoader and returns the lines. Tests of the first kind build a temporary root from
 * the tiny fixture and remove it afterwards. The broken-table cases touch no files of their own:
 * each swaps one table's text in memory over the tiny set, so a reported problem can only come
 * from that swap.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "data/DataCheck.h"
#include "test_world.h"

namespace holdout {
namespace {

namespace fs = std::filesystem;

// HOLDOUT_FIXTURES has to expand to a string literal, because the path is formed by joining
// adjacent literals.
const std::string kTiny = HOLDOUT_FIXTURES "/config/tiny";

// The tiny sound table set, with some tables replaced by the given texts.
TextLoader TinyWith(std::map<std::string, std::string> overrides) {
  const TextLoader base = FolderTextLoader(kTiny);
  // The lambda owns both the base loader and the override map, so the returned loader stays usable
  // after this call ends.
  return [base, overrides = std::move(overrides)](std::string_view path) -> std::optional<std::string> {
    // The key is what follows the first slash, so "Config/chapter" looks up "chapter". Without a
    // slash, find gives npos, npos + 1 wraps to 0 and the whole path is the key.
    auto it = overrides.find(std::string(path.substr(path.find('/') + 1)));
    if (it != overrides.end()) return it->second;
    return base(path);
  };
}

// Each call loads into a ConfigManager of its own, so tables of one case can't reach the next.
// With the default options the resource settings stay as DataCheckOptions sets them.
std::vector<std::string> Check(const TextLoader& loader, const DataCheckOptions& options = {}) {
  ConfigManager cm;
  cm.LoadAllConfigs(loader);
  return CheckData(cm, options);
}

// Ends each line with a newline and gives "" for no problems, which is what the soundness test of
// the tiny set compares with.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(DataCheckTest, ShippedTablesAreSound) {
  std::ostringstream out;
  EXPECT_EQ(RunCheckData(HOLDOUT_ASSET_ROOT, false, out), 0) << out.str();
}

TEST(DataCheckTest, TinyFixtureIsSound) { EXPECT_EQ(Joined(Check(FolderTextLoader(kTiny))), ""); }

TEST(DataCheckTest, BrokenWaveInvariantFailsWithAClearLine) {
  // A full resource root: the tiny tables with the broken chapter table over them.
  const fs::path root = testing::MakeTempDir("datacheck");
  // The recursive option brings the Config subfolder along; the next steps of the test rely on it
  // being there.
  fs::copy(kTiny, root, fs::copy_options::recursive);
  // The tiny copy has already put a chapter.json here, and copy_file reports an error for an
  // existing target unless told to overwrite.
  fs::copy_file(HOLDOUT_FIXTURES "/config/broken_waves/Config/chapter.json", root / "Config/chapter.json",
                fs::copy_options::overwrite_existing);
  std::ostringstream out;
  const int code = RunCheckData(root.string(), false, out);
  // The report is already held in `out`, so the folder can go before the expectations and is not
  // left behind when one of them fails.
  fs::remove_all(root);
  EXPECT_EQ(code, 1);
  // The whole output is compared, so an extra problem, a changed count or other wording fails too.
  // The horde needs 2 x 2 = 4 zombies and has 2.
  EXPECT_EQ(out.str(),
            "chapter row 1: (ID 2) horde of 2 zombies is fewer than MonsterLeast 2 x TotalWave 2 = 4\n"
            "data check: 1 problem\n");
}

TEST(DataCheckTest, LoadErrorIsReportedAsAFailure) {
  const fs::path root = testing::MakeTempDir("datacheck");
  fs::copy(kTiny, root, fs::copy_options::recursive);
  // Only this file is taken away; the other tables remain those of the tiny set.
  fs::remove(root / "Config/relive.json");
  std::ostringstream out;
  EXPECT_EQ(RunCheckData(root.string(), false, out), 1);
  fs::remove_all(root);
  // Only the table's name and the reason are looked for, which leaves the rest of the message free
  // to change.
  EXPECT_NE(out.str().find("\"relive\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("not found"), std::string::npos) << out.str();
}

TEST(DataCheckTest, ResourcesListWhatIsMissingOnly) {
  DataCheckOptions options;
  options.resources = true;
  options.resourceRoot = kTiny;
  const std::string report = Joined(Check(FolderTextLoader(kTiny), options));
  // The quotes are part of the searched text, so a longer path that merely begins with this one
  // does not count as a match.
  EXPECT_NE(report.find("\"Zombies/Giant\""), std::string::npos) << report;
  EXPECT_EQ(report.find("\"Zombies/Walker\""), std::string::npos) << report;   // present
  EXPECT_EQ(report.find("\"sound/Gun_Shoot\""), std::string::npos) << report;  // present as .ogg
  EXPECT_NE(report.find("\"sound/Gun_Reload\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"Prefabs/Maps/Map_Street\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"UI_Image/ArmoryIcons/R1895\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"UI_Image/MilitaryRankView/rank_tier1\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"FX/GrozaGun\""), std::string::npos) << report;
  // Each missing path is listed once, however many rows name it.
  EXPECT_EQ(report.find("\"Prefabs/Maps/Map_Street\""), report.rfind("\"Prefabs/Maps/Map_Street\""));
}

// One broken table over the sound fixture: the checker names that table and the fault,
// and nothing else.
struct BrokenCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Used twice: as the override key for TinyWith and as the required start of each problem line.
  const char* table;
  std::string text;
  std::string expect;
};

class BrokenTableTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTableTest, ReportsTheFault) {
  const BrokenCase& c = GetParam();
  const std::vector<std::string> problems = Check(TinyWith({{c.table, c.text}}));
  const std::string report = Joined(problems);
  EXPECT_NE(report.find(c.expect), std::string::npos) << report;
  // rfind with position 0 can match only at the start, so this is a prefix test. It fails a case
  // whose replaced table also upsets the checks of another table.
  for (const std::string& line : problems) EXPECT_EQ(line.rfind(c.table, 0), 0u) << line;
}

// Gives a table of one sound row with `fields` added at its end, so `fields` must be empty or
// begin with a comma. Cases repeat a key already in the row and count on the later value winning.
std::string Chapter(const std::string& fields) {
  std::string row = R"({"ID": 1, "Scene": "Map_Street", "Level": 1, "MonsterNum": 3, "CommonNum": 3, "EliteNum": 0,
        "BossNum": 0, "BossWave": "0", "TotalWave": 2, "MonsterLeast": 1, "MonsterMost": 2, "Interval": "3",
        "Modulus": 1, "MosterArea": "-5,30,5,40", "LightRotation": "0", "DropCoins": 1, "DropDiamond": 1,
        "LevelCoins": 1, "LevelDiamond": 1, "MonsterCtrl": "3")";
  return "[" + row + fields + "}]";
}

// `damage` fills both Damege and Combatpower, so a lower value makes a level weaker in both. Type
// 3 is a shotgun, whose damage the checker divides by 7.
std::string Gun(int id, const std::string& name, int order, int level, int damage = 20, int type = 1) {
  return R"({"ID": )" + std::to_string(id) + R"(, "Name": ")" + name + R"(", "Model": "M", "Type": )" +
         std::to_string(type) + R"(, "ShootInterval": 0.2, "Clip": 10, "Damege": )" + std::to_string(damage) +
         R"(, "ShootSpeed": 5, "Unlock": 3, "Price": 10, "AudioPrefix": "Gun", "Combatpower": )" +
         std::to_string(damage) + R"(, "ChangeClip": 1.5, "Level": )" + std::to_string(level) + R"(, "Order": )" +
         std::to_string(order) + R"(, "MuzzleFlash_LocalPos": "0"})";
}

// The named guns the tiny set needs, after `first` (the rows under test).
std::string Guns(const std::string& first, bool slot3 = true) {
  // `first` must hold at least one row, since a comma follows it directly.
  std::string s = "[" + first;
  // The shotgun gets damage 140, which is 20 after the division by 7. With `slot3` false, M870 and
  // MG3 move to Order 2, and no row added here fills slot 3.
  s += "," + Gun(130200, "USP", 1, 1) + "," + Gun(130400, "SCAR", 2, 1) + "," + Gun(120100, "AK47", 2, 1) + "," +
       Gun(120400, "M4A1", 2, 1) + "," + Gun(130800, "M870", slot3 ? 3 : 2, 1, 140, 3) + "," +
       Gun(130900, "MG3", slot3 ? 3 : 2, 1) + "," + Gun(150400, "Minigun", 0, 1);
  return s + "]";
}

// Writes one row per character of `types`, in that order, so "12435" swaps types 3 and 4. To put
// two levels in one table, a case cuts the closing bracket of one result and the opening bracket
// of the next.
std::string Missions(const std::string& types, int level = 1) {
  std::string s = "[";
  for (char t : types) {
    // The text starts as "[", so a length above 1 means a row is already there and needs a
    // separator.
    if (s.size() > 1) s += ",";
    s += R"({"ID": 1, "Level": )" + std::to_string(level) + R"(, "Type": )" + std::string(1, t) +
         R"(, "Amount": 1, "Reward": 1})";
  }
  return s + "]";
}

// The rows are identical because only their number is under test; the cases use 7 and 9, one to
// each side of the required eight.
std::string Turntable(int rows) {
  std::string s = "[";
  for (int i = 0; i < rows; ++i)
    s += std::string(i ? "," : "") + R"({"ID": 1, "Item": 310200, "Quantity": 1, "Probability": 1})";
  return s + "]";
}

// Each text should break one rule and keep the others. LeastAboveMost raises MonsterCtrl to 6
// because MonsterLeast 3 x TotalWave 2 = 6, which avoids the horde-size problem;
// BossWavesDescending adds a boss so that only the order is wrong. Piece n of MonsterCtrl counts
// monsters of type n, from 1: "0,3" asks for three of type 2. Row numbers in messages count from
// 0, so "item row 3" is the fourth entry, id 210300.
const BrokenCase kBroken[] = {
    {"CtrlNotInteger", "chapter", Chapter(R"(, "MonsterCtrl": "2,x")"), "MonsterCtrl piece 2 \"x\" is not an integer"},
    {"TypeWithoutRows", "chapter", Chapter(R"(, "MonsterCtrl": "0,3")"), "monster type 2, which has no monster row"},
    {"BossWaveWithoutBoss", "chapter", Chapter(R"(, "BossWave": "2")"),
     "has a boss wave but MonsterCtrl holds no boss"},
    {"BossWaveNotANumber", "chapter", Chapter(R"(, "BossWave": "two")"), "BossWave \"two\" is not a list of numbers"},
    {"BossWavesDescending", "chapter",
     Chapter(R"(, "BossWave": "2,1", "MonsterCtrl": "3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1")"), "not in ascending order"},
    {"LeastAboveMost", "chapter", Chapter(R"(, "MonsterLeast": 3, "MonsterMost": 2, "MonsterCtrl": "6")"),
     "needs 1 <= MonsterLeast <= MonsterMost, has 3 and 2"},
    {"LeastZero", "chapter", Chapter(R"(, "MonsterLeast": 0)"), "has 0 and 2"},
    {"AreaOfThree", "chapter", Chapter(R"(, "MosterArea": "1,2,3")"), "MosterArea \"1,2,3\" is not four decimals"},
    {"NoArea", "chapter", Chapter(R"(, "MosterArea": null)"), "is not four decimals"},
    {"NoScene", "chapter", Chapter(R"(, "Scene": null)"), "has no Scene"},
    {"LevelWithoutMissions", "chapter", Chapter(R"(, "Level": 4)"), "mission Level 4 has no mission rows"},
    {"ItemsOutOfPlace", "item", R"([{"id": 1, "name": "a", "modelname": "a", "Price": 0},
        {"id": 2, "name": "a", "modelname": "a", "Price": 0}, {"id": 210100, "name": "a", "modelname": "a", "Price": 0},
        {"id": 210300, "name": "a", "modelname": "a", "Price": 0}, {"id": 210200, "name": "a", "modelname": "a", "Price": 0}])",
     "item row 3: must be the molotov (id 210200), has id 210300"},
    {"TooFewItems", "item", R"([{"id": 1, "name": "a", "modelname": "a", "Price": 0}])", "needs at least five rows"},
    {"MissionTypesOutOfOrder", "mission", Missions("12435"), "the rows of Level 1 have types 1,2,4,3,5"},
    {"MissionTypeMissing", "mission", Missions("1234"), "have types 1,2,3,4;"},
    {"MissionChainOutOfOrder", "mission",
     Missions("12345", 2).substr(0, Missions("12345", 2).size() - 1) + "," + Missions("12345").substr(1),
     "is step 1 of type 1 but has Level 2"},
    {"GunLevelGap", "gunconfig", Guns(Gun(130100, "R1895", 1, 1) + "," + Gun(130102, "R1895", 1, 2, 25)),
     "does not follow id 130100"},
    {"GunLevelSkipped", "gunconfig", Guns(Gun(130100, "R1895", 1, 1) + "," + Gun(130101, "R1895", 1, 3, 25)),
     "(Level 3) does not follow id 130100 (Level 1)"},
    {"GunFamilySplit", "gunconfig",
     Guns(Gun(130100, "R1895", 1, 1) + "," + Gun(130300, "M1911", 1, 1) + "," + Gun(130101, "R1895", 1, 2, 25)),
     "family \"R1895\" is split by rows of another family"},
    {"GunWeakerUpgrade", "gunconfig", Guns(Gun(130100, "R1895", 1, 1, 30) + "," + Gun(130101, "R1895", 1, 2, 20)),
     "is weaker than the level before it"},
    {"NoSlotThree", "gunconfig", Guns(Gun(130100, "R1895", 1, 1), false), "no family fills armory slot (Order) 3"},
    {"FirstGunMoved", "gunconfig", Guns(Gun(130150, "R1895", 1, 1)), "family \"R1895\" must start at id 130100"},
    {"ShotgunWithoutDamage", "gunconfig", Guns(Gun(130100, "R1895", 1, 1) + "," + Gun(131000, "SPAS", 3, 1, 6, 3)),
     "is a shotgun whose Damege 6 / 7 is 0"},
    {"GunBuffModel", "gunbuff",
     R"([{"ID": 1, "StartLevel": 1, "EndLevel": 2, "Gun": 130400, "Model": "AkGun", "Area": "-5,20,5,30", "Monster": 5}])",
     "Model \"AkGun\" is none of GrozaGun, Mp5Gun, PkmGun"},
    {"GunBuffArea", "gunbuff",
     R"([{"ID": 1, "StartLevel": 1, "EndLevel": 2, "Gun": 130400, "Model": "Mp5Gun", "Area": "-5,20.5,5,30", "Monster": 5}])",
     "Area \"-5,20.5,5,30\" is not four integers"},
    {"GunBuffGun", "gunbuff",
     R"([{"ID": 1, "StartLevel": 1, "EndLevel": 2, "Gun": 99, "Model": "PkmGun", "Area": "-5,20,5,30", "Monster": 5}])",
     "Gun 99 is not a gun id"},
    {"SevenWheelSlots", "turntable", Turntable(7), "exactly eight rows, has 7"},
    {"NineWheelSlots", "turntable", Turntable(9), "exactly eight rows, has 9"},
    {"ShortCheckIn", "signin", R"([{"Day": "1", "Num": 1, "Total": 0, "Icon": "a", "RewardID": 310200}])",
     "needs rows 0-13"},
    {"ReliveEmpty", "relive", "[]", "needs at least one row"},
    {"FirstRankTooHigh", "achievement",
     R"([{"ID": 1, "Name": "A", "Power": 1500, "Output": 1, "Offline": 1, "Icon1": "a", "Icon2": "b"}])",
     "the first rank needs 1500 power, above the 1000"},
    {"GiftLadderGap", "todayreward",
     R"([{"LoginNum": 1, "Reward": 310200, "Num": 1}, {"LoginNum": 3, "Reward": 310200, "Num": 1}])",
     "the ladder has no LoginNum 2"},
};

// Names each test after its case instead of its index, so a failure points to the row of kBroken.
INSTANTIATE_TEST_SUITE_P(Tables, BrokenTableTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdout
