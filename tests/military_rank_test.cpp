// The military-rank ladder on the started game: the player's rank from the power,
// the rows from it upward with its own highlighted, the insignia, a second opening,
// and a table whose first rank is out of reach.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ConfigManager.h"
#include "meta/MilitaryRankRender.h"
#include "meta/MilitaryRankView.h"
#include "started_game.h"

namespace {

using holdout::ConfigManager;
using holdout::MilitaryRankConfig;
using holdout::MilitaryRankRender;
using holdout::MilitaryRankView;

// Makes a ladder from the powers alone, with the other fields derived from the position so that a
// row can be recognised by any of them. The third entry becomes Rank3 with 300 gold and the
// picture rank_3.
std::vector<std::shared_ptr<MilitaryRankConfig>> Ranks(std::vector<int> powers) {
  std::vector<std::shared_ptr<MilitaryRankConfig>> out;
  for (size_t i = 0; i < powers.size(); ++i) {
    auto r = std::make_shared<MilitaryRankConfig>();
    r->name = "Rank" + std::to_string(i + 1);
    r->neededPower = powers[i];
    r->output = 100 * static_cast<int>(i + 1);
    r->icon1 = "rank_" + std::to_string(i + 1);
    // Two neighbouring ranks share a tier through the integer division: indices 2 and 3 both give
    // rank_tier2, index 4 gives rank_tier3.
    r->icon2 = "rank_tier" + std::to_string(i / 2 + 1);
    out.push_back(std::move(r));
  }
  return out;
}

// Fixture for the ladder. Tests replace the rank table first and then call ToShow, which works out
// the player's rank and builds the rows from that table.
class MilitaryRank : public holdout::testing::StartedGame {
 protected:
  void SetUp() override {
    StartedGame::SetUp();
    view = MilitaryRankView::Instance();
    ASSERT_NE(view, nullptr);
  }
  // The rows as drawn after the frame: live rows under List_Father, in order.
  std::vector<MilitaryRankRender*> Rows() {
    Step();  // the rows of an earlier opening go at the end of the frame
    std::vector<MilitaryRankRender*> out;
    // Keeps the order of the children, which is the order on screen, and passes over children that
    // carry no row component.
    for (engine::GameObject* c : view->List_Father->children())
      if (auto* row = c->GetComponent<MilitaryRankRender>()) out.push_back(row);
    return out;
  }
  static std::vector<std::string> Names(const std::vector<MilitaryRankRender*>& rows) {
    std::vector<std::string> out;
    for (auto* r : rows) out.push_back(r->Txt_Name->text());
    return out;
  }
  MilitaryRankView* view = nullptr;
};

TEST_F(MilitaryRank, TheHomeButtonOpensTheLadderInFrontAndItsCloseButtonHidesIt) {
  EXPECT_FALSE(Shown(view)) << "its template is saved hidden";
  Tap(Ui("HomeView/Btn_Ranking"));
  ASSERT_TRUE(Shown(view));
  EXPECT_TRUE(InFront(view->gameObject()));
  Tap(view->img_Close);
  EXPECT_FALSE(Shown(view));
}

TEST_F(MilitaryRank, ThePlayersRankLeadsTheLadderHighlighted) {
  // The table is swapped before the view is shown. The started player has 1000 power, so the third
  // of these four ranks is the last one within reach.
  ConfigManager::Instance().militaryRankArry = Ranks({0, 500, 1000, 2000});
  view->ToShow();
  ASSERT_NE(view->PlayerMilitaryRank, nullptr);
  EXPECT_EQ(view->PlayerMilitaryRank->name, "Rank3") << "1000 power reaches the rank that needs 1000";
  EXPECT_EQ(view->Txt_name->text(), "当前军衔Rank3");
  EXPECT_EQ(view->Txt_power->text(), "当前战力1000");
  EXPECT_EQ(view->img_HeaderBadge->spriteName(), "UI_Image/MilitaryRankView/rank_3");

  const auto rows = Rows();
  // Fatal, because the loop below indexes the two expected rows by position.
  ASSERT_EQ(Names(rows), (std::vector<std::string>{"Rank3", "Rank4"})) << "lower ranks are not shown";
  const struct {
    const char* power;
    const char* gold;
    const char* icon1;
    const char* icon2;
    // Whether this is the player's own row. It decides between two backgrounds, bg2 for the
    // highlighted row and bg1 for the others, and exactly one of them may be on.
    bool mine;
  } want[] = {{"战力1000", "300", "UI_Image/MilitaryRankView/rank_3", "UI_Image/MilitaryRankView/rank_tier2", true},
              {"战力2000", "400", "UI_Image/MilitaryRankView/rank_4", "UI_Image/MilitaryRankView/rank_tier2", false}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->Txt_Power->text(), want[i].power);
    EXPECT_EQ(rows[i]->Txt_Gold->text(), want[i].gold);
    EXPECT_EQ(rows[i]->MilitaryRank1->spriteName(), want[i].icon1);
    EXPECT_EQ(rows[i]->MilitaryRank2->spriteName(), want[i].icon2);
    EXPECT_EQ(rows[i]->bg2->enabled(), want[i].mine);
    EXPECT_EQ(rows[i]->bg1->enabled(), !want[i].mine);
  }

