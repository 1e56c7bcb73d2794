#include <gtest/gtest.h>

#include <string>

#include "engine/app/engine.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_rig.h"
#include "game/input/camera_controller.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kDt = 1.0f / 60;

// The larger screen side is 2000 px and the in-game view size 20, so with
// movSpeed 2 one pixel of drag moves the target 0.02 world units. The target
// stays within x in [-10, 10].
class CameraControllerTest : public ::testing::Test {
 protected:
  CameraControllerTest() {
    engine::Screen::SetSize(1000, 2000);
    engine::Template rig("CameraRig", [this](GameObject& root) {
      main = root.CreateChild("Main")->AddComponent<engine::Camera>();
      main->SetTaggedMain(true);
      main->SetCullingMask(0b1011);
      cameraRig = root.AddComponent<engine::CameraRig>();
      controller = root.AddComponent<CameraController>();
      target = &root.CreateChild("Target")->transform();
      inGame = root.CreateChild("InGame")->AddComponent<engine::VirtualCamera>();
      inGame->SetOrthographicSize(20);
      inGame->SetFollow(target);
      expansion = root.CreateChild("Expansion")->AddComponent<engine::VirtualCamera>();
      aerial = root.CreateChild("Aerial")->AddComponent<engine::VirtualCamera>();
      cameraRig->SetTriggerCamera(CameraController::InGameTrigger, inGame);
      cameraRig->SetTriggerCamera(CameraController::ShowExpansionTrigger, expansion);
      cameraRig->SetTriggerCamera(CameraController::AerialTrigger, aerial);

      controller->cameraRig = cameraRig;
      controller->inGameCamera = inGame;
      controller->expansionCamera = expansion;
      controller->mainCamera = main;
      controller->cameraTarget = target;
      controller->movSpeed = 2;
      controller->swipeResistance = 6;  // 0.9 of the force left after each 1/60 s frame
      // The y limits are inverted, 99 as the minimum and -99 as the maximum. The move tests expect
      // y to end at 0, so a clamp that applied them to y would fail there.
      controller->cameraMinBounds = Vec2(-10, 99);
      controller->cameraMaxBounds = Vec2(10, -99);  // only x counts
    });
    engine.GetScene().Instantiate(rig);
    engine.Frame(kDt);  // the delta a glide decays by is the frame's
  }

  float X() const { return target->Position().x; }

  engine::Engine engine;
  engine::Camera* main = nullptr;
  engine::CameraRig* cameraRig = nullptr;
  CameraController* controller = nullptr;
  engine::Transform* target = nullptr;
  engine::VirtualCamera* inGame = nullptr;
  engine::VirtualCamera* expansion = nullptr;
  engine::VirtualCamera* aerial = nullptr;
};

struct MoveCase {
  const char* name;
  float startX;
  float pixels;
  float endX;
};

class CameraMove : public CameraControllerTest, public ::testing::WithParamInterface<MoveCase> {};

// The target starts at y 3 and z -4 and must end with both at 0: a move writes the whole position,
// even one of 0 pixels.
TEST_P(CameraMove, SlidesTheTargetAlongXWithinTheBounds) {
  target->SetPosition(Vec3(GetParam().startX, 3, -4));
  controller->Move(GetParam().pixels);
  EXPECT_NEAR(X(), GetParam().endX, 1e-5f);
  EXPECT_EQ(target->Position().y, 0.0f);
  EXPECT_EQ(target->Position().z, 0.0f);
}

