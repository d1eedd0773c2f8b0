// The fuzz targets replayed without a fuzzer: every seed of fuzz/corpus, and every
// input a fuzzer once failed on (tests/fixtures/fuzz, listed in cases.json with the
// outcome the fixed reader gives). A target aborts when the reader breaks a promise
// (see fuzz/targets.h), which fails the test that fed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/targets.h"
#include "test_world.h"

namespace {

namespace fs = std::filesystem;
using holdout::fuzz::Outcome;

fs::path RegressionDir() { return holdout::testing::FixturesDir() / "fuzz"; }
// Climbs two levels from the fixtures directory. This counts on that path having no trailing
// slash, since parent_path would spend its first step on removing the slash.
fs::path CorpusDir() { return holdout::testing::FixturesDir().parent_path().parent_path() / "fuzz" / "corpus"; }

// Opens in binary so that the bytes reach the target unchanged. A file that cannot be opened gives
// an empty string and no error, which is why the regression test checks that the file exists
// first.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Regression {
  std::string harness;
  std::string file;     // under tests/fixtures/fuzz/<harness>/
  Outcome expect;       // what the reader now makes of it
  std::string finding;  // what the input showed before the fix
};

void PrintTo(const Regression& r, std::ostream* os) { *os << r.harness << "/" << r.file; }

std::vector<Regression> Regressions() {
  std::vector<Regression> out;
  const auto j = nlohmann::json::parse(Slurp(RegressionDir() / "cases.json"));
  for (const auto& c : j) {
    const std::string expect = c.at("expect");
    // Any expect value other than "accepted" is taken as Rejected, while a missing key makes at()
    // throw.
    out.push_back(
        {c.at("harness"), c.at("file"), expect == "accepted" ? Outcome::Accepted : Outcome::Rejected, c.at("finding")});
  }
  return out;
}

class FuzzRegression : public ::testing::TestWithParam<Regression> {};

TEST_P(FuzzRegression, InputOnceFailedNowGivesTheSoundOutcome) {
  const Regression& c = GetParam();
  const auto target = holdout::fuzz::FindTarget(c.harness);
  ASSERT_NE(target, nullptr) << c.harness;
  const fs::path file = RegressionDir() / c.harness / c.file;
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  const std::string input = Slurp(file);
  const auto result = target(input);
  EXPECT_EQ(result.outcome, c.expect) << c.finding << "\nthe reader said: " << result.detail;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FuzzRegression, ::testing::ValuesIn(Regressions()),
                         [](const ::testing::TestParamInfo<Regression>& info) {
                           // Harness and file names can hold dots, dashes and other characters
                           // that gtest does not allow in test names, so each becomes an
                           // underscore. Two files of one harness that differ only in such
                           // characters would get the same name, and gtest requires unique ones.
                           std::string name = info.param.harness + "_" + info.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Comparing the sets covers both directions: a file nobody listed would never be replayed, and a
// listed file that is gone shows up here by name. Both sides use the form harness/file.
TEST(FuzzReplay, EveryRegressionFileIsListedAndEveryListedFileIsThere) {
  std::set<std::string> listed, present;
  for (const auto& c : Regressions()) listed.insert(c.harness + "/" + c.file);
  for (const auto& e : fs::recursive_directory_iterator(RegressionDir()))
    if (e.is_regular_file() && e.path().filename() != "cases.json")
      present.insert(fs::relative(e.path(), RegressionDir()).string());
  EXPECT_EQ(listed, present);
}

TEST(FuzzReplay, EverySeedRunsThroughItsTargetKeepingItsPromises) {
  // The list is written out by hand, so a new harness has its seeds replayed only once it is added
  // here.
  for (const char* harness : {"save", "config", "template", "glyphs", "script", "path"}) {
    const auto target = holdout::fuzz::FindTarget(harness);
    ASSERT_NE(target, nullptr) << harness;
    std::vector<fs::path> seeds;
    for (const auto& e : fs::directory_iterator(CorpusDir() / harness))
      if (e.is_regular_file()) seeds.push_back(e.path());
    // Without this check an empty corpus directory would pass, as the loop below would have
    // nothing to run.
    EXPECT_FALSE(seeds.empty()) << "no seeds for " << harness;
    for (const auto& seed : seeds) {
      SCOPED_TRACE(seed.string());
      const auto result = target(Slurp(seed));
      // Seeds are not held to accepted or rejected; the target only has to return and say
      // something about the input.
      EXPECT_FALSE(result.detail.empty());
    }
  }
}

}  // namespace
