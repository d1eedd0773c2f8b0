// The armory on the real first scene and gun table: the catalogue and its cards,
// buying with gold and diamonds, upgrading (and what follows the new level), equipping,
// the star rows, the how-to-get line per way of getting a gun, the next-level column,
// the default guns per slot, closing and reopening, the home screen's showcase buttons,
// and the card list's layout against its snap positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/register_game.h"
#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/instantiate.h"
#include "engine/ui/ui.h"
#include "meta/ArmoryView.h"
#include "meta/CheckingView2.h"
#include "platform/IHostApplication.h"
#include "platform/SDKManager.h"
#include "test_world.h"
#include "ui/BattleView.h"
#include "ui/CurrencyView.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"
#include "ui/GameGuideView.h"
#include "ui/UIManager.h"

namespace {

using engine::GameObject;
using holdout::ArmoryView;
using holdout::GameDataManager;
namespace ui = engine::ui;

// Gun-table ids used below (families and levels).
constexpr int kR1895 = 130100;  // slot 1, first-run gun, damage 20
// Each constant is the gun's first level, and a higher level is the id plus the level minus one:
// kR1895 + 4 is level 5 and kR1895 + 19 is level 20, the last.
constexpr int kUSP = 130200;    // slot 1, reach-stage, damage 26
constexpr int kM1911 = 130300;  // slot 1, 3000 gold, damage 30
constexpr int kAK47 = 120100;   // slot 2, 3 videos, damage 20
constexpr int kM4A1 = 120400;   // slot 2, 5 videos
constexpr int kM870 = 130800;   // slot 3, damage 1400
constexpr int kGroza = 150100;  // in no slot (Order 0)

// Every test gets the real main scene. Tests call the view's methods directly and compare the
// widgets, the static save and at times the saved file, so a stale panel and a wrong save show up
// as different failures.
class Armory : public holdout::testing::TestWorld {
 protected:
  // The component types are registered before StartGame instantiates the scene. A fatal failure
  // anywhere in here makes gtest skip the test body, so tests can use armory without a null check.
  void SetUp() override {
    holdout::RegisterGameComponents();
    TestWorld::SetUp();
    StartGame();
  }
  // Kept apart from SetUp so that a test can load the scene again after Restart. It sets armory
  // anew, so after a restart the pointer may be used only once this has returned.
  void StartGame() {
    ASSERT_NE(engine::Instantiate("Scenes/Main"), nullptr);
    Step();
    ASSERT_TRUE(holdout::UIManager::Instance() && holdout::UIManager::Instance()->initialized());
    armory = ArmoryView::Instance();
    ASSERT_NE(armory, nullptr);
  }
  holdout::GameSave& save() { return GameDataManager::gameSave; }

  // Centres card i as the arrows do (the centre event refreshes the panel).
  void Select(int i) {
    holdout::CenterOnChild* snap = armory->NowGet.get();
    // The rest positions exist only once ToShow has built the list. A bad index ends this helper
    // alone; the calling test runs on with the card unchanged.
    ASSERT_LT(static_cast<size_t>(i), snap->_childrenPos.size());
    snap->CenterTo(snap->FindClosestPos(snap->_childrenPos[static_cast<size_t>(i)]));
  }
  // Card 0 needs no Select, because an opening already starts there. A card index counts within
  // the slot's own list, so Open(1, 2) shows M1911.
  void Open(int slot, int card = 0) {
    armory->ToShow(slot);
    Step();
    if (card != 0) Select(card);
  }
  // Owns `id` instead of whatever level of its family was owned, and rebuilds the catalogue.
  void Own(int id) {
    // The id must be in the gun table, since row is dereferenced below without a check.
    auto row = holdout::ConfigManager::Instance().GetGunConfigByID(id);
    auto& ids = save().myGunsID;
    // Levels of one gun differ in id but share a name, so the match goes by name: owning 130104
    // drops 130100. An owned id the table does not know is kept.
    std::erase_if(ids, [&](int owned) {
      auto r = holdout::ConfigManager::Instance().GetGunConfigByID(owned);
      return r && r->name == row->name;
    });
    ids.push_back(id);
    // GetSuperGun depends on the order of this list, so the new id is sorted in rather than left
    // at the end.
    std::sort(ids.begin(), ids.end());
    armory->InitInfo();
  }
  // This looks at the whole parent chain, so a widget under a hidden panel counts as hidden. A
  // null component counts as hidden too.
  static bool Active(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  template <class T>
  static bool Active(const engine::Ref<T>& r) {
    return Active(r.get());
  }
  template <class T>
  static std::string TextOf(const engine::Ref<T>& r) {
    // A missing label gives a text that matches no expectation, so the check fails with a readable
    // message instead of crashing.
    return r ? r->text() : "<none>";
  }
  std::vector<std::string> CardNames() {
    std::vector<std::string> names;
    for (auto& h : armory->Selects) names.push_back(h ? h->name() : "<gone>");
    return names;
  }
  engine::vec4 IconColor(size_t i) { return armory->GunItems.at(i)->GetComponent<ui::Image>()->color; }
  nlohmann::json SavedFile() {
    // The file is read afresh on every call, so this shows what was really written and not what
    // the save holds in memory. With no file, the parse of empty text throws and the test fails.
    std::ifstream in(GameDataManager::SaveFilePath());
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str());
  }

