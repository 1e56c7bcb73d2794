// Sections:
//   touch source
//   event system

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/camera/camera.h"
#include "engine/input/box_collider.h"
#include "engine/input/event_system.h"
#include "engine/input/touch_source.h"
#include "engine/scene/layers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

// Layers the application names; the engine gives them no meaning.
constexpr int kUiLayer = 5;
constexpr int kUnitLayer = 11;

constexpr float kDt = 1.0f / 60;

// ---- touch source ----------------------------------------------------------

struct FeedEvent {
  TouchEventKind kind;
  Vec2 pos;
};

// One frame of a case: the input fed before it and what must be reported after it. A step with a
// count of 0 leaves the phase unset; any other step must set it, because the test dereferences it.
struct Step {
  std::vector<FeedEvent> feeds;  // fed before the frame
  float dt;                      // length of the frame
  int count;                     // active fingers reported
  std::optional<TouchPhase> phase = std::nullopt;
  bool tap = false;
};

// The steps run in order on one engine, so each starts from the state the one before it left.
struct TouchCase {
  const char* name;
  std::vector<Step> steps;
};

constexpr auto D = TouchEventKind::Down;
constexpr auto M = TouchEventKind::Move;
constexpr auto U = TouchEventKind::Up;
constexpr auto C = TouchEventKind::Cancel;
// The reported touches must all start here, because the test compares every start position with
// this point.
const Vec2 P0(500, 800);

class TouchPhases : public ::testing::TestWithParam<TouchCase> {};

TEST_P(TouchPhases, ReportsPhasesCountsAndTapFlag) {
  Engine engine;  // 1080 x 1920: tap radius 38.4 px
  TouchSource& touch = engine.Touch();
  const auto& steps = GetParam().steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    // All events of a step are fed before its single frame, so several of them can fall between
    // two reports.
    for (const FeedEvent& f : steps[i].feeds) touch.Feed(f.kind, f.pos);
    engine.Frame(steps[i].dt);
    // Stops the case on a wrong count, since the checks below rely on a finger being there exactly
    // when the step says so.
    ASSERT_EQ(touch.ActiveCount(), steps[i].count);
    if (steps[i].count == 0) {
      EXPECT_EQ(touch.FirstActive(), nullptr);
      continue;
    }
    const Touch* t = touch.FirstActive();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, *steps[i].phase);
    EXPECT_EQ(t->isTap, steps[i].tap);
    EXPECT_EQ(t->startPosition, P0);
  }
}

