// Aiming in a battle through the real aiming pad: the front sight kept in its box,
// the yaw of the rig and the camera pivot, the pitch of the camera and the gun rig,
// the fire-held flag, and the placements that undo it all.
#include "battle_fixture.h"

namespace {

using holdout::BattleView;
using engine::PointerAction;
using engine::vec2;

class Aiming : public holdout::testing::AimingBattle {
 protected:
};

TEST_F(Aiming, TheSightStopsAtTheEdgeOfItsBoxAndTheViewWithIt) {
  const vec2 start = BeginDrag();
  EXPECT_EQ(Sight(), (vec2{0, 0})) << "the drag measures from where it began";
  EXPECT_FLOAT_EQ(PivotYaw(), yaw0);

  // Steps of the pointer, and where the sight and the view are after each.
  struct Step {
    vec2 to;  // pointer, from the drag's start
    vec2 sight;
    float yaw;    // from the placement's
    float pitch;  // from the placement's
  };
  const Step steps[] = {
      {{100, 0}, {100, 0}, 5.f, 0.f},              // +100 in x: five degrees right
      {{250, 0}, {200, 0}, 10.f, 0.f},             // +150 more: to the edge, five more
      {{400, 0}, {200, 0}, 10.f, 0.f},             // past the edge: nothing
      {{400, 250}, {200, 250}, 10.f, -12.5f},      // +250 in y: the camera tilts up 12.5
      {{400, 600}, {200, 250}, 10.f, -12.5f},      // past the top edge: nothing
      {{-300, 600}, {-200, 250}, -10.f, -12.5f},   // all the way left: ten degrees left of the placement
      {{-300, -400}, {-200, -250}, -10.f, 12.5f},  // all the way down
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "pointer at " << s.to.x << "," << s.to.y);
    Pointer(PointerAction::Move, start + s.to);
    EXPECT_EQ(Sight(), s.sight);
    EXPECT_NEAR(PivotYaw(), yaw0 + s.yaw, 1e-4f);
    EXPECT_NEAR(RigYaw(), yaw0 + s.yaw, 1e-4f) << "the rig turns with the pivot";
    EXPECT_NEAR(CameraPitch(), pitch0 + s.pitch, 1e-4f);
    EXPECT_NEAR(GunPitch(), s.sight.y / 1136.f * -50.f, 1e-4f);
  }
  EXPECT_NEAR(GunPitch(), 11.0035f, 1e-3f) << "the gun tilts with the sight's height, at most about 11 degrees";

  // A step without movement changes nothing.
  const float yaw = PivotYaw(), pitch = CameraPitch();
  Pointer(PointerAction::Move, start + vec2{-300, -400});
  EXPECT_FLOAT_EQ(PivotYaw(), yaw);
  EXPECT_FLOAT_EQ(CameraPitch(), pitch);
  Pointer(PointerAction::Up, start + vec2{-300, -400});
}

TEST_F(Aiming, ANewDragDoesNotJumpTheView) {
  const vec2 start = BeginDrag();
  Pointer(PointerAction::Move, start + vec2{60, 40});
  Pointer(PointerAction::Up, start + vec2{60, 40});
  const vec2 sight = Sight();
  const float yaw = PivotYaw(), pitch = CameraPitch();
  // The next drag begins far from where the last one ended.
  const vec2 again = BeginDrag();
  EXPECT_EQ(Sight(), sight);
  EXPECT_FLOAT_EQ(PivotYaw(), yaw);
  EXPECT_FLOAT_EQ(CameraPitch(), pitch);
  Pointer(PointerAction::Move, again + vec2{-20, 0});
  EXPECT_EQ(Sight(), (sight + vec2{-20, 0}));
  EXPECT_NEAR(PivotYaw(), yaw - 1.f, 1e-4f);
}

TEST_F(Aiming, PressAndReleaseSetTheFireHeldFlag) {
  EXPECT_FALSE(gm->IsAiming());
  Pointer(PointerAction::Down, PadCentre());
  EXPECT_TRUE(gm->IsAiming());
  Pointer(PointerAction::Up, PadCentre());
  EXPECT_FALSE(gm->IsAiming());
  // A new battle binds the pad again without stacking: one press, one flag change.
  Pointer(PointerAction::Down, PadCentre());
  gm->BackToHomeView();
  EXPECT_TRUE(gm->IsAiming()) << "the flag stays as the last press left it";
  StartPlainChapter(2);
  Pointer(PointerAction::Up, PadCentre());
  EXPECT_FALSE(gm->IsAiming());
}

TEST_F(Aiming, HomeAndBackRestoreTheMapsOwnPlacement) {
  const vec2 start = BeginDrag();
  Pointer(PointerAction::Move, start + vec2{150, -200});
  Pointer(PointerAction::Up, start + vec2{150, -200});
  ASSERT_NE(PivotYaw(), yaw0);
  const engine::vec3 battlePivot = gm->battleScene_Camera_Pos;

  gm->BackToHomeView();
  EXPECT_FLOAT_EQ(PivotYaw(), yaw0);
  EXPECT_FLOAT_EQ(RigYaw(), yaw0);
  EXPECT_FLOAT_EQ(CameraPitch(), gm->startScene_Camera_Rot_X);
  EXPECT_EQ(gm->cameraParent->transform().localPosition, gm->startScene_Camera_Pos);

  StartPlainChapter(2);
  EXPECT_FLOAT_EQ(PivotYaw(), yaw0);
  EXPECT_FLOAT_EQ(CameraPitch(), pitch0);
  EXPECT_EQ(Sight(), (vec2{0, 0}));
  EXPECT_EQ(gm->cameraParent->transform().localPosition, battlePivot);
  // The rig stands at the pivot, shifted 0.2 left, 1.4 down and 0.2 ahead along its own axes.
  const engine::vec3 rig = gm->player->transform().position();
  const engine::vec3 expected =
      battlePivot + gm->player->transform().rotation() * holdout::GameManager::kBattleRigOffset;
  EXPECT_NEAR(rig.x, expected.x, 1e-5f);
  EXPECT_NEAR(rig.y, expected.y, 1e-5f);
  EXPECT_NEAR(rig.z, expected.z, 1e-5f);
}

}  // namespace
