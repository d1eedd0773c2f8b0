// Checks driven by the view templates under UI/ themselves: every widget a view binds
// is in its template under its own name, every picture a template names exists,
// nothing is clipped, overlapping or off screen on a phone and a tablet, and the
// things other code looks up in the templates (markers, clips, rows) are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/register_game.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"
#include "engine/scene3d/animation.h"
#include "engine/scene3d/animator.h"
#include "engine/ui/ui.h"
#include "meta/ItemShopRender.h"
#include "test_world.h"
#include "ui/Label.h"
#include "ui/UIManager.h"
#include "ui/WidgetComponent.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Rect;
using engine::vec2;

// Resource paths of the templates under UI/ ("UI/HomeView", "UI/Render/MissionRender"),
// without the kit's pieces and its style table, which only views use.
std::vector<std::string> ViewTemplates() {
  // Directory iteration order is unspecified, so the list is sorted at the end. That keeps the
  // order in which templates are built, and failures reported, the same on every machine.
  std::vector<std::string> out;
  const fs::path ui = holdout::testing::AssetRoot() / "UI";
  for (const auto& e : fs::recursive_directory_iterator(ui)) {
    if (e.path().extension() != ".json") continue;
    // Turns a file on disk into the path Instantiate takes: relative to the asset root, without
    // extension, with forward slashes. UI/Render/MissionRender.json becomes
    // "UI/Render/MissionRender".
    const std::string rel = fs::relative(e.path(), holdout::testing::AssetRoot()).replace_extension().generic_string();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // It relies on the forward slashes made by generic_string.
    if (rel.rfind("UI/Common/", 0) == 0) continue;
    out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A file that can't be opened reads as empty input, which parse rejects with an exception just as
// it does malformed JSON. The running test then fails instead of going on with an empty document.
nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// Fixture for building single templates without the game's start-up. Each test gets a new fixture
// object, so the canvas is made anew per test, on the first Build. Derived fixtures choose the
// device by setting screen before this SetUp runs.
class TemplateWorld : public holdout::testing::TestWorld {
 protected:
  void SetUp() override {
    // Registration comes before the world is set up and before any template is built, because
    // templates name these component types.
    holdout::RegisterGameComponents();
    TestWorld::SetUp();
  }
  engine::WorldOptions Options() override {
    auto o = TestWorld::Options();
    // Read from the member, not from a constant, so a value assigned to screen before SetUp
    // reaches the world.
    o.screenSize = screen;
    return o;
  }
  GameObject* Canvas() {
    if (!canvas_) {
      // Input gets the same size as the world options before the canvas exists, so the canvas
      // starts on the intended screen.
      world().input().SetScreenSize(screen);
      canvas_ = world().CreateObject("UIRoot");
      canvas_->AddComponent<engine::ui::Canvas>();
    }
    return canvas_;
  }
  // The template built under the canvas and shown, as a player meets it.
  GameObject* Build(const std::string& path) {
    // The result may be null when a template can't be built. It is passed on unchanged, so callers
    // assert on it before use. Activation is explicit because some templates are saved hidden.
    GameObject* root = engine::Instantiate(path, Canvas());
    if (root) root->SetActive(true);
    return root;
  }
  glm::ivec2 screen{640, 1136};

 private:
  GameObject* canvas_ = nullptr;
};

using ViewTemplatesTest = TemplateWorld;

// Counts the root as well as its descendants, depth first. A root named "a" with two children
// named "a" gives 3, so a result of 1 means the name is unique in the whole tree.
int CountNamed(GameObject* root, const std::string& name) {
  int n = root->name() == name ? 1 : 0;
  for (GameObject* c : root->children()) n += CountNamed(c, name);
  return n;
}

TEST_F(ViewTemplatesTest, EveryBoundWidgetIsInItsTemplateOnceUnderItsName) {
  const auto templates = ViewTemplates();
  // Guards against a wrong or empty asset folder, with which the loop below would have nothing to
  // check and the test would pass.
  ASSERT_GT(templates.size(), 20u);
  int views = 0;
  for (const std::string& path : templates) {
    SCOPED_TRACE(path);
    // The mark is taken just before the build, so lines logged by the fixture or by earlier
    // templates aren't blamed on this one.
    const size_t mark = engine::Log::CaptureSize();
    GameObject* root = Build(path);
    ASSERT_NE(root, nullptr) << path << " does not build";
    const auto logged = engine::Log::CapturedSince(mark);
    // The message is evaluated only when the expectation fails, which is when the log is not
    // empty, so front() has an element to return.
    EXPECT_TRUE(logged.empty()) << "building " << path << " logged: " << logged.front();

    // Fields a template redirects by path may share a name with something else.
    const auto tmpl = ReadJson(holdout::testing::AssetRoot() / (path + ".json"));
    // Filled from the "bind" maps in the template's top-level components. Only the presence of a
    // field name matters below; the target path is not used.
    std::map<std::string, bool> redirected;
    for (const auto& c : tmpl.value("components", nlohmann::json::array()))
      if (c.contains("bind"))
        for (const auto& [field, to] : c["bind"].items()) redirected[field] = true;

    for (holdout::WidgetComponent* view : root->GetComponentsInChildren<holdout::WidgetComponent>(true)) {
      ++views;
      // Two separate rules: every bound field must be resolved, and a field found by its own name
      // must have exactly one candidate. With two objects of one name a field could resolve and
      // still point at the wrong one.
      for (const holdout::BoundField& f : view->boundFields()) {
        EXPECT_TRUE(f.resolved) << "view " << view->typeName() << ": field " << f.name << " (" << f.kind
                                << ") has no object of that name with a " << f.kind << " in template " << path;
        if (!redirected.count(f.name)) {
          EXPECT_EQ(CountNamed(root, f.name), 1)
              << "view " << view->typeName() << ": field " << f.name << " is not the one object so named in " << path;
        }
      }
    }
    // Removed at once, so the next template is built on a canvas without this one's objects.
    world().DestroyImmediate(root);
  }
  // A lower bound on the views visited over all templates. Without it the field checks could be
  // skipped entirely and still pass.
  EXPECT_GE(views, 25);
}

TEST_F(ViewTemplatesTest, EveryViewHasItsTemplateWithTheViewOnItsRoot) {
  std::map<std::string, std::string> viewTemplate;
  // The general rule is that a view's template carries its name. Exceptions are assigned after
  // this loop, so they overwrite the entry made here.
  for (const std::string& v : holdout::UIManager::CreationOrder()) viewTemplate[v] = "UI/" + v;
  viewTemplate["CheckingView2"] = "UI/CheckingView1";
  for (const char* v : {"NewRecruitGiftView", "LotteryView", "LotteryRewardView"})
    viewTemplate[v] = std::string("UI/") + v;
  for (const char* r : {"MissionRender", "MilitaryRankRender", "HPHUDRender"})
    viewTemplate[r] = std::string("UI/Render/") + r;
  // Only the names in CreationOrder are required to have a creator. The views and renders added by
  // hand above are checked for their template alone.
  for (const std::string& v : holdout::UIManager::CreationOrder())
    EXPECT_TRUE(holdout::UIManager::HasViewCreator(v)) << v << " has no creator for UIManager.Init";
  for (const auto& [view, path] : viewTemplate) {
    GameObject* root = Build(path);
    ASSERT_NE(root, nullptr) << path;
    // Looks at the root's own components and compares the exact type name, so a view attached to a
    // child of the root doesn't count.
    const bool carries = std::any_of(root->components().begin(), root->components().end(),
                                     [&](const auto& c) { return c->typeName() == view; });
    EXPECT_TRUE(carries) << path << " has no " << view << " on its root";
  }
}

// Every "sprite" and nested "template" any template or scene names resolves to a file.
TEST_F(ViewTemplatesTest, EveryPictureAndNestedTemplateResolves) {
  const fs::path assets = holdout::testing::AssetRoot();
  int sprites = 0;
  // A std::function rather than a plain lambda, because the body calls itself by name through the
  // reference capture. The file name travels along only for the failure messages.
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                            const std::string& file) {
    if (j.is_object()) {
      for (const auto& [k, v] : j.items()) {
        // Only string values are treated as references. A "sprite" or "template" key holding an
        // object or array falls to the last branch and is searched like other content.
        if (k == "sprite" && v.is_string()) {
          // Counts references, not distinct pictures: one picture named in three places adds 3.
          ++sprites;
          EXPECT_TRUE(world().resources().Locate(v.get<std::string>(), {".png"}))
              << file << ": the picture " << v.get<std::string>() << " names no file";
        } else if (k == "template" && v.is_string()) {
          EXPECT_TRUE(world().resources().Locate(v.get<std::string>(), {".json"}))
              << file << ": the nested template " << v.get<std::string>() << " names no file";
        } else {
          walk(v, file);
        }
      }
    } else if (j.is_array()) {
      for (const auto& v : j) walk(v, file);
    }
  };
  // Walks the folders directly instead of using ViewTemplates, so the kit's pieces and style table
  // under UI/Common are searched too.
  for (const char* dir : {"UI", "Scenes"})
    for (const auto& e : fs::recursive_directory_iterator(assets / dir))
      if (e.path().extension() == ".json") walk(ReadJson(e.path()), fs::relative(e.path(), assets).generic_string());
  // Shows that the walk really found picture references, since a search that matches nothing would
  // report no failure.
  EXPECT_GT(sprites, 200);
}

// Where a text's glyph block lands in its own frame (as Text::Emit places it).
Rect TextBlock(engine::ui::Text& t, const Rect& r, int* lineCount, float* widest) {
  // Laid out at the frame's width, so the line count is the one the text has after wrapping in its
  // box.
  const auto lines = t.Layout(r.width);
  const float lh = t.lineHeight();
  // The alignment value is read as row * 3 + column. The column gives fx = 0, 0.5 or 1 from left
  // to right, the row gives fy = 1, 0.5 or 0, with row 0 at the high-y edge. Value 4 is row 1,
  // column 1, so both factors are 0.5 and the block is centred.
  const int a = static_cast<int>(t.alignment);
  const float fx = (a % 3) * 0.5f;
  const float fy = 1.f - (a / 3) * 0.5f;
  *widest = 0.f;
  for (const auto& l : lines) *widest = std::max(*widest, l.width);
  *lineCount = static_cast<int>(lines.size());
  const float blockH = lh * static_cast<float>(lines.size());
  // Spare height is shared out by fy. For r.y = 0, a height of 100, a block of 40 and fy = 0.5,
  // top is 0 + 40 + 60 * 0.5 = 70 and the block spans 30 to 70. A block taller than its frame
  // makes the spare height negative and sticks out.
  const float top = r.y + blockH + (r.height - blockH) * fy;
  return {r.x + (r.width - *widest) * fx, top - blockH, *widest, blockH};
}

Rect ScreenBounds(const engine::ui::NodeFrame& f, const Rect& local) {
  return engine::ui::TransformRect(f.toScreen, local);
}

bool Overlap(const Rect& a, const Rect& b, float slack) {
  // Boxes must share more than slack on both axes to count. Spans 0 to 10 and 9 to 20 share 1, so
  // with a slack of 1 the test 9 + 1 < 10 is false and they are taken as merely touching.
  return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
         b.y + slack < a.y + a.height;
}

class ViewLayout : public TemplateWorld, public ::testing::WithParamInterface<glm::ivec2> {
 protected:
  void SetUp() override {
    // Must precede the base SetUp, which builds a world for whatever size screen holds at that
    // moment.
    screen = GetParam();
    TemplateWorld::SetUp();
  }
};

// On each screen: every text fits its box, no two texts of a view overlap, and
// nothing drawn leaves the screen (content clipped by a scroll view aside).
TEST_P(ViewLayout, TextsFitAndNothingLeavesTheScreen) {
  for (const std::string& path : ViewTemplates()) {
    SCOPED_TRACE(path);
    GameObject* root = Build(path);
    ASSERT_NE(root, nullptr);
    Step();  // fonts load on first use; layout groups settle
    const float scale = engine::ui::ScaleRatio({640.f, 1136.f}, screen);
    // One and a half design units, expressed in pixels of this screen. At 1080x1920 the scale is
    // 1.6875, so the tolerance is about 2.5 pixels.
    const float tol = 1.5f * scale;
    // The screen grown by the tolerance on all four sides: 640x1136 becomes -1.5 to 641.5 across
    // and -1.5 to 1137.5 up.
    const Rect screenRect{-tol, -tol, static_cast<float>(screen.x) + 2 * tol, static_cast<float>(screen.y) + 2 * tol};
    struct Drawn {
      std::string path;
      Rect box;
    };
    std::vector<Drawn> texts;
    engine::ui::WalkCanvas(root, false, [&](GameObject& obj, const engine::ui::NodeFrame& f) {
      if (f.clipped || f.local.width <= 0.f || f.local.height <= 0.f || f.toScreen.Degenerate()) return true;
      const std::string where = engine::ui::PathFrom(root, &obj);
      for (const auto& c : obj.components()) {
        auto* g = dynamic_cast<engine::ui::Graphic*>(c.get());
        // Disabled or fully transparent graphics draw nothing, so their place doesn't matter. The
        // loop goes on to the object's other components.
        if (!g || !g->enabled() || g->color.w <= 0.f) continue;
        auto* text = dynamic_cast<engine::ui::Text*>(g);
        Rect box = ScreenBounds(f, f.local);
        if (text) {
          // A text without characters or font has no glyph block, so it skips the fit, overlap and
          // screen checks alike.
          if (text->text().empty() || !text->font()) continue;
          int lines = 0;
          float widest = 0.f;
          // The fit is measured in the frame's own units, before scaling to the screen, with half
          // a unit allowed for rounding.
          const Rect block = TextBlock(*text, f.local, &lines, &widest);
          EXPECT_LE(widest, f.local.width + 0.5f) << where << ": \"" << text->text() << "\" is wider than its box";
          EXPECT_LE(block.height, f.local.height + 0.5f)
              << where << ": \"" << text->text() << "\" needs " << lines << " line(s), more than its box holds";
          // From here the text is judged by its glyphs instead of its frame, so a generous frame
          // may reach past the screen edge as long as the letters don't.
          box = ScreenBounds(f, block);
          // Rotated texts (the wheel's slots) are judged by their slots, not by their bounds.
          if (f.toScreen.x.y == 0.f && f.toScreen.y.x == 0.f) texts.push_back({where, box});
        }
        EXPECT_TRUE(box.x >= screenRect.x && box.y >= screenRect.y &&
                    box.x + box.width <= screenRect.x + screenRect.width &&
                    box.y + box.height <= screenRect.y + screenRect.height)
            << where << " leaves the " << screen.x << "x" << screen.y << " screen: [" << box.x << ", " << box.y << ", "
            << box.width << ", " << box.height << "]";
      }
      return true;
    });
    // The inner index starts after the outer one, so each pair is compared once and no text with
    // itself. The slack equals one design unit in pixels.
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(Overlap(texts[i].box, texts[j].box, scale))
            << texts[i].path << " and " << texts[j].path << " overlap on " << screen.x << "x" << screen.y;
    world().DestroyImmediate(root);
  }
}

// On 1536x2048 the height limits the scale (2048 / 1136 is about 1.80, against 1536 / 640 = 2.4),
// which leaves spare width at the sides. The two phone sizes have almost the design's proportions.
INSTANTIATE_TEST_SUITE_P(Screens, ViewLayout,
                         ::testing::Values(glm::ivec2{640, 1136}, glm::ivec2{1080, 1920}, glm::ivec2{1536, 2048}),
                         [](const auto& info) {
                           // Test name suffixes may hold only letters, digits and underscores, so
                           // the sizes are joined with a plain x.
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

// Uses EXPECT because ASSERT can't be used in a function that returns a value. A missing widget is
// recorded by name and null goes back to the caller.
GameObject* Find(GameObject* root, const char* name) {
  GameObject* o = root->FindInDescendants(name);
  EXPECT_NE(o, nullptr) << "no " << name << " under " << root->name();
  return o;
}

// What other code looks up in the templates by name.
TEST_F(ViewTemplatesTest, TheMarkersClipsAndRowsOthersRelyOnAreThere) {
  GameObject* home = Build("UI/HomeView");
  EXPECT_EQ(Find(home, "RP")->parent(), Find(home, "Btn_StartGame")) << "the tutorial's start-button marker";

  GameObject* hud = Build("UI/BattleView");
  EXPECT_EQ(Find(hud, "RP_SI")->parent(), Find(hud, "SwitchItem"));
  EXPECT_EQ(Find(hud, "RP_CI")->parent(), Find(hud, "img_CombatItem"));
  EXPECT_EQ(Find(hud, "box_Hearts")->childCount(), 5u) << "five hearts";
  auto* reload = Find(hud, "Reload")->GetComponent<engine::Animator>();
  ASSERT_NE(reload, nullptr);
  ASSERT_NE(reload->FindState("AmmoClip"), nullptr);
  EXPECT_FLOAT_EQ(reload->FindState("AmmoClip")->length, 2.f) << "one reload plays the indicator once at speed 1/2 s";
  auto* banner = Find(hud, "goAnimation")->GetComponent<engine::Animation>();
  ASSERT_NE(banner, nullptr);
  EXPECT_NE(banner->FindClip("ani_killhead"), nullptr);
  EXPECT_FALSE(banner->playAutomatically) << "the banner waits for a headshot";

  GameObject* number = Build("UI/Render/HPHUDRender");
  ASSERT_NE(Find(number, "goAnimation")->GetComponent<engine::Animation>(), nullptr);
  EXPECT_NE(Find(number, "goAnimation")->GetComponent<engine::Animation>()->FindClip("ani_Hit"), nullptr);

  GameObject* guide = Build("UI/GameGuideView");
  auto* mask = Find(guide, "img_mask")->GetComponent<engine::ui::Image>();
  ASSERT_TRUE(mask && mask->material());
  EXPECT_EQ(mask->material()->shader, engine::ui::kCircleHoleMaskShader);
  EXPECT_TRUE(mask->material()->HasProperty("_Center") && mask->material()->HasProperty("_Radius"));
  for (const char* passive : {"txt_Guide", "img_1", "img_2"})
    for (auto* g : Find(guide, passive)->GetComponentsInChildren<engine::ui::Graphic>(true))
      EXPECT_FALSE(g->raycastTarget) << passive << " must let drags reach the aiming pad";

  // Each switch: the sliding knob first, then the on and off looks.
  GameObject* settings = Build("UI/SettingView");
  for (const char* knob : {"knob_Sound", "knob_Vibrate"}) {
    GameObject* k = Find(settings, knob);
    // Stops the test before GetChild(0) is used on a switch with too few children. The knob is
    // found by position and the two looks by name, so only the knob's place in the order is fixed.
    ASSERT_GE(k->childCount(), 3u);
    EXPECT_EQ(k->GetChild(0)->name(), "knob");
    EXPECT_NE(k->FindChild("img_Open"), nullptr);
    EXPECT_NE(k->FindChild("img_Close"), nullptr);
  }

  // Two pack sizes per combat item, each with a quantity and a price; the big pack
  // never costs more per item than the small one.
  GameObject* shop = Build("UI/ItemShopView");
  std::map<int, std::vector<const holdout::ItemShopRender*>> packs;
  for (auto* offer : shop->GetComponentsInChildren<holdout::ItemShopRender>(true)) {
    // Grouped by item, so the pairs can be compared whatever order the rows have in the template.
    packs[offer->itemID].push_back(offer);
    EXPECT_GT(offer->quantity, 0);
    EXPECT_GT(offer->price, 0);
    EXPECT_NE(offer->gameObject()->GetComponent<engine::ui::Graphic>(), nullptr) << "a tap on the row must land on it";
  }
  std::vector<int> items;
  for (const auto& [id, offers] : packs) {
    items.push_back(id);
    ASSERT_EQ(offers.size(), 2u) << id;
    // With equal quantities offers[1] is taken as the small pack and offers[0] as the big one, and
    // the strict comparison below then reports the pair.
    const auto* small = offers[0]->quantity < offers[1]->quantity ? offers[0] : offers[1];
    const auto* big = small == offers[0] ? offers[1] : offers[0];
    EXPECT_LT(small->quantity, big->quantity) << id;
    // Compares price per item by cross-multiplying, which avoids the rounding of integer division.
    // For 3 at 30 and 10 at 90 it checks 90 * 3 = 270 against 30 * 10 = 300 and passes.
    EXPECT_LE(big->price * small->quantity, small->price * big->quantity) << id;
  }
  // The map hands out its keys in ascending order, so this one comparison catches a missing item
  // as well as an extra one.
  EXPECT_EQ(items, (std::vector<int>{210100, 210200, 210300}));

  GameObject* wheel = Build("UI/LotteryView");
  GameObject* slots = Find(wheel, "box_Wheel");
  ASSERT_EQ(slots->childCount(), 8u);
  for (int k = 0; k < 8; ++k) {
    GameObject* slot = slots->GetChild(k);
    // Ties the child index to the name, so finding a slot by position and finding it by name give
    // the same object.
    EXPECT_EQ(slot->name(), "box_Item" + std::to_string(k));
    ASSERT_EQ(slot->childCount(), 2u);
    EXPECT_NE(slot->GetChild(0)->GetComponent<engine::ui::Text>(), nullptr) << "child 0 is the slot's text";
    EXPECT_NE(slot->GetChild(1)->GetComponent<engine::ui::Image>(), nullptr) << "child 1 is its icon";
  }
}

// Turning the board into slot k's angle range brings slot k under the pointer.
TEST_F(ViewTemplatesTest, WheelSlotsLineUpWithTheirAngles) {
  GameObject* wheel = Build("UI/LotteryView");
  GameObject* board = Find(wheel, "img_Board");
  // Pointer and hub are read once, before the board is turned, and serve as the fixed reference
  // for all angles.
  const vec2 pointer = engine::ui::ScreenCenter(Find(wheel, "img_knob"));
  const vec2 hub = engine::ui::ScreenCenter(board);
  for (int k = 0; k < 8; ++k) {
    // Each slot owns 45 degrees, counted down from a full turn: slot 0 has 315 to 360, slot 1 has
    // 270 to 315 and slot 7 has 0 to 45.
    const float from = 360.f - 45.f * (k + 1), to = 360.f - 45.f * k;
    // Probes the middle and 3 degrees inside either edge, so for slot 1 the angles are 273, 292.5
    // and 312. Exactly on an edge two slots would be about equally near.
    for (float angle : {from + 3.f, (from + to) / 2.f, to - 3.f}) {
      // 5040 degrees is 14 full turns, so the board must end up facing the same way as with the
      // bare angle.
      board->transform().localEulerAngles = {0.f, 0.f, angle + 5040.f};
      // The angle is written straight to the transform, so the rect is marked dirty before the
      // slots' screen centres are read again.
      board->AddRectTransform().MarkDirty();
      // The slot nearest the pointer's direction is slot k.
      int nearest = -1;
      // Below the lowest possible cosine, -1, so the first slot is always accepted as the starting
      // candidate.
      float best = -2.f;
      for (int s = 0; s < 8; ++s) {
        const vec2 d = engine::ui::ScreenCenter(Find(wheel, ("box_Item" + std::to_string(s)).c_str())) - hub;
        // The dot product of unit vectors is the cosine of the angle between them. The largest
        // value is the smallest angle, whatever the distance of the slot or pointer from the hub.
        const float c = glm::dot(glm::normalize(d), glm::normalize(pointer - hub));
        if (c > best) best = c, nearest = s;
      }
      EXPECT_EQ(nearest, k) << "board at " << angle << " degrees";
    }
  }
}

// A content x of W/2 - k(cell + spacing) puts card k's gun at the card frame's centre.
TEST_F(ViewTemplatesTest, ArmoryCardsSnapToTheCardFrame) {
  GameObject* armory = Build("UI/ArmoryView");
  GameObject* list = Find(armory, "NowGet");
  GameObject* content = Find(armory, "ListFather");
  auto* grid = content->GetComponent<engine::ui::GridLayoutGroup>();
  ASSERT_NE(grid, nullptr);
  std::vector<GameObject*> cards;
  // The cards are added under the grid here, so their spacing comes from the layout group and not
  // from positions set by the test.
  for (int i = 0; i < 4; ++i) cards.push_back(engine::Instantiate("UI/Render/ArmoryCard", content));
  const float w = engine::ui::LayoutRect(list).width;
  const vec2 frame = engine::ui::ScreenCenter(Find(armory, "img_Card"));
  // Kept and written back with each new x, so only the horizontal scroll position changes.
  const float y = engine::ui::LocalPosition(content).y;
  for (int k = 0; k < 4; ++k) {
    // Each card moves the content left by one cell plus one gap. With a list 600 wide, cells of
    // 300 and a spacing of 20, cards 0, 1 and 2 give x = 300, -20 and -340.
    engine::ui::SetLocalPosition(content, {w / 2.f - static_cast<float>(k) * (grid->cellSize.x + grid->spacing.x), y});
    const vec2 gun = engine::ui::ScreenCenter(cards[k]->FindChild("img_Gun"));
    EXPECT_NEAR(gun.x, frame.x, 0.5f) << "card " << k;
    EXPECT_NEAR(gun.y, frame.y, 0.5f) << "card " << k;
  }
}

}  // namespace
