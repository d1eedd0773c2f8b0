#pragma once
// `holdout --balance-report DIR`: the bot plays the first chapters headless, one
// campaign per seed from a fresh player, each in a child process of its own so the
// seeds run side by side; a lost chapter is tried again as a player would. The
// campaigns' battles are folded into one row per chapter and written as
// DIR/balance.csv and the plot DIR/balance.svg; a progress bar runs on stderr.
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "app/app_options.h"
#include "app/autoplay/autoplay_bot.h"

namespace holdout::autoplay {

struct ChapterBalance {
  int chapter = 0;
  int campaigns = 0;            // campaigns that played the chapter
  double firstTryWinRate = 0;   // share of them that won it on the first try
  double meanAttempts = 0;      // battles a campaign needed to win it
  double meanSeconds = 0;       // mean battle time over every battle of the chapter
  double goldPerChapter = 0;    // gold earned over those battles, per campaign
  double nextUpgrade = 0;       // price of the next level of the gun played with, when won
  double chaptersToAfford = 0;  // nextUpgrade over the mean pay of a chapter around here
};

// One row per chapter 1..chapters from every campaign's battles (campaigns[i] is
// campaign i's battles in the order played).
std::vector<ChapterBalance> FoldCampaigns(const std::vector<std::vector<BattleRecord>>& campaigns, int chapters);

void WriteBalanceCsv(const std::vector<ChapterBalance>& rows, std::ostream& out);
void WriteBalanceSvg(const std::vector<ChapterBalance>& rows, std::ostream& out);

// The chapters where the first-try win rate falls by more than a third from the
// chapter before (chapters below 100), and where the next upgrade costs more than
// three chapters' pay.
struct BalanceFlags {
  std::vector<int> walls;
  std::vector<int> outOfReach;
};
BalanceFlags FindBalanceFlags(const std::vector<ChapterBalance>& rows);

// The whole report; the exit code.
int RunBalanceReport(const AppOptions& options, const std::filesystem::path& assetRoot, std::ostream& out,
                     std::ostream& err);

}  // namespace holdout::autoplay
