// A BMFont XML glyph description through the game's bitmap font builder
// (CustomFontImportor), then the font laying out and drawing text.
#include "engine/core/world.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui.h"
#include "fuzz/support.h"
#include "platform/CustomFontImportor.h"

namespace holdout::fuzz {

// Parses the input as a glyph description twice, once to a plain list and once to a font, and
// requires both to find the same number of glyphs. A GlyphDescriptionError from either reader
// rejects the input. An accepted font is then given to a Text under a Canvas, with a sample built
// from its own characters, and taken through layout, a frame and the draw list.
Result Glyphs(std::string_view input) {
  PrepareProcess();
  const std::string xml(input);
  std::shared_ptr<engine::Font> font;
  try {
    const auto chars = ReadGlyphDescription(xml);
    font = LoadBitmapFontText("fonts/Fuzz", xml);
    if (font->characterInfo().size() != chars.size()) Broken("glyphs", "the two readers disagree on the glyphs");
  } catch (const GlyphDescriptionError& e) {
    return {Outcome::Rejected, e.what()};
  }
  // rfind from position 0 can match only at the start, so this is a prefix test.
  if (font->texturePath.rfind("fonts/", 0) != 0) Broken("glyphs", "the atlas left the font's folder");
  if (font->baseSize < 0) Broken("glyphs", "a negative baked size");

  engine::World world;
  engine::GameObject* root = world.CreateObject("UIRoot");
  root->AddComponent<engine::ui::Canvas>();
  engine::GameObject* label = world.CreateObject("txt_Sample", root);
  engine::RectTransform& rt = label->AddRectTransform();
  rt.SetSizeDelta({300.f, 200.f});
  auto* text = label->AddComponent<engine::ui::Text>();
  text->SetFont(font);
  // Every glyph the description has, and some it may lack.
  std::u32string sample = U"Wave 1/3 \u91d1\u5e01\n";
  // Skips 0, surrogates and values past 0x10FFFF, which are not usable as text, and stops adding
  // at 200 characters so a huge glyph list keeps layout short.
  for (const auto& c : font->characterInfo())
    if (c.index > 0 && c.index < 0x110000 && (c.index < 0xD800 || c.index > 0xDFFF) && sample.size() < 200)
      sample.push_back(static_cast<char32_t>(c.index));
  std::string utf8;
  // Encodes as UTF-8 by range: U+91D1 takes the three-byte branch and becomes E9 87 91. The filter
  // above keeps the four-byte lead at F4 or lower.
  for (char32_t c : sample) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  text->SetText(utf8);
  text->outlineWidth = 2.f;
  // The same width as the label's rectangle.
  const auto lines = text->Layout(300.f);
  (void)text->PreferredSize();
  world.Frame(1.0 / 60.0);
  (void)engine::ui::BuildDrawList(root);
  return {Outcome::Accepted,
          std::to_string(font->characterInfo().size()) + " glyphs, " + std::to_string(lines.size()) + " lines"};
}

}  // namespace holdout::fuzz
