// Resource paths, text loading and template instantiation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/binder.h"
#include "engine/core/layers.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"
#include "engine/resources/json_util.h"
#include "engine/resources/resources.h"
#include "test_world.h"

namespace {

using holdout::testing::FixturesDir;
using holdout::testing::TestWorld;

// Configure stores the text setting and Awake notes whether it had arrived, so a test can read the
// order of the two calls back from the finished object. On an object that starts inactive Awake
// has not run yet, and awakeSawText then stays false even though text is filled.
struct TestLabel : engine::Component {
  std::string text;
  // False has two causes, Awake not having run or text being empty at that moment, so tests check
  // text as well where the difference matters.
  bool awakeSawText = false;
  void Configure(const nlohmann::json& s) override { text = engine::json::String(s, "text"); }
  void Awake() override { awakeSawText = !text.empty(); }
};

// The members are handed to the Binder by name in Bind, and Awake records whether that had already
// happened. The panel test then compares each member with the object found by path.
struct TestBoundView : engine::Component {
  std::string title;
  engine::Ref<TestLabel> txt_Title;
  engine::ObjectRef box_Items, box_Alias, box_Missing;
  std::vector<engine::ObjectRef> rows;
  bool boundBeforeAwake = false;
  void Configure(const nlohmann::json& s) override { title = engine::json::String(s, "title"); }
  void Bind(engine::Binder& b) override {
    b.Field("txt_Title", txt_Title);
    b.Object("box_Items", box_Items);
    b.Object("box_Alias", box_Alias);
    b.Object("box_Missing", box_Missing);
    // For the panel, rows ends up with two entries: Row1 at index 0 and Row2 at index 1.
    b.NumberedObjects("Row", 1, 2, rows);
  }
  // This has to be sampled here: once Instantiate has returned, the reference looks the same
  // whether it was filled before or after Awake.
  void Awake() override { boundBeforeAwake = static_cast<bool>(txt_Title); }
};

class ResourcesTest : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The components are registered by name so that fixture templates can carry them; the panel
    // test finds its TestBoundView on an object built purely from a template.
    engine::ComponentRegistry::Register<TestLabel>("TestLabel");
    engine::ComponentRegistry::Register<TestBoundView>("TestBoundView");
    // Paths in the tests, such as "UI/Panel", are relative to this folder and carry no extension.
    world().resources().SetRoot(FixturesDir() / "resources");
  }
};

TEST_F(ResourcesTest, NestedTemplateInstantiatesWithCloneNameAndBoundFields) {
  auto* canvas = world().CreateObject("Canvas");
  engine::GameObject* panel = engine::Instantiate("UI/Panel", canvas);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "Panel(Clone)");
  EXPECT_EQ(panel->parent(), canvas);
  auto* view = panel->GetComponent<TestBoundView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->title, "Armory");
  // An assertion rather than an expectation, because the following lines dereference the
  // reference.
  ASSERT_TRUE(view->txt_Title);
  EXPECT_EQ(view->txt_Title->text, "Title");
  EXPECT_TRUE(view->boundBeforeAwake);
  EXPECT_TRUE(view->txt_Title->awakeSawText) << "settings are applied before Awake";
  EXPECT_EQ(view->box_Items.get(), panel->FindChild("box_Items"));
  EXPECT_EQ(view->box_Alias.get(), panel->FindChild("box_Items/Row2")) << "a redirect names a path";
  // A name that matches nothing leaves its member empty and does not stop the rest of the panel
  // from being built and bound.
  EXPECT_FALSE(view->box_Missing);
  ASSERT_EQ(view->rows.size(), 2u);
  EXPECT_EQ(view->rows[0]->name(), "Row1") << "nested roots take the referencing name";
  // Row2 is inactive and still bound, so binding must not skip inactive objects.
  EXPECT_FALSE(view->rows[1]->activeSelf());
  EXPECT_EQ(view->rows[1]->transform().localPosition.y, -80.f);
  EXPECT_NE(panel->FindChild("box_Items/Row1/txt_Num"), nullptr);
  ASSERT_NE(panel->rectTransform(), nullptr);
  EXPECT_EQ(panel->rectTransform()->anchorMax, engine::vec2(1, 1));
  // The inactive nested row's label has not been awoken yet.
  auto* hiddenLabel = panel->FindChild("box_Items/Row2/txt_Num")->GetComponent<TestLabel>();
  EXPECT_FALSE(hiddenLabel->awakeSawText);
  // Activation runs the pending Awake within the call itself: no frame is stepped before the flag
  // is read again.
  view->rows[1]->SetActive(true);
  EXPECT_TRUE(hiddenLabel->awakeSawText);
}