// The (20, 20) move is about 28.3 px, inside the 38.4 px tap radius, while (0, 45) leaves it and
// spoils the tap even though the finger is back before the frame. After the Began frame, 0.45 +
// 0.04 = 0.49 s still taps and 0.5 + 1/60, about 0.517 s, does not. A down and an up fed together
// are spread over two frames, so neither phase is lost. In the last case the second down waits
// while Ended and an empty frame are reported, and begins in the fourth frame.
INSTANTIATE_TEST_SUITE_P(
    Touches, TouchPhases,
    ::testing::Values(
        TouchCase{"QuickTap",
                  {{{{D, P0}}, kDt, 1, TouchPhase::Began},
                   {{}, kDt, 1, TouchPhase::Stationary},
                   {{{U, P0}}, kDt, 1, TouchPhase::Ended, true},
                   {{}, kDt, 0}}},
        TouchCase{"DownAndUpBetweenTwoFrames",
                  {{{{D, P0}, {U, P0}}, kDt, 1, TouchPhase::Began}, {{}, kDt, 1, TouchPhase::Ended, true}, {{}, kDt, 0}}},
        TouchCase{"MovesWithinRadiusStillTap",
                  {{{{D, P0}}, kDt, 1, TouchPhase::Began},
                   {{{M, P0 + Vec2(20, 20)}}, kDt, 1, TouchPhase::Moved},
                   {{{U, P0 + Vec2(20, 20)}}, kDt, 1, TouchPhase::Ended, true}}},
        TouchCase{"MoveToSamePlaceIsStationary",
                  {{{{D, P0}}, kDt, 1, TouchPhase::Began}, {{{M, P0}}, kDt, 1, TouchPhase::Stationary}}},
        TouchCase{"LeftRadiusAndCameBackIsNoTap",
                  {{{{D, P0}}, kDt, 1, TouchPhase::Began},
                   {{{M, P0 + Vec2(0, 45)}, {M, P0}}, kDt, 1, TouchPhase::Stationary},
                   {{{U, P0}}, kDt, 1, TouchPhase::Ended, false}}},
        TouchCase{"HeldPastTapTimeIsNoTap",
                  {{{{D, P0}}, kDt, 1, TouchPhase::Began},
                   {{}, 0.5f, 1, TouchPhase::Stationary},
                   {{{U, P0}}, kDt, 1, TouchPhase::Ended, false}}},
        TouchCase{"JustUnderTapTimeIsTap",
                  {{{{D, P0}}, kDt, 1, TouchPhase::Began},
                   {{}, 0.45f, 1, TouchPhase::Stationary},
                   {{{U, P0}}, 0.04f, 1, TouchPhase::Ended, true}}},
        TouchCase{"CancelIsNeverTap",
                  {{{{D, P0}}, kDt, 1, TouchPhase::Began}, {{{C, P0}}, kDt, 1, TouchPhase::Canceled}, {{}, kDt, 0}}},
        TouchCase{"StrayMoveAndUpAreIgnored", {{{{M, P0}, {U, P0}}, kDt, 0}}},
        TouchCase{"TapThenNewTouchBetweenFrames",
                  {{{{D, P0}, {U, P0}, {D, P0}}, kDt, 1, TouchPhase::Began},
                   {{}, kDt, 1, TouchPhase::Ended, true},
                   {{}, kDt, 0},  // a frame without the finger always comes between two touches
                   {{}, kDt, 1, TouchPhase::Began},
                   {{{U, P0}}, kDt, 1, TouchPhase::Ended, true},
                   {{}, kDt, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TouchSourceTest, DeltaTimesAndPointerPositionFollowTheFirstTouch) {
  Engine engine;
  TouchSource& touch = engine.Touch();
  touch.Feed(D, P0);
  engine.Frame(kDt);
  // Copied as a number because the touch will have changed by the time it is compared.
  const double began = touch.FirstActive()->time;
  touch.Feed(M, P0 + Vec2(5, 30));
  touch.Feed(M, P0 + Vec2(10, 60));  // coalesced into one frame
  engine.Frame(kDt);
  EXPECT_EQ(touch.FirstActive()->phase, TouchPhase::Moved);
  // The delta spans the whole frame, from P0 to the last move, and is not just the step from (5,
  // 30) to (10, 60).
  EXPECT_EQ(touch.FirstActive()->delta, Vec2(10, 60));
  EXPECT_GT(touch.FirstActive()->time, began);
  EXPECT_EQ(touch.PointerPosition(), P0 + Vec2(10, 60));
  touch.Feed(U, P0 + Vec2(10, 64));
  engine.Frame(kDt);
  // The up event brings its own position, so the Ended frame still reports a move: (10, 64) - (10,
  // 60) = (0, 4).
  EXPECT_EQ(touch.FirstActive()->delta, Vec2(0, 4));
  EXPECT_EQ(touch.FirstActive()->time, engine.TimeData().realTime);
  // The ended touch was reported for one frame and is gone in this one.
  engine.Frame(kDt);
  EXPECT_EQ(touch.ActiveCount(), 0);
  EXPECT_EQ(touch.PointerPosition(), P0 + Vec2(10, 64));  // stays where it was last
}

TEST(TouchSourceTest, CountsSeveralFingersAndKeepsTheFirstFirst) {
  Engine engine;
  TouchSource& touch = engine.Touch();
  // The last argument is the source's own finger id. Reported ids are small slot numbers instead:
  // 7 becomes 0 and 9 becomes 1.
  touch.Feed(D, P0, 7);
  engine.Frame(kDt);
  touch.Feed(D, Vec2(10, 10), 9);
  engine.Frame(kDt);
  ASSERT_EQ(touch.ActiveCount(), 2);
  EXPECT_EQ(touch.FirstActive()->fingerId, 0);
  EXPECT_EQ(touch.GetTouch(1).fingerId, 1);
  EXPECT_EQ(touch.GetTouch(1).phase, TouchPhase::Began);
  touch.Feed(U, P0, 7);
  engine.Frame(kDt);
  // A lifted finger still counts in the frame that reports its Ended phase.
  EXPECT_EQ(touch.ActiveCount(), 2);
  EXPECT_EQ(touch.FirstActive()->phase, TouchPhase::Ended);
  engine.Frame(kDt);
  ASSERT_EQ(touch.ActiveCount(), 1);
  // The remaining finger moves to the front of the list but keeps its id.
  EXPECT_EQ(touch.FirstActive()->fingerId, 1);
  // A finger that goes down now takes the free slot 0.
  touch.Feed(D, P0, 3);
  engine.Frame(kDt);
  // Touches are ordered by age and not by slot: the new finger has id 0, yet it comes after the
  // older finger with id 1.
  EXPECT_EQ(touch.GetTouch(1).fingerId, 0);
}

// ---- event system -----------------------------------------------------------

std::vector<std::string> g_log;

// Writes each pointer call to the shared log as tag and event, so one list shows the order of
// calls across objects. An object can carry several probes with different tags.
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerExitHandler {
 public:
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}
  // Runs after the down call has been logged, so a hook that destroys the probe's own object still
  // leaves its entry.
  std::function<void()> onDown;
  void OnPointerDown(const PointerEventData&) override {
    g_log.push_back(tag_ + ".down");
    if (onDown) onDown();
  }
  void OnPointerUp(const PointerEventData&) override { g_log.push_back(tag_ + ".up"); }
  void OnPointerClick(const PointerEventData&) override { g_log.push_back(tag_ + ".click"); }
  void OnPointerExit(const PointerEventData&) override { g_log.push_back(tag_ + ".exit"); }

 private:
  std::string tag_;
};

using Log = std::vector<std::string>;

// A main camera looking straight down -y at the origin (world +x to the
// right of the screen, +z up it) and two boxes side by side.
class EventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is global and would otherwise carry entries over from the test before.
    g_log.clear();
    GameObject* camObj = scene.CreateObject("Camera");
    camObj->transform().SetPosition(Vec3(0, 50, 0));
    camObj->transform().SetEulerAngles(Vec3(90, 0, 0));
    cam = camObj->AddComponent<Camera>();
    cam->SetTaggedMain(true);
    // The view is 20 units high on 1920 pixels, so one unit is 96 pixels. The screen is about 11.2
    // units wide and shows both boxes.
    cam->SetOrthographicSize(10);
    parent = MakeBox("Parent", Vec3(-3, 0, 0));
    parent->AddComponent<Probe>("parent");
    child = parent->CreateChild("Child");  // no handler of its own: bubbles to the parent
    // The collider's centre is one unit up, so it spans y from 0.5 to 1.5 and sits on the parent's
    // box, which spans -0.5 to 0.5. Seen from above it covers the parent, and a press on the
    // parent's centre meets the child first.
    child->AddComponent<BoxCollider>(Vec3(0, 1, 0), Vec3(2, 1, 2));
    other = MakeBox("Other", Vec3(3, 0, 0));
    other->AddComponent<Probe>("other");
  }
  GameObject* MakeBox(const char* name, Vec3 at) {
    GameObject* o = scene.CreateObject(name);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>(Vec3(0), Vec3(2, 1, 2));
    return o;
  }
  Vec2 ScreenOf(const GameObject* o) { return Vec2(cam->WorldToScreenPoint(o->transform().Position())); }
  void Press(Vec2 p) { Touch(TouchEventKind::Down, p); }
  // Feeds one event and runs one frame, since fed input is reported and delivered only when a
  // frame runs. Each call is therefore a step of its own in the log.
  void Touch(TouchEventKind kind, Vec2 p) {
    engine.Touch().Feed(kind, p);
    engine.Frame(kDt);
  }

  Engine engine;
  // Needs the engine constructed first, so the order of these two members matters.
  Scene& scene = engine.GetScene();
  Camera* cam = nullptr;
  GameObject* parent = nullptr;
  GameObject* child = nullptr;
  GameObject* other = nullptr;
};

TEST_F(EventSystemTest, PressBubblesToTheHandlerAndReleaseOverItClicks) {
  const Vec2 p = ScreenOf(child);
  Press(p);
  EXPECT_EQ(g_log, (Log{"parent.down"}));
  // The pressed object is the one whose handler took the press, not the child that was hit.
  EXPECT_EQ(engine.Events().PressedObject(), parent);
  Touch(TouchEventKind::Up, p);
  // The click comes after the up and needs the release to be over the pressed object. The exit
  // comes last, even though the finger never slid off, because a lifted finger is over nothing.
  EXPECT_EQ(g_log, (Log{"parent.down", "parent.up", "parent.click", "parent.exit"}));
  EXPECT_EQ(engine.Events().PressedObject(), nullptr);
}

TEST_F(EventSystemTest, SlidingOffExitsOnceAndReleasingElsewhereDoesNotClick) {
  Press(ScreenOf(parent));
  // At 96 pixels a unit, 400 pixels are about 4.17 units: from x = -3 the finger goes to about
  // 1.17, between the parent's box, which ends at -2, and the other box, which starts at 2.
  Touch(TouchEventKind::Move, ScreenOf(parent) + Vec2(400, 0));  // into empty space
  Touch(TouchEventKind::Move, ScreenOf(other));
  Touch(TouchEventKind::Up, ScreenOf(other));
  // The up still goes to the pressed parent, but no click follows since the finger is elsewhere.
  // The other box was never pressed, yet it hears an exit because the finger was over it when
  // lifted.
  EXPECT_EQ(g_log, (Log{"parent.down", "parent.exit", "parent.up", "other.exit"}));
}

TEST_F(EventSystemTest, DisabledSystemDeliversNothingAndForgetsThePress) {
  engine.Events().SetEnabled(false);
  Press(ScreenOf(parent));
  Touch(TouchEventKind::Up, ScreenOf(parent));
  engine.Frame(kDt);
  EXPECT_TRUE(g_log.empty());

  engine.Events().SetEnabled(true);
  Press(ScreenOf(parent));
  engine.Events().SetEnabled(false);  // e.g. a load starts mid-press
  Touch(TouchEventKind::Up, ScreenOf(parent));
  engine.Events().SetEnabled(true);
  // Enabling the system again must not deliver the missed up or finish the old press; this frame
  // would show either one in the log.
  engine.Frame(kDt);
  EXPECT_EQ(g_log, (Log{"parent.down"}));
}

TEST_F(EventSystemTest, ObjectDestroyedBetweenDownAndUpHearsNothingMore) {
  const Vec2 p = ScreenOf(child);
  Press(p);
  scene.Destroy(parent);
  engine.Frame(kDt);  // freed at the end of this frame
  // The release is at the same place, but the handler that took the press no longer exists, so
  // nothing is added to the log.
  Touch(TouchEventKind::Up, p);
  EXPECT_EQ(g_log, (Log{"parent.down"}));
}

TEST_F(EventSystemTest, HandlerThatDestroysItsObjectDuringDownIsSafe) {
  auto* probe = other->GetComponent<Probe>();
  // The object is destroyed while its down handlers are still being called, which is the moment
  // this test is about.
  probe->onDown = [this] { scene.Destroy(other); };
  other->AddComponent<Probe>("second");  // same object: must not run once it is destroyed
  // Worked out before the press, because the pointer must not be read after the frame has freed
  // the object.
  const Vec2 p = ScreenOf(other);
  Press(p);
  Touch(TouchEventKind::Up, p);
  EXPECT_EQ(g_log, (Log{"other.down"}));
}

TEST_F(EventSystemTest, DisabledAndInactiveHandlersAreSkipped) {
  // The press on the child still bubbles up, but a disabled handler does not take it.
  parent->GetComponent<Probe>()->SetEnabled(false);
  Press(ScreenOf(child));
  Touch(TouchEventKind::Up, ScreenOf(child));
  EXPECT_TRUE(g_log.empty());
  other->SetActive(false);  // its collider is gone with it
  std::vector<RaycastResult> hits;
  // The transform of an inactive object can still be read, so the ray is aimed at the spot where
  // the box was.
  engine.Events().RaycastAll(ScreenOf(other), hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(EventSystemTest, WorldRaycastThroughAngledCameraHitsNearestFirst) {
  // An orthographic camera pitched 40 degrees down and turned 90 degrees,
  // as the in-game view stands.
  cam->transform().SetEulerAngles(Vec3(40, 90, 0));
  // Puts the origin on the view axis at depth 30. Forward() must be read after the angles are set.
  cam->transform().SetPosition(Vec3(0, 0, 0) - (cam->transform().Forward() * 30.0f));
  GameObject* tilted = MakeBox("Tilted", Vec3(8, 0.5f, 1));
  // The turn widens the box as seen along x: its half width along z grows from 1 to cos 30 + sin
  // 30 = 1.37.
  tilted->transform().SetEulerAngles(Vec3(0, 30, 0));
  tilted->SetLayer(kUnitLayer);

  std::vector<RaycastResult> hits;
  engine.Events().RaycastAll(Vec2(cam->WorldToScreenPoint(Vec3(8, 0.5f, 1))), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject, tilted);
  EXPECT_EQ(hits[0].layer, kUnitLayer);
  EXPECT_FALSE(hits[0].isUI);

  // Just beside the turned box (its half width along z is 1.37): a miss.
  engine.Events().RaycastAll(Vec2(cam->WorldToScreenPoint(Vec3(8, 0.5f, 1) + Vec3(0, 0, 1.45f))), hits);
  // The list still held a hit from the call before, so this also shows that RaycastAll replaces
  // its contents.
  EXPECT_TRUE(hits.empty());
  // 1.25 is outside the half width of 1 that an unturned box would have but inside 1.37, so a hit
  // here proves that the rotation counts.
  engine.Events().RaycastAll(Vec2(cam->WorldToScreenPoint(Vec3(8, 0.5f, 1) + Vec3(0, 0, 1.25f))), hits);
  EXPECT_EQ(hits.size(), 1u);
  engine.Events().RaycastAll(Vec2(cam->WorldToScreenPoint(Vec3(8, 0.5f, 1) + Vec3(0, 0, 8))), hits);
  EXPECT_TRUE(hits.empty());

  // Stack a second box above the first along the view: nearest first.
  GameObject* front = MakeBox("Front", Vec3(8, 0.5f, 1) - cam->transform().Forward() * 5.0f);
  // The front box was moved 5 units towards the camera along the view, so the same screen point
  // now passes through both boxes.
  engine.Events().RaycastAll(Vec2(cam->WorldToScreenPoint(Vec3(8, 0.5f, 1))), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject, front);
  // The centres are 5 units apart, but the ray meets the two boxes at different spots because only
  // one is turned, hence the wide tolerance.
  EXPECT_NEAR(hits[1].distance - hits[0].distance, 5.0f, 1.2f);

  // The culling mask and the collider's enabled flag decide what is hit.
  cam->SetCullingMask(1 << LayerMask::kDefault);
  // The mask already leaves out the tilted box, which is on layer 11, so the front box is the one
  // this removes.
  front->GetComponent<BoxCollider>()->SetEnabled(false);
  engine.Events().RaycastAll(Vec2(cam->WorldToScreenPoint(Vec3(8, 0.5f, 1))), hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(EventSystemTest, UiAboveTheWorldTakesThePressAndReportsTheUiLayer) {
  GameObject* canvasObj = scene.CreateObject("Canvas");
  canvasObj->AddComponent<Canvas>();
  canvasObj->AddComponent<RectTransform>();
  GameObject* panel = canvasObj->CreateChild("Panel");
  panel->SetLayer(kUiLayer);
  // Stretched over the whole canvas, so the panel lies under any point the test presses.
  panel->AddComponent<RectTransform>()->Stretch();
  panel->AddComponent<Image>();
  panel->AddComponent<Probe>("panel");

  std::vector<RaycastResult> hits;
  engine.Events().RaycastAll(ScreenOf(parent), hits);
  // The UI panel comes before both world boxes, which then follow by distance from the camera.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject, panel);
  EXPECT_EQ(hits[0].layer, kUiLayer);
  EXPECT_TRUE(hits[0].isUI);
  EXPECT_EQ(hits[1].gameObject, child);  // stacked on its parent's box, nearer the camera
  EXPECT_EQ(hits[2].gameObject, parent);

  Press(ScreenOf(parent));
  // The press stops at the panel; the parent's probe below it hears nothing.
  EXPECT_EQ(g_log, (Log{"panel.down"}));
}

}  // namespace
