#pragma once
// Fills an engine font's character table from a BMFont XML glyph description, and
// builds whole fonts from staged ".fnt" resources. The importer holds the font it
// fills only as long as its owner sets it; it never keeps CharacterInfo pointers.
// Callers must not hand it a description from outside the resource root.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/font.h"

namespace holdout {

struct GlyphDescriptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The glyph records of a description, in document order. Throws
// GlyphDescriptionError when the text does not parse, lacks "font", "common" or
// "chars", or a glyph lacks an integer attribute.
std::vector<engine::CharacterInfo> ReadGlyphDescription(const std::string& xml);

class CustomFontImportor {
 public:
  std::shared_ptr<engine::Font> font;     // the font whose table is filled
  std::optional<std::string> textAsset;   // text of the glyph description

  // Runs when the owning object is created. Without font or text it logs and
  // returns; a bad description throws and leaves the table as it was.
  void Awake();
};

// A whole font from a staged description: table, atlas resource path (the page
// file next to the description, without extension), line height, baked size and
// whether the atlas holds distance fields. Throws as ReadGlyphDescription.
std::shared_ptr<engine::Font> LoadBitmapFontText(const std::string& resourcePath, const std::string& xml);
// Same, reading the file; throws GlyphDescriptionError when it cannot be read.
std::shared_ptr<engine::Font> LoadBitmapFontFile(const std::string& resourcePath, const std::string& file);

}  // namespace holdout
