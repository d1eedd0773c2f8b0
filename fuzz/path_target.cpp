// A resource path through the resolver and the loaders, under a root that has ways
// out planted in it: symbolic links to a file and a folder outside, and a secret there.
#include "engine/resources/resources.h"
#include "fuzz/support.h"

namespace holdout::fuzz {
namespace {

namespace fs = std::filesystem;

// Asks a Resources object for the input path through each of its lookups and checks that nothing
// found lies outside the root. The folder tree is planted once and shared by all inputs. Files
// outside the root hold this marker text, so a loader that returns it has read one of them, even
// if the located path looked right.
constexpr std::string_view kSecret = "OUTSIDE THE ROOT";

// root is handed to Resources as built; canonicalRoot has its links resolved, so it can be
// compared with resolved results.
struct Planted {
  fs::path root;
  fs::path canonicalRoot;
};

const Planted& Plant() {
  static const Planted p = [] {
    const fs::path base = ScratchDir("path");
    const fs::path root = base / "root";
    WriteFile(base / "outside" / "secret.json", kSecret);
    WriteFile(base / "outside" / "secret.png", kSecret);
    WriteFile(base / "rootless.json", kSecret);  // a sibling whose name starts like the root's
    WriteFile(root / "Config" / "sample.json", "[1]");
    WriteFile(root / "UI" / "Panel.json", "{\"name\":\"Panel\"}");
    WriteFile(root / "UI_Image" / "icon.png", "png");
    WriteFile(root / "fonts" / "Main.fnt", "<font/>");
    fs::create_directories(root / "Empty");
    fs::create_symlink(base / "outside" / "secret.json", root / "leak.json");
    fs::create_symlink(base / "outside", root / "away");
    fs::create_symlink("../outside/secret.png", root / "UI_Image" / "up.png");
    fs::create_symlink(root / "Config" / "sample.json", root / "Config" / "alias.json");  // stays inside
    // canonical needs an existing path, so it runs after the files are written.
    return Planted{root, fs::canonical(root)};
  }();
  return p;
}

// Resolves links, then compares whole path components, not characters: "rootless.json" differs
// from "root" although it starts with it. No result passes, as there is nothing to check.
void CheckInside(const std::optional<fs::path>& file, const Planted& p, const char* what) {
  if (!file) return;
  const fs::path real = fs::weakly_canonical(*file);
  auto r = p.canonicalRoot.begin();
  auto x = real.begin();
  for (; r != p.canonicalRoot.end(); ++r, ++x)
    if (x == real.end() || *r != *x) Broken("path", std::string(what) + " resolved outside the root: " + real.string());
}

}  // namespace

Result ResourcePath(std::string_view input) {
  PrepareProcess();
  const Planted& p = Plant();
  engine::Resources res(p.root);
  // Kept for two uses: a refused path must not be located, and the rejection detail tells a
  // refusal from a missing resource.
  const bool safe = engine::Resources::IsSafePath(input);
  const auto located = res.Locate(input, {".json", ".txt", ".png", ".fnt"});
  if (!safe && located) Broken("path", "a refused path was located");
  CheckInside(located, p, "Locate");
  CheckInside(res.Resolve(input, {".json"}), p, "Resolve");
  CheckInside(res.ResolveImage(input), p, "ResolveImage");
  CheckInside(res.ResolveSound(input), p, "ResolveSound");
  const auto text = res.LoadText(input);
  if (text && *text == kSecret) Broken("path", "a file outside the root was read");
  (void)res.LoadTemplate(input);
  if (!located) return {Outcome::Rejected, safe ? "no such resource" : "refused"};
  // relative resolves links first, so a located Config/alias.json is reported as
  // Config/sample.json.
  return {Outcome::Accepted, fs::relative(*located, p.canonicalRoot).string()};
}

}  // namespace holdout::fuzz
