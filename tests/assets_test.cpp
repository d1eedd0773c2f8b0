// Checks the staged resource root against what the data and the code ask of it:
// every glyph a text needs, every image and sound path named by the tables or by
// a literal in the sources, and the quality of the generated clips and icons.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/CustomFontImportor.h"

namespace fs = std::filesystem;

namespace holdout {
namespace {

const fs::path kRoot = HOLDOUT_ASSET_ROOT;
// Two path components are stripped, so a fixtures path of /w/tests/fixtures gives /w as the source
// root.
const fs::path kSource = fs::path(HOLDOUT_FIXTURES).parent_path().parent_path();
// The sound synthesiser this build made (a dependency of the test executable).
const fs::path kSfxTool = HOLDOUT_SFX_TOOL;

// Reads bytes untranslated, which the WAV parsing and the byte-for-byte comparison depend on. A
// file that cannot be opened comes back as an empty string, not as an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Extensions are matched exactly, with their dot and in the given case. A missing directory yields
// an empty list, so callers that need files must check for that themselves.
std::vector<fs::path> FilesUnder(const fs::path& dir, const std::set<std::string>& exts) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && exts.count(e.path().extension().string())) out.push_back(e.path());
  // Directory iteration order is unspecified. Sorting makes the "first place" reported for a
  // missing glyph the same on every run.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> Utf8(const std::string& s) {
  std::vector<int> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length. A stray continuation byte falls through
    // to length 1 and is returned as its own value instead of stopping the scan.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // The shift leaves just the payload bits of the lead byte. For E2 82 AC, len is 3, the mask is
    // 0x0F and cp starts at 2; the two continuation bytes then make it 0x82 and finally 0x20AC.
    int cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Every text a player can be shown, with where it came from.
struct Text {
  std::string where, text;
};

// Walks arrays and objects recursively and collects string values. Object keys, numbers, booleans
// and null add nothing, and neither does a discarded parse result.
void JsonStrings(const nlohmann::json& j, const std::string& where, std::vector<Text>& out) {
  if (j.is_string())
    out.push_back({where, j.get<std::string>()});
  else if (j.is_structured())
    for (auto it = j.begin(); it != j.end(); ++it) JsonStrings(*it, where, out);
}

// String literals of a C++ source; comments are skipped, escapes are kept as written.
std::vector<std::string> Literals(const std::string& src) {
  std::vector<std::string> out;
  for (size_t i = 0; i < src.size(); ++i) {
    // Comments are tested before quotes, so an apostrophe or quotation mark inside a comment
    // cannot open a literal.
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
    } else if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2);
      if (i == std::string::npos) break;
      // find stops on the '*'. This step moves to the '/', and the loop's own increment passes it;
      // otherwise that '/' could pair with the next character and open a new comment.
      ++i;
    } else if (src[i] == '\'') {
      // Skip character literals so a '"' does not open a string.
      size_t j = i + 1;
      while (j < src.size() && src[j] != '\'') j += src[j] == '\\' ? 2 : 1;
      i = j;
    } else if (src[i] == '"') {
      std::string lit;
      size_t j = i + 1;
      // Stopping at a newline limits an unpaired quote to its own line.
      while (j < src.size() && src[j] != '"' && src[j] != '\n') {
        // A backslash is copied together with the character after it, so an escaped quote does not
        // end the literal: "a\"b" is kept as the four characters a, \, " and b.
        if (src[j] == '\\' && j + 1 < src.size()) lit += src[j++];
        lit += src[j++];
      }
      out.push_back(lit);
      i = j;
    }
  }
  return out;
}

std::vector<fs::path> CodeFiles() { return FilesUnder(kSource / "src", {".cpp", ".h"}); }

// Gathers more than is really displayed: every literal under src counts, even include names and
// log messages. The glyph test and the resource path test both draw on this list.
std::vector<Text> AllTexts() {
  std::vector<Text> out;
  for (const auto& f : FilesUnder(kRoot, {".json"})) {
    // With exceptions turned off, a malformed file gives a discarded value. It is reported as one
    // failure, and the remaining files are still collected.
    auto j = nlohmann::json::parse(Slurp(f), nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << f << " does not parse";
    JsonStrings(j, fs::relative(f, kRoot).string(), out);
  }
  for (const auto& f : CodeFiles())
    for (auto& lit : Literals(Slurp(f))) out.push_back({fs::relative(f, kSource).string(), lit});
  for (const auto& f : FilesUnder(kSource / "art" / "fonts", {".txt"})) {
    std::istringstream in(Slurp(f));
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') out.push_back({fs::relative(f, kSource).string(), line});
  }
  return out;
}

// The font is loaded once for the suite and shared by its tests through a static pointer, so a
// test must not modify it.
class StagedFont : public testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = LoadBitmapFontFile("fonts/Main", (kRoot / "fonts/Main.fnt").string()); }
  // Releases the font when the suite ends instead of leaving it to static destruction at program
  // exit.
  static void TearDownTestSuite() { font_.reset(); }
  static std::shared_ptr<engine::Font> font_;
};
std::shared_ptr<engine::Font> StagedFont::font_;