  // A second opening rebuilds the same rows instead of adding to them.
  view->ToHide();
  view->ToShow();
  EXPECT_EQ(Names(Rows()), (std::vector<std::string>{"Rank3", "Rank4"}));
}

// The rank is the last one whose needed power does not exceed the player's: 499 stays at Rank1,
// 500 already reaches Rank2. Past the top the last rank holds, and below the first there is none.
TEST_F(MilitaryRank, ThePowerPicksTheHighestRankWithinIt) {
  ConfigManager::Instance().militaryRankArry = Ranks({0, 500, 1000, 2000});
  const struct {
    int power;
    const char* rank;
  } cases[] = {{0, "Rank1"},    {499, "Rank1"},  {500, "Rank2"},  {999, "Rank2"},
               {1000, "Rank3"}, {2000, "Rank4"}, {99999, "Rank4"}};
  for (const auto& c : cases) {
    auto rank = MilitaryRankView::RankForPower(c.power);
    ASSERT_NE(rank, nullptr) << c.power;
    EXPECT_EQ(rank->name, c.rank) << c.power;
  }
  EXPECT_EQ(MilitaryRankView::RankForPower(-1), nullptr);
}

// No rank within the power: the whole ladder from the first rank, nothing highlighted.
TEST_F(MilitaryRank, OutOfReachTheLadderShowsFromTheFirstRank) {
  // The first rank needs 1500 against the player's 1000, so the lookup finds nothing and the view
  // has to cope with a null rank.
  ConfigManager::Instance().militaryRankArry = Ranks({1500, 3000});
  view->ToShow();
  EXPECT_EQ(view->PlayerMilitaryRank, nullptr);
  // The caption stays without a name behind it, and the badge is hidden rather than left with an
  // old picture.
  EXPECT_EQ(view->Txt_name->text(), "当前军衔");
  EXPECT_FALSE(Shown(view->img_HeaderBadge));
  const auto rows = Rows();
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"Rank1", "Rank2"}));
  for (auto* r : rows) {
    EXPECT_FALSE(r->bg2->enabled());
    EXPECT_TRUE(r->bg1->enabled());
  }
}

// Runs on the real table and names no rank, so the ladder can be rebalanced without touching the
// test: the first row must be the player's rank and the last row the table's last.
TEST_F(MilitaryRank, TheShippedLadderStartsAtTheRankOfAThousand) {
  const auto& ranks = ConfigManager::Instance().militaryRankArry;
  ASSERT_FALSE(ranks.empty());
  view->ToShow();
  ASSERT_NE(view->PlayerMilitaryRank, nullptr);
  const auto rows = Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front()->Txt_Name->text(), view->PlayerMilitaryRank->name);
  EXPECT_EQ(rows.back()->Txt_Name->text(), ranks.back()->name);
  for (auto* r : rows) {
    // Comparing names would not notice a missing picture; the loaded flag does, for the ranks from
    // the player's upward.
    EXPECT_TRUE(r->MilitaryRank1->sprite()->loaded) << r->MilitaryRank1->spriteName();
    EXPECT_TRUE(r->MilitaryRank2->sprite()->loaded) << r->MilitaryRank2->spriteName();
  }
}

}  // namespace
