// A template through the resource root and engine::Instantiate (every component type
// the game registers), then three frames of the World it was built in.
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"
#include "fuzz/support.h"

namespace holdout::fuzz {
namespace {

namespace fs = std::filesystem;

// A resource root of the templates and fonts the game and the tests ship, so that
// nested references find something; the input is "Fuzz/Input" in it.
fs::path Root() {
  static const fs::path root = [] {
    const fs::path dir = ScratchDir("template");
    // Copies the files with these extensions under base/sub to the same place under dir.
    const auto copyTree = [&](const fs::path& base, const char* sub, std::initializer_list<const char*> exts) {
      std::error_code ec;
      if (!fs::is_directory(base / sub, ec)) return;
      for (const auto& e : fs::recursive_directory_iterator(base / sub)) {
        if (!e.is_regular_file()) continue;
        bool wanted = false;
        for (const char* x : exts) wanted = wanted || e.path().extension() == x;
        if (!wanted) continue;
        const fs::path to = dir / fs::relative(e.path(), base);
        fs::create_directories(to.parent_path());
        fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
      }
    };
    const fs::path fixtures = SourceDir() / "tests" / "fixtures";
    copyTree(fixtures / "resources", "", {".json"});
    copyTree(fixtures / "automation", "", {".json"});
    for (const char* folder : {"UI", "Scenes", "Prefabs", "Zombies", "FX"}) copyTree(StagedAssets(), folder, {".json"});
    copyTree(StagedAssets(), "fonts", {".fnt"});
    return dir;
  }();
  return root;
}

}  // namespace

Result TemplateTree(std::string_view input) {
  PrepareProcess();
  const fs::path root = Root();
  WriteFile(root / "Fuzz" / "Input.json", input);

  engine::WorldOptions o;
  o.assetRoot = root;
  engine::World world(o);
  engine::GameObject* obj = engine::Instantiate("Fuzz/Input");
  if (!obj) return {Outcome::Rejected, "nothing instantiated"};
  const std::string& name = obj->name();
  if (name.size() < 7 || name.compare(name.size() - 7, 7, "(Clone)") != 0)
    Broken("template", "the copy is not named after its template: " + name);
  for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60.0);
  return {Outcome::Accepted, std::to_string(world.objectCount()) + " objects"};
}

}  // namespace holdout::fuzz
