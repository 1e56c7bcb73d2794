#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/app/engine.h"
#include "engine/app/log.h"

using namespace engine;

namespace {

constexpr float kDt = 0.125f;  // exact in binary, so state times land on clip ends

// Records the calls it gets, tagged with its state's name.
struct Recorder : StateMachineBehaviour {
  Recorder(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
  void OnStateEnter(Animator&, const AnimatorStateInfo&) override { log->push_back("enter " + tag); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo&) override { log->push_back("update " + tag); }
  void OnStateExit(Animator&, const AnimatorStateInfo&) override { log->push_back("exit " + tag); }
  std::vector<std::string>* log;
  std::string tag;
};

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    c->AddTrigger("Jump");
    c->AddTrigger("Hit");
    c->AddBool("Walk");
    c->AddFloat("Speed");
    c->AddInt("Mode");
    idle = c->AddState("Idle", "IdleClip", 2.0f, true);
    jump = c->AddState("Jump", "JumpClip", 0.5f, false);
    walk = c->AddState("Walk", "WalkClip", 1.0f, true);
    hurt = c->AddState("Hurt", "HurtClip", 0.3f, false);
    c->AddClip("Extra", 0.75f);
    c->AddTransition(idle, jump).If("Jump");
    c->AddTransition(jump, idle).ExitTime(1.0f);
    c->AddTransition(idle, walk).If("Walk");
    c->AddTransition(idle, walk).Greater("Speed", 0.5f);
    c->AddTransition(idle, walk).Equals("Mode", 2);
    c->AddTransition(walk, idle).IfNot("Walk").Less("Speed", 0.5f);
    c->AddTransition(idle, hurt).If("Hit");  // loses to the any-state transition below
    c->AddAnyStateTransition(hurt).If("Hit");
    c->AddTransition(hurt, idle).ExitTime(1.0f);
  }
  Animator* Make() {
    auto* a = engine.GetScene().CreateObject("Char")->AddComponent<Animator>();
    a->SetController(c);
    return a;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(kDt);
  }

  Engine engine;
  std::shared_ptr<AnimatorController> c = std::make_shared<AnimatorController>();
  int idle = 0, jump = 0, walk = 0, hurt = 0;
};

TEST_F(AnimatorTest, TriggerIsConsumedByItsTransitionAndUnusedTriggerWaits) {
  Animator* a = Make();
  const int jumpId = Animator::StringToHash("Jump");
  EXPECT_EQ(jumpId, Animator::StringToHash("Jump"));
  EXPECT_NE(jumpId, Animator::StringToHash("Hit"));

  a->SetTrigger(jumpId);
  Step();
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Jump"));
  EXPECT_FALSE(a->IsTriggerSet(jumpId));

  // No transition out of Jump uses the trigger: it stays set and fires on return.
  a->SetTrigger("Jump");
  Step(3);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Jump"));
  EXPECT_TRUE(a->IsTriggerSet(jumpId));
  Step();  // the 0.5 s clip ends: back to Idle, where the waiting trigger fires next
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Idle"));
  Step();
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Jump"));
  EXPECT_FALSE(a->IsTriggerSet(jumpId));

  // A reset trigger never fires.
  Step(6);
  a->SetTrigger(jumpId);
  a->ResetTrigger(jumpId);
  Step(3);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Idle"));
}

TEST_F(AnimatorTest, ConditionsOnBoolFloatAndInt) {
  struct Case {
    const char* what;
    void (*set)(Animator&);
    bool walks;
  };
  const Case cases[] = {
      {"bool true", [](Animator& a) { a.SetBool("Walk", true); }, true},
      {"float above", [](Animator& a) { a.SetFloat("Speed", 0.6f); }, true},
      {"float at threshold", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
      {"int equal", [](Animator& a) { a.SetInteger("Mode", 2); }, true},
      {"int other", [](Animator& a) { a.SetInteger("Mode", 3); }, false},
      {"wrong type ignored", [](Animator& a) { a.SetFloat("Walk", 1.0f); }, false},
  };
  Log::Capture capture;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Animator* a = Make();
    Step();
    k.set(*a);
    Step();
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo().IsName("Walk"), k.walks);
  }
  // Walk -> Idle needs both conditions.
  Animator* a = Make();
  a->SetBool("Walk", true);
  a->SetFloat("Speed", 1.0f);
  Step();
  a->SetBool("Walk", false);
  Step();
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Walk"));
  a->SetFloat("Speed", 0.0f);
  Step();
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Idle"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
}

