/*
 * Measures the game's balance by letting the bot play whole campaigns and averaging the results by
 * chapter. The report starts one child process of this same program per seed, each with its own
 * save folder, and polls their record files to draw a progress bar. When no child is left running,
 * it reads the records back, folds them into one row per chapter, and passes those rows to the CSV
 * writer, the chart writer and the flag finder. The rows run from chapter 1 without gaps, and the
 * chart and the flags depend on that order.
 */
#include "app/autoplay/balance_report.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/autoplay/autoplay_run.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so the campaigns
// inherit this process's environment.
extern char** environ;

namespace holdout::autoplay {
namespace {

// An empty list gives 0 rather than a division by zero, so a chapter no campaign reached gets a
// row of zeros. Readers tell it from a real zero by `campaigns == 0`.
double Mean(const std::vector<double>& v) {
  if (v.empty()) return 0;
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

// Chapters a campaign won after battle `from` until its pay since then covered `need`
// gold; when the campaign ended first, the chapters it had left (a lower bound).
double ChaptersUntilPaid(const std::vector<BattleRecord>& battles, size_t from, double need) {
  // A wallet that already covers the price, or a price of 0 at the gun's last level, arrives here
  // as zero or less and costs no chapters.
  if (need <= 0) return 0;
  double paid = 0;
  int chapters = 0;
  // Starts after `from`, because the wallet figure behind `need` already includes that battle's
  // pay.
  for (size_t i = from + 1; i < battles.size(); ++i) {
    paid += battles[i].gold;
    if (battles[i].won) ++chapters;
    // Lost battles pay too, so the sum may be reached in the middle of a chapter, which then
    // counts as one more. With need 500, a win for 300 and then a loss for 250 reach 550 with one
    // chapter won, and the result is 2.
    if (paid >= need) return battles[i].won ? chapters : chapters + 1;
  }
  return chapters;
}

}  // namespace

// Scans every campaign once per chapter. Battle time is averaged over battles, gold and attempts
// over the campaigns that played the chapter, and upgrade price and affordability over won
// battles, so the means in one row have different denominators.
std::vector<ChapterBalance> FoldCampaigns(const std::vector<std::vector<BattleRecord>>& campaigns, int chapters) {
  std::vector<ChapterBalance> rows;
  for (int c = 1; c <= chapters; ++c) {
    ChapterBalance row;
    row.chapter = c;
    int firstWins = 0;
    std::vector<double> seconds, gold, attempts, upgrade, afford;
    for (const auto& battles : campaigns) {
      bool played = false, firstWon = false;
      double goldHere = 0;
      int tries = 0;
      for (size_t i = 0; i < battles.size(); ++i) {
        const BattleRecord& r = battles[i];
        if (r.chapter != c) continue;
        // Only the campaign's first battle at this chapter can set this; a win on a retry leaves
        // it false.
        if (!played) firstWon = r.won && r.attempt == 1;
        played = true;
        ++tries;
        seconds.push_back(r.seconds);
        // Sums the pay of lost tries as well: a loss for 40 and then a win for 100 make 140 gold
        // for the chapter.
        goldHere += r.gold;
        if (r.won) {
          upgrade.push_back(r.nextUpgradePrice);
          // The shortfall is the price less the gold in hand after this win. It is negative when
          // the player can already pay, which ChaptersUntilPaid turns into 0.
          afford.push_back(ChaptersUntilPaid(battles, i, r.nextUpgradePrice - static_cast<double>(r.walletGold)));
        }
      }
      if (!played) continue;
      ++row.campaigns;
      firstWins += firstWon;
      gold.push_back(goldHere);
      attempts.push_back(tries);
    }
    if (row.campaigns > 0) row.firstTryWinRate = static_cast<double>(firstWins) / row.campaigns;
    row.meanAttempts = Mean(attempts);
    row.meanSeconds = Mean(seconds);
    row.goldPerChapter = Mean(gold);
    row.nextUpgrade = Mean(upgrade);
    row.chaptersToAfford = Mean(afford);
    // Pushed even when nobody played the chapter, so that rows[i] is always chapter i + 1. The
    // chart's x positions and the comparison with the previous row rely on it.
    rows.push_back(row);
  }
  return rows;
}

void WriteBalanceCsv(const std::vector<ChapterBalance>& rows, std::ostream& out) {
  out << "chapter,campaigns,first_try_win_rate,mean_attempts,mean_battle_seconds,gold_per_chapter,"
         "next_upgrade_price,chapters_to_afford\n";
  char line[200];
  for (const ChapterBalance& r : rows) {
    // Rounding affects the file only; the chart and the flags work from the unrounded rows.
    std::snprintf(line, sizeof line, "%d,%d,%.3f,%.2f,%.1f,%.0f,%.0f,%.2f\n", r.chapter, r.campaigns, r.firstTryWinRate,
                  r.meanAttempts, r.meanSeconds, r.goldPerChapter, r.nextUpgrade, r.chaptersToAfford);
    out << line;
  }
}

BalanceFlags FindBalanceFlags(const std::vector<ChapterBalance>& rows) {
  BalanceFlags flags;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ChapterBalance& r = rows[i];
    if (r.campaigns == 0) continue;
    // A wall is a drop against the chapter just before, not against an average. After a rate of
    // 0.9 the limit is 0.6, so 0.55 is flagged and 0.65 is not. A previous rate of 0 or an
    // unplayed neighbour gives nothing to compare with.
    if (i > 0 && r.chapter < 100 && rows[i - 1].campaigns > 0 && rows[i - 1].firstTryWinRate > 0 &&
        r.firstTryWinRate < rows[i - 1].firstTryWinRate * (2.0 / 3.0))
      flags.walls.push_back(r.chapter);
    // Exactly 3 is still within reach. The chart draws its guide line at the same value, so change
    // both together.
    if (r.chaptersToAfford > 3.0) flags.outOfReach.push_back(r.chapter);
  }
  return flags;
}

void WriteBalanceSvg(const std::vector<ChapterBalance>& rows, std::ostream& out) {
  // Four panels over one chapter axis: first-try win rate, battle time, gold per
  // chapter against the next upgrade's price, and chapters needed to afford it.
  const int width = 1200, left = 90, right = 30, panelH = 190, gap = 50, top = 80;
  const int plotW = width - left - right;
  const int n = static_cast<int>(rows.size());
  const int height = top + 4 * (panelH + gap) + 10;
  // Spreads the chapters over the full plot width: of 100 chapters, the first sits at x 90 and the
  // last at 1170. A single chapter goes in the middle, which also avoids dividing by zero.
  auto X = [&](double chapter) { return left + (n > 1 ? (chapter - 1) / (n - 1) : 0.5) * plotW; };
  char buf[512];
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"13\">\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"#1e2227\"/>\n";
  out << "<text x=\"" << left << "\" y=\"30\" fill=\"#ffffff\" font-size=\"18\">Balance by chapter (" << n
      << " chapters, autoplay bot)</text>\n";
  // Shortens axis labels by thousands: 2500000 becomes 2.5M. The bound on `u` keeps the index
  // inside kUnits, so larger values stay in G.
  auto tickText = [](double v) {
    static constexpr const char* kUnits[] = {"", "k", "M", "G"};
    int u = 0;
    while (v >= 1000 && u < 3) {
      v /= 1000;
      ++u;
    }
    char t[32];
    std::snprintf(t, sizeof t, "%g%s", v, kUnits[u]);
    return std::string(t);
  };

  struct Series {
    std::vector<double> values;
    const char* colour;
    const char* name;
    bool dashed = false;
  };
  // Draws one complete panel, 240 pixels below the one before. Each series must hold its values in
  // row order, since a value's index gives its chapter.
  auto panel = [&](int index, const char* title, double maxY, bool logScale, const std::vector<Series>& series,
                   std::optional<double> guide, const char* guideName) {
    const int y0 = top + index * (panelH + gap);
    const double lo = logScale ? 1.0 : 0.0;
    // SVG's y grows downward, so the height is subtracted from the panel's bottom edge, and values
    // outside the range are held at the border. On the log scale anything below 1 counts as 1,
    // because zero has no logarithm; 1000 under a top of 10000 lands three quarters up.
    auto Y = [&](double v) {
      double t;
      if (logScale)
        t = (std::log10(std::max(v, lo)) - std::log10(lo)) / (std::log10(maxY) - std::log10(lo));
      else
        t = maxY > 0 ? v / maxY : 0;
      return y0 + panelH - std::clamp(t, 0.0, 1.0) * panelH;
    };
    std::snprintf(buf, sizeof buf,
                  "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#2a2f36\" stroke=\"#555b63\"/>\n", left,
                  y0, plotW, panelH);
    out << buf;
    std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" fill=\"#F1AB3C\" font-size=\"15\">%s</text>\n", left,
                  y0 - 8, title);
    out << buf;
    // y ticks
    std::vector<double> ticks;
    // The log scale gets one line per power of ten. The slight margin on maxY keeps the top line
    // if rounding puts it a hair below the tick.
    if (logScale)
      for (double t = 1; t <= maxY * 1.0001; t *= 10) ticks.push_back(t);
    else
      for (int k = 0; k <= 4; ++k) ticks.push_back(maxY * k / 4);
    for (double t : ticks) {
      std::snprintf(buf, sizeof buf,
                    "<line x1=\"%d\" x2=\"%d\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#3a4048\"/>"
                    "<text x=\"%d\" y=\"%.1f\" fill=\"#c8ccd2\" text-anchor=\"end\">%s</text>\n",
                    left, left + plotW, Y(t), Y(t), left - 6, Y(t) + 4, tickText(t).c_str());
      out << buf;
    }
    // x ticks every 20 chapters
    for (int c = 1; c <= n; c += (c == 1 ? 19 : 20)) {
      std::snprintf(buf, sizeof buf,
                    "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%d\" y2=\"%d\" stroke=\"#3a4048\"/>"
                    "<text x=\"%.1f\" y=\"%d\" fill=\"#c8ccd2\" text-anchor=\"middle\">%d</text>\n",
                    X(c), X(c), y0, y0 + panelH, X(c), y0 + panelH + 16, c);
      out << buf;
    }
    if (guide) {
      std::snprintf(buf, sizeof buf,
                    "<line x1=\"%d\" x2=\"%d\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#e04848\" stroke-dasharray=\"6 4\"/>"
                    "<text x=\"%d\" y=\"%.1f\" fill=\"#e04848\" text-anchor=\"end\">%s</text>\n",
                    left, left + plotW, Y(*guide), Y(*guide), left + plotW - 4, Y(*guide) - 4, guideName);
      out << buf;
    }
    // The legend is laid out from the right edge leftwards, hence the reverse loop, which leaves
    // the names in series order. Each name's width is estimated at 8 pixels a letter plus a gap of
    // 12.
    int legendX = left + plotW - 10;
    for (auto it = series.rbegin(); it != series.rend(); ++it) {
      std::string points;
      for (int i = 0; i < n && i < static_cast<int>(it->values.size()); ++i) {
        // An unplayed chapter is left out, so the line joins its neighbours instead of dropping to
        // zero.
        if (rows[static_cast<size_t>(i)].campaigns == 0) continue;
        std::snprintf(buf, sizeof buf, "%.1f,%.1f ", X(i + 1), Y(it->values[static_cast<size_t>(i)]));
        points += buf;
      }
      out << "<polyline fill=\"none\" stroke=\"" << it->colour << "\" stroke-width=\"2\""
          << (it->dashed ? " stroke-dasharray=\"5 3\"" : "") << " points=\"" << points << "\"/>\n";
      std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" fill=\"%s\" text-anchor=\"end\">%s</text>\n", legendX,
                    y0 - 8, it->colour, it->name);
      out << buf;
      legendX -= 12 + 8 * static_cast<int>(std::string(it->name).size());
    }
  };

  std::vector<double> win, secs, gold, upgrade, afford, attempts;
  // Starting values keep the axes usable when the data is small or absent: money of at least 10
  // keeps the log scale's divisor above zero, and a top of at least 4 leaves room for the guide at
  // 3.
  double maxSecs = 10, maxMoney = 10, maxAfford = 4, maxAttempts = 1;
  for (const ChapterBalance& r : rows) {
    win.push_back(r.firstTryWinRate);
    secs.push_back(r.meanSeconds);
    gold.push_back(r.goldPerChapter);
    upgrade.push_back(r.nextUpgrade);
    afford.push_back(r.chaptersToAfford);
    attempts.push_back(r.meanAttempts);
    maxSecs = std::max(maxSecs, r.meanSeconds);
    maxMoney = std::max({maxMoney, r.goldPerChapter, r.nextUpgrade});
    maxAfford = std::max(maxAfford, r.chaptersToAfford);
    maxAttempts = std::max(maxAttempts, r.meanAttempts);
  }
  // Rounds up to a whole power of ten, so 23400 gives a top of 100000.
  const double moneyTop = std::pow(10.0, std::ceil(std::log10(maxMoney)));
  panel(0, "First-try win rate", 1.0, false, {{win, "#6cc070", "won on the first try"}}, std::nullopt, "");
  panel(1, "Mean battle time (s)", std::ceil(maxSecs / 20) * 20, false, {{secs, "#5aa9e6", "battle seconds"}},
        std::nullopt, "");
  panel(2, "Gold earned per chapter and the next upgrade's price (log scale)", moneyTop, true,
        {{gold, "#F1AB3C", "gold per chapter"}, {upgrade, "#e07bd0", "next upgrade", true}}, std::nullopt, "");
  panel(3, "Chapters of pay needed for the next upgrade", std::ceil(maxAfford), false,
        {{afford, "#ffffff", "chapters to afford"}, {attempts, "#8a939c", "battles per chapter", true}}, 3.0,
        "three chapters");
  out << "</svg>\n";
}