  // Borrowed from the scene and set by StartGame; the fixture never deletes it.
  ArmoryView* armory = nullptr;
};

// The tint on a card's icon tells ownership: kColour for an owned gun, kBlack for any other. Black
// keeps alpha 1, so the shape stays opaque.
const engine::vec4 kColour{1.f, 1.f, 1.f, 1.f};
const engine::vec4 kBlack{0.f, 0.f, 0.f, 1.f};

TEST_F(Armory, TheCatalogueSplitsTheTableBySlotInTableOrder) {
  // The catalogue holds one row per gun name, not one per level, hence the comparison with the
  // name dictionary.
  EXPECT_EQ(armory->NowGuns.size(), holdout::ConfigManager::Instance().gunNameDic.size());
  auto names = [](const ArmoryView::GunList& l) {
    std::vector<std::string> n;
    for (auto& r : l) n.push_back(r->name);
    return n;
  };
  EXPECT_EQ(names(armory->Gun1s), (std::vector<std::string>{"R1895", "USP", "M1911", "DEagle", "Python"}));
  EXPECT_EQ(names(armory->Gun2s), (std::vector<std::string>{"AK47", "SCAR", "M4A1", "UMP45", "Vector", "P90", "AUG"}));
  EXPECT_EQ(names(armory->Gun3s), (std::vector<std::string>{"M870", "MG3", "M249", "AA12", "SPAS12", "Saiga12"}));

  Open(3);
  EXPECT_TRUE(armory->gameObject()->activeInHierarchy());
  EXPECT_EQ(CardNames(), (std::vector<std::string>{"ArmoryCard_M870", "ArmoryCard_MG3", "ArmoryCard_M249",
                                                   "ArmoryCard_AA12", "ArmoryCard_SPAS12", "ArmoryCard_Saiga12"}));
  EXPECT_EQ(armory->GunItems[0]->GetComponent<ui::Image>()->spriteName(), "UI_Image/ArmoryIcons/M870");
  EXPECT_EQ(armory->NowGet->_childrenPos.size(), 6u);
  EXPECT_EQ(armory->NowGet->NowIndex, 0) << "every opening starts at the first card";
  EXPECT_EQ(TextOf(armory->Txt_GunName), "M870");
  EXPECT_EQ(armory->GunItems[0]->GetComponent<ui::Image>()->color, kBlack) << "not owned: a silhouette";
}

TEST_F(Armory, BuyingThenClosingAndReopeningKeepsOwnedAndEquipped) {
  GameDataManager::AddGold(5000);
  Open(1, 2);
  ASSERT_EQ(TextOf(armory->Txt_GunName), "M1911");
  EXPECT_EQ(TextOf(armory->Txt_GoldNum), "3k");
  EXPECT_TRUE(Active(armory->UseGold));
  EXPECT_FALSE(Active(armory->GetGun)) << "nothing to equip before it is bought";

  armory->PayWithGold();
  // 5000 less the price of 3000.
  EXPECT_EQ(save().gold, 2000);
  EXPECT_EQ(TextOf(holdout::CurrencyView::Instance()->txt_Gold), "2k") << "the currency bar follows the purchase";
  EXPECT_TRUE(GameDataManager::OwnedGun("M1911"));
  // Buying gives the first level, so the row in the slot list keeps the same id; only a later
  // upgrade moves it.
  EXPECT_EQ(armory->Gun1s[2]->id, kM1911);
  EXPECT_EQ(IconColor(2), kColour);
  EXPECT_TRUE(Active(armory->GetGun));
  EXPECT_EQ(TextOf(armory->Txt_GoldNum), "500") << "the button now prices the next level";

  armory->HaveThisGun();
  // NowHaveGuns is indexed by slot minus one, so slot 1 is entry 0.
  EXPECT_EQ(save().NowHaveGuns[0], kM1911);
  EXPECT_TRUE(Active(armory->GetGunGray));
  EXPECT_FALSE(Active(armory->GetGun));

  holdout::HomeView* home = holdout::HomeView::Instance();
  // The armory was opened directly and not through a home button, so the home screen's flag and
  // lit marker are set by hand. Without this the checks that closing clears them would prove
  // nothing. gun3 is the marker that goes with slot 1.
  home->ArmoryViewIsOpen = true;
  home->gun3->gameObject()->SetActive(true);
  // Marks the end of the log so far, so that only lines written by the closing are searched.
  const size_t mark = engine::Log::CaptureSize();
  armory->CloseArmoryView();
  Step();
  EXPECT_FALSE(armory->gameObject()->activeInHierarchy());
  EXPECT_TRUE(armory->Selects.empty());
  EXPECT_EQ(armory->ListFather->childCount(), 0u) << "the cards are destroyed, not kept";
  EXPECT_FALSE(home->ArmoryViewIsOpen);
  EXPECT_FALSE(home->gun3->gameObject()->activeSelf());
  const auto lines = engine::Log::CapturedSince(mark);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "关闭武器界面"), lines.end());
  // Closing must drop the subscription to the centre event; otherwise each reopening would add one
  // more and refresh the panel several times per move.
  EXPECT_EQ(armory->NowGet->onCenterCount(), 0u);

  Open(1);
  EXPECT_EQ(CardNames(), (std::vector<std::string>{"ArmoryCard_R1895", "ArmoryCard_USP", "ArmoryCard_M1911",
                                                   "ArmoryCard_DEagle", "ArmoryCard_Python"}));
  // R1895 is owned from the first run and M1911 was just bought; the other three stay silhouettes.
  const std::array<engine::vec4, 5> tints{kColour, kBlack, kColour, kBlack, kBlack};
  for (size_t i = 0; i < tints.size(); ++i) EXPECT_EQ(IconColor(i), tints[i]) << "card " << i;
  EXPECT_EQ(armory->NowGet->NowIndex, 0);
  Select(2);
  EXPECT_TRUE(Active(armory->GetGunGray)) << "still equipped";
  EXPECT_EQ(armory->NowGet->onCenterCount(), 1u) << "one subscription per opening";

  // And from the file, on the next start.
  EXPECT_EQ(SavedFile()["NowHaveGuns"][0], kM1911);
  EXPECT_EQ(SavedFile()["gold"], 2000);
}

