/*
 * Checks that bitmap font descriptions in XML become glyph tables, and that a refused description
 * leaves a font as it was. Small builders assemble the XML, which then goes in at three levels:
 * straight into the parser, through an importer component whose Awake call writes to a shared
 * font, and through the loader that makes a new font. The last group runs importer and loader
 * inside a test world, where both must end up with the same cached font object. Failures reach the
 * caller as GlyphDescriptionError, as a log line or as a null font, depending on the level, and a
 * log capture reads the messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/log.h"
#include "engine/resources/instantiate.h"
#include "engine/resources/resources.h"
#include "platform/CustomFontImportor.h"
#include "test_world.h"

namespace holdout {
namespace {

// Inserts both arguments as raw markup, without escaping, so a case can pass comments, stray text
// or a malformed glyph. The fixed info and page elements supply the size, distance field values
// and atlas name that the FontLoad tests expect back.
std::string Description(const std::string& common, const std::string& chars) {
  return "<?xml version=\"1.0\"?><font><info face=\"t\" size=\"32\" sdf=\"1\" sdfOnEdge=\"102\" sdfSpread=\"6\"/>" +
         common + "<pages><page id=\"0\" file=\"Main.png\"/></pages><chars>" + chars + "</chars></font>";
}
const std::string kCommon = "<common lineHeight=\"40\" base=\"30\" scaleW=\"256\" scaleH=\"256\"/>";
// Writes all eight attributes whatever their values, so cases that need one missing or non-numeric
// spell out the element by hand.
std::string Glyph(int id, int x, int y, int w, int h, int xo, int yo, int adv) {
  std::ostringstream s;
  s << "<char id=\"" << id << "\" x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h
    << "\" xoffset=\"" << xo << "\" yoffset=\"" << yo << "\" xadvance=\"" << adv << "\"/>";
  return s.str();
}

// Captures the engine log so the importer's messages can be checked.
class LogCapture {
 public:
  // Remembers how much was already captured, so a LogCapture has to be constructed before the call
  // whose messages it should see.
  LogCapture() : mark_(engine::Log::CaptureSize()) {}
  // Reads the log again on each call, so the result also holds lines written after an earlier
  // call.
  std::string Text() const {
    std::string out;
    for (const auto& line : engine::Log::CapturedSince(mark_)) out += line + "\n";
    return out;
  }

 private:
  size_t mark_;
};

// Image rows count down from the top while uv counts up from the bottom: y 0 and height 32 in a
// 256 texture give a bottom of (256 - 0 - 32) / 256 = 0.875 and a top of 1. The vertical extents
// are negated in the same way: offset 4 gives maxY -4, and 4 + 32 gives minY -36.
TEST(FontImport, GlyphRectangleAndMetricsFollowTheTextureSize) {
  auto chars = ReadGlyphDescription(Description(kCommon, Glyph(65, 0, 0, 16, 32, 2, 4, 18)));
  // An assertion that ends the test here, because the next line indexes the first element and an
  // empty result has none.
  ASSERT_EQ(chars.size(), 1u);
  const auto& c = chars[0];
  EXPECT_EQ(c.index, 65);
  EXPECT_FLOAT_EQ(c.uv.x, 0.0f);
  EXPECT_FLOAT_EQ(c.uv.y, 0.875f);
  EXPECT_FLOAT_EQ(c.uv.width, 0.0625f);
  EXPECT_FLOAT_EQ(c.uv.height, 0.125f);
  EXPECT_EQ(c.minY, -36);
  EXPECT_EQ(c.maxY, -4);
  EXPECT_EQ(c.minX, 2);
  EXPECT_EQ(c.maxX, 18);
  EXPECT_EQ(c.advance, 18);
  EXPECT_EQ(c.glyphWidth, 16);
  EXPECT_EQ(c.glyphHeight, 32);
  EXPECT_FLOAT_EQ(c.uvBottomLeft.x, 0.0f);
  EXPECT_FLOAT_EQ(c.uvBottomLeft.y, 0.875f);
  EXPECT_FLOAT_EQ(c.uvBottomRight.x, 0.0625f);
  EXPECT_FLOAT_EQ(c.uvTopLeft.y, 1.0f);
  EXPECT_FLOAT_EQ(c.uvTopRight.x, 0.0625f);
  EXPECT_FLOAT_EQ(c.uvTopRight.y, 1.0f);
}

TEST(FontImport, BottomIsComputedInIntegersBeforeDividing) {
  // 3 x 7 texture: bottom = (7 - 2 - 3) / 7 exactly, left = 1 / 3.
  auto chars = ReadGlyphDescription(Description("<common scaleW=\"3\" scaleH=\"7\"/>", Glyph(1, 1, 2, 1, 3, 0, 0, 1)));
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_FLOAT_EQ(chars[0].uv.y, 2.0f / 7.0f);
  EXPECT_FLOAT_EQ(chars[0].uv.x, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(chars[0].uvTopRight.y, 2.0f / 7.0f + 3.0f / 7.0f);
}

TEST(FontImport, WhitespaceCommentsAndBareElementsBetweenGlyphsAreSkipped) {
  // A char element with no attributes at all is skipped as filler, unlike one with only some of
  // them, which the GlyphLacksAdvance case below expects to be refused.
  std::string chars = "\n   " + Glyph(66, 16, 0, 8, 8, 0, 0, 9) + "\n  <!-- gap -->\n  text\n  <char/>\n" +
                      Glyph(65, 0, 0, 8, 8, 0, 0, 9) + "\n";
  auto out = ReadGlyphDescription(Description(kCommon, chars));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].index, 66);  // document order, not code order
  EXPECT_EQ(out[1].index, 65);
}

struct BadCase {
  // Also used as the test name suffix, so it must be unique and made of characters gtest accepts
  // in names.
  const char* name;
  std::string xml;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class FontImportRejects : public ::testing::TestWithParam<BadCase> {};

// The font starts with the single glyph 'k'. The size check would catch glyphs added beside it,
// and the lookup would catch a table replaced by another of the same size.
TEST_P(FontImportRejects, AndLeavesTheTableUnchanged) {
  auto font = std::make_shared<engine::Font>();
  engine::CharacterInfo keep;
  keep.index = 'k';
  font->SetCharacterInfo({keep});
  CustomFontImportor importer;
  importer.font = font;
  importer.textAsset = GetParam().xml;
  EXPECT_THROW(importer.Awake(), GlyphDescriptionError);
  ASSERT_EQ(font->characterInfo().size(), 1u);
  EXPECT_TRUE(font->HasCharacter('k'));
}

// The cases go from broken structure to bad values. "1px" begins with a valid number, so it is
// refused only if the whole attribute must parse, and a zero scaleW would otherwise become the
// divisor of the uv coordinates.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, FontImportRejects,
    ::testing::Values(
        BadCase{"NotXml", "<font><common"}, BadCase{"NoFont", "<other/>"},
        BadCase{"NoCommon", "<font><chars>" + Glyph(65, 0, 0, 1, 1, 0, 0, 1) + "</chars></font>"},
        BadCase{"NoChars", "<font>" + kCommon + "</font>"},
        BadCase{"GlyphLacksAdvance",
                Description(kCommon,
                            "<char id=\"65\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" "
                            "yoffset=\"0\"/>")},
        BadCase{"NonIntegerAttribute",
                Description(kCommon,
                            "<char id=\"65\" x=\"1.5\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" "
                            "yoffset=\"0\" xadvance=\"1\"/>")},
        BadCase{"TrailingJunk", Description(kCommon,
                                            "<char id=\"65\" x=\"1px\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" "
                                            "yoffset=\"0\" xadvance=\"1\"/>")},
        BadCase{"ZeroTextureWidth",
                Description("<common scaleW=\"0\" scaleH=\"256\"/>", Glyph(65, 0, 0, 1, 1, 0, 0, 1))},
        // A later bad glyph must not leave the earlier ones half-applied.
        BadCase{"BadGlyphAfterGoodOne", Description(kCommon, Glyph(65, 0, 0, 1, 1, 0, 0, 1) + "<char id=\"x\"/>")}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(FontImport, SuccessReplacesTheWholeTableAndLogs) {
  LogCapture log;
  auto font = std::make_shared<engine::Font>();
  engine::CharacterInfo old;
  old.index = 'z';
  font->SetCharacterInfo({old});
  CustomFontImportor importer;
  importer.font = font;
  // The second glyph has a negative id and no area; it must be accepted and stored like any other.
  importer.textAsset = Description(kCommon, Glyph(65, 0, 0, 4, 4, 0, 0, 5) + Glyph(-1, 0, 0, 0, 0, 0, 0, 0));
  importer.Awake();
  EXPECT_FALSE(font->HasCharacter('z'));
  EXPECT_TRUE(font->HasCharacter(65));
  EXPECT_TRUE(font->HasCharacter(-1));
  EXPECT_THAT(log.Text(), ::testing::HasSubstr("生成成功."));
}

// Each half leaves one of the importer's two inputs unset. Neither may throw, and the font in the
// second half must keep its glyph.
TEST(FontImport, MissingFontOrTextLogsAndChangesNothing) {
  LogCapture log;
  CustomFontImportor noFont;
  noFont.textAsset = Description(kCommon, Glyph(65, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_NO_THROW(noFont.Awake());

  auto font = std::make_shared<engine::Font>();
  engine::CharacterInfo keep;
  keep.index = 'k';
  font->SetCharacterInfo({keep});
  CustomFontImportor noText;
  noText.font = font;
  EXPECT_NO_THROW(noText.Awake());
  EXPECT_EQ(font->characterInfo().size(), 1u);
  EXPECT_TRUE(font->HasCharacter('k'));

  std::string text = log.Text();
  size_t first = text.find("请设置font和textAsset.");
  // Must stop the test when nothing was found: npos + 1 wraps to 0, so the next search would start
  // from the beginning again. That second search shows that both importers logged, not just one.
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.find("请设置font和textAsset.", first + 1), std::string::npos);
  EXPECT_EQ(text.find("生成成功."), std::string::npos);
}

// The base size comes from the info element's size, 32, and not from the common element's base,
// 30. The edge is scaled from a byte to a fraction, 102 / 255 = 0.4, and the atlas path is the
// page file placed in the font's folder without its extension.
TEST(FontLoad, BuildsAFontWithItsAtlasPathAndMetrics) {
  auto font = LoadBitmapFontText("fonts/Main", Description(kCommon, Glyph(65, 0, 0, 4, 4, 0, 0, 5)));
  EXPECT_EQ(font->texturePath, "fonts/Main");
  EXPECT_EQ(font->lineHeight, 40);
  EXPECT_EQ(font->baseSize, 32);
  EXPECT_TRUE(font->distanceField);
  EXPECT_FLOAT_EQ(font->distanceFieldSpread, 6.f);
  EXPECT_FLOAT_EQ(font->distanceFieldEdge, 102.f / 255.f);
  EXPECT_TRUE(font->HasCharacter(65));
}

TEST(FontLoad, RefusesAnAtlasOutsideItsFolder) {
  std::string xml = Description(kCommon, "");
  // The 8 is the length of "Main.png", so exactly the page's file name is swapped for a path that
  // climbs out of the folder.
  xml.replace(xml.find("Main.png"), 8, "../../etc/x.png");
  EXPECT_THROW(LoadBitmapFontText("fonts/Main", xml), GlyphDescriptionError);
  EXPECT_THROW(LoadBitmapFontFile("fonts/Main", "/nonexistent/Main.fnt"), GlyphDescriptionError);
}

class FontInWorld : public holdout::testing::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    RegisterFontSupport();
  }
  // Wraps one component in a single-object template. The tests check the log and the font right
  // after this returns, without stepping the world, so they depend on Awake having run during
  // Instantiate.
  engine::GameObject* Make(const nlohmann::json& component) {
    engine::Template t;
    t.path = "test/FontHolder";
    t.name = "FontHolder";
    t.root = {{"name", "FontHolder"}, {"components", nlohmann::json::array({component})}};
    return engine::Instantiate(t);
  }
};

TEST_F(FontInWorld, ImporterFromATemplateFillsTheCachedFont) {
  auto font = engine::LoadFont(world().resources(), "fonts/Main");
  ASSERT_NE(font, nullptr);
  font->SetCharacterInfo({});  // the importer, not the loader, must refill it
  LogCapture log;
  auto* obj = Make({{"type", "CustomFontImportor"}, {"font", "fonts/Main"}, {"textAsset", "fonts/Main"}});
  ASSERT_NE(obj, nullptr);
  ASSERT_NE(obj->GetComponent<CustomFontImportor>(), nullptr);
  // Compares pointers: the importer must hold the very font the cache handed out, or the glyphs it
  // adds would not be seen through the font variable here.
  EXPECT_EQ(obj->GetComponent<CustomFontImportor>()->font, font);
  EXPECT_TRUE(font->HasCharacter('A'));
  EXPECT_TRUE(font->HasCharacter(0x5DF2));  // 已
  EXPECT_THAT(log.Text(), ::testing::HasSubstr("生成成功."));
}

TEST_F(FontInWorld, ImporterWithoutSettingsOnlyLogs) {
  LogCapture log;
  auto* obj = Make({{"type", "CustomFontImportor"}, {"font", "fonts/Main"}});
  ASSERT_NE(obj, nullptr);
  EXPECT_THAT(log.Text(), ::testing::HasSubstr("请设置font和textAsset."));
  EXPECT_THAT(log.Text(), ::testing::Not(::testing::HasSubstr("生成成功.")));
}

// At this level a missing font or a path leaving the resource root gives null, where
// LoadBitmapFontText and LoadBitmapFontFile throw.
TEST_F(FontInWorld, LoaderGivesNoneForMissingOrRefusedFonts) {
  EXPECT_EQ(engine::LoadFont(world().resources(), "fonts/NoSuchFont"), nullptr);
  EXPECT_EQ(engine::LoadFont(world().resources(), "../fonts/Main"), nullptr);
  auto font = engine::LoadFont(world().resources(), "fonts/Main");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font, engine::LoadFont(world().resources(), "fonts/Main"));  // cached
  EXPECT_TRUE(world().resources().ResolveImage(font->texturePath).has_value());
}

}  // namespace
}  // namespace holdout
