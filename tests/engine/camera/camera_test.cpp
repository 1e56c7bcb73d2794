/*
 * Tests the camera's mapping between world and screen, the choice of the main camera, and the rig
 * that drives the main camera from virtual ones. The rig fixture extends the camera fixture, so
 * both share one engine and scene per test. The rig tests change a trigger, a target or an object,
 * run a frame, and then read the real camera, whose pose is updated by the frame. The screen is
 * 1080 by 1920 pixels, so a point in the middle of the view lands on (540, 960).
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_rig.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}


class CameraTest : public ::testing::Test {
 protected:
  Camera* MakeCamera(const char* name, bool main) {
    GameObject* o = scene.CreateObject(name);
    auto* c = o->AddComponent<Camera>();
    c->SetTaggedMain(main);
    return c;
  }
  Engine engine;
  // Members are initialised in declaration order, so the engine must stay declared above this
  // reference.
  Scene& scene = engine.GetScene();
};

TEST_F(CameraTest, ScreenPointsRaysAndMatricesAgreeForAnAngledView) {
  Camera* cam = MakeCamera("Main", true);
  cam->SetOrthographicSize(12);
  cam->transform().SetEulerAngles(Vec3(40, 90, 0));
  // Stepping back 30 units along the view puts (2, 0, 0) on the view axis at depth 30, whatever
  // the angles. The rotation has to be set first, because Forward() depends on it.
  cam->transform().SetPosition(Vec3(2, 0, 0) - cam->transform().Forward() * 30.0f);

  // The looked-at point lands mid-screen, 30 units deep; +x runs up the
  // portrait screen, -z to its right.
  ExpectNear(cam->WorldToScreenPoint(Vec3(2, 0, 0)), Vec3(540, 960, 30));
  const Vec3 up = cam->WorldToScreenPoint(Vec3(5, 0, 0));
  EXPECT_GT(up.y, 960.0f);
  EXPECT_NEAR(up.x, 540.0f, 1e-3f);
  EXPECT_GT(cam->WorldToScreenPoint(Vec3(2, 0, -3)).x, 540.0f);

  // The top edge of the view is orthographic size above the centre.
  const Vec3 top = cam->transform().Position() + cam->transform().Up() * 12.0f + cam->transform().Forward() * 10.0f;
  // Half the view is 12 units over 960 pixels, or 80 pixels a unit, so 12 units above the centre
  // land on 960 + 960 = 1920. The 10 units forward change only the depth.
  EXPECT_NEAR(cam->WorldToScreenPoint(top).y, 1920.0f, 1e-2f);

  const Vec3 points[] = {{7, 1, -2}, {-4, 0, 3}, {2, 5, 0}};
  const Mat4 clip = cam->ProjectionMatrix() * cam->ViewMatrix();
  for (const Vec3& p : points) {
    const Vec3 s = cam->WorldToScreenPoint(p);
    // The ray through the screen point passes through the world point.
    const Ray ray = cam->ScreenPointToRay(Vec2(s));
    // The screen depth counts from the camera but the ray starts on the near plane, so the near
    // distance is taken off.
    ExpectNear(ray.GetPoint(s.z - cam->NearClipPlane()), p, 1e-2f);
    // The renderer's matrices put it on the same pixel.
    const Vec4 c = clip * Vec4(p, 1.0f);
    // Normalized coordinates run from -1 to 1; halving and adding 0.5 maps them to 0 to 1 before
    // scaling to pixels, so 0 becomes 540 across and 960 up.
    const Vec2 ndc = Vec2(c) / c.w;
    EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 1080.0f, s.x, 1e-2f);
    EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 1920.0f, s.y, 1e-2f);
    EXPECT_GT(c.z / c.w, -1.0f);  // in front of the near plane
  }
  EXPECT_FLOAT_EQ(cam->Aspect(), 1080.0f / 1920.0f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMain) {
  EXPECT_EQ(Camera::Main(), nullptr);
  // An enabled camera without the main tag, which Main() must pass over even though it was created
  // first.
  MakeCamera("UI", false);
  Camera* first = MakeCamera("First", true);
  Camera* second = MakeCamera("Second", true);
  EXPECT_EQ(Camera::Main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), second);
  scene.Destroy(&second->gameObject());
  // The destroyed camera is gone once the frame has run, and the first one is still disabled, so
  // no main camera is left.
  engine.Frame(kDt);
  EXPECT_EQ(Camera::Main(), nullptr);
}

class CameraRigTest : public CameraTest {
 protected:
  void SetUp() override {
    cam = MakeCamera("Main", true);
    GameObject* rigObj = scene.CreateObject("Rig");
    rig = rigObj->AddComponent<CameraRig>();
    // With no blend time a switch is a cut, so one frame is enough to see the new view.
    rig->SetBlendTime(0);
    target = scene.CreateObject("CameraTarget");
    inGame = rigObj->CreateChild("InGame")->AddComponent<VirtualCamera>();
    inGame->SetFollow(&target->transform());
    // The last number is the distance to the followed target, which is why the tests expect it
    // mid-screen at depth 30.
    inGame->SetOrbit(40, 90, 30);
    inGame->SetOrthographicSize(20);
    aerial = rigObj->CreateChild("Aerial")->AddComponent<VirtualCamera>();
    // This camera follows nothing and stands at its own transform, 100 units up and looking
    // straight down.
    aerial->transform().SetPosition(Vec3(0, 100, 0));
    aerial->SetRotationEuler(Vec3(90, 0, 0));
    aerial->SetOrthographicSize(60);
    aerial->SetPriority(0);
    rig->SetTriggerCamera("InGame", inGame);
    rig->SetTriggerCamera("Aerial", aerial);
  }
  Camera* cam = nullptr;
  CameraRig* rig = nullptr;
  GameObject* target = nullptr;
  VirtualCamera* inGame = nullptr;
  VirtualCamera* aerial = nullptr;
};

TEST_F(CameraRigTest, TriggersSwitchCamerasAndTheInGameViewFollowsTheTarget) {
  // Before any trigger the highest priority camera leads.
  engine.Frame(kDt);
  EXPECT_EQ(rig->ActiveCamera(), inGame);
  ExpectNear(cam->WorldToScreenPoint(Vec3(0)), Vec3(540, 960, 30));
  EXPECT_FLOAT_EQ(cam->OrthographicSize(), 20);

  target->transform().SetPosition(Vec3(12, 0, 0));
  engine.Frame(kDt);
  ExpectNear(cam->WorldToScreenPoint(Vec3(12, 0, 0)), Vec3(540, 960, 30));

  rig->SetTrigger("Aerial");
  // The active camera changes with the trigger itself, but the real camera takes over the pose
  // only in the next frame.
  EXPECT_EQ(rig->ActiveCamera(), aerial);
  engine.Frame(kDt);
  ExpectNear(cam->transform().Position(), Vec3(0, 100, 0));
  EXPECT_FLOAT_EQ(cam->OrthographicSize(), 60);

  {
    Log::Capture capture;
    rig->SetTrigger("Nowhere");
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
  }
  // An unknown trigger warns once and leaves the earlier selection in place.
  EXPECT_EQ(rig->ActiveTrigger(), "Aerial");

  // The expansion view: a camera bound to follow a site.
  GameObject* site = scene.CreateObject("Site");
  site->transform().SetPosition(Vec3(30, 0, 5));
  auto* expansion = scene.CreateObject("Expansion")->AddComponent<VirtualCamera>();
  expansion->SetOrbit(50, 90, 25);
  expansion->SetFollow(&site->transform());
  // A virtual camera can be bound after setup and need not be a child of the rig.
  rig->SetTriggerCamera("ShowExpansion", expansion);
  rig->SetTrigger("ShowExpansion");
  engine.Frame(kDt);
  ExpectNear(cam->WorldToScreenPoint(Vec3(30, 0, 5)), Vec3(540, 960, 25));

  rig->SetTrigger("InGame");
  engine.Frame(kDt);
  // The target was moved to x = 12 earlier and has stayed there, so the in-game view returns to
  // that point and not to the origin.
  ExpectNear(cam->WorldToScreenPoint(Vec3(12, 0, 0)), Vec3(540, 960, 30));
}

TEST_F(CameraRigTest, BlendsBetweenCamerasThenSettles) {
  rig->SetTrigger("InGame");
  engine.Frame(kDt);  // the first pose is a cut
  rig->SetBlendTime(0.5f);
  rig->SetTrigger("Aerial");
  // Half of the 0.5 s blend has passed, so the size must lie strictly between 20 and 60; the exact
  // value would depend on the blend curve.
  engine.Frame(0.25f);
  EXPECT_TRUE(rig->IsBlending());
  const float size = cam->OrthographicSize();
  EXPECT_GT(size, 20.0f);
  EXPECT_LT(size, 60.0f);
  // 0.25 + 0.3 = 0.55 s is past the blend time, so the view must rest exactly on the aerial camera
  // instead of overshooting.
  engine.Frame(0.3f);
  EXPECT_FALSE(rig->IsBlending());
  EXPECT_FLOAT_EQ(cam->OrthographicSize(), 60);
  ExpectNear(cam->transform().Position(), Vec3(0, 100, 0));
}

TEST_F(CameraRigTest, DestroyedFollowTargetAndCameraAreDroppedSafely) {
  GameObject* site = scene.CreateObject("Site");
  auto* expansion = scene.CreateObject("Expansion")->AddComponent<VirtualCamera>();
  expansion->SetFollow(&site->transform());
  rig->SetTriggerCamera("ShowExpansion", expansion);
  rig->SetTrigger("ShowExpansion");
  scene.Destroy(site);
  engine.Frame(kDt);
  EXPECT_EQ(expansion->Follow(), nullptr);
  engine.Frame(kDt);  // stands at its own transform, no dangling read

  // The selected camera itself goes: the rig falls back on priority.
  scene.Destroy(&expansion->gameObject());
  // Two frames: the first one frees the destroyed camera, and the second lets the rig pose the
  // real camera from its fallback.
  engine.Frame(kDt);
  engine.Frame(kDt);
  EXPECT_EQ(rig->ActiveCamera(), inGame);
  ExpectNear(cam->WorldToScreenPoint(Vec3(0)), Vec3(540, 960, 30));
}

}  // namespace