TEST_F(Armory, TooLittleMoneyShowsTheHintAndChangesNothing) {
  struct Case {
    int slot, card;
    int gold, diamonds;
    bool withDiamonds;
    const char* hint;
  };
  // Each balance is exactly one short of the price, which pins the comparison at its edge. The
  // second case is an upgrade and the other two are purchases, so both paths must refuse.
  const Case cases[] = {
      {1, 2, 2999, 0, false, "Not Enough gold"},    // M1911 costs 3000 gold
      {1, 0, 199, 0, false, "Not Enough gold"},     // R1895 level 2 costs 200
      {1, 4, 0, 299, true, "Not Enough diamonds"},  // Python costs 300 diamonds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    save().gold = c.gold;
    save().diamond = c.diamonds;
    // A copy, not a reference, so the later comparison would notice a change to the list.
    const auto owned = save().myGunsID;
    Open(c.slot, c.card);
    if (c.withDiamonds)
      armory->PayWithDiamon();
    else
      armory->PayWithGold();
    EXPECT_TRUE(holdout::HintView::Instance()->gameObject()->activeInHierarchy());
    EXPECT_EQ(TextOf(holdout::HintView::Instance()->txt_Des), c.hint);
    EXPECT_EQ(save().gold, c.gold);
    EXPECT_EQ(save().diamond, c.diamonds);
    EXPECT_EQ(save().myGunsID, owned);
    armory->ToHide();
  }
}

TEST_F(Armory, BuyingWithDiamondsUnlocksTheFirstLevel) {
  // Exactly the price: a balance equal to the price must be enough. The zero expected below also
  // relies on a new save having no diamonds.
  GameDataManager::AddDiamond(300);
  Open(1, 4);
  ASSERT_EQ(TextOf(armory->Txt_GunName), "Python");
  EXPECT_TRUE(Active(armory->UseDiamon));
  EXPECT_FALSE(Active(armory->UseGold));
  EXPECT_EQ(TextOf(armory->Txt_DiamonNum), "300");
  armory->PayWithDiamon();
  EXPECT_EQ(save().diamond, 0);
  EXPECT_TRUE(GameDataManager::OwnedGun("Python"));
  EXPECT_FALSE(Active(armory->UseDiamon));
  EXPECT_TRUE(Active(armory->UseGold)) << "owned: the gold button upgrades";
  EXPECT_EQ(IconColor(4), kColour);
}

