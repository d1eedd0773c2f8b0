/*
 * Pins down the text formatting, trimming, clamping, random and child-destroying helpers through
 * their exact results. The text and clamp tests walk tables of input and expected output, and
 * print the row's data on a failure so that the row can be found. The random tests depend on the
 * engine's global seed, which must be set before the first draw for a run to repeat. The last test
 * needs a live world, because destruction takes effect only when a frame is stepped.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/Util.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "test_world.h"

namespace holdout {
namespace {

// Results are compared as text, so the NaN row works although NaN never equals itself. Rounding
// happens at the seventh significant digit and zeros fill the places after it: 12345678 becomes
// 1234568 followed by a 0. Negative zero loses its sign.
TEST(FormatFloatTest, ShortestTextUpToSevenSignificantDigits) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.f, "0"},
      {-0.f, "0"},
      {1.f, "1"},
      {-1.f, "-1"},
      {0.5f, "0.5"},
      {-12.5f, "-12.5"},
      {0.1f, "0.1"},  // 0.100000001 as a float: the seven digits hide the error
      {0.15f, "0.15"},
      {123.456f, "123.456"},
      {1.f / 3.f, "0.3333333"},
      {2.f / 3.f, "0.6666667"},  // rounded, not cut
      {999.99994f, "999.9999"},
      {9.9999999f, "10"},  // the float is 10
      {100.f, "100"},
      {1234567.f, "1234567"},
      {1234567.8f, "1234568"},
      {12345678.f, "12345680"},  // no exponent, even past seven digits
      {2.5e9f, "2500000000"},
      {FLT_MAX, "340282300000000000000000000000000000000"},
      {0.000123456789f, "0.0001234568"},
      {1e-7f, "0.0000001"},
      {1.5e-10f, "0.00000000015"},
      {FLT_MIN, "0.00000000000000000000000000000000000001175494"},
      {NAN, "nan"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.text;
}

// A decimal-comma locale is compiled for the test (glibc reads LOCPATH on every
// setlocale), so the check runs on machines that have only the C locale installed.
TEST(FormatFloatTest, DecimalPointIgnoresTheLocale) {
  const std::filesystem::path dir = testing::MakeTempDir("locale");
  const std::string command = "localedef -i de_DE -f UTF-8 -c '" + (dir / "de_DE.UTF-8").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "localedef could not build de_DE (package locales)";
  ::setenv("LOCPATH", dir.c_str(), 1);
  // The string must be copied, since a later setlocale call may overwrite the buffer it returns.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 1.5);
  EXPECT_STREQ(printed, "1,5");  // the locale really is in force
  EXPECT_EQ(FormatFloat(1.5f), "1.5");
  EXPECT_EQ(Util::GetGoldText(1234), "1.23k");
  // The locale belongs to the whole process, so leaving it set would change number formatting in
  // the tests that run afterwards.
  std::setlocale(LC_ALL, previous.c_str());
  ::unsetenv("LOCPATH");
}

// Inner blanks stay. The last row holds a UTF-8 no-break space, whose bytes are not ASCII white
// space and must survive.
TEST(TrimTest, AsciiWhiteSpaceAtBothEnds) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"", ""},
      {"a", "a"},
      {"   ", ""},
      {"  a b \t", "a b"},
      {"\t12\r", "12"},
      {"\r\n x\f\v", "x"},
      {"\xC2\xA0x", "\xC2\xA0x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.text), c.trimmed) << "\"" << c.text << "\"";
}

// Digits are cut, not rounded, so a player never sees more gold than there is: 1999 gives 1.99k.
// Anything above 999 moves to the next unit, which is why 999.5 becomes 0.9995k and is cut to
// 0.99k. Negative amounts and NaN show as 0.
TEST(GoldTextTest, Examples) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0, "0"},           {-50, "0"},        {-0.5f, "0"},      {7, "7"},           {0.5f, "0.5"},    {12.5f, "12.5"},
      {999, "999"},       {999.5f, "0.99k"}, {999.9f, "0.99k"}, {1000, "1k"},       {1234, "1.23k"},  {1500, "1.5k"},
      {1999, "1.99k"},    {12345, "12.3k"},  {100000, "100k"},  {123456, "123k"},   {999000, "999k"}, {999001, "0.99m"},
      {1234567, "1.23m"}, {2.5e9f, "2.5b"},  {1e12f, "1t"},     {FLT_MAX, "340hh"}, {NAN, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Util::GetGoldText(c.value), c.text) << c.value;
}

// The exact text is left open; only its length and the absence of these suffix letters are fixed.
TEST(GoldTextTest, InfiniteFigureEndsWithoutASuffix) {
  const std::string text = Util::GetGoldText(INFINITY);
  EXPECT_LE(text.size(), 4u) << text;
  EXPECT_EQ(text.find_first_of("kmbtaz"), std::string::npos) << text;
}

// The index is the power of 1000. Double letters start at 5 with aa, so hh is 5 + 7 = 12 and zz is
// 5 + 25 = 30. Outside 0 to 30 the result is null, which callers must check before use.
TEST(GoldTextTest, UnitNames) {
  EXPECT_STREQ(GoldUnitName(0), "n");
  EXPECT_STREQ(GoldUnitName(5), "aa");
  EXPECT_STREQ(GoldUnitName(12), "hh");
  EXPECT_STREQ(GoldUnitName(30), "zz");
  EXPECT_EQ(GoldUnitName(31), nullptr);
  EXPECT_EQ(GoldUnitName(-1), nullptr);
}

// The order shows only when the bounds are crossed: 5 with min 10 and max 0 gives 10, while
// testing max first would give 0.
TEST(ClampTest, MinIsTestedFirst) {
  const struct {
    float value, min, max, result;
  } cases[] = {{5, 10, 0, 10}, {-1, 0, 1, 0}, {2, 0, 1, 1}, {0.5f, 0, 1, 0.5f}, {0, 0, 1, 0}, {1, 0, 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(Util::clamp(c.value, c.min, c.max), c.result) << c.value << " " << c.min << " " << c.max;
}

class RandomHelpersTest : public ::testing::Test {
 protected:
  // Runs before each test, so its draws don't depend on which tests ran earlier.
  void SetUp() override { engine::Random::Seed(1234); }
};

TEST_F(RandomHelpersTest, IntIncludesBothEnds) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = Util::GetRandomInt(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

// When max is not above min, the result is min. For an empty list that is 0, which is still no
// valid index into it.
TEST_F(RandomHelpersTest, IntDegenerateRanges) {
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(Util::GetRandomInt(3, 3), 3);
    EXPECT_EQ(Util::GetRandomInt(0, -1), 0);  // a count - 1 of an empty list
    EXPECT_EQ(Util::GetRandomInt(7, 2), 7);
  }
}

// Computing max + 1 as an int would overflow here. Seeing two distinct values proves that both
// ends can be drawn.
TEST_F(RandomHelpersTest, IntAtTheEdgesOfTheIntRange) {
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    const int v = Util::GetRandomInt(INT_MAX - 1, INT_MAX);
    ASSERT_GE(v, INT_MAX - 1);
    seen.insert(v);
    const int w = Util::GetRandomInt(INT_MIN, INT_MIN + 1);
    ASSERT_LE(w, INT_MIN + 1);
  }
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(RandomHelpersTest, FloatStaysInRange) {
  for (int i = 0; i < 1000; ++i) {
    const float v = Util::GetRandomFloat(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
  }
  EXPECT_EQ(Util::GetRandomFloat(5.0f, 5.0f), 5.0f);
}

// Both helpers must draw from the engine's generator; a private source in either would break the
// replay.
TEST_F(RandomHelpersTest, DrawsReplayFromTheEngineSeed) {
  std::vector<float> first;
  engine::Random::Seed(99);
  for (int i = 0; i < 20; ++i)
    first.push_back(static_cast<float>(Util::GetRandomInt(0, 1000)) + Util::GetRandomFloat(0, 1));
  engine::Random::Seed(99);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(static_cast<float>(Util::GetRandomInt(0, 1000)) + Util::GetRandomFloat(0, 1), first[i]) << i;
}

class DestroyAllChildsTest : public testing::TestWorld {};

TEST_F(DestroyAllChildsTest, ChildrenGoAtTheEndOfTheFrame) {
  engine::GameObject* parent = world().CreateObject("List");
  engine::GameObject* a = world().CreateObject("A", parent);
  world().CreateObject("B", parent);
  world().CreateObject("Grandchild", a);
  // Taken after all four objects exist, so the later drop of 3 is A, B and the grandchild, which
  // goes along with A.
  const size_t before = world().objectCount();

  Extensions::DestroyAllChilds(parent->transform());
  EXPECT_EQ(parent->childCount(), 2u);  // still there until the frame ends
  Step();
  EXPECT_EQ(parent->childCount(), 0u);
  EXPECT_EQ(world().objectCount(), before - 3);
  EXPECT_EQ(world().Find("List"), parent);

  Extensions::DestroyAllChilds(parent->transform());  // nothing left: no effect
  // A frame must pass before the count means anything, as a wrongly queued destruction would show
  // only then.
  Step();
  EXPECT_EQ(world().objectCount(), before - 3);
}

}  // namespace
}  // namespace holdout