TEST_F(ResourcesTest, InstantiateAtPositionHasNoParent) {
  auto t = world().resources().LoadTemplate("UI/Render/Row");
  ASSERT_TRUE(t);
  // A turn of 90 degrees about y takes the forward direction from (0, 0, 1) to (1, 0, 0), which is
  // why x is expected to be 1 below. The tolerance there absorbs the rounding of the rotation.
  auto* row = engine::Instantiate(*t, engine::vec3(1, 2, 3), engine::EulerToQuat({0, 90, 0}));
  EXPECT_EQ(row->parent(), nullptr);
  EXPECT_EQ(row->name(), "Row(Clone)");
  EXPECT_EQ(row->transform().position(), engine::vec3(1, 2, 3));
  EXPECT_NEAR(row->transform().forward().x, 1.f, 1e-5);
}

TEST_F(ResourcesTest, SelfIncludingTemplateStopsWithAnError) {
  // Emptied first so that the message found below can only come from this instantiation.
  engine::Log::ClearCapture();
  auto* loop = engine::Instantiate("UI/Loop");
  // Only the repeated inclusion is cut off; the caller still gets the outer object.
  EXPECT_NE(loop, nullptr);
  const auto log = engine::Log::Captured();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("which includes it") != std::string::npos; }));
}

// A layer named on an object is taken by everything below it that names none, nested
// copies included; a name or number that is no layer is reported and the inherited kept.
TEST_F(ResourcesTest, LayersAreInheritedDownTheTreeUnlessSet) {
  const int figure = engine::Layers::Define("TestFigure");
  const int prop = engine::Layers::Define("TestProp");
  // Define answers -1 for a name it refuses, so this must hold before the two numbers can serve as
  // expected values in the table.
  ASSERT_GE(figure, 1);
  ASSERT_GE(prop, 1);
  engine::Template tmpl;
  tmpl.name = "Figure";
  // The tree itself is built in memory, while its "Layers/Limb" children are still loaded from the
  // fixture folder.
  tmpl.root = nlohmann::json::parse(R"({
    "name": "Figure", "layer": "TestFigure",
    "children": [
      {"name": "Body", "children": [{"name": "Arm"}]},
      {"name": "Numbered", "layer": 5, "children": [{"name": "UnderNumbered"}]},
      {"template": "Layers/Limb"},
      {"template": "Layers/Limb", "name": "PropLimb", "layer": "TestProp"},
      {"name": "Typo", "layer": "NoSuchLayer", "children": [{"name": "UnderTypo"}]},
      {"name": "OutOfRange", "layer": 32},
      {"name": "NotAName", "layer": true}
    ]
  })");
  engine::Log::ClearCapture();
  engine::GameObject* root = engine::Instantiate(tmpl);
  ASSERT_NE(root, nullptr);
  // Paths are relative to the root. Glove is expected on the default layer in both copies of Limb,
  // so neither the inherited figure layer nor the prop layer set on the copy replaces it.
  const struct {
    const char* path;
    int layer;
  } want[] = {
      {"Body", figure},
      {"Body/Arm", figure},
      {"Numbered", 5},
      {"Numbered/UnderNumbered", 5},
      {"Limb", figure},
      {"Limb/Hand", figure},
      {"Limb/Glove", engine::kDefaultLayer},
      {"PropLimb", prop},
      {"PropLimb/Hand", prop},
      {"PropLimb/Glove", engine::kDefaultLayer},
      {"Typo", figure},
      {"Typo/UnderTypo", figure},
      {"OutOfRange", figure},
      {"NotAName", figure},
  };
  EXPECT_EQ(root->layer(), figure);
  for (const auto& w : want) {
    SCOPED_TRACE(w.path);
    engine::GameObject* o = root->FindChild(w.path);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->layer(), w.layer);
  }
  const auto log = engine::Log::Captured();
  // The three reports are for "NoSuchLayer", 32 and true. UnderTypo names no layer itself, so it
  // inherits without adding a fourth.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("is not a defined layer") != std::string::npos; }),
            3);
  // A copy's root that names none is on the default layer, whatever it is put under.
  engine::GameObject* limb = engine::Instantiate("Layers/Limb", root);
  ASSERT_NE(limb, nullptr);
  // The same template took the figure layer when it was nested in the tree above; being put under
  // a parent by a separate Instantiate call passes nothing down.
  EXPECT_EQ(limb->layer(), engine::kDefaultLayer);
  EXPECT_EQ(limb->FindChild("Hand")->layer(), engine::kDefaultLayer);
}