namespace {

// Also called while a campaign is still writing. A file that isn't there yet gives an empty list,
// and a row RecordFromCsv rejects, such as one cut off before its 15th cell, is skipped.
std::vector<BattleRecord> ReadRecords(const std::filesystem::path& file) {
  std::vector<BattleRecord> records;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line))
    if (auto r = RecordFromCsv(line)) records.push_back(*r);
  return records;
}

// The frames and the seconds a campaign's summary line reports.
std::pair<long long, double> FramesOf(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find(" frames in ") != std::string::npos) last = line;
  // "...; 22922 frames in 2.6 s (8788 frames/s)"
  const size_t mark = last.find(" frames in ");
  if (mark == std::string::npos) return {0, 0};
  // Walks back over the digits before the mark to find where the frame count starts; the seconds
  // start 11 characters after it, the length of " frames in ". A log without a usable summary adds
  // nothing to either total.
  size_t begin = mark;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(last[begin - 1]))) --begin;
  if (begin == mark) return {0, 0};
  return {std::atoll(last.substr(begin, mark - begin).c_str()), std::atof(last.c_str() + mark + 11)};
}

// Takes the highest chapter won rather than counting wins.
int ChaptersWon(const std::filesystem::path& file) {
  int best = 0;
  for (const BattleRecord& r : ReadRecords(file))
    if (r.won) best = std::max(best, r.chapter);
  return best;
}

}  // namespace

