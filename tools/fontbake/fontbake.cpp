// Bakes a signed-distance-field glyph atlas (PNG) and its BMFont XML description
// from a Latin font and a CJK fallback font. The glyph set is the union of the
// characters found in the given text lists, the string values of the given JSON
// files and the string literals of the given C++ sources, plus printable ASCII.
// Output is deterministic: the same inputs give the same bytes.
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the bytes unchanged, which the font data needs. An unreadable path throws and
// ends the run through main's handler, while an empty file simply gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Decodes UTF-8, skipping malformed bytes rather than guessing at them.
std::vector<int> DecodeUtf8(const std::string& text) {
  std::vector<int> out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte fixes the length: 0xE4 >> 4 is 14, so three bytes. Zero marks a stray
    // continuation byte or an invalid lead, and a sequence cut off by the end of the text is
    // skipped the same way.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
      ++i;
      continue;
    }
    // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. E4 B8 AD starts as 4, becomes 0x138 and ends as 0x4E2D.
    int cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok) out.push_back(cp);
    // After a bad continuation byte only the lead is skipped, so valid text right behind it
    // survives: E4 41 42 still yields A and B.
    i += ok ? len : 1;
  }
  return out;
}

void AddText(const std::string& text, std::set<int>& set) {
  // Control characters, DEL and the byte order mark are never drawn, so they would only cause
  // missing-glyph warnings.
  for (int cp : DecodeUtf8(text))
    if (cp >= 0x20 && cp != 0x7F && cp != 0xFEFF) set.insert(cp);
}

void AddListFile(const std::string& path, std::set<int>& set) {
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    // A '#' starts a comment only as the first character of a line; anywhere else it is an
    // ordinary character to bake.
    if (!line.empty() && line[0] == '#') continue;
    AddText(line, set);
  }
}

void AddJsonStrings(const nlohmann::json& j, std::set<int>& set) {
  if (j.is_string()) {
    AddText(j.get<std::string>(), set);
  } else if (j.is_structured()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Object keys are collected like values. The test is needed because key() throws on an array
      // iterator. Numbers, booleans and null end the recursion without adding anything.
      if (j.is_object()) AddText(it.key(), set);
      AddJsonStrings(*it, set);
    }
  }
}

// Only non-ASCII characters of a source matter: ASCII is always baked.
void AddSourceFile(const std::string& path, std::set<int>& set) {
  // The text is not parsed as C++, so non-ASCII characters in comments are collected as well.
  for (int cp : DecodeUtf8(ReadFile(path)))
    if (cp > 0x7F && cp != 0xFEFF) set.insert(cp);
}

// `info` points into the buffer of `bytes`, so the struct must stay where Load filled it: a copy
// would still refer to the original's buffer.
struct FontFile {
  std::string bytes;
  stbtt_fontinfo info{};
  float scale = 0;
  int ascent = 0, descent = 0, lineGap = 0;

  void Load(const std::string& path, float emPixels) {
    bytes = ReadFile(path);
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)))
      throw std::runtime_error("not a font: " + path);
    // Scaling by the em square, not by ascent plus descent, gives both fonts the same nominal
    // size. With 1000 units per em and 40 pixels the scale is 0.04.
    scale = stbtt_ScaleForMappingEmToPixels(&info, emPixels);
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  }
  // Glyph index 0 means the font lacks the character; the font choice in main relies on that.
  int Glyph(int cp) const { return stbtt_FindGlyphIndex(&info, cp); }
};

// One glyph on its way from rasterizing to output. `sdf` holds width * height bytes row by row,
// `yoff` counts from the baseline with negative values above it, and `x`, `y` stay 0 until packing
// succeeds. A glyph with no outline, such as the space, has zero size but keeps its advance.
struct Baked {
  int id = 0;
  int width = 0, height = 0, xoff = 0, yoff = 0, advance = 0;
  std::vector<unsigned char> sdf;
  int x = 0, y = 0;
};

