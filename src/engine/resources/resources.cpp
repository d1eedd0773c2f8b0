/*
 * Maps resource paths to files under one root folder and keeps what was loaded from them. Lookup
 * makes every path decision; Resolve adds the logging, LoadText reads through Resolve, and
 * LoadTemplate parses what LoadText returns. Successful loads are cached by the path as the caller
 * wrote it, while a failed lookup is tried again on the next call, though logged once. Setting a
 * root drops all caches, since their keys are relative to it.
 */
#include "engine/resources/resources.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Compares whole path components, so "/data/res" does not contain "/data/resources", as a plain
// string prefix test would claim. Both paths must already be canonical.
bool IsWithin(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), x = p.begin();
  for (; r != root.end(); ++r, ++x)
    if (x == p.end() || *r != *x) return false;
  return true;
}

}  // namespace

Resources::Resources(fs::path root) { SetRoot(std::move(root)); }
Resources::~Resources() = default;

Resources* Resources::Current() {
  World* w = World::Current();
  return w ? &w->resources() : nullptr;
}

void Resources::SetRoot(fs::path root) {
  root_ = std::move(root);
  std::error_code ec;
  // weakly_canonical accepts a root that does not exist yet. If it fails, the canonical root is
  // left empty and Lookup answers "no resource root".
  canonicalRoot_ = root_.empty() ? fs::path() : fs::weakly_canonical(root_, ec);
  if (ec) canonicalRoot_.clear();
  ClearCache();
}

// Objects already handed out as shared pointers stay alive with their holders. Forgetting the
// reports as well lets a failure that persists be logged again.
void Resources::ClearCache() {
  texts_.clear();
  templates_.clear();
  built_.clear();
  reported_.clear();
}

void Resources::Report(std::string_view path, std::string_view why) {
  std::string key = std::string(why) + "|" + std::string(path);
  if (!reported_.insert(key).second) return;
  Log::Error("resource \"" + std::string(path) + "\" not loaded: " + std::string(why));
}

bool Resources::IsSafePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
      p.find('\0') != std::string_view::npos || p.find(':') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The <= matters for a trailing slash: for "a/" start becomes 2, equal to the size, and the
  // empty last segment is refused.
  while (start <= p.size()) {
    const size_t slash = p.find('/', start);
    const std::string_view seg = p.substr(start, slash == std::string_view::npos ? p.npos : slash - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<fs::path> Resources::Lookup(std::string_view path, std::initializer_list<std::string_view> exts,
                                          const char** why) const {
  if (!IsSafePath(path)) {
    *why = "path refused (outside the resource root)";
    return std::nullopt;
  }
  if (canonicalRoot_.empty()) {
    *why = "no resource root";
    return std::nullopt;
  }
  const fs::path rel(path);
  std::vector<fs::path> candidates;
  const std::string ownExt = rel.extension().string();
  // An extension counts as the path's own only if it is in the list. With {".png"}, "x.png" tries
  // x.png and then x.png.png, while "icon.v2" tries only icon.v2.png.
  bool known = false;
  for (std::string_view e : exts)
    if (ownExt == e) known = true;
  if (known) candidates.push_back(canonicalRoot_ / rel);
  for (std::string_view e : exts) candidates.push_back(canonicalRoot_ / fs::path(std::string(path) + std::string(e)));
  for (const fs::path& c : candidates) {
    std::error_code ec;
    if (!fs::is_regular_file(c, ec)) continue;
    // canonical follows symlinks, so the root check is made on the file that would really be
    // opened. A candidate that leads outside ends the search; later extensions are not tried.
    const fs::path real = fs::canonical(c, ec);
    if (ec || !IsWithin(canonicalRoot_, real)) {
      *why = "path refused (leaves the resource root)";
      return std::nullopt;
    }
    return real;
  }
  *why = "no such resource";
  return std::nullopt;
}

std::optional<fs::path> Resources::Resolve(std::string_view path, std::initializer_list<std::string_view> exts) {
  const char* why = nullptr;
  // Lookup sets why on each of its nullopt returns, so Report always gets a reason here.
  auto file = Lookup(path, exts, &why);
  if (!file) Report(path, why);
  return file;
}

std::optional<fs::path> Resources::Locate(std::string_view path, std::initializer_list<std::string_view> exts) const {
  const char* why = nullptr;
  return Lookup(path, exts, &why);
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  if (auto it = texts_.find(path); it != texts_.end()) return *it->second;
  auto file = Resolve(path, {".json", ".txt", ".fnt", ".xml"});
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    Report(path, "cannot be read");
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  auto text = std::make_shared<const std::string>(ss.str());
  texts_.emplace(std::string(path), text);
  return *text;
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second;
  auto text = LoadText(path);
  if (!text) return nullptr;
  auto t = std::make_shared<Template>();
  t->path = std::string(path);
  // With exceptions turned off, malformed text comes back as a discarded value, which is tested
  // next.
  t->root = nlohmann::json::parse(*text, nullptr, false);
  if (t->root.is_discarded() || !t->root.is_object()) {
    Report(path, "template is not a JSON object");
    return nullptr;
  }
  // "UI/Popup" gives "Popup"; a path without a slash is used whole.
  const std::string leaf =
      std::string(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
  // A name that is not a text falls back to the file's, as a missing one does.
  const auto name = t->root.find("name");
  t->name = name != t->root.end() && name->is_string() ? name->get<std::string>() : leaf;
  templates_.emplace(std::string(path), t);
  return t;
}

// The type is part of the key, which is what makes the static cast from void in the public
// template correct.
std::shared_ptr<void> Resources::FindBuilt(std::type_index type, std::string_view path) const {
  auto byType = built_.find(type);
  if (byType == built_.end()) return nullptr;
  auto it = byType->second.find(path);
  return it == byType->second.end() ? nullptr : it->second;
}

void Resources::KeepBuilt(std::type_index type, std::string path, std::shared_ptr<void> object) {
  // Replaces an earlier object of the same type and path.
  built_[type][std::move(path)] = std::move(object);
}

}  // namespace engine