// At 0.02 units a pixel, 100 pixels are worth 2 units: 9.5 + 2 = 11.5 is cut to 10, and -9 - 2 =
// -11 to -10.
INSTANTIATE_TEST_SUITE_P(Moves, CameraMove,
                         ::testing::Values(MoveCase{"Forward", 0, 100, 2}, MoveCase{"Back", 0, -100, -2},
                                           MoveCase{"ClampedAtMax", 9.5f, 100, 10}, MoveCase{"StaysAtMax", 10, 100, 10},
                                           MoveCase{"ClampedAtMin", -9, -100, -10}, MoveCase{"StillOnlyFlattens", 5, 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraControllerTest, WeakSwipeDoesNotGlide) {
  controller->Swipe(5);  // f = 0.05, f² = 0.0025 <= 0.01
  engine.Frame(kDt);
  EXPECT_EQ(X(), 0.0f);
  EXPECT_FALSE(controller->IsGliding());
}

TEST_F(CameraControllerTest, SwipeGlidesAtOnceAndDecaysUntilTheForceIsATenth) {
  controller->Swipe(20);  // f = 0.2, moving 2f per frame, then 0.9 f
  EXPECT_NEAR(X(), 0.4f, 1e-5f) << "the first step runs inside Swipe";
  engine.Frame(kDt);
  EXPECT_NEAR(X(), 0.76f, 1e-5f);
  // Steps while f > 0.1: 0.2, 0.18, 0.162, 0.1458, 0.13122, 0.118098, 0.1062882.
  for (int i = 0; i < 10; ++i) engine.Frame(kDt);
  // The seven forces add up to 1.0434062 and each moves the target by twice its value, about
  // 2.0868 in all. The next force, 0.0957, is under 0.1 and adds nothing; ten frames leave room to
  // show that.
  EXPECT_NEAR(X(), 2 * 1.0434062f, 1e-4f);
  EXPECT_FALSE(controller->IsGliding());
}

TEST_F(CameraControllerTest, NewSwipeReplacesTheGlideAndDragCatchesIt) {
  controller->Swipe(20);
  controller->Swipe(-20);  // replaces: net 0.4 - 0.4
  EXPECT_NEAR(X(), 0.0f, 1e-5f);
  engine.Frame(kDt);
  EXPECT_NEAR(X(), -0.36f, 1e-5f);
  // A drag of 0 pixels moves nothing itself, so this checks that Move ends a glide whatever the
  // distance.
  controller->Move(0);
  EXPECT_FALSE(controller->IsGliding());
  for (int i = 0; i < 5; ++i) engine.Frame(kDt);
  EXPECT_NEAR(X(), -0.36f, 1e-5f);
}

// The first step would reach 9.8 + 0.4 = 10.2 and is cut to 10. The glide goes on against the
// bound, and a swipe the other way takes its full 0.4 off at once.
TEST_F(CameraControllerTest, GlideAgainstABoundStaysClampedUntilItDecays) {
  target->SetPosition(Vec3(9.8f, 0, 0));
  controller->Swipe(20);
  EXPECT_EQ(X(), 10.0f);
  engine.Frame(kDt);
  EXPECT_TRUE(controller->IsGliding());
  controller->Swipe(-20);  // the way back is open at once
  EXPECT_NEAR(X(), 9.6f, 1e-5f);
}

// Without a lower limit, the decay would turn the force 0.2 into 0.2 - 3 x 0.2 = -0.4, a glide
// backwards. The first step does not depend on the frame length, so it is still 0.4.
TEST_F(CameraControllerTest, LongFrameEndsTheGlideInsteadOfReversingIt) {
  engine.Frame(0.5f);  // a hitch: 6 per second x 0.5 s would take away three times the force
  controller->Swipe(20);
  EXPECT_NEAR(X(), 0.4f, 1e-5f);
  for (int i = 0; i < 5; ++i) engine.Frame(0.5f);
  EXPECT_NEAR(X(), 0.4f, 1e-5f);
  EXPECT_FALSE(controller->IsGliding());
}

TEST_F(CameraControllerTest, CanMoveFalseBlocksDragsAndSwipesButNotARunningGlide) {
  controller->Swipe(20);
  controller->SetCanMove(false);
  engine.Frame(kDt);
  EXPECT_NEAR(X(), 0.76f, 1e-5f);
  controller->Move(-1000);
  controller->Swipe(-1000);
  EXPECT_NEAR(X(), 0.76f, 1e-5f);
  for (int i = 0; i < 10; ++i) engine.Frame(kDt);
  EXPECT_NEAR(X(), 2 * 1.0434062f, 1e-4f);
  controller->SetCanMove(true);
  controller->Move(-50);
  EXPECT_NEAR(X(), 2 * 1.0434062f - 1, 1e-4f);
}

TEST_F(CameraControllerTest, ModesFireRigTriggersAndTheCullingMaskRestores) {
  EXPECT_EQ(CameraController::Instance(), controller);
  controller->ShowAerialCamera();
  EXPECT_EQ(cameraRig->ActiveCamera(), aerial);
  controller->ShowTargetCamera(&main->transform());
  EXPECT_EQ(cameraRig->ActiveCamera(), expansion);
  EXPECT_EQ(expansion->Follow(), &main->transform());
  controller->ShowInGameCamera();
  EXPECT_EQ(cameraRig->ActiveTrigger(), "InGame");
  EXPECT_EQ(cameraRig->ActiveCamera(), inGame);

  controller->SetMainCullingMask(0b1);
  EXPECT_EQ(main->CullingMask(), 0b1);
  controller->ResetMainCullingMask();
  EXPECT_EQ(main->CullingMask(), 0b1011);
}

// The view's scale for the way a screen is held: a 16:9 portrait screen keeps
// the designed 16 (so the driver's default screen plays as before), a narrow
// phone zooms out until the farm's width shows, a turned phone keeps the
// pixels a world unit it shows upright (the labels as large), and a wide
// desktop window stops at the cap and shows more of the farm instead.
TEST(CameraFit, TurnedScreensKeepTheUprightScaleUpToTheCap) {
  const CameraController::ScreenFit fit;  // 16 high, 9.3 either side, 30 points a unit at most
  const auto pixelsPerUnit = [&](float w, float h, float inset, float ppp) {
    return (h - inset) / (2.0f * CameraController::FitSize(fit, w, h, inset, ppp));
  };
  EXPECT_FLOAT_EQ(CameraController::FitSize(fit, 1080, 1920, 64, 1), 16.0f);
  EXPECT_FLOAT_EQ(CameraController::FitSize(fit, 540, 960, 64, 1), 16.0f);
  // 390 x 844 at 3 pixels a point: the 780-point view must show 2 x 9.3 units across 390.
  EXPECT_NEAR(CameraController::FitSize(fit, 1170, 2532, 192, 3), 9.3f * 2340.0f / 1170.0f, 1e-3f);
  struct Turn {
    float w, h, ppp;
  };
  for (const Turn& t : {Turn{844, 390, 1}, Turn{2532, 1170, 3}, Turn{2400, 1080, 3}}) {
    const float inset = 64 * t.ppp;
    EXPECT_NEAR(pixelsPerUnit(t.w, t.h, inset, t.ppp), pixelsPerUnit(t.h, t.w, inset, t.ppp), 1e-3f)
        << t.w << "x" << t.h << ": turned, not the scale it has upright";
  }
  // A desktop window upright would show 58 pixels a unit; turned it stops at 30.
  EXPECT_NEAR(pixelsPerUnit(1920, 1080, 64, 1), 30.0f, 1e-3f);
  EXPECT_GT(pixelsPerUnit(1080, 1920, 64, 1), 50.0f);
}

}  // namespace