TEST_F(Armory, UpgradingTheEquippedGunMovesEveryReferenceToTheNewLevel) {
  // Level 2 costs 200, which leaves the 800 checked below.
  save().gold = 1000;
  save().selectedGunId = kR1895;
  Open(1);
  armory->HaveThisGun();
  ASSERT_EQ(save().NowHaveGuns[0], kR1895);
  // Another slot's gun is not touched.
  save().NowHaveGuns[1] = kAK47;

  armory->PayWithGold();
  EXPECT_EQ(save().gold, 800);
  EXPECT_NE(std::find(save().myGunsID.begin(), save().myGunsID.end(), kR1895 + 1), save().myGunsID.end());
  // The new level takes the place of the old id; both in the list would mean the same gun owned
  // twice.
  EXPECT_EQ(std::count(save().myGunsID.begin(), save().myGunsID.end(), kR1895), 0);
  EXPECT_EQ(save().selectedGunId, kR1895 + 1);
  EXPECT_EQ(save().NowHaveGuns[0], kR1895 + 1);
  EXPECT_EQ(save().NowHaveGuns[1], kAK47);
  EXPECT_TRUE(Active(armory->GetGunGray)) << "the card still shows the equipped state";
  EXPECT_EQ(TextOf(armory->Txt_PowerNum), "22");
  EXPECT_EQ(TextOf(armory->Txt_GoldNum), "250");

  const nlohmann::json file = SavedFile();
  EXPECT_EQ(file["NowHaveGuns"][0], kR1895 + 1) << "the equipped slot reaches the file with the upgrade";
  EXPECT_EQ(file["selectedGunId"], kR1895 + 1);

  // The next start finds the new level equipped, and a battle's default guns agree.
  Restart();
  // The scene is loaded again and the save comes from the file, so the checks from here on cover
  // what survived the restart, not what was left in memory.
  StartGame();
  EXPECT_EQ(save().NowHaveGuns[0], kR1895 + 1);
  Open(1);
  EXPECT_TRUE(Active(armory->GetGunGray));
  EXPECT_EQ(TextOf(armory->Txt_PowerNum), "22");
  armory->GetSuperGun();
  EXPECT_EQ(armory->GunSpuer[0], kR1895 + 1);
}

TEST_F(Armory, UpgradingTheGunInHandTakesTheNewLevelIntoTheNextBattle) {
  holdout::GameManager* battle = holdout::GameManager::Instance();
  ASSERT_NE(battle, nullptr);
  holdout::GunRuntime* gun = battle->gunRuntime.get();
  ASSERT_NE(gun, nullptr);
  ASSERT_EQ(gun->gunID, kR1895) << "the start-up puts the first owned gun in hand";
  // Level 5 (clip 6) in hand; its next level holds 7 rounds.
  Own(kR1895 + 4);
  // Own changes only the save's list, so the gun in hand is moved to level 5 separately. The
  // upgrade has to find the two in agreement.
  gun->gunID = kR1895 + 4;
  save().gold = 490;
  Open(1);
  armory->PayWithGold();
  EXPECT_EQ(gun->gunID, kR1895 + 5) << "the live gun follows the upgrade";
  armory->ToHide();

  battle->needCombatGuide = battle->needMolotovGuide = battle->needLandmineGuide = false;
  battle->LoadChapterConfig();
  battle->LoadScene(false);
  Step();
  ASSERT_TRUE(holdout::BattleView::Instance()->gameObject()->activeInHierarchy());
  // The config row is checked apart from gunID because the clip size comes from the row: level 6
  // holds 7 rounds, which the ammo label then shows.
  EXPECT_EQ(gun->gunConfig->id, kR1895 + 5);
  EXPECT_EQ(TextOf(holdout::BattleView::Instance()->txt_CurrAmmo), "7");
}

TEST_F(Armory, TheBattleTakesItsDefaultGunsFromTheArmory) {
  // The order matters. AK47 comes first and sets the best damage to 20, R1895 with 20 does not
  // beat it, and M870 with 1400 does, which gives {0, kAK47, kM870}.
  save().myGunsID = {kAK47, kR1895, kM870};
  // The third slot holds level 4 while the owned list names level 1, so the result shows whether a
  // filled slot is kept or overwritten.
  save().NowHaveGuns = {0, 0, kM870 + 3};
  holdout::GameManager* battle = holdout::GameManager::Instance();
  battle->needCombatGuide = battle->needMolotovGuide = battle->needLandmineGuide = false;
  battle->LoadChapterConfig();
  battle->LoadScene(false);
  // Slot 1 keeps nothing: the handgun's 20 is no more than the rifle's before it.
  EXPECT_EQ(save().NowHaveGuns, (std::array<int, 3>{0, kAK47, kM870 + 3})) << "only empty slots take a default";
  EXPECT_EQ(armory->GunSpuer, (std::array<int, 3>{0, kAK47, kM870}));
}

