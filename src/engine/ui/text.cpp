// The Text widget: UTF-8 decoding, line layout (wrapping at the rectangle's width,
// wide characters breaking anywhere) and the glyph quads it draws.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/resources/resources.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

// Never fails: input that does not decode becomes U+FFFD, and each loop turn consumes at least one
// byte, so the result has no more characters than the input has bytes.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a stray continuation byte or an invalid
    // lead.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For E2 82 AC, len is 3 and the mask 0x0F,
    // leaving 2; the next bytes add six bits each, giving 0x82 and then 0x20AC.
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c >> 6) != 2) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad sequence only the lead byte is skipped, so a valid character behind it survives:
    // C3 41 yields U+FFFD and then "A".
    i += ok ? static_cast<size_t>(len) : 1;
  }
  return out;
}

namespace {

bool IsWide(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x3000 && c <= 0x303F);
}

struct FontMetrics {
  float ascent = 0.f, descent = 0.f;  // font pixels, from the pen line
};

// Finds the highest top and lowest bottom over the font's glyphs. Glyphs without height, such as a
// space, are ignored, and the first one counted sets both values, so the starting zeros do not
// widen the range. A font with no such glyph gives 0 and 0.
FontMetrics MetricsOf(const Font& f) {
  FontMetrics m;
  bool any = false;
  for (const CharacterInfo& ci : f.characterInfo()) {
    if (ci.maxY == ci.minY) continue;
    m.ascent = any ? std::max(m.ascent, static_cast<float>(ci.maxY)) : static_cast<float>(ci.maxY);
    m.descent = any ? std::min(m.descent, static_cast<float>(ci.minY)) : static_cast<float>(ci.minY);
    any = true;
  }
  return m;
}

}  // namespace

void Text::Changed() {
  if (gameObject())
    if (RectTransform* rt = gameObject()->rectTransform()) rt->MarkDirty();
}

void Text::SetText(std::string text) {
  // Setting the same text again costs no new layout. The version counter lets DrawnLines notice a
  // change without comparing strings.
  if (text == text_) return;
  text_ = std::move(text);
  ++textVersion_;
  Changed();
}

void Text::SetFontSize(int size) {
  if (size == fontSize_) return;
  fontSize_ = std::max(1, size);
  Changed();
}

void Text::SetFont(std::string path) {
  fontPath_ = std::move(path);
  font_.reset();
  // Clears the failed-attempt mark, so the new path is tried on the next font() call even if the
  // old one failed in this frame.
  fontTriedFrame_ = -1;
  Changed();
}

// A font set here takes precedence over any stored path; passing null makes font() fall back to
// loading that path.
void Text::SetFont(std::shared_ptr<Font> font) {
  font_ = std::move(font);
  Changed();
}

Font* Text::font() {
  if (font_ || fontPath_.empty()) return font_.get();
  // The game registers its font loader at start-up; until a font loads, retry at
  // most once a frame.
  World* w = World::Current();
  const std::int64_t frame = w ? w->frameCount() : 0;
  if (frame == fontTriedFrame_) return nullptr;
  fontTriedFrame_ = frame;
  if (Resources* res = Resources::Current()) font_ = LoadFont(*res, fontPath_);
  // Text measured before the font arrived used fallback advances, so the rectangle must be laid
  // out again.
  if (font_) Changed();
  return font_.get();
}

// Font pixels to layout units: a fontSize of 30 with a baseSize of 20 gives 1.5. Without a
// baseSize the font's line height stands in, and failing both the scale is 1.
float Text::FontScale() {
  Font* f = font();
  if (!f) return 1.f;
  const float base = f->baseSize > 0     ? static_cast<float>(f->baseSize)
                     : f->lineHeight > 0 ? static_cast<float>(f->lineHeight)
                                         : static_cast<float>(fontSize_);
  return static_cast<float>(fontSize_) / base;
}

float Text::Advance(char32_t c) {
  Font* f = font();
  if (f) {
    if (const CharacterInfo* ci = f->Find(static_cast<int>(c))) return static_cast<float>(ci->advance) * FontScale();
  }
  // Fallback metric: half an em for narrow characters, a full em for wide ones.
  return static_cast<float>(fontSize_) * (IsWide(c) ? 1.f : 0.5f);
}

// Prefers the font's own line height, then its glyph extents, then 1.2 times the font size;
// lineSpacing multiplies whichever was chosen.
float Text::lineHeight() {
  float h = static_cast<float>(fontSize_) * 1.2f;
  if (Font* f = font()) {
    if (f->lineHeight > 0) {
      h = static_cast<float>(f->lineHeight) * FontScale();
    } else {
      const vec2 m = AscentDescent(*f);
      if (m.x > m.y) h = (m.x - m.y) * FontScale();
    }
  }
  return h * lineSpacing;
}