TEST_F(StagedFont, HasEveryCharacterOfEveryTextTheGameCanShow) {
  std::map<int, std::string> missing;  // code point -> first place that needs it
  size_t texts = 0;
  for (const auto& t : AllTexts()) {
    ++texts;
    // Control characters, DEL and the byte order mark U+FEFF need no glyph. emplace ignores a code
    // point that is already recorded, which keeps one report per character however many texts use
    // it.
    for (int cp : Utf8(t.text))
      if (cp >= 0x20 && cp != 0x7F && cp != 0xFEFF && !font_->HasCharacter(cp))
        missing.emplace(cp, t.where + ": \"" + t.text + "\"");
  }
  // Guards against passing with nothing examined, as would happen if the roots pointed at empty or
  // absent folders.
  EXPECT_GT(texts, 0u);
  for (const auto& [cp, where] : missing) ADD_FAILURE() << "no glyph for U+" << std::hex << cp << " in " << where;
  // The glyph set always covers printable ASCII, whatever the texts hold.
  for (int cp = 0x20; cp < 0x7F; ++cp) EXPECT_TRUE(font_->HasCharacter(cp)) << cp;
}

TEST_F(StagedFont, GlyphsLieInsideTheAtlasWhichResolvesNextToTheDescription) {
  EXPECT_EQ(font_->texturePath, "fonts/Main");
  EXPECT_TRUE(font_->distanceField);
  EXPECT_GT(font_->lineHeight, font_->baseSize / 2);
  int w = 0, h = 0, n = 0;
  // Asking for four channels puts alpha at byte offset 3 of each pixel, whatever channel layout
  // the PNG has.
  unsigned char* px = stbi_load((kRoot / (font_->texturePath + ".png")).c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  for (const auto& c : font_->characterInfo()) {
    EXPECT_GE(c.uv.x, 0.f);
    EXPECT_GE(c.uv.y, 0.f);
    EXPECT_LE(c.uv.x + c.uv.width, 1.f) << c.index;
    EXPECT_LE(c.uv.y + c.uv.height, 1.f) << c.index;
    // The space, and anything below it, is excused from needing a positive advance.
    if (c.index > 0x20) {
      EXPECT_GT(c.advance, 0) << c.index;
    }
    if (c.glyphWidth == 0) continue;
    // A rectangle that matches its glyph holds the shape inside and only the
    // distance field's outer spread on its border.
    int x0 = static_cast<int>(std::lround(c.uv.x * w));
    // The texture coordinates count from the bottom while stb_image stores the top row first, so
    // the upper edge is flipped. With h = 512, uv.y = 0.75 and uv.height = 0.125, the edge is 512
    // - 448 = row 64. Rounding keeps float error from shifting the rectangle by a pixel.
    int y0 = h - static_cast<int>(std::lround((c.uv.y + c.uv.height) * h));
    int inside = 0, border = 0;
    for (int y = y0; y < y0 + c.glyphHeight; ++y)
      for (int x = x0; x < x0 + c.glyphWidth; ++x) {
        int a = px[(static_cast<size_t>(y) * w + x) * 4 + 3];
        inside = std::max(inside, a);
        // Tracks the strongest alpha on the outermost rows and columns. A rectangle that cuts
        // through its glyph or reaches into a neighbour shows up as a high value here, while a
        // blank one fails the check on inside.
        if (y == y0 || x == x0 || y == y0 + c.glyphHeight - 1 || x == x0 + c.glyphWidth - 1)
          border = std::max(border, a);
      }
    EXPECT_GT(inside, 128) << "glyph " << c.index;
    EXPECT_LT(border, 128) << "glyph " << c.index;
  }
  stbi_image_free(px);
}

// The table the build drew from: the shipped one, or the stand-in until it exists.
nlohmann::json Table(const std::string& name) {
  fs::path shipped = kRoot / "Config" / (name + ".json");
  fs::path standIn = kSource / "art" / "stand-in" / (name + ".json");
  // Parsing throws here, unlike in AllTexts: without the table the calling test has no rows to
  // work on.
  auto j = nlohmann::json::parse(Slurp(fs::exists(shipped) ? shipped : standIn));
  EXPECT_TRUE(j.is_array()) << name;
  return j;
}

// Gives any cell as text: a missing column becomes an empty string and a number its JSON form, so
// 7 becomes "7".
std::string Cell(const nlohmann::json& row, const char* key) {
  if (!row.contains(key)) return "";
  const auto& v = row[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// A resource path resolves to its file, adding the kind's extension when it has none.
bool Resolves(const std::string& path, const std::string& ext) {
  // "sound/a" with ".wav" is looked up as sound/a.wav, while "res/b.png" is used as it stands.
  // Anything after a dot in the last component counts as an extension.
  fs::path p = kRoot / path;
  return fs::is_regular_file(p.has_extension() ? p : fs::path(p.string() + ext));
}

TEST(StagedAssets, EveryGunHasItsIconsAndSounds) {
  auto guns = Table("gunconfig");
  ASSERT_FALSE(guns.empty());
  for (const auto& row : guns) {
    std::string model = Cell(row, "Model"), prefix = Cell(row, "AudioPrefix");
    // Stops at a row without a model, printing the row, because the paths built from an empty name
    // would only give misleading failures.
    ASSERT_FALSE(model.empty()) << row.dump();
    EXPECT_TRUE(Resolves("UI_Image/ArmoryIcons/" + model, ".png")) << model;
    EXPECT_TRUE(Resolves("UI_Image/TomorrowGiftView/" + model, ".png")) << model;
    for (const char* action : {"_Shoot", "_Reload", "_Equip"})
      EXPECT_TRUE(Resolves("sound/" + prefix + action, ".wav")) << prefix << action;
  }
}

TEST(StagedAssets, EveryRankHasBothIcons) {
  // A row that lacks an icon column gives an empty cell, so the lookup is for a file called just
  // ".png" and the row is reported.
  for (const auto& row : Table("achievement"))
    for (const char* key : {"Icon1", "Icon2"})
      EXPECT_TRUE(Resolves("UI_Image/MilitaryRankView/" + Cell(row, key), ".png")) << row.dump();
}

TEST(StagedAssets, EveryResourcePathNamedInDataOrCodeResolves) {
  static const std::map<std::string, std::string> kinds{
      {"UI_Image/", ".png"}, {"res/", ".png"}, {"sound/", ".wav"}, {"fonts/", ".fnt"}};
  std::vector<Text> named;
  for (const auto& t : AllTexts()) named.push_back(t);
  for (const auto& f : FilesUnder(kSource / "art" / "icons", {".txt"})) {
    std::istringstream in(Slurp(f));
    std::string path;
    // The first word of each line is taken as a path and the rest is dropped. Words that start
    // with none of the known prefixes are filtered out in the loop below.
    while (in >> path) {
      named.push_back({fs::relative(f, kSource).string(), path});
      in.ignore(1 << 20, '\n');
    }
  }
  size_t checked = 0;
  // The prefix must match at position 0. That test comes first, so back() is never reached for an
  // empty text.
  for (const auto& t : named)
    for (const auto& [prefix, ext] : kinds) {
      // Folder prefixes that code completes at run time are checked through the tables.
      if (t.text.rfind(prefix, 0) != 0 || t.text.back() == '/') continue;
      // Spaces, format marks, braces and backslashes indicate prose or a pattern such as
      // "sound/%s_Shoot", not a finished path.
      if (t.text.find_first_of(" %{}\\") != std::string::npos) continue;
      ++checked;
      EXPECT_TRUE(Resolves(t.text, ext)) << t.where << " names \"" << t.text << "\"";
    }
  // A floor on the number of paths tested, so a filter that rejects nearly everything cannot let
  // the test pass.
  EXPECT_GT(checked, 10u);
}

// The zero defaults double as the result for a file that is not a WAV, which the callers' checks
// on rate and sample count then reject.
struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<std::int16_t> samples;
};

Wav ReadWav(const fs::path& p) {
  std::string b = Slurp(p);
  Wav w;
  // Reads a little-endian 32-bit value. The casts to unsigned char stop bytes of 0x80 and above
  // from being sign-extended into the higher bits.
  auto u32 = [&](size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
  };
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
  // Walks the chunks after the 12-byte RIFF header, so extra chunks before or between the format
  // and the data do no harm.
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id = b.substr(at, 4);
    std::uint32_t len = u32(at + 4);
    if (id == "fmt ") {
      // The chunk body starts at at + 8, with channels at body offset 2, rate at 4 and bits at 14.
      // Just the low byte of channels and bits is read, which is enough for values below 256.
      w.channels = static_cast<unsigned char>(b[at + 10]);
      w.rate = static_cast<int>(u32(at + 12));
      w.bits = static_cast<unsigned char>(b[at + 22]);
    } else if (id == "data") {
      // The declared length is capped at the bytes really present, so a truncated file yields
      // fewer samples instead of a read past the end.
      size_t n = std::min<size_t>(len, b.size() - at - 8) / 2;
      w.samples.resize(n);
      for (size_t i = 0; i < n; ++i)
        w.samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(b[at + 8 + 2 * i]) |
                                                 static_cast<unsigned char>(b[at + 9 + 2 * i]) << 8);
    }
    // RIFF chunks are padded to an even size: a 5-byte body advances by 8 + 5 + 1 = 14.
    at += 8 + len + (len & 1);
  }
  return w;
}

