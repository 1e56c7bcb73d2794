#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_rig.h"
#include "engine/input/box_collider.h"
#include "engine/input/touch_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/input/camera_controller.h"
#include "game/input/input_manager.h"
#include "game/input/layer.h"

using engine::GameObject;
using engine::TouchEventKind;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kDt = 1.0f / 60;

// Registers on pointer-down, as the game's tappable objects do.
class TapProbe : public engine::Component, public ITapHandler, public engine::IPointerDownHandler {
 public:
  int taps = 0;
  void OnTap() override { ++taps; }
  void OnPointerDown(const engine::PointerEventData&) override {
    if (InputManager::Instance()->CanTouchObject()) InputManager::Instance()->SetCurrentTouchedObject(this);
  }
};

// Screen points of the scene below.
constexpr Vec2 T{500, 1000};  // the truck
constexpr Vec2 G{500, 1600};  // empty ground
constexpr Vec2 U{500, 250};   // the UI panel

// A 1000 x 2000 portrait screen (aspect 0.5: drags start 60 px from the start
// point; taps stay within 40 px). The main camera looks straight down at the
// origin, 100 px per world unit. A truck box sits at the origin (screen
// centre, 200 px wide); a UI panel covers the bottom quarter of the screen.
// Camera moves show as the controller's target leaving x = 0: with a view
// size of 20 and movSpeed 2, one pixel of drag is 0.02 world units.
class InputManagerTest : public ::testing::Test {
 protected:
  InputManagerTest() {
    engine::Screen::SetSize(1000, 2000);
    engine::Template world("World", [this](GameObject& root) {
      GameObject* cam = root.CreateChild("MainCamera");
      cam->transform().SetPosition(Vec3(0, 50, 0));
      cam->transform().SetEulerAngles(Vec3(90, 0, 0));
      auto* camera = cam->AddComponent<engine::Camera>();
      camera->SetTaggedMain(true);
      camera->SetOrthographicSize(10);

      root.CreateChild("Input")->AddComponent<InputManager>();

      GameObject* rig = root.CreateChild("CameraController");
      controller = rig->AddComponent<CameraController>();
      controller->cameraTarget = &rig->CreateChild("Target")->transform();
      inGame = rig->CreateChild("InGame")->AddComponent<engine::VirtualCamera>();
      inGame->SetOrthographicSize(20);
      controller->inGameCamera = inGame;
      controller->mainCamera = camera;
      controller->movSpeed = 2;
      controller->swipeResistance = 6;
      controller->cameraMinBounds = Vec2(-1000, 0);
      controller->cameraMaxBounds = Vec2(1000, 0);

      GameObject* truckObj = root.CreateChild("Truck");
      truckObj->AddComponent<engine::BoxCollider>(Vec3(0), Vec3(2, 1, 2));
      truck = truckObj->AddComponent<TapProbe>();

      GameObject* canvas = root.CreateChild("Canvas");
      canvas->AddComponent<engine::Canvas>();
      canvas->AddComponent<engine::RectTransform>();
      GameObject* panel = canvas->CreateChild("Panel");
      panel->SetLayer(Layer::UI);
      panel->AddComponent<engine::RectTransform>()->SetAnchors(Vec2(0, 0), Vec2(1, 0.25f));
      panel->AddComponent<engine::Image>();
    });
    engine.GetScene().Instantiate(world);
  }

  void Feed(TouchEventKind kind, Vec2 at, int finger = 0) { engine.Touch().Feed(kind, at, finger); }
  void Frame(float dt = kDt) { engine.Frame(dt); }
  void Touch(TouchEventKind kind, Vec2 at, int finger = 0) {
    Feed(kind, at, finger);
    Frame();
  }
  float CameraX() const { return controller->CameraTarget()->Position().x; }

  engine::Engine engine;
  CameraController* controller = nullptr;
  engine::VirtualCamera* inGame = nullptr;
  TapProbe* truck = nullptr;
};

// ---- whole touches: what they tap and whether they move the camera --------

enum class Op { Down, Move, Up, Cancel, Hold };
struct Step {
  Op op;
  Vec2 at{0.0f};
  int finger = 0;
  float seconds = kDt;  // the frame after the event; 0: no frame (with the next event)
};
struct RoutingCase {
  const char* name;
  std::vector<Step> steps;
  int taps;
  bool cameraMoved;
};