// Returns ascent in x and descent in y, in font pixels. Scanning every glyph is costly, so the
// result is kept until the font or its glyph version changes.
vec2 Text::AscentDescent(const Font& f) {
  if (extentsFont_ != &f || extentsGlyphs_ != f.glyphVersion()) {
    const FontMetrics m = MetricsOf(f);
    extents_ = {m.ascent, m.descent};
    extentsFont_ = &f;
    extentsGlyphs_ = f.glyphVersion();
  }
  return extents_;
}

// Caches the last layout, keyed by the inputs that affect line breaks or widths. A new input to
// Layout or Advance must be added to this key, or stale lines are drawn. lineSpacing is absent
// because lines store only characters and widths. The returned reference refers to the cache,
// which the next call may overwrite.
const std::vector<Text::Line>& Text::DrawnLines(float width) {
  const Font* f = font();
  Laid& l = laid_;
  const int lineH = f ? f->lineHeight : 0, base = f ? f->baseSize : 0;
  const std::uint64_t glyphs = f ? f->glyphVersion() : 0;
  if (!l.made || l.font != f || l.glyphs != glyphs || l.text != textVersion_ || l.lineHeight != lineH ||
      l.baseSize != base || l.fontSize != fontSize_ || l.wrap != wrap || l.width != width) {
    l.lines = Layout(width);
    l.font = f;
    l.glyphs = glyphs;
    l.text = textVersion_;
    l.lineHeight = lineH;
    l.baseSize = base;
    l.fontSize = fontSize_;
    l.wrap = wrap;
    l.width = width;
    l.made = true;
  }
  return l.lines;
}

// Breaks greedily, one character at a time. A width of 0 or less turns wrapping off, leaving only
// newlines as breaks. The last line is always added, so empty text still yields one line.
std::vector<Text::Line> Text::Layout(float width) {
  std::vector<Line> lines;
  const std::u32string chars = DecodeUtf8(text_);
  Line cur;
  auto measure = [this](const std::u32string& s) {
    float w = 0.f;
    size_t end = s.size();
    while (end > 0 && s[end - 1] == U' ') --end;
    for (size_t i = 0; i < end; ++i) w += Advance(s[i]);
    return w;
  };
  auto finish = [&](std::u32string s) {
    while (!s.empty() && s.back() == U' ') s.pop_back();
    lines.push_back({s, measure(s)});
  };
  float run = 0.f;  // pen advance of `cur`, trailing spaces included
  for (char32_t c : chars) {
    if (c == U'\n') {
      finish(cur.chars);
      cur.chars.clear();
      run = 0.f;
      continue;
    }
    if (c == U'\r') continue;
    const float a = Advance(c);
    // A space never starts a new line; it may hang past the edge, since finish trims it. The
    // non-empty check guarantees each line at least one character, however narrow the width.
    if (wrap && width > 0.f && !cur.chars.empty() && c != U' ' && run + a > width + 0.01f) {
      // Break after the last space, or next to a wide character; else before `c`.
      size_t k = cur.chars.size();
      // With 5-unit characters and a width of 20, "ab cd" overflows at "d": the scan finds the
      // space, k becomes 3, "ab" is finished and "c" is carried over to be joined by "d".
      if (!IsWide(c) && !IsWide(cur.chars.back()) && cur.chars.back() != U' ') {
        k = 0;
        for (size_t i = cur.chars.size() - 1; i > 0; --i)
          if (cur.chars[i - 1] == U' ' || IsWide(cur.chars[i]) || IsWide(cur.chars[i - 1])) {
            k = i;
            break;
          }
        // A single word longer than the line has no break point, so it is split right before `c`.
        if (k == 0) k = cur.chars.size();
      }
      std::u32string rest = cur.chars.substr(k);
      finish(cur.chars.substr(0, k));
      size_t lead = 0;
      while (lead < rest.size() && rest[lead] == U' ') ++lead;
      cur.chars = rest.substr(lead);
      // The carried characters are measured again because `run` still covers the line just
      // finished.
      run = 0.f;
      for (char32_t r : cur.chars) run += Advance(r);
    }
    cur.chars.push_back(c);
    run += a;
  }
  finish(cur.chars);
  return lines;
}

// Passes width 0, so the result is the unwrapped size even when wrap is set.
vec2 Text::PreferredSize() {
  const std::vector<Line> lines = Layout(0.f);
  float w = 0.f;
  for (const Line& l : lines) w = std::max(w, l.width);
  return {w, lineHeight() * static_cast<float>(lines.size())};
}

float Text::PreferredHeightForWidth(float width) {
  return lineHeight() * static_cast<float>(Layout(wrap ? width : 0.f).size());
}

