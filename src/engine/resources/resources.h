#pragma once
// Resource paths resolved under one root folder, and cached loads. A resource path
// has no extension and names one file ("Config/chapter" -> Config/chapter.json),
// unless it already carries one ("res/LotteryView/x.png"). Paths that would leave
// the root ("..", absolute, a symlink out) or name no file load nothing and are
// reported once; no read ever happens outside the root. Owned by the World.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Font;

// A parsed object-tree template (see docs/templates.md); shared, immutable.
struct Template {
  std::string path;  // resource path it was loaded from
  std::string name;  // root object's name
  nlohmann::json root;
};

class Resources {
 public:
  explicit Resources(std::filesystem::path root);
  ~Resources();
  static Resources* Current();

  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root);

  // The file for a resource path, trying `extensions` (".json", ...) in order when
  // the path has none of its own. nullopt for refused or missing paths (reported).
  std::optional<std::filesystem::path> Resolve(std::string_view path,
                                               std::initializer_list<std::string_view> extensions);
  // The same lookup without reporting: for asking whether an optional resource is there.
  std::optional<std::filesystem::path> Locate(std::string_view path,
                                              std::initializer_list<std::string_view> extensions) const;
  // Refused: empty, absolute, "..", "." or empty segments, backslashes, NUL.
  static bool IsSafePath(std::string_view path);

  std::optional<std::string> LoadText(std::string_view path);  // .json, .txt, .fnt, .xml
  std::shared_ptr<const Template> LoadTemplate(std::string_view path);
  std::optional<std::filesystem::path> ResolveImage(std::string_view path) { return Resolve(path, {".png"}); }
  std::optional<std::filesystem::path> ResolveSound(std::string_view path) { return Resolve(path, {".wav", ".ogg"}); }

  // Fonts are built once per path by a loader the game registers (the glyph
  // description format is the game's business), then cached here.
  using FontLoader = std::shared_ptr<Font> (*)(Resources&, std::string_view path);
  static void SetFontLoader(FontLoader loader);
  std::shared_ptr<Font> LoadFont(std::string_view path);

  void ClearCache();

 private:
  void Report(std::string_view path, std::string_view why);
  // The file, or nullopt with the reason it is refused or missing.
  std::optional<std::filesystem::path> Lookup(std::string_view path, std::initializer_list<std::string_view> extensions,
                                              const char** why) const;

  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> texts_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
  std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