// Latin, Greek and general punctuation come from the Latin font when it has them;
// CJK and full-width forms come from the fallback so both scripts look consistent.
bool PrefersLatin(int cp) { return cp < 0x2E80; }

// Apostrophes need no escape because the attributes are written in double quotes.
std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Bakes an SDF glyph atlas and a BMFont XML description"};
  std::string latinPath, cjkPath, outFnt, outPng, face = "Holdout", pageFile;
  std::vector<std::string> lists, jsons, sources;
  int em = 40, padding = 6, atlasWidth = 1024;
  float cjkEmbolden = 0.7f;
  app.add_option("--latin", latinPath, "Latin font (TTF)")->required();
  app.add_option("--cjk", cjkPath, "CJK fallback font (TTF)")->required();
  app.add_option("--fnt", outFnt, "output glyph description")->required();
  app.add_option("--png", outPng, "output atlas")->required();
  app.add_option("--page-file", pageFile, "atlas file name written into the description");
  app.add_option("--face", face, "face name recorded in the description");
  app.add_option("--em", em, "em size in pixels");
  app.add_option("--padding", padding, "distance-field spread in pixels");
  app.add_option("--width", atlasWidth, "atlas width");
  app.add_option("--cjk-embolden", cjkEmbolden,
                 "pixels added to the fallback font's strokes, to match the bold Latin face");
  app.add_option("--list", lists, "glyph list text files");
  app.add_option("--json", jsons, "JSON resources whose strings need glyphs");
  app.add_option("--source", sources, "C++ sources whose literals need glyphs");
  // The macro returns from main itself, with CLI11's exit code, on a bad command line or a help
  // request.
  CLI11_PARSE(app, argc, argv);

  try {
    // An ordered set removes duplicates and fixes the glyph order, which keeps packing and the XML
    // independent of input order.
    std::set<int> codes;
    for (int cp = 0x20; cp < 0x7F; ++cp) codes.insert(cp);
    for (const auto& p : lists) AddListFile(p, codes);
    for (const auto& p : jsons) {
      nlohmann::json j;
      try {
        // Only JSON errors are caught here. A file that cannot be opened throws a runtime_error,
        // which passes this handler and ends the run.
        j = nlohmann::json::parse(ReadFile(p));
      } catch (const nlohmann::json::exception& e) {
        // A broken resource is reported by the loaders and tests; the atlas still bakes.
        std::cerr << "fontbake: skipping unparsable " << p << ": " << e.what() << "\n";
        continue;
      }
      AddJsonStrings(j, codes);
    }
    for (const auto& p : sources) AddSourceFile(p, codes);

    FontFile latin, cjk;
    latin.Load(latinPath, static_cast<float>(em));
    cjk.Load(cjkPath, static_cast<float>(em));

    const unsigned char onEdge = 128;
    // The field falls from 128 at the outline to 0 at `padding` pixels outside. With padding 6 a
    // pixel of distance is worth about 21.3 levels.
    const float distScale = 128.0f / static_cast<float>(padding);
    int maxAscent = 0, maxDescent = 0, lineHeight = 0;
    for (const FontFile* f : {&latin, &cjk}) {
      // Taking the larger value of the two fonts lets them share one baseline and line height. An
      // ascent of 800 units at scale 0.04 gives 32 pixels.
      maxAscent = std::max(maxAscent, static_cast<int>(std::lround(f->ascent * f->scale)));
      maxDescent = std::max(maxDescent, static_cast<int>(std::lround(-f->descent * f->scale)));
      lineHeight =
          std::max(lineHeight, static_cast<int>(std::lround((f->ascent - f->descent + f->lineGap) * f->scale)));
    }
    const int base = maxAscent;

    std::vector<Baked> glyphs;
    int missing = 0;
    for (int cp : codes) {
      const FontFile* f = nullptr;
      int g = 0;
      // U+0041 tries the Latin font first and U+4E2D the fallback first; the last branch lets the
      // Latin font supply a CJK-range character the fallback lacks.
      if (PrefersLatin(cp) && (g = latin.Glyph(cp)) != 0)
        f = &latin;
      else if ((g = cjk.Glyph(cp)) != 0)
        f = &cjk;
      else if ((g = latin.Glyph(cp)) != 0)
        f = &latin;
      // A character in neither font is warned about and counted, but does not change the exit
      // code.
      if (!f) {
        std::cerr << "fontbake: no font has U+" << std::hex << cp << std::dec << "\n";
        ++missing;
        continue;
      }
      Baked b;
      b.id = cp;
      int adv = 0, lsb = 0;
      stbtt_GetGlyphHMetrics(&f->info, g, &adv, &lsb);
      b.advance = static_cast<int>(std::lround(adv * f->scale));
      int w = 0, h = 0, xo = 0, yo = 0;
      // Null comes back for a glyph with nothing to draw, leaving its size and offsets at 0.
      // Otherwise the box already includes `padding` pixels on each side.
      unsigned char* sdf = stbtt_GetGlyphSDF(&f->info, f->scale, g, padding, onEdge, distScale, &w, &h, &xo, &yo);
      if (sdf) {
        b.width = w;
        b.height = h;
        b.xoff = xo;
        b.yoff = yo;
        b.sdf.assign(sdf, sdf + static_cast<size_t>(w) * h);
        stbtt_FreeSDF(sdf, nullptr);
        // Moving the edge outward thickens strokes evenly: the fallback face has no bold.
        if (f == &cjk && cjkEmbolden != 0) {
          // With the defaults 0.7 * 21.33 rounds to 15, so a value of 113, about 0.7 pixels
          // outside, becomes the new edge at 128. Clamping before the cast matters: 250 + 15 would
          // otherwise wrap to 9.
          const int shift = static_cast<int>(std::lround(cjkEmbolden * distScale));
          for (auto& v : b.sdf) v = static_cast<unsigned char>(std::clamp(v + shift, 0, 255));
        }
      }
      glyphs.push_back(std::move(b));
    }

    // Pack into the smallest atlas that fits, no larger than 2048 x 2048: every
    // GLES 3 device takes that texture size.
    const int spacing = 1;
    // Candidates are ordered by area, so the first fit is the smallest. A width of 1024 gives
    // heights 64 to 1024 by doubling, then 2048 x 1024 and 2048 x 2048.
    std::vector<std::pair<int, int>> sizes;
    for (int h = 64; h <= atlasWidth; h *= 2) sizes.push_back({atlasWidth, h});
    for (int w = atlasWidth * 2; w <= 2048; w *= 2) sizes.push_back({w, w / 2}), sizes.push_back({w, w});
    int atlasHeight = 0;
    for (auto [w, h] : sizes) {
      std::vector<stbrp_rect> rects;
      for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].width == 0) continue;
        stbrp_rect r{};
        // The glyph index travels in the id because skipped empty glyphs make rectangle and glyph
        // positions differ.
        r.id = static_cast<int>(i);
        // The extra pixel to the right and below keeps filtered sampling from picking up a
        // neighbour.
        r.w = glyphs[i].width + spacing;
        r.h = glyphs[i].height + spacing;
        rects.push_back(r);
      }
      // One node per pixel of width lets the packer work without rounding widths up.
      std::vector<stbrp_node> nodes(static_cast<size_t>(w));
      stbrp_context ctx;
      stbrp_init_target(&ctx, w, h, nodes.data(), static_cast<int>(nodes.size()));
      // Zero means some rectangle did not fit, so the next size starts over with fresh rectangles.
      if (!rects.empty() && !stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) continue;
      for (const auto& r : rects) {
        glyphs[static_cast<size_t>(r.id)].x = r.x;
        glyphs[static_cast<size_t>(r.id)].y = r.y;
      }
      // From here on `atlasWidth` is the chosen width, not the requested one; the pixel rows, PNG
      // stride and scaleW depend on it.
      atlasWidth = w;
      atlasHeight = h;
      break;
    }
    if (atlasHeight == 0)
      throw std::runtime_error(std::to_string(glyphs.size()) + " glyphs do not fit a 2048 x 2048 atlas; lower --em");

    // White glyphs with the distance in alpha: a plain alpha-blended draw shows soft
    // text, a distance-field shader reads alpha against the on-edge value.
    std::vector<unsigned char> rgba(static_cast<size_t>(atlasWidth) * atlasHeight * 4, 0);
    // Empty texels are white too, so filtering at a glyph's border does not mix in dark colour.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    // Only alpha is written. For a glyph at (10, 2) in a 1024-wide atlas the first byte lands at
    // (2 * 1024 + 10) * 4 + 3 = 8235.
    for (const auto& b : glyphs)
      for (int yy = 0; yy < b.height; ++yy)
        for (int xx = 0; xx < b.width; ++xx)
          rgba[(static_cast<size_t>(b.y + yy) * atlasWidth + b.x + xx) * 4 + 3] =
              b.sdf[static_cast<size_t>(yy) * b.width + xx];
    if (!stbi_write_png(outPng.c_str(), atlasWidth, atlasHeight, 4, rgba.data(), atlasWidth * 4))
      throw std::runtime_error("cannot write " + outPng);

    // By default the page name is the PNG path without its directories: out/font.png becomes
    // font.png.
    if (pageFile.empty()) {
      auto slash = outPng.find_last_of('/');
      pageFile = slash == std::string::npos ? outPng : outPng.substr(slash + 1);
    }
    std::ostringstream x;
    x << "<?xml version=\"1.0\"?>\n<font>\n";
    // The sdf attributes repeat the edge value and spread used for baking, so a reader can turn
    // alpha back into pixel distance; they must change together with the bake.
    x << "  <info face=\"" << XmlEscape(face) << "\" size=\"" << em
      << "\" bold=\"1\" italic=\"0\" charset=\"\" unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\""
      << " padding=\"" << padding << "," << padding << "," << padding << "," << padding << "\" spacing=\"" << spacing
      << "," << spacing << "\" outline=\"0\""
      << " sdf=\"1\" sdfOnEdge=\"" << int(onEdge) << "\" sdfSpread=\"" << padding << "\" sdfChannel=\"alpha\"/>\n";
    x << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << base << "\" scaleW=\"" << atlasWidth
      << "\" scaleH=\"" << atlasHeight << "\" pages=\"1\" packed=\"0\"/>\n";
    x << "  <pages>\n    <page id=\"0\" file=\"" << XmlEscape(pageFile) << "\"/>\n  </pages>\n";
    x << "  <chars count=\"" << glyphs.size() << "\">\n";
    for (const auto& b : glyphs) {
      // The yoffset is measured from the top of the line: base 32 and yoff -28 give 4. Glyphs
      // without a bitmap write 0.
      x << "    <char id=\"" << b.id << "\" x=\"" << b.x << "\" y=\"" << b.y << "\" width=\"" << b.width
        << "\" height=\"" << b.height << "\" xoffset=\"" << b.xoff << "\" yoffset=\"" << (b.width ? base + b.yoff : 0)
        << "\" xadvance=\"" << b.advance << "\" page=\"0\" chnl=\"15\"/>\n";
    }
    x << "  </chars>\n</font>\n";
    std::ofstream fnt(outFnt, std::ios::binary);
    fnt << x.str();
    if (!fnt) throw std::runtime_error("cannot write " + outFnt);
    std::cout << "fontbake: " << glyphs.size() << " glyphs, atlas " << atlasWidth << "x" << atlasHeight
              << (missing ? ", " + std::to_string(missing) + " characters in no font" : "") << "\n";
  } catch (const std::exception& e) {
    std::cerr << "fontbake: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