// Mean power over the 50 ms windows within 20 dB of the loudest one, in dBFS.
double GatedLoudness(const std::vector<std::int16_t>& s) {
  // 50 ms at 44100 Hz, so the result matches its description only at that rate. The input needs at
  // least two samples, or no window is formed and there is no maximum to take.
  const size_t win = 2205;
  std::vector<double> powers;
  // Windows start half a window apart and overlap. Those near the end are shorter and are averaged
  // over their own length.
  for (size_t i = 0; i + 1 < s.size(); i += win / 2) {
    double p = 0;
    size_t n = std::min(win, s.size() - i);
    for (size_t k = 0; k < n; ++k) p += std::pow(s[i + k] / 32768.0, 2);
    powers.push_back(p / static_cast<double>(n));
  }
  double top = *std::max_element(powers.begin(), powers.end());
  double sum = 0;
  int used = 0;
  // A power ratio of 0.01 is 20 dB, so pauses and decaying tails do not drag the mean down. Powers
  // of 0.04, 0.02 and 0.0001 give a threshold of 0.0004; the first two average 0.03, or about
  // -15.2 dBFS.
  for (double p : powers)
    if (p >= top * 0.01) sum += p, ++used;
  return 10 * std::log10(sum / used);
}

TEST(StagedSounds, AreCleanMonoClipsAtOneLoudness) {
  auto files = FilesUnder(kRoot / "sound", {".wav"});
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    Wav w = ReadWav(f);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    // The loudness and end-point checks below index into the samples, so a clip that is too short
    // ends the test here.
    ASSERT_GT(w.samples.size(), 2000u);
    // Clipping shows as samples pinned at full scale; the limiter keeps 1 dB below it.
    int peak = 0;
    for (auto s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // One dB below full scale is 32768 * 0.891, about 29204; the bound leaves a small margin above
    // that.
    EXPECT_LT(peak, 29300);
    // The mixer backend reads clips through SDL; it must take every one as written.
    SDL_AudioSpec have;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV(f.c_str(), &have, &buf, &len), nullptr) << SDL_GetError();
    EXPECT_EQ(have.freq, 44100);
    EXPECT_EQ(have.format, AUDIO_S16LSB);
    EXPECT_EQ(have.channels, 1);
    // SDL reports bytes, two per sample, so this also cross-checks ReadWav against an independent
    // reader.
    EXPECT_EQ(len, w.samples.size() * 2);
    SDL_FreeWAV(buf);
    bool music = f.stem() == "HomeViewBG";
    EXPECT_NEAR(GatedLoudness(w.samples), music ? -20.0 : -16.0, 1.5);
    // Music is exempt because it has to carry sound right up to its loop point, which the next
    // test checks.
    if (!music) {
      // One-shots must start and end near silence, or they click.
      EXPECT_LT(std::abs(static_cast<int>(w.samples.back())), 300);
      EXPECT_LT(std::abs(static_cast<int>(w.samples.front())), 3000);
    }
  }
}