TEST_F(Armory, UpgradingAtTheLastLevelDoesNothing) {
  Own(kR1895 + 19);
  save().gold = 1000000;
  Open(1);
  EXPECT_TRUE(Active(armory->MaxLevel));
  EXPECT_EQ(TextOf(armory->Txt_GoldNum), "Max") << "no price of another gun left on the button";
  EXPECT_FALSE(armory->UseGold->interactable());
  const auto owned = save().myGunsID;
  // There is far more gold than any upgrade needs here, so the unchanged balance comes from the
  // level limit and not from a lack of money.
  armory->PayWithGold();
  EXPECT_EQ(save().gold, 1000000);
  EXPECT_EQ(save().myGunsID, owned);

  Select(2);  // M1911, not owned: the button buys again
  EXPECT_TRUE(armory->UseGold->interactable());
  EXPECT_EQ(TextOf(armory->Txt_GoldNum), "3k");
}

// Which star image shows at each of the five positions: L full, G empty, LG half,
// V second-tier full, VG second-tier half over a full first-tier star.
std::string StarsOf(ArmoryView& a, size_t i) {
  // This reads each image's own flag, so a star counts as on even when a parent is hidden. An
  // unset image counts as off.
  auto on = [](const engine::Ref<ui::Image>& r) { return r && r->gameObject()->activeSelf(); };
  std::string s;
  if (on(a.StarL[i])) s += "L";
  if (on(a.StarG[i])) s += "G";
  if (on(a.StarLG[i])) s += "LG";
  if (on(a.StarV[i])) s += "V";
  // The plus sign is there because this image lies over a full first-tier star, so such a position
  // reads "L+VG".
  if (on(a.StarVG[i])) s += "+VG";
  return s;
}

TEST_F(Armory, StarRowsFollowTheLevelInTwoTiers) {
  struct Case {
    int level;
    std::array<const char*, 5> stars;
  };
  // A star stands for two levels and an odd level ends in a half star. Level 7 is three full stars
  // and a half. Past 10 the second tier starts again from the left: level 13 is 3 into it, so one
  // V and then a half over the first-tier star.
  const Case cases[] = {
      {1, {"LG", "G", "G", "G", "G"}},    {7, {"L", "L", "L", "LG", "G"}},    {10, {"L", "L", "L", "L", "L"}},
      {11, {"L+VG", "L", "L", "L", "L"}}, {13, {"V", "L+VG", "L", "L", "L"}}, {20, {"V", "V", "V", "V", "V"}},
  };
  Open(1);
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Own(kR1895 + c.level - 1);
    // Own rebuilds the catalogue but the list is already open, so the panel is refreshed by hand.
    armory->updateGunUI();
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(StarsOf(*armory, i), c.stars[i]) << "position " << i;
    EXPECT_EQ(Active(armory->MaxLevel), c.level >= 20);
  }
}

TEST_F(Armory, TheNextLevelColumnShowsForOwnedGunsBelowLevelTen) {
  struct Case {
    int id;
    bool column;
  };
  const auto& config = holdout::ConfigManager::Instance();
  // Levels 9, 10 and 15: the last one with the column, the first one without it, and one well past
  // the edge.
  for (const Case& c : {Case{kR1895 + 8, true}, Case{kR1895 + 9, false}, Case{kR1895 + 14, false}}) {
    // The row with the next id is the next level. The expected price and damage are read from it,
    // so the test holds when the table's numbers change.
    const auto next = config.GetGunConfigByID(c.id + 1);
    SCOPED_TRACE(c.id);
    Own(c.id);
    Open(1);
    for (auto* w : {armory->next1.get(), armory->next2.get(), armory->next3.get(), armory->Txt_PowerNum1.get(),
                    armory->Txt_Speed2.get(), armory->Txt_BulletNum3.get()})
      EXPECT_EQ(Active(w), c.column);
    EXPECT_TRUE(Active(armory->UseGold)) << "still upgradable";
    EXPECT_EQ(TextOf(armory->Txt_GoldNum), holdout::Util::GetGoldText(static_cast<float>(next->price)));
    EXPECT_EQ(TextOf(armory->Txt_PowerNum1), std::to_string(next->damage)) << "filled, shown or not";
    armory->ToHide();
  }
  Open(1, 1);  // USP, not owned
  EXPECT_FALSE(Active(armory->next1));
}