class TapRouting : public InputManagerTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(TapRouting, TapsAndMovesAsExpected) {
  for (const Step& s : GetParam().steps) {
    switch (s.op) {
      case Op::Down: Feed(TouchEventKind::Down, s.at, s.finger); break;
      case Op::Move: Feed(TouchEventKind::Move, s.at, s.finger); break;
      case Op::Up: Feed(TouchEventKind::Up, s.at, s.finger); break;
      case Op::Cancel: Feed(TouchEventKind::Cancel, s.at, s.finger); break;
      case Op::Hold: break;
    }
    if (s.seconds > 0) Frame(s.seconds);
  }
  Frame();
  Frame();
  EXPECT_EQ(truck->taps, GetParam().taps);
  EXPECT_EQ(CameraX() != 0.0f, GetParam().cameraMoved) << "camera x " << CameraX();
  EXPECT_EQ(InputManager::Instance()->CurrentTouchedObject(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Touches, TapRouting,
    ::testing::Values(
        RoutingCase{"QuickTapOnTruck", {{Op::Down, T}, {Op::Up, T}}, 1, false},
        RoutingCase{"QuickTapOnGround", {{Op::Down, G}, {Op::Up, G}}, 0, false},
        // 50 px: past the tap radius (no tap flag) but short and under the drag threshold.
        RoutingCase{"ShortWanderStillTaps", {{Op::Down, T}, {Op::Move, T + Vec2(0, 50)}, {Op::Up, T + Vec2(0, 50)}}, 1,
                    false},
        RoutingCase{"DragFromTruckCancelsTap",
                    {{Op::Down, T}, {Op::Move, T + Vec2(0, 80)}, {Op::Move, T + Vec2(0, 10)}, {Op::Up, T}},
                    0,
                    true},
        RoutingCase{"LongPressTapsNothing", {{Op::Down, T}, {Op::Hold, T, 0, 0.6f}, {Op::Up, T}}, 0, false},
        RoutingCase{"CanceledTouchTapsNothing", {{Op::Down, T}, {Op::Cancel, T}}, 0, false},
        RoutingCase{"BeganOverUiNeitherDragsNorTaps",
                    {{Op::Down, U}, {Op::Move, U + Vec2(0, 300)}, {Op::Move, T}, {Op::Up, T}},
                    0,
                    false},
        RoutingCase{"TwoFingersChangeNothing",
                    {{Op::Down, T, 0},
                     {Op::Down, G, 1},
                     {Op::Move, T + Vec2(0, 300), 0},
                     {Op::Move, G + Vec2(0, -300), 1},
                     {Op::Up, T + Vec2(0, 300), 0, 0.0f},
                     {Op::Up, G + Vec2(0, -300), 1}},
                    0,
                    false},
        // A canceled drag must not turn the next short touch into a flick.
        RoutingCase{"ShortTouchAfterCanceledDragTaps",
                    {{Op::Down, G},
                     {Op::Move, G + Vec2(0, 100)},
                     {Op::Cancel, G + Vec2(0, 100)},
                     {Op::Hold, G},
                     {Op::Down, T},
                     {Op::Move, T + Vec2(0, 50)},
                     {Op::Up, T + Vec2(0, 50)}},
                    1,
                    true},
        // Both fingers lift together: the truck touched by the first must
        // not be tapped by the next touch, on empty ground.
        RoutingCase{"TwoFingerTouchLeavesNoPendingTap",
                    {{Op::Down, T, 0},
                     {Op::Down, G, 1},
                     {Op::Hold, T},
                     {Op::Up, T, 0, 0.0f},
                     {Op::Up, G, 1},
                     {Op::Hold, T},
                     {Op::Down, G, 0},
                     {Op::Up, G, 0}},
                    0,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputManagerTest, TouchBegunOverUiStaysBlockedUntilEveryFingerLifts) {
  Touch(TouchEventKind::Down, U, 0);
  Touch(TouchEventKind::Down, G, 1);
  Touch(TouchEventKind::Up, U, 0);  // finger 1 remains, alone
  Frame();
  Touch(TouchEventKind::Move, G + Vec2(0, 400), 1);
  Touch(TouchEventKind::Up, G + Vec2(0, 400), 1);
  EXPECT_EQ(CameraX(), 0.0f);
  EXPECT_TRUE(InputManager::Instance()->IsPointingOverUIElement());

  Frame();  // no finger: the next touch starts afresh
  Touch(TouchEventKind::Down, T);
  Touch(TouchEventKind::Up, T);
  EXPECT_EQ(truck->taps, 1);
}

TEST_F(InputManagerTest, UiLayerObjectUnderThePointerKeepsTappablesFromRegistering) {
  // A world object on the UI layer behind the truck: the truck still takes
  // the press, but the pointer is over a UI-layer element.
  GameObject* label = engine.GetScene().CreateObject("Label");
  label->transform().SetPosition(Vec3(0, -5, 0));
  label->AddComponent<engine::BoxCollider>(Vec3(0), Vec3(4, 1, 4));
  Layer::SetLayerRecursively(*label, Layer::UI);

  Touch(TouchEventKind::Down, T);
  EXPECT_EQ(InputManager::Instance()->CurrentTouchedObject(), nullptr);
  EXPECT_FALSE(InputManager::RayCasts.empty());
  Touch(TouchEventKind::Up, T);
  EXPECT_EQ(truck->taps, 0);
}

TEST_F(InputManagerTest, DestroyedTappableIsForgotten) {
  Touch(TouchEventKind::Down, T);
  ASSERT_EQ(InputManager::Instance()->CurrentTouchedObject(), truck);
  engine.GetScene().Destroy(&truck->gameObject());
  Frame();
  EXPECT_EQ(InputManager::Instance()->CurrentTouchedObject(), nullptr);
  Touch(TouchEventKind::Up, T);  // must not reach the freed truck
}

// ---- drag threshold and drag distance ---------------------------------------

struct DragCase {
  const char* name;
  std::vector<Vec2> moves;  // offsets from the start point, one per frame
  float cameraX;
};

class DragThreshold : public InputManagerTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragThreshold, MovesOnlyPastSixtyPixelsAndOnlyByThatFramesDelta) {
  Touch(TouchEventKind::Down, G);
  for (Vec2 m : GetParam().moves) Touch(TouchEventKind::Move, G + m);
  EXPECT_NEAR(CameraX(), GetParam().cameraX, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, DragThreshold,
    ::testing::Values(DragCase{"JustShort", {{0, 59}}, 0.0f}, DragCase{"AtThreshold", {{0, 60}}, -1.2f},
                      DragCase{"Downward", {{0, -60}}, 1.2f},
                      DragCase{"DiagonalUsesOnlyVertical", {{36, 48}}, -0.96f},
                      DragCase{"FirstFramePastAppliesOnlyItsDelta", {{0, 50}, {0, 70}}, -0.4f},
                      DragCase{"BackWithinThresholdMovesNothing", {{0, 70}, {0, 20}}, -1.4f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- flick on release --------------------------------------------------------

struct SwipeCase {
  const char* name;
  float lastDeltaY;
  float glideStep;  // how far the glide moves the target in the release frame
};

class SwipeOnRelease : public InputManagerTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeOnRelease, FlicksOnlyWhenTheLastDeltaSquaredReachesTen) {
  inGame->SetOrthographicSize(200);  // force 4 px -> 0.4 world units per frame
  Touch(TouchEventKind::Down, G);
  Touch(TouchEventKind::Move, G + Vec2(0, -100));
  Touch(TouchEventKind::Move, G + Vec2(0, -200));
  const float before = CameraX();
  Touch(TouchEventKind::Up, G + Vec2(0, -200 + GetParam().lastDeltaY));
  EXPECT_NEAR(CameraX() - before, GetParam().glideStep, 1e-4f);
  EXPECT_EQ(controller->IsGliding(), GetParam().glideStep != 0.0f);
  EXPECT_FALSE(InputManager::Instance()->IsMovingCamera());
}

INSTANTIATE_TEST_SUITE_P(Flicks, SwipeOnRelease,
                         ::testing::Values(SwipeCase{"ThreePixelsUp", 3, 0.0f}, SwipeCase{"FourPixelsUp", 4, -0.8f},
                                           SwipeCase{"ThreePixelsDown", -3, 0.0f},
                                           SwipeCase{"FourPixelsDown", -4, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
