#pragma once
// Bitmap font data: the per-character table that Text widgets measure and the
// renderer draws from, plus the glyph texture's resource path. Fonts are owned by
// the Resources cache of the World (or by whoever created them in tests); callers
// must not keep CharacterInfo pointers across a SetCharacterInfo call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>

#include <glm/vec2.hpp>

namespace engine {

class Resources;

struct UvRect {
  float x = 0, y = 0, width = 0, height = 0;  // 0..1 texture units, origin bottom-left
};

// One glyph: where it lies in the texture and how it sits on the pen line.
// Glyph metrics are in pixels of the baked size; y grows upward from the baseline.
struct CharacterInfo {
  int index = 0;  // character code point
  UvRect uv;      // texture rectangle
  glm::vec2 uvBottomLeft, uvBottomRight, uvTopLeft, uvTopRight;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  int advance = 0;
  int glyphWidth = 0, glyphHeight = 0;

  // Sets the texture rectangle and the four corner coordinates that follow from it.
  void SetUvRect(const UvRect& rect) {
    uv = rect;
    uvBottomLeft = {rect.x, rect.y};
    uvBottomRight = {rect.x + rect.width, rect.y};
    uvTopLeft = {rect.x, rect.y + rect.height};
    uvTopRight = {rect.x + rect.width, rect.y + rect.height};
  }
};

class Font {
 public:
  std::string name;
  std::string texturePath;  // resource path of the glyph atlas
  int lineHeight = 0;       // pixels at the baked size; 0 = derive from glyphs
  int baseSize = 0;         // baked pixel size; 0 = unknown
  bool distanceField = false;
  // Distance-field atlases: how far, in pixels of the baked size, the field reaches
  // beyond a glyph's edge (0 = unknown), and the field value on the edge (0..1).
  float distanceFieldSpread = 0.f;
  float distanceFieldEdge = 0.5f;

  const std::vector<CharacterInfo>& characterInfo() const { return chars_; }
  // Replaces the whole table; lookups see the new glyphs at once.
  void SetCharacterInfo(std::vector<CharacterInfo> chars);
  const CharacterInfo* Find(int codePoint) const;
  // Changes with every SetCharacterInfo (unique across fonts), so what is measured from
  // the glyphs can be kept while it stays.
  std::uint64_t glyphVersion() const { return glyphVersion_; }
  bool HasCharacter(int codePoint) const { return Find(codePoint) != nullptr; }

 private:
  std::vector<CharacterInfo> chars_;
  std::unordered_map<int, size_t> byCode_;
  std::uint64_t glyphVersion_ = 0;
};

// Fonts are built once per path by a loader the game registers (the glyph description
// format is the game's business), then cached by the World's Resources.
using FontLoader = std::shared_ptr<Font> (*)(Resources&, std::string_view path);
void SetFontLoader(FontLoader loader);
// The font at `path`, built on first use; nullptr (reported once) when no loader is
// registered or the loader gives none.
std::shared_ptr<Font> LoadFont(Resources& resources, std::string_view path);

}  // namespace engine
