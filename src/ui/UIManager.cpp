/*
 * Publishes the UI root's manager to the process, works out how many pixels a layout unit takes,
 * and builds the views from creators stored by name. Awake sets the shared reference and the first
 * ratio, Update recomputes the ratio when the screen size changes, and OnDestroy gives the
 * reference up. Init walks the two name lists, runs the matching creators and keeps the results
 * for the "views" dump. Creators must be registered before Init runs, and Configure must run
 * before Awake, which copies the design size to the canvas.
 */
#include "ui/UIManager.h"

#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_dump.h"

namespace holdout {
namespace {

engine::Ref<UIManager> ins_;
// A plain pointer that ResetInstance leaves alone, so it carries over from one World to the next;
// the installed object must outlive every use.
IMetaScreens* metaScreens_ = nullptr;

// Built on first use, so registration works whatever the order of static initialisation.
// std::less<> lets a string_view be looked up without making a string.
std::map<std::string, UIManager::ViewCreator, std::less<>>& Creators() {
  static std::map<std::string, UIManager::ViewCreator, std::less<>> creators;
  return creators;
}

// Shortest form with up to seven significant digits, as the log shows figures.
std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

}  // namespace

UIManager* UIManager::Instance() { return ins_.get(); }
void UIManager::ResetInstance() { ins_ = {}; }

const std::vector<std::string>& UIManager::CreationOrder() {
  static const std::vector<std::string> order = {
      "CurrencyView",     "PushLevelView",    "HomeView",         "BattleView",    "CheckinView",
      "TomorrowGiftView", "MilitaryRankView", "ArmoryView",       "MissionView",   "ItemShopView",
      "WinView",          "SettingView",      "TryGunView",       "GameGuideView", "CheckingView2",
      "ShowRewardView",   "HintView",         "ResurrectionView", "LoadingView"};
  return order;
}

const std::vector<std::string>& UIManager::LateCreationOrder() {
  static const std::vector<std::string> order = {"LotteryView", "LotteryRewardView"};
  return order;
}

void UIManager::RegisterViewCreator(std::string viewName, ViewCreator create) {
  Creators()[std::move(viewName)] = std::move(create);
}

bool UIManager::HasViewCreator(std::string_view viewName) { return Creators().count(viewName) > 0; }

void UIManager::SetMetaScreens(IMetaScreens* screens) { metaScreens_ = screens; }
IMetaScreens* UIManager::MetaScreens() { return metaScreens_; }

float UIManager::ComputeScaleRatio(float designW, float designH, glm::ivec2 screen) {
  const float designRatio = designW / designH;
  const float screenRatio = static_cast<float>(screen.x) / static_cast<float>(screen.y);
  // Takes the smaller of the two quotients, so the whole design fits. For 640x1136 on 1080x1920,
  // 0.5634 exceeds 0.5625 and the result is 1080 / 640 = 1.6875; on 1920x1080 the height decides,
  // 1080 / 1136 = 0.9507042.
  return designRatio > screenRatio ? static_cast<float>(screen.x) / designW : static_cast<float>(screen.y) / designH;
}

void UIManager::Configure(const nlohmann::json& settings) {
  designWidth = engine::json::Float(settings, "designWidth", designWidth);
  designHeight = engine::json::Float(settings, "designHeight", designHeight);
}

void UIManager::BindWidgets(Widgets& w) { w.Object("eventSystem", eventSystem); }

void UIManager::Awake() {
  ins_ = this;
  // The canvas draws the templates by the same design size, so what the views
  // lay out and what scaleRatio says about it agree.
  if (auto* canvas = gameObject()->GetComponent<engine::ui::Canvas>())
    canvas->referenceResolution = {designWidth, designHeight};
  ComputeScale(gameObject()->world().input().screenSize());
}

void UIManager::Update() {
  // A desktop window can change size; the ratio follows, as the canvas does.
  const glm::ivec2 screen = gameObject()->world().input().screenSize();
  if (screen != screen_) ComputeScale(screen);
}

void UIManager::OnDestroy() {
  // A newer manager may have taken the reference in its own Awake, and it must not be cleared by
  // the old one.
  if (ins_.get() == this) ins_ = {};
}

void UIManager::ComputeScale(glm::ivec2 screen) {
  // Stored even for an empty screen, so Update does not call again each frame while the size stays
  // the same.
  screen_ = screen;
  designRatio = designWidth / designHeight;
  // Avoids a division by zero and keeps the last good ratio until the window has an area again.
  if (screen.x <= 0 || screen.y <= 0) return;
  scaleRatio = ComputeScaleRatio(designWidth, designHeight, screen);
  engine::Log::Info("scaleRatio: " + FloatText(scaleRatio));
}

void UIManager::Init() {
  if (initialized_) {
    engine::Log::Error("UIManager.Init ran twice; the views already exist");
    return;
  }
  // Set before the creators run, so a creator that calls Init again is refused.
  initialized_ = true;
  for (const auto* order : {&CreationOrder(), &LateCreationOrder()})
    for (const std::string& name : *order) {
      auto it = Creators().find(name);
      if (it == Creators().end()) {
        engine::Log::Error("UIManager.Init: no view registered as " + name);
        continue;
      }
      created_.push_back({name, engine::Ref<engine::Component>(it->second())});
    }
  // Captures no manager pointer: the section asks Instance on each dump and yields an empty array
  // once there is none.
  gameObject()->world().RegisterDumpSection("views", [root = engine::ObjectRef(gameObject())] {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    UIManager* self = Instance();
    if (!self) return out;
    for (const CreatedView& v : self->created_) {
      nlohmann::ordered_json entry;
      entry["view"] = v.name;
      // A view that is gone still gets its entry, with an empty path and both flags false.
      engine::Component* c = v.view.get();
      engine::GameObject* obj = c ? c->gameObject() : nullptr;
      entry["path"] = obj ? engine::ui::PathFrom(root.get(), obj) : std::string();
      entry["activeSelf"] = obj && obj->activeSelf();
      entry["activeInHierarchy"] = obj && obj->activeInHierarchy();
      out.push_back(std::move(entry));
    }
    return out;
  });
}

}  // namespace holdout
