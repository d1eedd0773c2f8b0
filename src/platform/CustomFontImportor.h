#pragma once
// Fills an engine font's character table from a BMFont XML glyph description, and
// builds whole fonts from staged ".fnt" resources for the Resources cache. The
// importer shares ownership of the font it fills with the cache; it never keeps
// CharacterInfo pointers. Descriptions are read only through the resource root.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/font.h"

namespace engine {
class Resources;
}

namespace holdout {

struct GlyphDescriptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The glyph records of a description, in document order. Throws
// GlyphDescriptionError when the text does not parse, lacks "font", "common" or
// "chars", or a glyph lacks an integer attribute.
std::vector<engine::CharacterInfo> ReadGlyphDescription(const std::string& xml);

// Scene component. Template settings: "font" (a font resource path) and
// "textAsset" (the text resource holding the description).
class CustomFontImportor final : public engine::Component {
 public:
  std::shared_ptr<engine::Font> font;    // the font whose table is filled
  std::optional<std::string> textAsset;  // text of the glyph description

  void Configure(const nlohmann::json& settings) override;
  // Without font or text it logs and returns; a bad description throws and leaves
  // the table as it was.
  void Awake() override;
};

// A whole font from a staged description: table, atlas resource path (the page
// file next to the description, without extension), line height, baked size and
// whether the atlas holds distance fields. Throws as ReadGlyphDescription.
std::shared_ptr<engine::Font> LoadBitmapFontText(const std::string& resourcePath, const std::string& xml);
// Same, reading the file; throws GlyphDescriptionError when it cannot be read.
std::shared_ptr<engine::Font> LoadBitmapFontFile(const std::string& resourcePath, const std::string& file);

// The Resources font loader: the description at `path` (".fnt") as a font, or
// none (logged) when it is missing or malformed.
std::shared_ptr<engine::Font> LoadFontResource(engine::Resources& resources, std::string_view path);

// Registers the "CustomFontImportor" component type and the font loader.
void RegisterFontSupport();

}  // namespace holdout
