/*
 * Exercises small animated parts one by one: counter, icon punch, screen transition, prop, arrow
 * and idle behaviour. Each test creates its object in a bare engine scene, wires only what that
 * part needs and moves time on with Step. The checks look at the value right after a call, partway
 * and past the end, so both restarts and final states are covered.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/app/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/animation/idle_behaviour.h"
#include "game/animation/prop_animation.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/ui/ui_icon_animator.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_transition.h"

namespace {

class WidgetTest : public ::testing::Test {
 protected:
  void Step(double seconds) {
    // Adding a half rounds to the nearest frame, so a product just under a whole number does not
    // lose a frame: 0.1 s is 6 frames.
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) engine.Frame(1.0f / 60);
  }
  engine::GameObject* Make(const std::string& name) { return engine.GetScene().CreateObject(name); }
  engine::Engine engine;
};

}  // namespace

TEST_F(WidgetTest, CounterShowsFormattedAmountsAndKeepsItsSprite) {
  engine::GameObject* obj = Make("Money");
  UIItem* item = obj->AddComponent<UIItem>();
  item->countText = obj->CreateChild("Count")->AddComponent<engine::Text>();
  item->icon = obj->CreateChild("Icon")->AddComponent<engine::Image>();
  const std::pair<double, const char*> cases[] = {{0, "0"}, {999, "999"}, {2500000, "2.5M"}};
  for (const auto& [value, text] : cases) {
    item->SetCount(value);
    EXPECT_EQ(item->Count(), value);
    EXPECT_EQ(item->countText->GetText(), text);
  }
  item->SetIcon("Coin");
  // Changed behind the counter's back, so a repeated SetIcon that wrote to the image would be
  // noticed.
  item->icon->SetSprite("Changed elsewhere");
  item->SetIcon("Coin");  // the same sprite again: nothing
  EXPECT_EQ(item->icon->Sprite(), "Changed elsewhere");
  item->SetIcon("");
  EXPECT_EQ(item->Icon(), "");
  EXPECT_EQ(item->icon->Sprite(), "Changed elsewhere") << "no sprite leaves the image as it was";
}

TEST_F(WidgetTest, IconPunchRestartsFromUnitScaleAndEndsThere) {
  engine::GameObject* obj = Make("Money");
  UIIconAnimator* animator = obj->AddComponent<UIIconAnimator>();
  animator->icon = obj->CreateChild("Icon")->AddComponent<engine::Image>();
  engine::Transform& icon = animator->IconTransform();
  animator->AnimateIcon(false);
  Step(0.1);
  EXPECT_EQ(icon.LocalScale(), engine::Vec3(1.0f)) << "unforced animations never play";
  animator->AnimateIcon(true);
  Step(0.05);
  EXPECT_NE(icon.LocalScale(), engine::Vec3(1.0f));
  // Called in the middle of the first punch. The scale must go back to one first, or repeated
  // punches would build on an already enlarged icon.
  animator->AnimateIcon(true);
  EXPECT_EQ(icon.LocalScale(), engine::Vec3(1.0f));
  Step(0.3);
  EXPECT_NEAR(icon.LocalScale().x, 1.0f, 1e-5);
}

TEST_F(WidgetTest, TransitionHideAfterInstantShowFadesOutInHalfASecond) {
  engine::GameObject* obj = Make("Transition");
  UITransition* t = obj->AddComponent<UITransition>();
  t->group = obj->AddComponent<engine::CanvasGroup>();
  // Inactive at the start, so InstantShow has to activate the object as well as set the alpha.
  obj->SetActive(false);
  t->InstantShow();
  EXPECT_TRUE(obj->ActiveSelf());
  EXPECT_EQ(t->Alpha(), 1.0f);
  t->Hide();
  Step(0.25);
  EXPECT_GT(t->Alpha(), 0.0f);
  EXPECT_LT(t->Alpha(), 1.0f);
  // 0.25 + 0.3 = 0.55 s, just past the half second of the fade; the object is deactivated only
  // when it ends.
  Step(0.3);
  EXPECT_EQ(t->Alpha(), 0.0f);
  EXPECT_FALSE(obj->ActiveSelf());
  t->Show();
  Step(0.6);
  EXPECT_TRUE(obj->ActiveSelf());
  EXPECT_EQ(t->Alpha(), 1.0f);
}

TEST_F(WidgetTest, PropShowAndHideRunToTheirEndsWithoutStoppingEachOther) {
  engine::GameObject* obj = Make("Prop");
  PropAnimation* prop = obj->AddComponent<PropAnimation>();
  // With both bounds equal, the delay is fixed at 0.1 s and the timing below is exact.
  prop->delay = {0.1f, 0.1f};
  prop->Hide();
  prop->Show();  // starts at scale 0 while the hide is still delayed
  EXPECT_EQ(obj->transform().LocalScale(), engine::Vec3(0.0f));
  Step(0.5);
  EXPECT_FALSE(obj->ActiveSelf()) << "the hide still deactivates when it completes";
  // Whatever scale the overlapping hide and show left behind is the reference for InstantShow,
  // which only activates.
  const engine::Vec3 scale = obj->transform().LocalScale();
  prop->InstantShow();
  EXPECT_TRUE(obj->ActiveSelf());
  EXPECT_EQ(obj->transform().LocalScale(), scale) << "instant show keeps the scale";
  prop->Show();
  Step(0.05);
  // 0.05 s is half the delay: Show sets scale zero at once and starts growing only after it.
  EXPECT_EQ(obj->transform().LocalScale(), engine::Vec3(0.0f)) << "still in its delay";
  Step(0.45);
  EXPECT_NEAR(obj->transform().LocalScale().x, 1.0f, 1e-5);
}

TEST_F(WidgetTest, ArrowBobsWhileShownAndReturnsToWhereItWasShown) {
  engine::GameObject* obj = Make("Arrow");
  obj->transform().SetLocalPosition({0, 2, 0});
  obj->SetActive(false);
  // Added while the object is inactive, so the bobbing starts from the activation below, with the
  // position already set.
  obj->AddComponent<UpgradeArrowAnimation>();
  obj->SetActive(true);
  Step(0.25);
  EXPECT_GT(obj->transform().LocalPosition().z, 0.1f);
  obj->SetActive(false);
  // Hiding in mid-bob puts the arrow back, so the next showing starts from the same place and does
  // not drift.
  EXPECT_EQ(obj->transform().LocalPosition(), engine::Vec3(0, 2, 0));
  obj->SetActive(true);
  Step(0.5);
  // Half a second takes the arrow one unit out along z and the next half second brings it back.
  EXPECT_NEAR(obj->transform().LocalPosition().z, 1.0f, 1e-4);
  Step(0.5);
  EXPECT_NEAR(obj->transform().LocalPosition().z, 0.0f, 1e-4) << "back and forth";
}

TEST_F(WidgetTest, IdleGetsBoredThenReturnsAndReentryStepsTheTargetBack) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddFloat("Idle");
  controller->AddBool("Walk");
  const int idle = controller->AddState("Idle", "Idle", 1.0f);
  const int walk = controller->AddState("Walk", "Walk", 1.0f);
  controller->AddBehaviour<IdleBehaviour>(idle, 4.0f, 1);
  controller->AddTransition(idle, walk).If("Walk");
  controller->AddTransition(walk, idle).IfNot("Walk");
  engine::Animator* animator = Make("Farmer")->AddComponent<engine::Animator>(controller);
  // Runs a few frames so that the idle state has been entered and its waiting time chosen.
  Step(0.1);
  IdleBehaviour* behaviour = animator->GetBehaviour<IdleBehaviour>();
  ASSERT_NE(behaviour, nullptr);
  EXPECT_GE(behaviour->TimeUntilIsBored(), 1.0f);
  EXPECT_LE(behaviour->TimeUntilIsBored(), 7.0f);
  // Up to 8 s of frames, beyond the longest wait of 7 s checked above, and it stops at the first
  // bored frame.
  for (int i = 0; i < 8 * 60 && !behaviour->IsBored(); ++i) engine.Frame(1.0f / 60);
  ASSERT_TRUE(behaviour->IsBored());
  EXPECT_EQ(behaviour->BoredAnimationTargetValue(), 1) << "one bored animation: values 0 and 1";
  animator->SetBool("Walk", true);
  // The walk state has to be really entered, since the behaviour resets on coming back into idle.
  Step(0.1);
  animator->SetBool("Walk", false);
  Step(0.05);
  EXPECT_FALSE(behaviour->IsBored());
  // Coming back lowers the target from 1 to 0.
  EXPECT_EQ(behaviour->BoredAnimationTargetValue(), 0);
  const float idleValue = animator->GetFloat(IdleBehaviour::IdleAnimation());
  // The float may still be on its way to the target, so only its range is checked.
  EXPECT_GE(idleValue, 0.0f);
  EXPECT_LE(idleValue, 1.0f);
}
