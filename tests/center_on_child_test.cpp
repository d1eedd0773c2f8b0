// The snap-to-centre list on a scroll view of its own: the snap positions, the closest
// search and its ties, the glide, drags through the event system, the centre event,
// and the error lines when the scroll view or its grid is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "meta/CenterOnChild.h"
#include "ui_fixture.h"

namespace {

using engine::GameObject;
using engine::vec2;
using holdout::CenterOnChild;
namespace ui = engine::ui;

class SnapList : public holdout::testing::UiTest {
 protected:
  // A scroll view `width` wide, pivot and content anchored at its left edge, whose grid
  // has cells `cell` wide `spacing` apart and a left padding of minus half a cell, so
  // that card k's centre sits at content x + k * (cell + spacing).
  void Build(float width, float cell, float spacing, int cards, bool grid = true, bool scroll = true) {
    GameObject* canvas = MakeCanvas();
    view = Widget("List", canvas, {-width / 2.f, 0.f}, {width, 200.f});
    view->rectTransform()->SetPivot({0.f, 0.5f});
    view->AddComponent<ui::Image>();
    content = Widget("Content", view, {width / 2.f, 0.f}, {0.f, 40.f}, {0.f, 0.5f}, {0.f, 0.5f});
    content->rectTransform()->SetPivot({0.f, 0.5f});
    if (grid) {
      auto* g = content->AddComponent<ui::GridLayoutGroup>();
      g->cellSize = {cell, 40.f};
      g->spacing = {spacing, 0.f};
      g->padding.left = -cell / 2.f;
      g->constraint = ui::GridLayoutGroup::Constraint::FixedRowCount;
      g->constraintCount = 1;
    }
    for (int k = 0; k < cards; ++k) ImageWidget("Card" + std::to_string(k), content, {0.f, 0.f}, {cell, 40.f});
    if (scroll) {
      scrollRect = view->AddComponent<ui::ScrollRect>();
      scrollRect->content = content;
      scrollRect->vertical = false;
    }
    snap = view->AddComponent<CenterOnChild>();
    snap->SetCardCount([this] { return cardCount; });
    cardCount = cards;
    snap->AddOnCenter([this] { ++centred; });
    Step();  // Start computes the positions
  }
  float ContentX() { return ui::LocalPosition(content).x; }
  void SetContentX(float x) { ui::SetLocalPosition(content, {x, ui::LocalPosition(content).y}); }
  // Ends a drag with the content at x, as the event system would.
  void ReleaseAt(float x) {
    SetContentX(x);
    ui::PointerEventData e;
    snap->OnEndDrag(e);
  }

  GameObject* view = nullptr;
  GameObject* content = nullptr;
  ui::ScrollRect* scrollRect = nullptr;
  CenterOnChild* snap = nullptr;
  int cardCount = 0;
  int centred = 0;
};

TEST_F(SnapList, PositionsStepOneCellAndSpacingLeftFromTheMiddle) {
  Build(600.f, 200.f, 20.f, 3);
  EXPECT_EQ(snap->_childrenPos, (std::vector<float>{300.f, 80.f, -140.f}));
  EXPECT_EQ(scrollRect->movementType, ui::ScrollRect::MovementType::Unrestricted);
  EXPECT_FALSE(scrollRect->inertia) << "coasting after a release would pull against the glide";

  cardCount = 0;
  snap->Refrish();
  EXPECT_EQ(snap->_childrenPos, (std::vector<float>{300.f})) << "no cards still leave the middle";

  cardCount = 5;
  EXPECT_EQ(snap->_childrenPos.size(), 1u) << "a new card count waits for the next Refrish";
  snap->Refrish();
  EXPECT_EQ(snap->_childrenPos, (std::vector<float>{300.f, 80.f, -140.f, -360.f, -580.f}));
}

TEST_F(SnapList, ReleaseTargetsTheNearestCardAndTiesGoToTheLowerIndex) {
  Build(600.f, 200.f, 20.f, 3);
  struct Case {
    float releasedAt;
    int index;
    float target;
  };
  const Case cases[] = {
      {190.f, 0, 300.f},    // 110 from both 300 and 80
      {-30.f, 1, 80.f},     // 110 from both 80 and -140
      {189.f, 1, 80.f},     // just past the middle of the first gap
      {300.f, 0, 300.f},    // already there
      {5000.f, 0, 300.f},   // far before the first card
      {-5000.f, 2, -140.f}  // far beyond the last card
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releasedAt);
    ReleaseAt(c.releasedAt);
    EXPECT_EQ(snap->NowIndex, c.index);
    EXPECT_TRUE(snap->centering());
    EXPECT_EQ(snap->targetPos(), c.target);
  }
}