namespace {
constexpr const char* kOverflow[] = {"Wrap", "Overflow"};
}

void Text::Configure(const nlohmann::json& s) {
  Graphic::Configure(s);
  if (s.contains("text")) SetText(json::String(s, "text"));
  if (s.contains("font")) SetFont(json::String(s, "font"));
  SetFontSize(json::Int(s, "fontSize", fontSize_));
  alignment = ParseAnchor(json::String(s, "alignment", AnchorName(alignment)), alignment);
  if (s.contains("outlineColor")) {
    outlineColor = json::Color(s, "outlineColor", outlineColor);
    // Giving a colour alone shows an outline of width 1; an explicit outlineWidth, read next,
    // still overrides it.
    if (outlineWidth <= 0.f) outlineWidth = 1.f;
  }
  outlineWidth = json::Float(s, "outlineWidth", outlineWidth);
  bestFit = json::Bool(s, "bestFit", bestFit);
  lineSpacing = json::Float(s, "lineSpacing", lineSpacing);
  // Any value but "Overflow" means wrapping. A "wrap" setting is read afterwards and wins if both
  // are present.
  if (s.contains("horizontalOverflow")) wrap = json::String(s, "horizontalOverflow") != kOverflow[1];
  wrap = json::Bool(s, "wrap", wrap);
}

void Text::Emit(DrawBatch& out, const NodeFrame& frame, const CanvasSpace& space) {
  Font* f = font();
  if (!f || text_.empty()) return;  // without glyphs there is nothing to draw
  out.material = DrawMaterial::Text;
  out.texture = f->texturePath;
  out.distanceField = f->distanceField;
  // Font pixels become layout units through FontScale, then canvas output units through
  // space.scale.
  out.distanceSpread = f->distanceFieldSpread * FontScale() * space.scale;
  out.distanceEdge = f->distanceFieldEdge;
  if (outlineWidth > 0.f && outlineColor.w > 0.f) {
    out.outlineColor = outlineColor;
    out.outlineWidth = outlineWidth * space.scale;
  }
  const Rect& r = frame.local;
  const std::vector<Line>& lines = DrawnLines(r.width);
  const float lh = lineHeight();
  const float scale = FontScale();
  const vec2 extents = AscentDescent(*f);
  const FontMetrics metrics{extents.x, extents.y};
  const vec2 frac = AnchorFraction(alignment);
  const float blockH = lh * static_cast<float>(lines.size());
  // Y grows upwards. With r.y 0, a height of 100, a 40-unit block and frac.y 0.5, the top lies at
  // 70; with frac.y 1 it meets the rectangle's upper edge.
  const float top = r.y + blockH + (r.height - blockH) * frac.y;
  // Centre the glyphs' vertical extent within the line box.
  const float glyphSpan = (metrics.ascent - metrics.descent) * scale;
  // For an ascent of 12, a descent of -4 and a line height of 20 at scale 1, the span is 16, so
  // the baseline sits 14 below the line's top with 2 units spare on either side.
  const float ascent = metrics.ascent * scale + (lh - glyphSpan) * 0.5f;
  const vec4 c = drawColor();
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float pen = r.x + (r.width - line.width) * frac.x;
    const float baseline = top - lh * static_cast<float>(li) - ascent;
    for (char32_t ch : line.chars) {
      const CharacterInfo* ci = f->Find(static_cast<int>(ch));
      if (!ci) {
        // A missing glyph leaves a gap of the same width Layout measured, which keeps alignment
        // correct.
        pen += Advance(ch);
        continue;
      }
      // Glyphs without area, such as spaces, emit no quad but still move the pen.
      if (ci->maxX > ci->minX && ci->maxY > ci->minY) {
        const vec2 p0{pen + static_cast<float>(ci->minX) * scale, baseline + static_cast<float>(ci->minY) * scale};
        const vec2 p1{pen + static_cast<float>(ci->maxX) * scale, baseline + static_cast<float>(ci->maxY) * scale};
        // Indices are offset by the vertices already in the batch; each glyph adds four corners
        // and two triangles.
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        const Affine2& m = frame.toScreen;
        out.vertices.push_back({m.Apply({p0.x, p0.y}), ci->uvBottomLeft, c});
        out.vertices.push_back({m.Apply({p1.x, p0.y}), ci->uvBottomRight, c});
        out.vertices.push_back({m.Apply({p1.x, p1.y}), ci->uvTopRight, c});
        out.vertices.push_back({m.Apply({p0.x, p1.y}), ci->uvTopLeft, c});
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + i);
      }
      pen += static_cast<float>(ci->advance) * scale;
    }
  }
}

}  // namespace engine::ui