TEST(StagedSounds, MusicLoopsSeamlesslyForAtLeastThirtySeconds) {
  Wav w = ReadWav(kRoot / "sound/HomeViewBG.wav");
  ASSERT_GE(w.samples.size(), 30u * 44100u);
  std::vector<int> steps;
  for (size_t i = 1; i < w.samples.size(); ++i) steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
  // Puts the 99.9th percentile step at its sorted position without sorting everything. Using it
  // instead of the maximum stops a few extreme jumps from excusing a click at the seam. The next
  // line must use the same index.
  std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
  int typicalMax = steps[steps.size() * 999 / 1000];
  // Wrapping from the last sample to the first is no bigger a step than the music makes itself.
  EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), typicalMax);
  // The loop must not fade out and in at the seam: both ends carry sound.
  auto rms = [&](size_t from, size_t n) {
    double p = 0;
    for (size_t i = from; i < from + n; ++i) p += double(w.samples[i]) * w.samples[i];
    return std::sqrt(p / n);
  };
  // 4410 samples are 100 ms, measured at each end of the clip.
  EXPECT_GT(rms(0, 4410), 300);
  EXPECT_GT(rms(w.samples.size() - 4410, 4410), 300);
}

TEST(StagedSounds, SynthesisIsDeterministic) {
  const fs::path tool = kSfxTool;
  ASSERT_TRUE(fs::exists(tool)) << tool;
  // The process id keeps test runs going on at the same time from overwriting each other's output.
  fs::path out = fs::temp_directory_path() / ("holdout_sfx_" + std::to_string(::getpid()) + ".wav");
  for (const char* clip : {"zombine01", "HomeViewBG"}) {
    std::string cmd = tool.string() + " " + (kSource / "art/sound" / (std::string(clip) + ".txt")).string() + " -o " +
                      out.string() + " > /dev/null";
    // A failed run ends the test here, before the comparison could read output that this clip did
    // not produce.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(Slurp(out), Slurp(kRoot / "sound" / (std::string(clip) + ".wav"))) << clip;
  }
  fs::remove(out);
}

