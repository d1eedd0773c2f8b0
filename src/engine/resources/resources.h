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
#include <typeindex>

#include <nlohmann/json.hpp>

namespace engine {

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

  // Objects that modules above build from resource files (fonts, by engine/ui), kept
  // per type and path like texts and templates, and dropped with them.
  template <class T>
  std::shared_ptr<T> FindBuilt(std::string_view path) const {
    return std::static_pointer_cast<T>(FindBuilt(std::type_index(typeid(T)), path));
  }
  template <class T>
  void KeepBuilt(std::string path, std::shared_ptr<T> object) {
    KeepBuilt(std::type_index(typeid(T)), std::move(path), std::move(object));
  }

  void ClearCache();
  // Logs that `path` was not loaded and why, once per path and reason.
  void Report(std::string_view path, std::string_view why);

 private:
  std::shared_ptr<void> FindBuilt(std::type_index type, std::string_view path) const;
  void KeepBuilt(std::type_index type, std::string path, std::shared_ptr<void> object);
  // The file, or nullopt with the reason it is refused or missing.
  std::optional<std::filesystem::path> Lookup(std::string_view path, std::initializer_list<std::string_view> extensions,
                                              const char** why) const;

  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> texts_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
  std::map<std::type_index, std::map<std::string, std::shared_ptr<void>, std::less<>>> built_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