// Returns 1 when the set-up or the writing fails, and also when a campaign failed, though in that
// case the report is still written from the records there are.
int RunBalanceReport(const AppOptions& options, const std::filesystem::path& assetRoot, std::ostream& out,
                     std::ostream& err) {
  const std::filesystem::path dir = options.balanceReport;
  std::error_code ec;
  std::filesystem::create_directories(dir / "campaigns", ec);
  // The folder itself is checked rather than the error code, so one left from an earlier report is
  // accepted.
  if (!std::filesystem::is_directory(dir / "campaigns", ec)) {
    err << "holdout: cannot create the report folder " << dir.string() << "\n";
    return 1;
  }
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) {
    err << "holdout: cannot find the executable to run the campaigns\n";
    return 1;
  }
  // The campaigns' saves are written after every kill: on a memory file system the
  // fsyncs cost nothing. They go when the report is done; records and logs stay.
  const std::filesystem::path scratchBase = std::filesystem::is_directory("/dev/shm", ec)
                                                ? std::filesystem::path("/dev/shm")
                                                : std::filesystem::temp_directory_path();
  std::string pattern = (scratchBase / "holdout-balance-XXXXXX").string();
  // mkdtemp replaces the X's in place, which is why it needs a writable string; afterwards
  // `pattern` holds the real folder name.
  if (!mkdtemp(pattern.data())) {
    err << "holdout: cannot make a scratch folder under " << scratchBase.string() << "\n";
    return 1;
  }
  const std::filesystem::path scratch = pattern;
  // Runs on every return from here on, including the one for a failed write. Removal errors are
  // swallowed because a destructor must not throw.
  struct RemoveAtEnd {
    std::filesystem::path dir;
    ~RemoveAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } removeScratch{scratch};
  const int seeds = options.reportSeeds, chapters = options.reportChapters;
  const std::uint64_t firstSeed = options.seed.value_or(1);
  const auto started = std::chrono::steady_clock::now();

  struct Campaign {
    std::uint64_t seed;
    std::filesystem::path data, records, log;
    // A pid of -1 means the campaign never started, and a status of -1 that it has not been seen
    // to end.
    pid_t pid = -1;
    int status = -1;
  };
  std::vector<Campaign> campaigns;
  for (int i = 0; i < seeds; ++i) {
    Campaign c;
    c.seed = firstSeed + static_cast<std::uint64_t>(i);
    const std::string name = "seed-" + std::to_string(c.seed);
    c.data = scratch / name;
    c.records = dir / "campaigns" / (name + ".csv");
    c.log = dir / "campaigns" / (name + ".log");
    std::filesystem::create_directories(c.data, ec);
    std::vector<std::string> args = {exe.string(),
                                     "--headless",
                                     "--assets",
                                     assetRoot.string(),
                                     "--data-dir",
                                     c.data.string(),
                                     "--seed",
                                     std::to_string(c.seed),
                                     "--autoplay-until",
                                     std::to_string(chapters),
                                     "--autoplay-tries",
                                     "10",
                                     "--autoplay-records",
                                     c.records.string(),
                                     "--log-level",
                                     "error"};
    std::vector<char*> argv;
    // These pointers lead into `args`, which must stay alive and unchanged until posix_spawn
    // returns. The list has to end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: standard output is pointed at the log first, then standard error is made
    // a copy of it, so both end up in one file.
    posix_spawn_file_actions_addopen(&actions, 1, c.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code directly. The pid is reset because its value is not to be
    // relied on after a failure, and the entry is kept so that it counts as failed later.
    if (rc != 0) {
      err << "holdout: cannot start the campaign of seed " << c.seed << "\n";
      c.pid = -1;
    }
    campaigns.push_back(c);
  }

  // The progress bar: chapters won over every campaign.
  int running = 0;
  for (;;) {
    running = 0;
    int won = 0;
    for (Campaign& c : campaigns) {
      // Skips campaigns already reaped and those that never started. Without the pid test,
      // waitpid(-1) would collect any child and take the exit status from its own campaign.
      if (c.pid > 0 && c.status < 0) {
        int status = 0;
        if (waitpid(c.pid, &status, WNOHANG) == c.pid)
          c.status = status;
        else
          ++running;
      }
      won += std::min(ChaptersWon(c.records), chapters);
    }
    // With 2 seeds of 100 chapters, of which 50 and 100 are won, the share is 150 / 200 = 0.75,
    // which fills 30 of the 40 places.
    const double share = static_cast<double>(won) / (static_cast<double>(seeds) * chapters);
    const size_t filled = static_cast<size_t>(std::clamp(share, 0.0, 1.0) * 40);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char bar[160];
    std::snprintf(bar, sizeof bar, "\rbalance: [%s%s] %3.0f%%  %d of %d chapters, %d campaigns running, %.0f s",
                  std::string(filled, '#').c_str(), std::string(40 - filled, ' ').c_str(), share * 100, won,
                  seeds * chapters, running, elapsed);
    err << bar << std::flush;
    // Tested after drawing, so the last bar shows the final count.
    if (running == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  err << "\n";

  int failed = 0;
  long long frames = 0;
  double campaignSeconds = 0;
  std::vector<std::vector<BattleRecord>> all;
  for (const Campaign& c : campaigns) {
    // The pid comes first, since a campaign that never started has no real status to decode. A
    // child ended by a signal fails the WIFEXITED test.
    if (c.pid < 0 || !WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0) {
      ++failed;
      err << "holdout: the campaign of seed " << c.seed << " failed (see " << c.log.string() << ")\n";
    }
    all.push_back(ReadRecords(c.records));
    const auto [f, s] = FramesOf(c.log);
    frames += f;
    campaignSeconds += s;
  }
  const std::vector<ChapterBalance> rows = FoldCampaigns(all, chapters);
  {
    // The inner block closes both files before their paths are reported.
    std::ofstream csv(dir / "balance.csv", std::ios::trunc);
    WriteBalanceCsv(rows, csv);
    std::ofstream svg(dir / "balance.svg", std::ios::trunc);
    WriteBalanceSvg(rows, svg);
    if (!csv || !svg) {
      err << "holdout: cannot write the report into " << dir.string() << "\n";
      return 1;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char line[400];
  // The two speeds differ when campaigns overlap: two of 20000 frames taking 4 s each give 5000
  // frames/s per campaign, but 8000 in all if the whole report took 5 s.
  std::snprintf(line, sizeof line,
                "balance: %d campaigns of %d chapters in %.1f s; %lld frames simulated (%.0f frames/s per campaign, "
                "%.0f frames/s in all)",
                seeds, chapters, wall, frames, campaignSeconds > 0 ? frames / campaignSeconds : 0.0,
                wall > 0 ? frames / wall : 0.0);
  out << line << "\n";
  const BalanceFlags flags = FindBalanceFlags(rows);
  auto list = [](const std::vector<int>& v) {
    std::string s;
    for (int c : v) {
      if (!s.empty()) s.push_back(' ');
      s.append(std::to_string(c));
    }
    return s.empty() ? std::string("none") : s;
  };
  out << "balance: difficulty walls (first-try win rate down by more than a third, below chapter 100): "
      << list(flags.walls) << "\n";
  out << "balance: next upgrade beyond three chapters' pay: " << list(flags.outOfReach) << "\n";
  out << "balance: wrote " << (dir / "balance.csv").string() << " and " << (dir / "balance.svg").string() << "\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace holdout::autoplay