TEST_F(Armory, StatsReadAsTheTableSays) {
  Open(1, 1);  // USP level 1: power 584, damage 26, speed 3.1, clip 12
  EXPECT_EQ(TextOf(armory->Txt_FightNum), "584");
  EXPECT_EQ(TextOf(armory->Txt_PowerNum), "26");
  EXPECT_EQ(TextOf(armory->Txt_Speed), "3.1");
  EXPECT_EQ(TextOf(armory->Txt_BulletNum), "12");
}

TEST_F(Armory, TheHowToGetLineAndButtonFollowTheWayToGetTheGun) {
  save().currPushLevel = 4;
  // A kill-unlock gun whose count is already passed reads a negative remainder.
  holdout::ConfigManager::Instance().GetGunConfigByID(130600)->price = 500;
  // For a kill-unlock gun the price field is the number of kills it asks for, so 500 - 520 gives
  // the -20 expected in the Vector row.
  save().totalKillZombie = 520;
  // Rebuilds the catalogue after the table and the save were changed under it.
  armory->InitInfo();
  struct Case {
    int slot, card;
    const char* name;
    const char* line;  // nullptr: hidden
    const char* button;
  };
  const Case cases[] = {
      {1, 0, "R1895", nullptr, "UseGold"},  // owned: upgrade, whatever the way
      {1, 1, "USP", "Unlock after 11 levels", nullptr},
      {1, 2, "M1911", nullptr, "UseGold"},
      {1, 3, "DEagle", "Log in for 2 days and you will be rewarded", nullptr},
      {1, 4, "Python", nullptr, "UseDiamon"},
      {2, 0, "AK47", nullptr, "Btn_SeeMovie"},
      {2, 4, "Vector", "消灭 -20 只怪物解锁", nullptr},
      {2, 5, "P90", "礼包获得", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.slot, c.card);
    ASSERT_EQ(TextOf(armory->Txt_GunName), c.name);
    EXPECT_EQ(Active(armory->HowToGet), c.line != nullptr);
    if (c.line) {
      EXPECT_EQ(TextOf(armory->HowToGet), c.line);
    }
    // A null button becomes an empty string, which equals none of the three names, so all three
    // buttons must then be hidden.
    const std::string button = c.button ? c.button : "";
    EXPECT_EQ(Active(armory->UseGold), button == "UseGold");
    EXPECT_EQ(Active(armory->UseDiamon), button == "UseDiamon");
    EXPECT_EQ(Active(armory->Btn_SeeMovie), button == "Btn_SeeMovie");
    armory->ToHide();
  }
}

// A host that takes every video request; the test gives its answers.
struct AcceptingHost : holdout::IHostApplication {
  int calls = 0;
  // Only the request is counted and its arguments are ignored. No answer comes from here, so a
  // test can put other steps between the request and the answer.
  void Call(std::string_view, std::span<const holdout::HostArg>) override { ++calls; }
};

TEST_F(Armory, TheFifthSuccessfulVideoEarnsTheGunAndItsCardTurnsToColour) {
  AcceptingHost host;
  holdout::IHostApplication::Install(&host);
  // The answer is sent to the object called GameController, so the component that receives
  // adsCallback has to sit on that object.
  world().Find("GameController")->AddComponent<holdout::SDKManager>();
  // Entry 0 counts videos for AK47 and entry 1 for M4A1. Starting at 1 leaves four successes to
  // reach five.
  save().ArmorySeeMovie = {0, 1};
  Open(2, 2);
  ASSERT_EQ(TextOf(armory->Txt_GunName), "M4A1");
  // One request, one answer and one frame. The answer is delivered by object name and method name.
  auto watch = [&](const char* answer) {
    armory->SeeMovie();
    world().SendMessage("GameController", "adsCallback", answer);
    Step();
  };
  watch("AdsSucc");
  EXPECT_EQ(host.calls, 1);
  EXPECT_EQ(TextOf(armory->Txt_SeeMovie), "2/5");
  watch("AdsFail");
  EXPECT_EQ(TextOf(armory->Txt_SeeMovie), "2/5") << "a failed video counts nothing";
  watch("AdsSucc");
  watch("AdsSucc");
  EXPECT_EQ(TextOf(armory->Txt_SeeMovie), "4/5");
  EXPECT_FALSE(GameDataManager::OwnedGun("M4A1"));
  EXPECT_EQ(IconColor(2), kBlack);

  watch("AdsSucc");
  EXPECT_TRUE(GameDataManager::OwnedGun("M4A1"));
  EXPECT_EQ(IconColor(2), kColour);
  EXPECT_FALSE(Active(armory->Btn_SeeMovie));
  EXPECT_TRUE(Active(armory->UseGold)) << "now it upgrades with gold";
  EXPECT_TRUE(Active(armory->GetGun));
  EXPECT_EQ(save().ArmorySeeMovie, (std::array<int, 2>{0, 5}));
  EXPECT_EQ(SavedFile()["ArmorySeeMovie"], nlohmann::json::array({0, 5}));

  // An answer counts for the card on show when it arrives.
  armory->SeeMovie();
  // The request was made with M4A1 on show, but the list moves to AK47 before the answer comes, so
  // entry 0 goes from 0 to 1 and entry 1 stays at 5.
  Select(0);
  world().SendMessage("GameController", "adsCallback", "AdsSucc");
  Step();
  EXPECT_EQ(save().ArmorySeeMovie, (std::array<int, 2>{1, 5}));
  EXPECT_EQ(TextOf(armory->Txt_SeeMovie), "1/3");
}

