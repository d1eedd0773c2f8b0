/*
 * Keeps a font's glyph table with an index by code point beside it, and builds fonts by path
 * through one registered loader, storing what it returns in the Resources cache so that later
 * requests skip the loader.
 */
#include "engine/ui/font.h"

#include "engine/resources/resources.h"

namespace engine {
namespace {

FontLoader g_fontLoader = nullptr;
std::uint64_t g_glyphVersions = 0;

}  // namespace

void Font::SetCharacterInfo(std::vector<CharacterInfo> chars) {
  chars_ = std::move(chars);
  glyphVersion_ = ++g_glyphVersions;
  byCode_.clear();
  // When a code point occurs twice, emplace keeps the first entry, so Find returns the earlier
  // glyph.
  for (size_t i = 0; i < chars_.size(); ++i) byCode_.emplace(chars_[i].index, i);
}

const CharacterInfo* Font::Find(int codePoint) const {
  auto it = byCode_.find(codePoint);
  return it == byCode_.end() ? nullptr : &chars_[it->second];
}

void SetFontLoader(FontLoader loader) { g_fontLoader = loader; }

std::shared_ptr<Font> LoadFont(Resources& resources, std::string_view path) {
  if (auto font = resources.FindBuilt<Font>(path)) return font;
  if (!g_fontLoader) {
    resources.Report(path, "no font loader registered");
    return nullptr;
  }
  auto font = g_fontLoader(resources, path);
  if (font) resources.KeepBuilt(std::string(path), font);
  return font;
}

}  // namespace engine
