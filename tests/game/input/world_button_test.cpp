/*
 * Tests two ways of turning a press into clicks: a button in the world that shrinks under the
 * finger and clicks on release, and a helper that makes a UI button repeat its click while held.
 * Both fixtures feed touch events to the engine and count calls of onClick; an event takes effect
 * in the next engine.Frame, so the order of feeding and stepping is part of the test. The world
 * button's tests wait past its animations, while the hold tests count exact frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/app/engine.h"
#include "engine/camera/camera.h"
#include "engine/input/box_collider.h"
#include "engine/input/event_system.h"
#include "engine/input/touch_source.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/input/hold_button_helper.h"
#include "game/input/world_button.h"

using engine::GameObject;
using engine::TouchEventKind;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kDt = 1.0f / 60;

// ---- world button -------------------------------------------------------------

// A main camera looking straight down at a button box at the origin, which
// shows at the centre of the 1080 x 1920 screen.
class WorldButtonTest : public ::testing::Test {
 protected:
  // The screen height shows 20 world units, so 1920 / 20 = 96 px per unit and the 2-unit box
  // reaches from y 864 to 1056. kOff at 1700 is well clear of it.
  static constexpr Vec2 kOn{540, 960};
  static constexpr Vec2 kOff{540, 1700};

  WorldButtonTest() {
    GameObject* cam = engine.GetScene().CreateObject("Camera");
    cam->transform().SetPosition(Vec3(0, 50, 0));
    cam->transform().SetEulerAngles(Vec3(90, 0, 0));
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetTaggedMain(true);
    camera->SetOrthographicSize(10);
    GameObject* obj = engine.GetScene().CreateObject("UnlockButton");
    obj->AddComponent<engine::BoxCollider>(Vec3(0), Vec3(2, 1, 2));
    button = obj->AddComponent<WorldButton>();
    button->onClick.AddListener([this] { ++clicks; });
  }

  void Touch(TouchEventKind kind, Vec2 at) {
    engine.Touch().Feed(kind, at);
    engine.Frame(kDt);
  }
  // Steps whole frames until the sum reaches the time asked for, so it may run up to a frame
  // longer; checks after it leave a margin around the animation's end.
  void Wait(float seconds) {
    for (float t = 0; t < seconds; t += kDt) engine.Frame(kDt);
  }
  float Scale() const { return button->transform().LocalScale().x; }

  engine::Engine engine;
  WorldButton* button = nullptr;
  int clicks = 0;
};

TEST_F(WorldButtonTest, PressShrinksAndReleaseOnTheButtonClicksOnceAndRestores) {
  Touch(TouchEventKind::Down, kOn);
  EXPECT_TRUE(button->IsTouching());
  Wait(0.1f);
  EXPECT_GT(Scale(), 0.8f);
  EXPECT_LT(Scale(), 1.0f);
  Wait(0.15f);
  EXPECT_FLOAT_EQ(Scale(), 0.8f);

  Touch(TouchEventKind::Up, kOn);  // pointer-up, then pointer-exit
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->IsTouching());
  Wait(0.25f);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WorldButtonTest, ReleaseDuringTheShrinkEndsAtFullSize) {
  // The press and release are one frame apart, so growing back is asked for while the shrink is
  // still running.
  Touch(TouchEventKind::Down, kOn);
  Touch(TouchEventKind::Up, kOn);
  Wait(0.4f);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(clicks, 1);
}

struct PressCase {
  const char* name;
  bool interactableAtPress;
  bool switchedOffDuringPress;
  bool slideOff;
  int clicks;
  bool shrinks;
};

class WorldButtonPress : public WorldButtonTest, public ::testing::WithParamInterface<PressCase> {};

// Whether a press counts is settled when the finger goes down: switching the button off later
// still gives the click, sliding off does not. The size returns to 1 in every case.
TEST_P(WorldButtonPress, ClicksOnlyForAPressTakenWhileInteractableAndReleasedOnIt) {
  const PressCase& c = GetParam();
  button->Interactable(c.interactableAtPress);
  Touch(TouchEventKind::Down, kOn);
  Wait(0.25f);
  EXPECT_EQ(Scale() < 1.0f, c.shrinks);
  if (c.switchedOffDuringPress) button->Interactable(false);
  if (c.slideOff) Touch(TouchEventKind::Move, kOff);
  Touch(TouchEventKind::Up, c.slideOff ? kOff : kOn);
  Wait(0.25f);
  EXPECT_EQ(clicks, c.clicks);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Presses, WorldButtonPress,
                         ::testing::Values(PressCase{"Released", true, false, false, 1, true},
                                           PressCase{"SlidOff", true, false, true, 0, true},
                                           PressCase{"NotInteractable", false, false, false, 0, false},
                                           PressCase{"SwitchedOffDuringPress", true, true, false, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldButtonTest, PressCutShortByHidingDoesNotClickLater) {
  Touch(TouchEventKind::Down, kOn);
  button->gameObject().SetActive(false);  // e.g. the site was bought meanwhile
  Touch(TouchEventKind::Up, kOn);         // the hidden button hears no release
  button->gameObject().SetActive(true);
  // Now that the button takes no press, the second touch cannot earn a click of its own; one
  // counted here would be left over from the first press.
  button->Interactable(false);
  Touch(TouchEventKind::Down, kOn);
  Touch(TouchEventKind::Up, kOn);
  EXPECT_EQ(clicks, 0);
}

// ---- hold button helper ------------------------------------------------------

// A full-screen UI button with the helper beside it. Frames of 1/64 s and a
// period of 0.125 s keep the arithmetic exact: the 0.25 s delay takes 16
// frames, then one click every 8 frames.
class HoldButtonTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 64;
  static constexpr Vec2 kAt{540, 960};

  HoldButtonTest() {
    engine::Template ui("Canvas", [this](GameObject& root) {
      root.AddComponent<engine::Canvas>();
      root.AddComponent<engine::RectTransform>();
      GameObject* obj = root.CreateChild("UpgradeButton");
      obj->AddComponent<engine::RectTransform>()->Stretch();
      obj->AddComponent<engine::Image>();
      button = obj->AddComponent<engine::Button>();
      helper = obj->AddComponent<HoldButtonHelper>();
      helper->timeBetweenInvoke = 0.125f;
    });
    engine.GetScene().Instantiate(ui);
    button->onClick.AddListener([this] { ++clicks; });
  }

  void Feed(TouchEventKind kind) { engine.Touch().Feed(kind, kAt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }

  engine::Engine engine;
  engine::Button* button = nullptr;
  HoldButtonHelper* helper = nullptr;
  int clicks = 0;
};

// Frame 1 takes the press and frames 1 to 16 use up the delay. The first click comes at frame 17,
// and (81 - 17) / 8 + 1 = 9 clicks fall within 84 frames.
TEST_F(HoldButtonTest, RepeatsAfterTheDelayEveryPeriodUntilReleased) {
  Feed(TouchEventKind::Down);
  Frames(16);
  EXPECT_EQ(clicks, 0);
  Frames(1);
  EXPECT_EQ(clicks, 1);
  Frames(7);
  EXPECT_EQ(clicks, 1);
  Frames(1);
  EXPECT_EQ(clicks, 2);
  Frames(59);  // frame 84: clicks at 17, 25, ..., 81
  EXPECT_EQ(clicks, 9);

  Feed(TouchEventKind::Up);  // the button's own click on release
  Frames(1);
  EXPECT_EQ(clicks, 10);
  Frames(30);
  EXPECT_EQ(clicks, 10);
}

TEST_F(HoldButtonTest, NewPressKeepsWhatWasLeftOfThePeriod) {
  Feed(TouchEventKind::Down);
  Frames(20);  // clicked at frame 17; 5/64 s of the period left
  Feed(TouchEventKind::Up);
  Frames(2);
  // One repeat at frame 17 and the button's own click on release.
  ASSERT_EQ(clicks, 2);
  Feed(TouchEventKind::Down);
  // The delay starts afresh with 16 frames, then the 5 frames left over run down: no click after 4
  // of them, one after the fifth.
  Frames(16 + 4);
  EXPECT_EQ(clicks, 2);
  Frames(1);
  EXPECT_EQ(clicks, 3);
}

TEST_F(HoldButtonTest, StopsWhileNotInteractable) {
  Feed(TouchEventKind::Down);
  Frames(17);
  ASSERT_EQ(clicks, 1);
  button->SetInteractable(false);
  // Enough frames for five more clicks, at 25, 33, 41, 49 and 57, if the hold still ran.
  Frames(40);
  EXPECT_EQ(clicks, 1);
}

TEST_F(HoldButtonTest, HoldEndsWhenTheReleaseCanNeverArrive) {
  Feed(TouchEventKind::Down);
  Frames(17);
  ASSERT_EQ(clicks, 1);
  button->gameObject().SetActive(false);  // the popup closes under the finger
  Feed(TouchEventKind::Up);
  Frames(2);
  button->gameObject().SetActive(true);
  Frames(40);
  EXPECT_EQ(clicks, 1);

  Feed(TouchEventKind::Down);
  Frames(24);  // delay, then the whole period left from the first hold
  ASSERT_EQ(clicks, 2);
  engine.Events().SetEnabled(false);  // input off during a farm load: the press is forgotten
  Frames(1);
  engine.Events().SetEnabled(true);
  // The finger was not lifted, yet switching events back on does not take the hold up again.
  Frames(40);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