TEST_F(ResourcesTest, LayerNamesAreDefinedOnceAndLookedUpByName) {
  EXPECT_EQ(engine::Layers::Name(engine::kDefaultLayer), "Default");
  EXPECT_EQ(engine::Layers::FromName("Default"), engine::kDefaultLayer);
  const int a = engine::Layers::Define("TestNamed");
  ASSERT_GT(a, 0);
  // Defining a known name again gives back its number instead of using up another layer.
  EXPECT_EQ(engine::Layers::Define("TestNamed"), a);
  EXPECT_EQ(engine::Layers::FromName("TestNamed"), a);
  EXPECT_EQ(engine::Layers::Name(a), "TestNamed");
  EXPECT_EQ(engine::Layers::FromName("NeverDefined"), -1);
  EXPECT_EQ(engine::Layers::Define(""), -1);
  EXPECT_EQ(engine::Layers::Name(-1), "");
  // kLayerCount is already one past the valid numbers, and an invalid number has an empty name.
  EXPECT_EQ(engine::Layers::Name(engine::kLayerCount), "");
  // Objects refuse a layer out of range and keep theirs.
  engine::GameObject* o = world().CreateObject("o");
  EXPECT_EQ(o->layer(), engine::kDefaultLayer);
  o->SetLayer(a);
  // The refused values come after an accepted one, so keeping the layer can be told apart from
  // falling back to the default.
  o->SetLayer(engine::kLayerCount);
  o->SetLayer(-1);
  EXPECT_EQ(o->layer(), a);
}

TEST_F(ResourcesTest, TextLoadsByPathWithoutExtension) {
  auto text = world().resources().LoadText("Config/sample");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("你好"), std::string::npos);
}

// One path that must not load. The name becomes part of the test's name, where gtest accepts no
// spaces or dashes, hence spellings such as innerParent.
struct RefusedCase {
  const char* name;
  const char* path;
};

class RefusedPaths : public ResourcesTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each path goes through all three ways in: text, template and Instantiate. They report failure by
// an empty optional or a null pointer, not by throwing.
TEST_P(RefusedPaths, LoadNothingAndAreReported) {
  engine::Log::ClearCapture();
  EXPECT_FALSE(world().resources().LoadText(GetParam().path).has_value());
  EXPECT_EQ(world().resources().LoadTemplate(GetParam().path), nullptr);
  EXPECT_EQ(engine::Instantiate(GetParam().path), nullptr);
  const auto log = engine::Log::Captured();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("not loaded") != std::string::npos; }));
}

// "Config/../../resources_test" begins inside the root, but its first ".." leads back to the root
// and the second leaves it. "Config\\sample" is one backslash at run time; the same path with a
// forward slash loads in the text test, so the separator alone is the reason for refusal.
INSTANTIATE_TEST_SUITE_P(Resources, RefusedPaths,
                         ::testing::Values(RefusedCase{"parent", "../x"}, RefusedCase{"absolute", "/etc/passwd"},
                                           RefusedCase{"missing", "Config/nothing"},
                                           RefusedCase{"innerParent", "Config/../../resources_test"},
                                           RefusedCase{"empty", ""}, RefusedCase{"backslash", "Config\\sample"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, SymlinkOutOfTheRootIsRefused) {
  const auto root = holdout::testing::MakeTempDir("res");
  const auto outside = holdout::testing::MakeTempDir("outside");
  // The temporary stream is destroyed at the end of the statement, so the file is complete and
  // closed before it is linked.
  std::ofstream(outside / "secret.json") << "{}";
  std::filesystem::create_directories(root / "Config");
  // The target exists and the link's own path lies inside the root, so neither a missing file nor
  // a look at the path's text explains the refusal; the link has to be resolved.
  std::filesystem::create_symlink(outside / "secret.json", root / "Config" / "secret.json");
  world().resources().SetRoot(root);
  EXPECT_FALSE(world().resources().LoadText("Config/secret").has_value());
  // remove_all deletes the link without following it, so the outside folder needs its own removal.
  std::filesystem::remove_all(root);
  std::filesystem::remove_all(outside);
}

}  // namespace
