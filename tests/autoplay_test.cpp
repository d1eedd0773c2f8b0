// The autoplay bot: its choices on small made-up screens (which zombie, where an item
// lands, how the hand turns, how the money figures read, what it buys), the balance
// report's folding of campaigns, and whole battles played by the real executable.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/autoplay/aim_policy.h"
#include "app/autoplay/autoplay_run.h"
#include "app/autoplay/balance_report.h"
#include "automation_process.h"

namespace {

using namespace holdout::autoplay;

// Aim, head and feet share one spot, so no expected result depends on which of them the choice
// reads. A zombie in view is forced to be in front too; to place one behind the camera, pass false
// for both flags.
SeenZombie Z(float x, float y, float toLine, bool boss = false, bool inView = true, bool inFront = true) {
  SeenZombie z;
  z.aim = z.head = z.feet = {x, y};
  z.toLine = toLine;
  z.boss = boss;
  z.inView = inView;
  z.inFront = inView || inFront;
  return z;
}

// In front of the camera but past the edge of the screen.
SeenZombie Past(float x, float toLine, bool boss = false) { return Z(x, 500, toLine, boss, false, true); }

// The expected value is an index into the list, -1 for no choice. View comes first, then boss,
// then distance: a boss at 20 beats zombies at 2 and 1, but a boss at 1 out of view loses to an
// ordinary zombie at 6.
TEST(AutoplayChoice, TheMostUrgentZombieIsABossThenTheOneNearestTheLine) {
  struct Case {
    const char* what;
    std::vector<SeenZombie> seen;
    int expected;
  };
  const Case cases[] = {
      {"nobody", {}, -1},
      {"nearest the line", {Z(0, 0, 9), Z(10, 0, 3), Z(20, 0, 5)}, 1},
      {"a boss however far", {Z(0, 0, 2), Z(10, 0, 20, true), Z(20, 0, 1)}, 1},
      {"the nearer of two bosses", {Z(0, 0, 8, true), Z(10, 0, 4, true)}, 1},
      {"out of view does not count", {Z(0, 0, 1, true, false), Z(10, 0, 6)}, 1},
      {"all out of view", {Z(0, 0, 1, false, false)}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MostUrgent(c.seen), c.expected) << c.what;
}

// LookFor answers -1 as soon as somebody is in view, even with a zombie past the edge much nearer
// the line (1 against 9). Otherwise it ranks those in front of the camera, bosses before distance,
// and passes over any behind it.
TEST(AutoplayChoice, WithNobodyOnScreenTheBotTurnsTowardTheMostUrgentPastTheEdge) {
  struct Case {
    const char* what;
    std::vector<SeenZombie> seen;
    int expected;
  };
  const Case cases[] = {
      {"nobody", {}, -1},
      {"one on screen is shot, not looked for", {Past(-400, 1), Z(300, 500, 9)}, -1},
      {"the nearest the line past either edge", {Past(1300, 5.8f), Past(-600, 2.5f), Past(900, 6.1f)}, 1},
      {"a boss first", {Past(-600, 2.5f), Past(1500, 20, true)}, 1},
      {"behind the camera is no way to turn", {Z(300, 500, 1, false, false, false), Past(-50, 8.8f)}, 1},
      {"all behind the camera", {Z(300, 500, 1, false, false, false)}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(LookFor(c.seen), c.expected) << c.what;
}

// SeenDrop is filled by position: whether it is a heart, whether it is in view, how long it has
// been aimed at. A time equal to kDropPatience already gives the drop up, while 0.1 less still
// allows the shot.
TEST(AutoplayChoice, TheDropIsShotOnlyWhenCalmAndWhileShotsCanTakeIt) {
  struct Case {
    const char* what;
    SeenDrop drop;
    bool heartMissing, calm, shoot;
  };
  const Case cases[] = {
      {"a grenade drop in a calm moment", {false, true, 0}, false, true, true},
      {"not while zombies near the line", {false, true, 0}, true, false, false},
      {"not past the edge of the screen", {false, false, 0}, true, true, false},
      {"a heart mends a lost heart", {true, true, 0.5}, true, true, true},
      {"a heart with every heart held stays put: no use aiming at it", {true, true, 0}, false, true, false},
      {"a drop aimed at for the whole patience without going is given up",
       {false, true, kDropPatience},
       false,
       true,
       false},
      {"just inside the patience", {true, true, kDropPatience - 0.1}, true, true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(WorthShooting(c.drop, c.heartMissing, c.calm), c.shoot) << c.what;
}

// The point returned is the crowd's mean: (100 + 130 + 115) / 3 = 115 and (100 + 100 + 120) / 3 =
// 106.67. Counting the out-of-view zombie at (110, 110) would move it to (113.75, 107.5), well
// outside the tolerance.
TEST(AutoplayChoice, AnItemGoesToTheLargestCrowdOnlyWhenItIsLargeEnough) {
  const std::vector<SeenZombie> seen = {Z(100, 100, 5),
                                        Z(130, 100, 5),
                                        Z(115, 120, 5),  // a crowd of three
                                        Z(400, 100, 5),
                                        Z(420, 100, 5),                 // a pair
                                        Z(110, 110, 5, false, false)};  // behind the camera
  const auto crowd = ItemCluster(seen, 50.f, 3);
  ASSERT_TRUE(crowd.has_value());
  EXPECT_NEAR(crowd->x, 115.f, 0.01f);
  EXPECT_NEAR(crowd->y, 106.67f, 0.01f);
  // The out-of-view zombie would make a fourth within the radius, so this also shows that it does
  // not help reach the minimum.
  EXPECT_FALSE(ItemCluster(seen, 50.f, 4).has_value()) << "no four stand together";
  EXPECT_FALSE(ItemCluster({}, 50.f, 1).has_value());
}

// A k multiplies by a thousand and an m by a million. Spaces around the figure are accepted; a
// sign, a bare or unknown suffix or a word gives no value, which stays distinct from a price of 0.
TEST(AutoplayChoice, ShortMoneyFiguresReadAsTheScreenMeansThem) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"150", 150},         {"0", 0},           {"1.37k", 1370},     {"25k", 25000},       {"2.5m", 2.5e6},
      {" 12 ", 12},         {"", std::nullopt}, {"k", std::nullopt}, {"-3", std::nullopt}, {"1.2x", std::nullopt},
      {"Max", std::nullopt}};
  for (const Case& c : cases) {
    const auto v = ParseShortAmount(c.text);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.value) << '"' << c.text << '"';
    }
  }
}

// An empty price means the card cannot be paid for in that currency. For an owned gun the gold
// price is that of its next upgrade, so an empty one stands for a gun at its top. The two powers
// differ once a gun has been upgraded.
ArmoryCard Card(const char* name, double power, double base, bool owned, std::optional<double> gold,
                std::optional<double> diamonds = std::nullopt) {
  ArmoryCard c;
  c.name = name;
  c.power = power;
  c.basePower = base;
  c.owned = owned;
  c.goldPrice = gold;
  c.diamondPrice = diamonds;
  return c;
}

// Buying goes by base power: Better at 570 is about twice Old's 280 and is bought, while Worse at
// 300 is barely above it and is left even at a price of 100. With nothing worth buying, the gold
// goes into an upgrade, where a larger base again counts for more than current power.
TEST(AutoplayChoice, AThriftyPlayerBuysAClearlyBetterGunElseUpgradesTheOneItGrows) {
  using K = Purchase::Kind;
  // The starting gun grown to a high level, a better family for sale, a weak one for sale.
  const std::vector<ArmoryCard> shop = {Card("Old", 1500, 280, true, 5000), Card("Better", 570, 570, false, 3000),
                                        Card("Worse", 300, 300, false, 100), Card("Gem", 700, 700, false, {}, 300)};
  struct Case {
    const char* what;
    std::vector<ArmoryCard> cards;
    double gold, diamonds;
    K kind;
    const char* card;
  };
  // The diamond rows sit on either side of one sum: Gem costs 300 and 60 are held back, so 360 is
  // just enough and 359 is not. With both Better and Gem affordable, Gem wins by its base of 700.
  const Case cases[] = {
      {"buys the better family with gold", shop, 3000, 0, K::BuyWithGold, "Better"},
      {"buys the best one it can pay, keeping the diamond reserve", shop, 3000, 360, K::BuyWithDiamonds, "Gem"},
      {"does not spend the diamonds kept for revives", shop, 100, 359, K::None, ""},
      {"a weak gun is not worth it even when cheap", {shop[0], shop[2]}, 200, 0, K::None, ""},
      {"upgrades the gun it grows", {shop[0], shop[2]}, 5000, 0, K::Upgrade, "Old"},
      {"grows the bought family though the old gun still plays stronger",
       {Card("Old", 1500, 280, true, 5000), Card("Better", 570, 570, true, 400)},
       450,
       0,
       K::Upgrade,
       "Better"},
      {"the grown gun at its top: the one it plays with is upgraded",
       {Card("Top", 3700, 584, true, {}), Card("Side", 1200, 280, true, 900)},
       1000,
       0,
       K::Upgrade,
       "Side"},
      {"nothing owned and nothing affordable", {shop[1]}, 10, 0, K::None, ""},
  };
  for (const Case& c : cases) {
    const Purchase p = ChoosePurchase(c.cards, c.gold, c.diamonds, 60);
    EXPECT_EQ(p.kind, c.kind) << c.what;
    // A None has no card to look up, and a wrong kind is already reported above, so the index is
    // used just when the kinds agree.
    if (p.kind != K::None && p.kind == c.kind) {
      EXPECT_EQ(c.cards[static_cast<size_t>(p.card)].name, c.card) << c.what;
    }
  }
  // The gun to play with is picked by current power, 1500 against 600, although New has the larger
  // base.
  EXPECT_EQ(PlayCard({Card("Old", 1500, 280, true, {}), Card("New", 600, 600, true, {})}), 0)
      << "it plays with the stronger gun today";
}

// Feeds the hand its own result for 240 frames, four seconds: every move shifts the sight and the
// next Step starts from there. The sight begins 300 pixels from the target, so delay, speed limit
// and final error show in one run.
TEST(AutoplayHand, TheHandReactsThenTurnsAtAHumanRateAndSettlesNearTheTarget) {
  HandSettings s;
  AimHand hand(s, 7);
  const double dt = 1.0 / 60;
  glm::vec2 sight{320, 568};
  const glm::vec2 target{620, 568};
  double t = 0;
  float firstMoveAt = -1;
  for (int frame = 0; frame < 240; ++frame, t += dt) {
    const glm::vec2 move = hand.Step(sight, target, 42, t, dt);
    EXPECT_LE(glm::length(move), s.maxSpeed * dt + 1e-3f) << "frame " << frame;
    if (firstMoveAt < 0 && glm::length(move) > 0) firstMoveAt = static_cast<float>(t);
    // The view turns with the sight: the target closes by about closingFactor a pixel.
    sight += move * s.closingFactor;
  }
  // The target is there from t = 0, so the time of the first move is the reaction delay. Motion
  // shows at frame times alone, hence the extra frame allowed on the upper bound.
  EXPECT_GE(firstMoveAt, s.reactionMin - 1e-6);
  EXPECT_LE(firstMoveAt, s.reactionMax + dt);
  EXPECT_LT(glm::distance(sight, target), 4 * s.errorPixels) << "settled within the aiming error";
  EXPECT_GT(glm::distance(sight, target), 0.f) << "a hand is never exact";

  // Here the sight is not fed back: both hands get identical arguments in every frame, so the
  // seeds 7 and 8 are the sole cause of any difference in the summed moves.
  AimHand same(s, 7), other(s, 8);
  glm::vec2 a{0}, b{0};
  for (int frame = 0; frame < 60; ++frame) {
    a += same.Step({0, 0}, {100, 0}, 1, frame * dt, dt);
    b += other.Step({0, 0}, {100, 0}, 1, frame * dt, dt);
  }
  EXPECT_NE(a, b) << "another seed, another hand";
}

BattleRecord R(int chapter, int attempt, bool won, double seconds, int gold, int next = 0, long long wallet = 0) {
  BattleRecord r;
  r.chapter = chapter;
  r.attempt = attempt;
  r.won = won;
  r.seconds = seconds;
  r.gold = gold;
  r.nextUpgradePrice = next;
  r.walletGold = wallet;
  r.gun = "R1895";
  return r;
}

TEST(BalanceReport, CampaignsFoldIntoOneRowPerChapter) {
  // Two campaigns: one loses chapter 2 once; its next upgrade after chapter 1 costs
  // 500 with 100 in the wallet, paid by the pay of chapters 2 and 3.
  const std::vector<std::vector<BattleRecord>> campaigns = {
      {R(1, 1, true, 10, 200, 500, 100), R(2, 1, false, 20, 50), R(2, 2, true, 30, 250), R(3, 1, true, 10, 300)},
      {R(1, 1, true, 12, 200, 150, 300), R(2, 1, true, 16, 300), R(3, 1, true, 14, 300)},
  };
  // Four chapters are asked for while the campaigns hold three, so the last row has to exist with
  // nothing in it.
  const auto rows = FoldCampaigns(campaigns, 4);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].campaigns, 2);
  EXPECT_DOUBLE_EQ(rows[0].firstTryWinRate, 1.0);
  EXPECT_DOUBLE_EQ(rows[0].nextUpgrade, 325);
  // Campaign 1 needs 400 more: 50 + 250 after chapter 2, 300 more in chapter 3 -> 2 chapters; campaign 2 can pay at once.
  EXPECT_DOUBLE_EQ(rows[0].chaptersToAfford, 1.0);
  // Chapter 2 took two attempts in one campaign and one in the other: one first-try win of two,
  // and (2 + 1) / 2 attempts.
  EXPECT_DOUBLE_EQ(rows[1].firstTryWinRate, 0.5);
  EXPECT_DOUBLE_EQ(rows[1].meanAttempts, 1.5);
  // Seconds are averaged over the three battles, the lost one included. Gold is first summed
  // within a campaign, 50 + 250 in the first, and then averaged over the two campaigns.
  EXPECT_DOUBLE_EQ(rows[1].meanSeconds, (20 + 30 + 16) / 3.0);
  EXPECT_DOUBLE_EQ(rows[1].goldPerChapter, (300 + 300) / 2.0);
  EXPECT_EQ(rows[3].campaigns, 0) << "a chapter nobody reached";

  std::ostringstream csv;
  WriteBalanceCsv(rows, csv);
  // The line breaks at both ends make this match a whole row. The last two figures, the next
  // upgrade and the chapters to afford it, are zero because the chapter 2 records carry no price.
  EXPECT_NE(csv.str().find("\n2,2,0.500,1.50,22.0,300,0,0.00\n"), std::string::npos) << csv.str();
  std::ostringstream svg;
  WriteBalanceSvg(rows, svg);
  EXPECT_EQ(svg.str().rfind("<svg", 0), 0u);
  EXPECT_NE(svg.str().find("</svg>"), std::string::npos);
}

