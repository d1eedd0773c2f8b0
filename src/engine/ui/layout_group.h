#pragma once
// Layout groups place the active children of their object (grid, row, column);
// ContentSizeFitter sizes its object to the preferred size of its group or text.
// The canvas layout walk runs them, and only when their inputs changed (their own
// size, settings, or a child's activity or rect). They set the children's anchors,
// anchored position and size; callers must not fight them over those fields.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_types.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class LayoutGroup : public UiComponent, public ILayoutElement {
 public:
  unsigned uiRole() const override { return kLayoutGroup; }
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void Configure(const nlohmann::json& settings) override;
  // Called by the layout walk with the group's own rectangle (own frame).
  void LayoutIfChanged(const Rect& local);
  // Forces the next walk to lay out again.
  void SetDirty() { signature_ = 0; }
  int layoutRuns() const { return runs_; }

 protected:
  std::vector<GameObject*> LayoutChildren() const;
  virtual void Arrange(const Rect& local) = 0;
  virtual std::uint64_t SettingsHash() const = 0;
  // Places a child's rectangle given in the group's own frame.
  static void PlaceChild(GameObject& child, const Rect& groupLocal, const Rect& cell);

 private:
  std::uint64_t Signature(const Rect& local) const;
  std::uint64_t signature_ = 0;
  int runs_ = 0;
};

class GridLayoutGroup final : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  vec2 cellSize{100.f, 100.f};
  vec2 spacing{0.f, 0.f};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void Configure(const nlohmann::json& settings) override;
  vec2 PreferredSize() override;
  // Columns and rows for `count` cells in a rectangle of `width` x `height`.
  glm::ivec2 GridShape(int count, float width, float height) const;

 protected:
  void Arrange(const Rect& local) override;
  std::uint64_t SettingsHash() const override;
};

// A row (horizontal) or column (vertical) of children.
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.f;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = false, childForceExpandHeight = false;

  void Configure(const nlohmann::json& settings) override;
  vec2 PreferredSize() override;

 protected:
  explicit LinearLayoutGroup(bool horizontal) : horizontal_(horizontal) {}
  void Arrange(const Rect& local) override;
  std::uint64_t SettingsHash() const override;

 private:
  bool horizontal_;
};

class HorizontalLayoutGroup final : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(true) {}
};

class VerticalLayoutGroup final : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(false) {}
};

class ContentSizeFitter final : public UiComponent {
 public:
  unsigned uiRole() const override { return kSizeFitter; }
  enum class Fit { Unconstrained, PreferredSize };
  Fit horizontalFit = Fit::Unconstrained;
  Fit verticalFit = Fit::Unconstrained;

  void Configure(const nlohmann::json& settings) override;
  // Called by the layout walk before the object's own rectangle is computed.
  void Fit(GameObject& self, const Rect& parentLocal);
};

// What a child would like to be: its ILayoutElement's answer, else its current size.
vec2 PreferredSizeOf(GameObject& obj);

}  // namespace engine::ui