TEST_F(AnimatorTest, AnyStateTransitionGoesFirstAndDoesNotReenterItsTarget) {
  std::vector<std::string> log;
  c->AddBehaviour<Recorder>(hurt, &log, std::string("Hurt"));
  Animator* a = Make();
  Step();
  a->SetTrigger("Hit");
  Step();
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Hurt"));
  EXPECT_FALSE(a->IsTriggerSet(Animator::StringToHash("Hit")));
  a->SetTrigger("Hit");  // already in Hurt: waits instead of restarting it
  Step();
  EXPECT_EQ(std::count(log.begin(), log.end(), "enter Hurt"), 1);
  EXPECT_TRUE(a->IsTriggerSet(Animator::StringToHash("Hit")));
  Step(5);  // back to Idle, then Hurt again on the waiting trigger
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Hurt"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "enter Hurt"), 2);
}

TEST_F(AnimatorTest, NormalizedTimeCountsLoopsAndExitTimeWaitsForTheLoopPoint) {
  Animator* a = Make();
  Step(24);  // 3 s in a 2 s looping state
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-4f);
  EXPECT_FLOAT_EQ(info.length, 2.0f);
  EXPECT_TRUE(info.loop);
  EXPECT_NEAR(a->Pose().phase, 0.5f, 1e-4f);
  a->speed = 2.0f;
  Step(4);  // 0.5 s at double speed
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 2.0f, 1e-4f);

  // A looping state leaving at 0.25 of a loop, once the bool holds.
  auto lc = std::make_shared<AnimatorController>();
  lc->AddBool("Go");
  const int loop = lc->AddState("Loop", "L", 1.0f, true);
  lc->AddState("Next");
  lc->AddTransition(loop, 1).If("Go").ExitTime(0.25f);
  auto* b = engine.GetScene().CreateObject("B")->AddComponent<Animator>(lc);
  Step(4);  // normalized 0.5: past this loop's exit point
  b->SetBool("Go", true);
  Step(5);  // 1.125
  EXPECT_TRUE(b->GetCurrentAnimatorStateInfo().IsName("Loop"));
  Step(1);  // 1.25: the exit point of the second loop
  EXPECT_TRUE(b->GetCurrentAnimatorStateInfo().IsName("Next"));
}

TEST_F(AnimatorTest, BehavioursAreCalledInOrderAndBelongToEachAnimator) {
  std::vector<std::string> log;
  c->AddBehaviour<Recorder>(idle, &log, std::string("Idle"));
  c->AddBehaviour<Recorder>(jump, &log, std::string("Jump"));
  Animator* a = Make();
  Step(2);
  a->SetTrigger("Jump");
  Step(2);
  a->Play("Jump", 0.5f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-6f);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"enter Idle", "update Idle", "exit Idle", "enter Jump", "update Jump",
                                           "exit Jump", "enter Jump"}));

  Animator* other = Make();
  ASSERT_NE(a->GetBehaviour<Recorder>(), nullptr);
  EXPECT_NE(a->GetBehaviour<Recorder>(), other->GetBehaviour<Recorder>());
}

TEST_F(AnimatorTest, DampedFloatApproachesTargetSmoothlyWithoutPassingIt) {
  Animator* a = Make();
  float last = 0.0f;
  for (int i = 0; i < 120; ++i) {
    a->SetFloat("Speed", 1.0f, 0.2f, 1.0f / 60);
    const float v = a->GetFloat("Speed");
    EXPECT_GE(v, last);
    EXPECT_LE(v, 1.0f);
    last = v;
  }
  EXPECT_NEAR(last, 1.0f, 1e-3f);
  // It comes to rest on the target (also on 0, where a float could shrink for
  // ever) instead of creeping toward it.
  for (const float target : {1.0f, 0.0f}) {
    for (int i = 0; i < 240; ++i) a->SetFloat("Speed", target, 0.2f, 1.0f / 60);
    EXPECT_EQ(a->GetFloat("Speed"), target);
  }
  // Roughly the damping time to get most of the way: not a jump, not a crawl.
  a->SetFloat("Speed", 0.0f);
  for (int i = 0; i < 12; ++i) a->SetFloat("Speed", 1.0f, 0.2f, 1.0f / 60);
  EXPECT_GT(a->GetFloat("Speed"), 0.4f);
  EXPECT_LT(a->GetFloat("Speed"), 0.9f);
  a->SetFloat("Speed", 3.0f, 0.0f, 1.0f / 60);  // no damping: at once
  EXPECT_EQ(a->GetFloat("Speed"), 3.0f);
}

TEST_F(AnimatorTest, ClipLengthsComeFromTheController) {
  Animator* a = Make();
  EXPECT_FLOAT_EQ(a->ClipLength("JumpClip"), 0.5f);
  EXPECT_FLOAT_EQ(a->ClipLength("Extra"), 0.75f);
  EXPECT_EQ(a->ClipLength("Missing"), 0.0f);
  EXPECT_EQ(a->Clips().size(), 5u);
}

}  // namespace
