/*
 * Checks PopIn by stepping an engine in 1/60 s frames and reading the part's scale, its active
 * state and a count of finished callbacks. Each test gets its own engine, part, owner and count
 * from the fixture. Time passes only inside Wait, so a check right after PopIn or ShowButtonPart
 * sees the immediate effect, and a check after a Wait sees the animation.
 */
#include <gtest/gtest.h>

#include "engine/app/engine.h"
#include "engine/scene/transform.h"
#include "game/animation/pop_in.h"
#include "game/input/world_button.h"

using engine::GameObject;

namespace {

constexpr float kDt = 1.0f / 60;

class PopInTest : public ::testing::Test {
 protected:
  PopInTest() {
    part = engine.GetScene().CreateObject("Part");
    part->SetActive(false);
    owner = engine.GetScene().CreateObject("Owner");
  }
  // Runs whole frames until their sum reaches the request. Float rounding can add a frame, so
  // checks keep clear of the exact 0.2 s end.
  void Wait(float seconds) {
    for (float t = 0; t < seconds; t += kDt) engine.Frame(kDt);
  }
  float Scale() const { return part->transform().LocalScale().x; }

  engine::Engine engine;
  GameObject* part = nullptr;
  GameObject* owner = nullptr;
  int shown = 0;
};

TEST_F(PopInTest, GrowsFromNothingToFullSizeThenCallsBackOnce) {
  PopIn(*part, 0.2f, *owner, [this] { ++shown; });
  EXPECT_TRUE(part->ActiveSelf());
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  Wait(0.1f);
  EXPECT_GT(Scale(), 0.0f);
  EXPECT_EQ(shown, 0);
  Wait(0.3f);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(shown, 1);
}

TEST_F(PopInTest, DiesSilentlyWithThePartOrTheOwner) {
  for (bool ownerGoes : {false, true}) {
    SCOPED_TRACE(ownerGoes ? "owner destroyed" : "part destroyed");
    GameObject* p = engine.GetScene().CreateObject("Part");
    GameObject* o = engine.GetScene().CreateObject("Owner");
    PopIn(*p, 0.2f, *o, [this] { ++shown; });
    Wait(0.05f);
    engine.GetScene().Destroy(ownerGoes ? o : p);
    Wait(0.4f);
    // Both rounds share the count, so a callback from either one fails here.
    EXPECT_EQ(shown, 0);
  }
}

TEST_F(PopInTest, ANewPopInStartsOver) {
  PopIn(*part, 0.2f, *owner, [this] { ++shown; });
  Wait(0.15f);
  PopIn(*part, 0.2f);
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  Wait(0.4f);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(shown, 0);  // the first one was dropped with its handler
}

TEST_F(PopInTest, AButtonPartTakesPressesOnceFullSizeAndRefusesThemWhenHidden) {
  GameObject* buttonObject = part->CreateChild("Button");
  auto* button = buttonObject->AddComponent<WorldButton>();
  button->Interactable(false);
  engine::TweenHandle popIn;

  ShowButtonPart(part, button, true, popIn);
  Wait(0.1f);
  EXPECT_FALSE(button->IsInteractable());
  Wait(0.2f);
  EXPECT_TRUE(button->IsInteractable());

  ShowButtonPart(part, button, false, popIn);
  EXPECT_FALSE(part->ActiveSelf());
  EXPECT_FALSE(button->IsInteractable());

  // Hidden again while popping in: the late end does not open the button.
  ShowButtonPart(part, button, true, popIn);
  // Falls inside the pop-in, which the checks above show ending between 0.1 and 0.3 s.
  Wait(0.05f);
  ShowButtonPart(part, button, false, popIn);
  Wait(0.3f);
  EXPECT_FALSE(button->IsInteractable());
}

}  // namespace