TEST(BalanceReport, WallsAndUpgradesOutOfReachAreFlagged) {
  std::vector<ChapterBalance> rows;
  // Entry i of both arrays belongs to chapter i + 1. A wait of 3.0 chapters is still within reach,
  // one of 3.5 is flagged.
  const double win[] = {1.0, 0.9, 0.55, 0.59, 0.5};
  const double afford[] = {0, 3.0, 3.5, 1, 0};
  for (int i = 0; i < 5; ++i) {
    ChapterBalance r;
    r.chapter = i + 1;
    r.campaigns = 4;
    r.firstTryWinRate = win[i];
    r.chaptersToAfford = afford[i];
    rows.push_back(r);
  }
  // This row follows the 0.5 of chapter 5, so going to 0.1 loses 0.4, more than the 0.35 that
  // makes chapter 3 a wall. Its chapter number alone keeps it off the list.
  ChapterBalance late = rows.back();
  late.chapter = 120;
  late.firstTryWinRate = 0.1;  // a drop past chapter 100 is no wall
  rows.push_back(late);
  const BalanceFlags flags = FindBalanceFlags(rows);
  EXPECT_EQ(flags.walls, std::vector<int>{3})
      << "0.9 -> 0.55 falls by more than a third; 0.9 -> 1.0 and 0.59 -> 0.5 do not";
  EXPECT_EQ(flags.outOfReach, std::vector<int>{3});
}