TEST_F(SnapList, GlideClosesFifteenPercentPerFrameAndStopsAtTheCard) {
  Build(600.f, 200.f, 20.f, 3);
  ReleaseAt(190.f);
  Step();
  EXPECT_NEAR(ContentX(), 190.f + 110.f * 0.15f, 1e-3f) << "speed 9 at 60 Hz closes 15% a frame";
  int frames = 1;
  while (snap->centering() && frames < 600) {
    Step();
    ++frames;
  }
  EXPECT_FALSE(snap->centering());
  EXPECT_NEAR(ContentX(), 300.f, 0.01f);
  EXPECT_LT(frames, 90) << "the glide settles within a second and a half";
  const float settled = ContentX();
  Step(10);
  EXPECT_EQ(ContentX(), settled) << "an idle list stays put";

  snap->centerSpeed = 120.f;  // speed times the frame time clamps at 1: one jump
  ReleaseAt(-1000.f);
  Step();
  EXPECT_NEAR(ContentX(), -140.f, 1e-3f);
}

TEST_F(SnapList, DraggingStopsTheGlideAndTheFingerAloneMovesTheList) {
  Build(600.f, 200.f, 20.f, 3);
  ReleaseAt(190.f);
  ASSERT_TRUE(snap->centering());
  ui::PointerEventData e;
  snap->OnDrag(e);
  EXPECT_FALSE(snap->centering());
  const float x = ContentX();
  Step(5);
  EXPECT_EQ(ContentX(), x);
}

TEST_F(SnapList, AFingerSwipeThroughTheEventSystemSnapsToACard) {
  Build(600.f, 200.f, 20.f, 3);
  const vec2 start = ui::ScreenCenter(view);
  Press(start);
  Step();
  for (int i = 1; i <= 10; ++i) {
    Move(start + vec2(-25.f * static_cast<float>(i), 0.f));
    Step();
  }
  EXPECT_EQ(centred, 0) << "nothing is chosen while the finger is down";
  EXPECT_LT(ContentX(), 100.f) << "the content followed the finger";
  Release(start + vec2(-250.f, 0.f));
  Step();
  EXPECT_EQ(centred, 1) << "the release chooses once, as the glide starts";
  EXPECT_EQ(snap->NowIndex, 1);
  Step(120);
  EXPECT_NEAR(ContentX(), 80.f, 0.01f);

  // Card 1's centre now stands in the middle of the view.
  const float middle = ui::ScreenCenter(view).x;
  EXPECT_NEAR(ui::ScreenCenter(content->GetChild(1)).x, middle, 0.5f);
}

TEST_F(SnapList, TheCentreEventFiresForEveryChoiceEvenTheSameCard) {
  Build(600.f, 200.f, 20.f, 3);
  snap->FindClosestPos(80.f);
  snap->FindClosestPos(80.f);
  snap->GoBack(81.f);
  EXPECT_EQ(centred, 3);
  EXPECT_EQ(snap->NowIndex, 1);

  int other = 0;
  const int id = snap->AddOnCenter([&other] { ++other; });
  snap->FindClosestPos(300.f);
  snap->RemoveOnCenter(id);
  snap->FindClosestPos(300.f);
  EXPECT_EQ(other, 1) << "a removed handler hears nothing more";
  EXPECT_EQ(centred, 5);
}

TEST_F(SnapList, AMissingGridOrScrollViewIsLoggedAndLeavesNoPositions) {
  struct Case {
    bool grid, scroll;
    const char* logged;
  };
  for (const Case& c : {Case{false, true, "GridLayoutGroup"}, Case{true, false, "no ScrollRect"}}) {
    SCOPED_TRACE(c.logged);
    Restart();
    engine::Log::ClearCapture();
    centred = 0;
    Build(600.f, 200.f, 20.f, 3, c.grid, c.scroll);
    const auto lines = engine::Log::Captured();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find("CenterOnChild") != std::string::npos && l.find("List") != std::string::npos &&
             l.find(c.logged) != std::string::npos;
    })) << "the line names the component, its object and what is missing";
    EXPECT_TRUE(snap->_childrenPos.empty());
    snap->NowIndex = 2;
    EXPECT_EQ(snap->FindClosestPos(123.f), 0.f);
    EXPECT_EQ(snap->NowIndex, 0);
    EXPECT_EQ(centred, 1);
  }
}

}  // namespace
