#pragma once
// Shared fixture of the UI tests: a canvas on a chosen screen, widgets placed by
// hand, and pointer input queued through the World's input as the platform would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "test_world.h"

namespace holdout::testing {

using engine::GameObject;
using engine::Rect;
using engine::vec2;
using engine::vec4;

class UiTest : public TestWorld {
 protected:
  GameObject* MakeCanvas(glm::ivec2 screen = {640, 1136}) {
    world().input().SetScreenSize(screen);
    GameObject* root = world().CreateObject("UIRoot");
    root->AddComponent<engine::ui::Canvas>();
    return root;
  }

  // A widget anchored at its parent's centre (or stretched between `amin` and `amax`).
  GameObject* Widget(const std::string& name, GameObject* parent, vec2 pos, vec2 size, vec2 amin = {0.5f, 0.5f},
                     vec2 amax = {0.5f, 0.5f}) {
    GameObject* o = world().CreateObject(name, parent);
    engine::RectTransform& rt = o->AddRectTransform();
    rt.SetAnchors(amin, amax);
    rt.SetAnchoredPosition(pos);
    rt.SetSizeDelta(size);
    return o;
  }

  engine::ui::Image* ImageWidget(const std::string& name, GameObject* parent, vec2 pos, vec2 size) {
    return Widget(name, parent, pos, size)->AddComponent<engine::ui::Image>();
  }

  void Press(vec2 p) { world().input().QueuePointer(engine::PointerAction::Down, p); }
  void Move(vec2 p) { world().input().QueuePointer(engine::PointerAction::Move, p); }
  void Release(vec2 p) { world().input().QueuePointer(engine::PointerAction::Up, p); }
  void Tap(vec2 p) {
    Press(p);
    Release(p);
    Step();
  }
};

inline void ExpectRectNear(const Rect& got, const Rect& want, float tol = 0.01f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.width, want.width, tol);
  EXPECT_NEAR(got.height, want.height, tol);
}

}  // namespace holdout::testing