// The parsed record is judged by writing it out again: a column that is written but not read back,
// or read into the wrong field, changes the text. The fields are therefore set to values other
// than zero.
TEST(BalanceReport, ARecordSurvivesItsCsvRow) {
  BattleRecord r = R(17, 3, true, 41.25, 812, 2330, 1234567);
  r.kills = 21;
  r.headShots = 6;
  r.heartsLost = 2;
  r.itemsUsed = 1;
  r.diamonds = 12;
  r.revived = true;
  r.gunLevel = 9;
  const auto back = RecordFromCsv(RecordToCsv(r));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(RecordToCsv(*back), RecordToCsv(r));
  EXPECT_FALSE(RecordFromCsv("17,3,1").has_value());
  EXPECT_FALSE(RecordFromCsv(RecordCsvHeader()).has_value());
}

// The battle lines of a run: everything but the fresh folder's name and the timing.
std::vector<std::string> BattleLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("chapter ", 0) == 0) lines.push_back(line);
  return lines;
}

// No data folder is given, so both runs start from a fresh one at chapter 1 and nothing earned in
// the first reaches the second. That leaves the seed to decide the battles, and whole lines can be
// compared.
TEST(AutoplayRun, TheBotWinsTheFirstChapterFirstTimeAndASeedReplaysTheSameBattles) {
  const auto first = holdout::testing::RunGame({"--headless", "--autoplay", "3", "--seed", "5", "--log-level", "warn"});
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  const auto lines = BattleLines(first.out);
  ASSERT_EQ(lines.size(), 3u) << first.out;
  EXPECT_EQ(lines[0].rfind("chapter 1 won ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("hearts lost 0"), std::string::npos) << "the tutorial battle costs no heart: " << lines[0];
  EXPECT_EQ(lines[1].rfind("chapter 2 ", 0), 0u) << lines[1];
  EXPECT_NE(first.out.find("holdout: autoplay in a fresh data folder"), std::string::npos);
  EXPECT_NE(first.out.find("autoplay: 3 battles"), std::string::npos) << first.out;

  const auto again = holdout::testing::RunGame({"--headless", "--autoplay", "3", "--seed", "5", "--log-level", "warn"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(BattleLines(again.out), lines) << "the same seed, the same battles";
}

TEST(AutoplayRun, AHeartDropWithEveryHeartHeldDoesNotCostTheBattle) {
  // A campaign's save before chapter 40. With these seeds a heart drops early while
  // no heart is lost; the bot once kept its sight on it while the wave walked off the
  // screen, then lost every heart with nobody in view.
  for (const char* seed : {"4", "5"}) {
    // Each seed plays on its own copy of the save. Progress is written back to the data folder, so
    // a shared copy would start the second seed from a changed campaign.
    const auto dir = holdout::testing::MakeTempDir("autoplay-ch40");
    std::filesystem::copy_file(HOLDOUT_SOURCE_DIR "/tests/fixtures/autoplay/chapter40_save.txt", dir / "GameSave.txt");
    const auto r = holdout::testing::RunGame(
        {"--headless", "--data-dir", dir.string(), "--autoplay", "1", "--seed", seed, "--log-level", "warn"});
    ASSERT_EQ(r.exitCode, 0) << "seed " << seed << ": " << r.out << r.err;
    const auto lines = BattleLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0].rfind("chapter 40 won ", 0), 0u) << "seed " << seed << ": " << lines[0];
    EXPECT_NE(lines[0].find("hearts lost 0 "), std::string::npos) << "seed " << seed << ": " << lines[0];
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

TEST(AutoplayRun, ABattleTakenOverByAScriptIsPlayedWithTheGunInHand) {
  // Without a look at the armory first the bot has no reason to change guns; it once
  // swapped the rifle in hand for the first slot's pistol.
  const auto dir = holdout::testing::MakeTempDir("autoplay-gun");
  std::filesystem::copy_file(HOLDOUT_SOURCE_DIR "/tests/fixtures/autoplay/chapter40_save.txt", dir / "GameSave.txt");
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the game starts. Slot 1 is checked before the bot takes over as well as after the win;
  // without the first check the later ones would not show that the gun was kept.
  std::ofstream(dir / "s.jsonl") << "{\"do\":\"wait\",\"seconds\":1}\n"
                                    "{\"do\":\"tap\",\"target\":\"HomeView/Btn_StartGame\"}\n"
                                    "{\"do\":\"wait\",\"seconds\":0.5}\n"
                                    "{\"do\":\"expect\",\"target\":\"img_SlotOn1\",\"active\":true}\n"
                                    "{\"do\":\"autoplay\",\"until\":\"battle_end\"}\n"
                                    "{\"do\":\"expect\",\"target\":\"WinView\",\"active\":true}\n"
                                    "{\"do\":\"expect\",\"target\":\"img_SlotOn1\",\"active\":true}\n"
                                    "{\"do\":\"expect\",\"target\":\"img_SlotOn0\",\"active\":false}\n";
  const auto r = holdout::testing::RunGame({"--headless", "--data-dir", dir.string(), "--script",
                                            (dir / "s.jsonl").string(), "--seed", "5", "--log-level", "warn"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(AutoplayRun, TheBalanceReportPlaysItsCampaignsAndWritesTheTableAndThePlot) {
  const auto dir = holdout::testing::MakeTempDir("balance");
  const auto r = holdout::testing::RunGame(
      {"--balance-report", dir.string(), "--report-seeds", "2", "--report-chapters", "3", "--seed", "11"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("balance: ["), std::string::npos) << "a progress bar on stderr";
  EXPECT_NE(r.out.find("balance: 2 campaigns of 3 chapters"), std::string::npos) << r.out;
  std::istringstream csv(holdout::testing::ReadWholeFile(dir / "balance.csv"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(csv, line);) rows.push_back(line);
  // The header is rows[0], so a chapter's number is also its index. The prefixes below leave out
  // time and gold, which depend on how the battles went.
  ASSERT_EQ(rows.size(), 4u) << "a header and one row per chapter";
  EXPECT_EQ(rows[1].rfind("1,2,1.000,1.00,", 0), 0u) << "both campaigns won chapter 1 at once: " << rows[1];
  EXPECT_EQ(rows[3].rfind("3,2,", 0), 0u) << rows[3];
  EXPECT_NE(holdout::testing::ReadWholeFile(dir / "balance.svg").find("</svg>"), std::string::npos);
  // Each campaign's battles, the seeds 11 and 12.
  EXPECT_GE(BattleLines(holdout::testing::ReadWholeFile(dir / "campaigns" / "seed-12.log")).size(), 3u);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(AutoplayRun, ItsOptionsAreChecked) {
  // The first list is spelled out as a vector because the loop takes its element type from it; the
  // plain braces after it convert to that type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--autoplay", "0"},
        {"--autoplay", "x"},
        {"--report-seeds", "0"},
        {"--autoplay", "2", "--script", HOLDOUT_SOURCE_DIR "/tests/e2e/demo_smoke.jsonl"}}) {
    const auto r = holdout::testing::RunGame(args);
    EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1] << ": " << r.err;
  }
}

}  // namespace