// One recipe the synthesiser must refuse. The name becomes part of the generated test name, so it
// must be unique and made of characters valid in an identifier.
struct BrokenRecipe {
  const char* name;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const BrokenRecipe& c, std::ostream* os) { *os << c.name; }

class SoundRecipes : public ::testing::TestWithParam<BrokenRecipe> {};

TEST_P(SoundRecipes, BrokenOnesFailTheBuildAndWriteNothing) {
  ASSERT_TRUE(fs::exists(kSfxTool)) << kSfxTool;
  fs::path dir = fs::temp_directory_path() / ("holdout_recipe_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream is destroyed at the end of the statement, so the recipe is flushed and
  // closed before the tool reads it.
  std::ofstream(dir / "r.txt") << GetParam().text;
  std::string cmd =
      kSfxTool.string() + " " + (dir / "r.txt").string() + " -o " + (dir / "r.wav").string() + " 2> /dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  // A nonzero exit is not enough: a leftover output file could be taken for a finished clip.
  EXPECT_FALSE(fs::exists(dir / "r.wav"));
  // Cases run in one process share this directory name, so it must be removed for the next case to
  // start without old files. The checks above are non-fatal, so this line is still reached when
  // they fail.
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundRecipes,
                         ::testing::Values(BrokenRecipe{"SettingBeforeVoice", "wave sine\n"},
                                           BrokenRecipe{"UnknownKey", "voice a\n  wobble 3\n  hit 0 0.1\n"},
                                           BrokenRecipe{"UnknownWave", "voice a\n  wave chirp\n  hit 0 0.1\n"},
                                           BrokenRecipe{"BadNote", "voice a\n  notes 0 0.1 H4\n"},
                                           BrokenRecipe{"MissingNumber", "voice a\n  env 0.1 0.1\n  hit 0 0.1\n"},
                                           BrokenRecipe{"NoNotes", "voice a\n  wave sine\n"},
                                           BrokenRecipe{"Silent", "voice a\n  gain 0\n  hit 0 0.2\n"}),
                         [](const ::testing::TestParamInfo<BrokenRecipe>& i) { return std::string(i.param.name); });

TEST(StagedIcons, EveryImageDecodesAndDrawsSomething) {
  auto files = FilesUnder(kRoot / "UI_Image", {".png"});
  auto res = FilesUnder(kRoot / "res", {".png"});
  files.insert(files.end(), res.begin(), res.end());
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(f.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr) << f;
    size_t opaque = 0;
    // Each comparison adds 0 or 1, counting the pixels with alpha above 200. The check below wants
    // more than a fiftieth of the image: a 64 x 64 icon needs at least 82 of its 4096 pixels.
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) opaque += px[i * 4 + 3] > 200;
    EXPECT_GT(opaque, static_cast<size_t>(w) * h / 50) << f << " is nearly empty";
    // Gun icons are tinted to silhouettes, so they need a clear background.
    if (f.parent_path().filename() == "ArmoryIcons") {
      // Samples the alpha of two opposite corners, the first pixel here and the last one below.
      EXPECT_EQ(px[3], 0) << f;
      EXPECT_EQ(px[(static_cast<size_t>(w) * h - 1) * 4 + 3], 0) << f;
    }
    stbi_image_free(px);
  }
}

}  // namespace
}  // namespace holdout
