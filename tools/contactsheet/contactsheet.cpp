// Renders every staged icon and a text sample of the glyph atlas into one PNG, so
// the generated art can be looked over at a glance. Text is drawn from the
// distance-field atlas the way the game draws it: white fill with a dark outline.
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A tightly packed, top-down RGBA buffer, zeroed on creation, that serves as both the font atlas
// and the output sheet. At does no bounds check, so callers must keep x and y inside.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA
  Image() = default;
  Image(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4) {}
  unsigned char* At(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Mixes a colour into one pixel and makes that pixel opaque. Pixels outside the image are dropped
// here, so Draw and the icon loop need no clipping of their own. For example, 200 over 100 at a =
// 0.25 gives 125.
void Blend(Image& dst, int x, int y, const unsigned char* rgb, float a) {
  if (x < 0 || y < 0 || x >= dst.w || y >= dst.h || a <= 0) return;
  unsigned char* d = dst.At(x, y);
  for (int k = 0; k < 3; ++k) d[k] = static_cast<unsigned char>(d[k] + (rgb[k] - d[k]) * std::min(a, 1.0f));
  d[3] = 255;
}

struct Glyph {
  int x, y, w, h, xo, yo, adv;
};

struct SdfFont {
  Image atlas;
  std::map<int, Glyph> glyphs;
  int em = 40, base = 0, lineHeight = 0, spread = 6;

  // Fills the metrics from the XML first, then the atlas pixels. False means one of the two files
  // did not load, and the font may then be half filled.
  bool Load(const std::string& fnt, const std::string& png) {
    pugi::xml_document doc;
    if (!doc.load_file(fnt.c_str())) return false;
    auto font = doc.child("font");
    em = font.child("info").attribute("size").as_int(40);
    spread = font.child("info").attribute("sdfSpread").as_int(6);
    base = font.child("common").attribute("base").as_int();
    lineHeight = font.child("common").attribute("lineHeight").as_int();
    for (auto c : font.child("chars").children("char"))
      glyphs[c.attribute("id").as_int()] = {c.attribute("x").as_int(),       c.attribute("y").as_int(),
                                            c.attribute("width").as_int(),   c.attribute("height").as_int(),
                                            c.attribute("xoffset").as_int(), c.attribute("yoffset").as_int(),
                                            c.attribute("xadvance").as_int()};
    int n = 0;
    // Forcing four channels keeps the w * h * 4 copy right for any PNG and puts the distance value
    // in byte 3, where Sample reads it.
    unsigned char* data = stbi_load(png.c_str(), &atlas.w, &atlas.h, &n, 4);
    if (!data) return false;
    atlas.px.assign(data, data + static_cast<size_t>(atlas.w) * atlas.h * 4);
    stbi_image_free(data);
    return true;
  }

  // Bilinear read of the atlas alpha, with whole coordinates at texel centres. Stopping at w - 2
  // and h - 2 keeps the +1 neighbours inside, so the atlas must be at least 2 by 2.
  float Sample(float u, float v) {
    int x0 = std::clamp(static_cast<int>(std::floor(u)), 0, atlas.w - 2);
    int y0 = std::clamp(static_cast<int>(std::floor(v)), 0, atlas.h - 2);
    float fx = std::clamp(u - x0, 0.f, 1.f), fy = std::clamp(v - y0, 0.f, 1.f);
    auto a = [&](int x, int y) { return atlas.At(x, y)[3] / 255.0f; };
    return (a(x0, y0) * (1 - fx) + a(x0 + 1, y0) * fx) * (1 - fy) +
           (a(x0, y0 + 1) * (1 - fx) + a(x0 + 1, y0 + 1) * fx) * fy;
  }

  // Draws UTF-8 text with its top-left at (x, y); returns the pen's end x.
  int Draw(Image& dst, int x, int y, const std::string& text, float size, const unsigned char* fill, float outline) {
    const float s = size / static_cast<float>(em);
    float pen = static_cast<float>(x);
    static const unsigned char dark[3] = {20, 23, 27};
    for (size_t i = 0; i < text.size();) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      // The lead byte gives the sequence length, and the mask keeps its payload bits. For E5 89
      // A9, len is 3 and cp goes 0x5, 0x149, 0x5269.
      int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      int cp = len == 1 ? c : c & (0x7F >> len);
      // The size check matters because main cuts labels by bytes, which can split a character at
      // the end.
      for (int k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
      i += len;
      auto it = glyphs.find(cp);
      // A character without a glyph is drawn as '?'; if the font lacks that too, it is skipped and
      // the pen stays put.
      if (it == glyphs.end()) it = glyphs.find('?');
      if (it == glyphs.end()) continue;
      const Glyph& g = it->second;
      float gx = pen + g.xo * s, gy = y + g.yo * s;
      int w = static_cast<int>(std::ceil(g.w * s)), h = static_cast<int>(std::ceil(g.h * s));
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
          // Maps the output pixel's centre back to the atlas. At s = 0.4 the first pixel lands 0.5
          // / 0.4 - 0.5 = 0.75 texels into the glyph.
          float d = Sample(g.x + (xx + 0.5f) / s - 0.5f, g.y + (yy + 0.5f) / s - 0.5f);
          // Signed distance in output pixels, positive inside.
          float dist = (d * 255.0f - 128.0f) / (128.0f / spread) * s;
          // The 0.5 makes a one-pixel soft edge: with outline 3, outer rises from 0 at dist -3.5
          // to 1 at -2.5. Keep outline + 0.5 below spread * s, the furthest distance the atlas can
          // express, or the whole glyph box turns dark. With em 40 and spread 6, size 13 allows
          // 1.95 and the labels use 1.7.
          float outer = std::clamp(dist + outline + 0.5f, 0.f, 1.f);
          float inner = std::clamp(dist + 0.5f, 0.f, 1.f);
          int px = static_cast<int>(gx) + xx, py = static_cast<int>(gy) + yy;
          // The outline goes down first because outer also covers the glyph's inside; the fill
          // must land on top of it.
          if (outline > 0) Blend(dst, px, py, dark, outer);
          Blend(dst, px, py, fill, inner);
        }
      pen += g.adv * s;
    }
    return static_cast<int>(pen);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: contactsheet <staged root> <font resource> <out.png> [<text-only.png>]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const std::string fontRes = argv[2];
  SdfFont font;
  if (!font.Load((root / (fontRes + ".fnt")).string(), (root / (fontRes + ".png")).string())) {
    std::cerr << "contactsheet: cannot load " << fontRes << "\n";
    return 1;
  }
  std::vector<fs::path> icons;
  // The fonts folders are skipped so that glyph atlases do not show up as icons.
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".png" && e.path().parent_path().filename() != "fonts")
      icons.push_back(e.path());
  // Directory iteration has no fixed order; sorting keeps each icon's place stable between runs.
  std::sort(icons.begin(), icons.end());

  // The last text sample starts at y = 290, so textTop must stay below that line's bottom edge to
  // keep the icons clear of it.
  const int cell = 150, cols = 10, thumb = 112, textTop = 420;
  // Rounds up, so 21 icons take (21 + 9) / 10 = 3 rows.
  const int rows = static_cast<int>((icons.size() + cols - 1) / cols);
  Image sheet(cols * cell, textTop + rows * cell + 20);
  for (int y = 0; y < sheet.h; ++y)
    for (int x = 0; x < sheet.w; ++x) {
      // Mid-grey checks show transparency without hiding dark or light art.
      unsigned char v = ((x / 12 + y / 12) % 2) ? 96 : 116;
      unsigned char* p = sheet.At(x, y);
      p[0] = v;
      p[1] = v;
      p[2] = static_cast<unsigned char>(v + 6);
      p[3] = 255;
    }
  const unsigned char white[3] = {255, 255, 255}, orange[3] = {241, 171, 60}, red[3] = {217, 68, 58};
  int y = 8;
  font.Draw(sheet, 10, y, "Holdout  Wave 3/10  Power：12.5K  ×2  (1234567890)", 40, white, 3);
  y += 52;
  font.Draw(sheet, 10, y, "剩余免费次数：3  已领取  礼包获得  消灭 20 只怪物解锁", 40, orange, 3);
  y += 52;
  font.Draw(sheet, 10, y, "Not Enough gold  再按退出！  Rewards for Daily tasks（12/50）", 28, white, 2);
  y += 40;
  font.Draw(sheet, 10, y, "Small 16px: Go Claim 今日已签到 当前军衔 Diamond  X200", 16, white, 1.5f);
  y += 26;
  font.Draw(sheet, 10, y, "HEADSHOT 爆头", 96, red, 6);
  y += 112;
  font.Draw(sheet, 10, y, "No outline: The quick brown fox 额外抽奖 连续登录天数：7", 24, white, 0);

  for (size_t i = 0; i < icons.size(); ++i) {
    int cx = static_cast<int>(i % cols) * cell, cy = textTop + static_cast<int>(i / cols) * cell;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(icons[i].string().c_str(), &w, &h, &n, 4);
    // An unreadable icon leaves its cell blank but still counts in the final total.
    if (!data) continue;
    // Icons shrink to fit but are never enlarged: 224 x 112 gets s = 0.5 and becomes 112 x 56. The
    // floor of 1 below keeps very thin images from vanishing.
    float s = std::min(1.0f, std::min(static_cast<float>(thumb) / w, static_cast<float>(thumb) / h));
    int tw = std::max(1, static_cast<int>(w * s)), th = std::max(1, static_cast<int>(h * s));
    std::vector<unsigned char> scaled(static_cast<size_t>(tw) * th * 4);
    stbir_resize_uint8(data, w, h, 0, scaled.data(), tw, th, 0, 4);
    stbi_image_free(data);
    int ox = cx + (cell - tw) / 2, oy = cy + 4 + (thumb - th) / 2;
    for (int yy = 0; yy < th; ++yy)
      for (int xx = 0; xx < tw; ++xx) {
        const unsigned char* p = &scaled[(static_cast<size_t>(yy) * tw + xx) * 4];
        Blend(sheet, ox + xx, oy + yy, p, p[3] / 255.0f);
      }
    std::string label = fs::relative(icons[i], root).replace_extension().string();
    // Keeps only the nearest folder, cut to 8 bytes, so "ui/weapons_big/AK47" becomes
    // "weapons_/AK47".
    if (auto slash = label.find_last_of('/'); slash != std::string::npos) {
      std::string dir = label.substr(0, slash);
      if (auto d2 = dir.find_last_of('/'); d2 != std::string::npos) dir = dir.substr(d2 + 1);
      label = dir.substr(0, 8) + "/" + label.substr(slash + 1);
    }
    font.Draw(sheet, cx + 4, cy + thumb + 12, label.substr(0, 24), 13, white, 1.2f);
  }
  // Rows are stored from the top, so the text-only image below reuses this buffer with just a
  // smaller height.
  if (!stbi_write_png(argv[3], sheet.w, sheet.h, 4, sheet.px.data(), sheet.w * 4)) return 1;
  // Optionally the text block alone at full size, to judge small glyphs.
  if (argc > 4 && !stbi_write_png(argv[4], sheet.w, textTop, 4, sheet.px.data(), sheet.w * 4)) return 1;
  std::cout << "contactsheet: " << icons.size() << " icons -> " << argv[3] << "\n";
  return 0;
}
