#pragma once
// UIManager: the component on the UI root, exactly one per World. When the root is
// created it becomes Instance and works out scaleRatio, the screen pixels per
// layout unit (the narrower side of the screen fits the design size), logging
// "scaleRatio: <value>"; the root's Canvas maps layout units by the same rule.
// Init() creates every view once, in a fixed order, from the creators the ui and
// meta modules registered by view name (meta sits above ui, so ui cannot name its
// classes), and then the late views (screens outside the start-up order that must
// still exist before anything opens them). Views live until the World goes;
// Instance is cleared at teardown.
//
// Template settings: "designWidth" (640), "designHeight" (1136); the field
// eventSystem binds to the scene object that dispatches pointer events.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "engine/core/handle.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class IMetaScreens;

class UIManager final : public WidgetComponent {
 public:
  engine::ObjectRef eventSystem;
  float designWidth = 640.f;
  float designHeight = 1136.f;
  float designRatio = 0.f;
  float scaleRatio = 0.f;

  static UIManager* Instance();
  static void ResetInstance();

  // The views Init creates, first to last. Later views draw over earlier ones.
  static const std::vector<std::string>& CreationOrder();
  // Made after CreationOrder(), each hidden by its own Init: the lucky wheel and its
  // prize panel. They lie above the loading overlay in the tree, so each brings
  // itself to the front when shown, and the overlay does the same when it shows.
  static const std::vector<std::string>& LateCreationOrder();
  // A view's static Init, returning the view it made (its Instance).
  using ViewCreator = std::function<engine::Component*()>;
  // Process-wide, like component registration; a second creator for a name replaces the first.
  static void RegisterViewCreator(std::string viewName, ViewCreator create);
  static bool HasViewCreator(std::string_view viewName);

  // The meta screens' side of the ui; none until src/meta installs it.
  static void SetMetaScreens(IMetaScreens* screens);
  static IMetaScreens* MetaScreens();

  // Screen pixels per layout unit for a design size on a screen.
  static float ComputeScaleRatio(float designWidth, float designHeight, glm::ivec2 screen);

  // Creates the views in CreationOrder(), then LateCreationOrder(). Runs once; a
  // second call only logs.
  void Init();
  bool initialized() const { return initialized_; }

  struct CreatedView {
    std::string name;
    engine::Ref<engine::Component> view;
  };
  const std::vector<CreatedView>& createdViews() const { return created_; }

  void Configure(const nlohmann::json& settings) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void ComputeScale(glm::ivec2 screen);

  glm::ivec2 screen_{0, 0};
  bool initialized_ = false;
  std::vector<CreatedView> created_;
};

}  // namespace holdout