TEST_F(Armory, VideoProgressCountsPerVideoGun) {
  save().ArmorySeeMovie = {1, 2};
  Open(2, 2);
  ASSERT_EQ(TextOf(armory->Txt_GunName), "M4A1");
  EXPECT_EQ(TextOf(armory->Txt_SeeMovie), "2/5");
  Select(0);
  EXPECT_EQ(TextOf(armory->Txt_SeeMovie), "1/3");
}

struct SuperCase {
  const char* what;
  std::vector<int> owned;  // myGunsID, in this order
  std::array<int, 3> want;
};

// Deriving from Armory gives every parameter case its own loaded scene.
class DefaultGuns : public Armory, public ::testing::WithParamInterface<SuperCase> {};

TEST_P(DefaultGuns, OneRunningBestAcrossSlots) {
  const SuperCase& c = GetParam();
  // The three seeds are no gun ids, so a slot that still holds its seed was not written.
  // GetSuperGun does not clear the array first, and the expected values count on that.
  armory->GunSpuer = {7, 8, 9};  // what an earlier call left
  save().myGunsID = c.owned;
  // GetSuperGun walks the owned guns in order with one best damage for all slots; a gun takes its
  // slot only if it beats that. For {kR1895, kM1911, kUSP} the damages are 20, 30 and 26: the
  // first two each take slot 1 in turn and USP is passed over.
  armory->GetSuperGun();
  EXPECT_EQ(armory->GunSpuer, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Armory, DefaultGuns,
    ::testing::Values(SuperCase{"one handgun", {kR1895}, {kR1895, 8, 9}},
                      // The rifle's damage 20 is the best so far; the handgun's 20 is not greater.
                      SuperCase{"handgun not above the rifle before it", {kAK47, kR1895}, {7, kAK47, 9}},
                      SuperCase{"handgun above the rifle before it", {kAK47, kM1911}, {kM1911, kAK47, 9}},
                      SuperCase{"heavy gun first sets a high bar", {kM870, kUSP}, {7, 8, kM870}},
                      SuperCase{"a weaker later handgun is passed over", {kR1895, kM1911, kUSP}, {kM1911, 8, 9}},
                      SuperCase{"guns of no slot and none owned", {kGroza}, {7, 8, 9}},
                      SuperCase{"the last of each slot wins", {kAK47, kM4A1, kM870}, {7, kM4A1, kM870}}),
    [](const ::testing::TestParamInfo<SuperCase>& i) {
      // Gtest allows only letters, digits and underscores in a parameter name and needs each name
      // to be unique, so the case texts must still differ once other characters are replaced.
      std::string n = i.param.what;
      std::replace_if(
          n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n;
    });

TEST_F(Armory, ArrowsStepOneCardAndStopAtTheEnds) {
  Open(1);
  // 1 steps back and 2 steps forward; the 3 used further down is no direction and must move
  // nothing.
  armory->ClickMoveGun(1);
  EXPECT_EQ(armory->NowGet->NowIndex, 0) << "no card before the first";
  for (int i = 1; i <= 4; ++i) {
    armory->ClickMoveGun(2);
    // No frame is stepped between clicks: the index changes at the click, while the list slides to
    // its place afterwards.
    EXPECT_EQ(armory->NowGet->NowIndex, i);
  }
  EXPECT_EQ(TextOf(armory->Txt_GunName), "Python") << "the panel follows the arrow at once";
  armory->ClickMoveGun(2);
  EXPECT_EQ(armory->NowGet->NowIndex, 4) << "no card after the last";
  armory->ClickMoveGun(3);
  EXPECT_EQ(armory->NowGet->NowIndex, 4);
  armory->ClickMoveGun(1);
  EXPECT_EQ(armory->NowGet->NowIndex, 3);
  // Lets the slide finish, so that the content's position can be compared with the rest position
  // of card 3.
  StepSeconds(1.5);
  EXPECT_FALSE(armory->NowGet->centering());
  EXPECT_NEAR(armory->NowGet->ContentX(), armory->NowGet->_childrenPos[3], 0.01f);
}

TEST_F(Armory, EachCardStandsAtTheSnapPointWhenTheListRestsOnIt) {
  Open(2);
  GameObject* frame = armory->NowGet->gameObject();
  const float middle = ui::ScreenCenter(frame).x;
  for (size_t k = 0; k < armory->GunItems.size(); ++k) {
    SCOPED_TRACE(k);
    // The list is put at each rest position by hand, changing only x, so this tests the card
    // layout against the snap positions without the sliding in between.
    ui::SetLocalPosition(armory->ListFather.get(),
                         {armory->NowGet->_childrenPos[k], ui::LocalPosition(armory->ListFather.get()).y});
    EXPECT_NEAR(ui::ScreenCenter(armory->GunItems[k].get()).x, middle, 0.5f);
    EXPECT_NEAR(ui::ScreenCenter(armory->GunItems[k].get()).y, ui::ScreenCenter(frame).y, 0.5f)
        << "the icon sits in the middle of the strip";
  }
}

TEST_F(Armory, ShowcaseButtonsOpenSwitchAndCloseTheArmory) {
  // A first start opens the day's check-in over the home screen, and closing it the
  // tutorial; both are out of the way here.
  holdout::CheckingView2::Instance()->ToHide();
  holdout::GameGuideView::Instance()->ToHide();
  holdout::HomeView* home = holdout::HomeView::Instance();
  // Sends real pointer input at the widget's centre, so hit testing takes part and a view lying on
  // top would catch the tap. Press and release are both queued before the one frame.
  auto tap = [&](const engine::Component* c) {
    const engine::vec2 at = ui::ScreenCenter(c->gameObject());
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Step();
  };
  // One digit each for gun1, gun2 and gun3. The order runs against the list numbers: list 1 lights
  // gun3 and reads "001", list 3 lights gun1 and reads "100".
  auto lit = [&] {
    std::string s;
    for (auto* g : {home->gun1.get(), home->gun2.get(), home->gun3.get()})
      s += g->gameObject()->activeSelf() ? "1" : "0";
    return s;
  };
  // The list a button opens does not follow from its name: Btn_AKGun opens list 1 and Btn_HandsGun
  // list 3.
  tap(home->Btn_AKGun.get());
  EXPECT_TRUE(armory->isOpen());
  EXPECT_EQ(armory->GunType, 1);
  EXPECT_TRUE(home->ArmoryViewIsOpen);
  EXPECT_EQ(lit(), "001");

  tap(home->Btn_HandsGun.get());
  EXPECT_EQ(armory->GunType, 3) << "another button switches the list";
  EXPECT_EQ(lit(), "100");
  // One more frame, so that the old list's destroyed cards have left the parent before its
  // children are counted.
  Step();
  EXPECT_EQ(armory->ListFather->childCount(), armory->Gun3s.size()) << "the old list's cards are gone";
  EXPECT_EQ(TextOf(armory->Txt_GunName), "M870");

  tap(home->Btn_HandsGun.get());
  EXPECT_FALSE(armory->isOpen()) << "the same button again closes it";
  EXPECT_FALSE(armory->gameObject()->activeInHierarchy());
  EXPECT_FALSE(home->ArmoryViewIsOpen);
  EXPECT_EQ(lit(), "000");

  tap(home->Btn_ShanDanGun.get());
  EXPECT_EQ(armory->GunType, 2);
  EXPECT_EQ(lit(), "010");
  home->ToHide();  // a battle starts: the armory does not stay over it
  EXPECT_FALSE(armory->isOpen());
  EXPECT_FALSE(armory->gameObject()->activeInHierarchy());
  EXPECT_FALSE(home->ArmoryViewIsOpen);
  EXPECT_EQ(lit(), "000");
  // The home screen has to be showing again before its button can take a tap.
  home->ToShow();
  tap(home->Btn_ShanDanGun.get());
  EXPECT_EQ(lit(), "010");
  tap(armory->img_Close.get());
  EXPECT_FALSE(armory->isOpen());
  EXPECT_FALSE(home->ArmoryViewIsOpen);
  EXPECT_EQ(lit(), "000");
}

}  // namespace
