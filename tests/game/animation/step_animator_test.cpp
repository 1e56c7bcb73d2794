// Sections:
//   fixture
//   vegetable
//   animal
//   tree

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/app/engine.h"
#include "engine/scene/mesh_holder.h"
#include "game/animation/animal_step_animator.h"
#include "game/animation/fruit_animator.h"
#include "game/animation/tree_step_animation.h"
#include "game/animation/vegetable_step_animator.h"
#include "game/sites/plot.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
const int kTap = engine::Animator::StringToHash("Tap");

// --- fixture -------------------------------------------------------------------------------------

bool Turned(const engine::Transform& t) { return 1.0f - std::abs(t.LocalRotation().w) > 1e-7f; }

// Shared stepping helpers; every crop below uses a fixed delay of 0.5 s, a
// shrink and a bounce of 0.25 s each, and a pause of 1 s between wobbles.
class CropTest : public ::testing::Test {
 protected:
  // Rounds to the nearest frame count, so 0.4 s is 24 frames. Truncating instead could lose a
  // frame when the float quotient lands just under a whole number.
  void Run(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) engine.Frame(kDt);
  }
  // Whether `t` is turned away from rest in any frame of the next `seconds`.
  bool ShakesWithin(const engine::Transform& t, float seconds) {
    bool shook = false;
    const int frames = static_cast<int>(std::lround(seconds / kDt));
    // Keeps stepping after the first shake is seen, so the call uses up the full time whatever it
    // finds. The timelines in the tests add these windows to their Run calls and rely on that.
    for (int i = 0; i < frames; ++i) {
      engine.Frame(kDt);
      shook = shook || Turned(t);
    }
    return shook;
  }
  float ScaleOf(const engine::Transform& t) const { return t.LocalScale().x; }

  template <class T>
  void SetTimes(T& crop) {
    // Both ends of the delay are equal, which leaves nothing to chance and lets the tests name
    // exact moments.
    crop.delay = {0.5f, 0.5f};
    crop.scaleDownTime = 0.25f;
    crop.bounceTime = 0.25f;
    // A linear curve does not overshoot, so a scale below 1 after a swap means the bounce is still
    // under way.
    crop.bounceCurve = engine::AnimationCurve::Linear01();
  }

  engine::Engine engine;
};

// --- vegetable --------------------------------------------------------------

class VegetableTest : public CropTest {
 protected:
  VegetableTest() {
    engine.GetScene().Instantiate(engine::Template("Carrot", [this](engine::GameObject& root) {
      veg = root.AddComponent<VegetableStepAnimator>();
      SetTimes(*veg);
      veg->stepMeshes = {"carrot_step0", "carrot_step1", "carrot_step2"};
      veg->mesh = root.CreateChild("Mesh")->AddComponent<engine::MeshHolder>();
      veg->shakeStrength = 20.0f;
      veg->delayBetweenScales = 1.0f;
    }));
    // Reads what the build callback stored, so this has to follow Instantiate.
    visual = &veg->mesh->transform();
  }
  const std::string& Shown() const { return veg->mesh->Mesh(); }

  VegetableStepAnimator* veg = nullptr;
  engine::Transform* visual = nullptr;
};

TEST_F(VegetableTest, StepChangeWaitsShrinksSwapsAndBounces) {
  EXPECT_EQ(ScaleOf(*visual), 0.0f) << "hidden until told a step";
  veg->ForceStep(1);
  Run(0.5f);
  ASSERT_EQ(Shown(), "carrot_step1");
  ASSERT_FLOAT_EQ(ScaleOf(*visual), 1.0f);

  veg->NextStep(1);  // already there: no delay, no shrink
  // 60 frames make 1 s, as long as a full change of 0.5 + 0.25 + 0.25 s, so a delay or shrink
  // started by mistake would show up in one of them.
  for (int i = 0; i < 60; ++i) {
    engine.Frame(kDt);
    ASSERT_FLOAT_EQ(ScaleOf(*visual), 1.0f);
  }

  // From here the delay ends at 0.5 s, the shrink at 0.75 s with the mesh swap, and the bounce at
  // 1 s. The checks fall at 0.4, 0.7, 0.85 and 1.05 s, one in each phase and one after the end.
  veg->NextStep(2);
  Run(0.4f);  // within the delay
  EXPECT_FLOAT_EQ(ScaleOf(*visual), 1.0f);
  EXPECT_EQ(Shown(), "carrot_step1");
  Run(0.3f);  // shrinking
  EXPECT_LT(ScaleOf(*visual), 0.9f);
  EXPECT_EQ(Shown(), "carrot_step1");
  Run(0.15f);  // swapped, bouncing back
  EXPECT_EQ(Shown(), "carrot_step2");
  EXPECT_LT(ScaleOf(*visual), 1.0f);
  Run(0.2f);
  EXPECT_FLOAT_EQ(ScaleOf(*visual), 1.0f);
  EXPECT_EQ(veg->CurrentStep(), 2);

  // Ripe: a still second, a wobble, and again.
  EXPECT_FALSE(ShakesWithin(*visual, 0.9f));
  // Counted from the step change, the windows run to 1.95, 2.55, 3.45 and 4.05 s. The 1 s pause
  // starts when the bounce ends at 1 s, so the first wobble is due at about 2 s and has to be over
  // by 2.55 s.
  EXPECT_TRUE(ShakesWithin(*visual, 0.6f));
  EXPECT_FALSE(ShakesWithin(*visual, 0.9f));
  EXPECT_TRUE(ShakesWithin(*visual, 0.6f));
}

TEST_F(VegetableTest, TapStopsTheRipeWobbleAfterOneShake) {
  veg->NextStep(2);
  Run(1.1f);
  ASSERT_EQ(Shown(), "carrot_step2");
  // The change ended at 1 s, so this tap at 1.1 s lands in the pause. The next ripe wobble would
  // be due some 0.9 s later, so a shake within 0.45 s can only come from the tap.
  veg->OnTap();
  EXPECT_TRUE(ShakesWithin(*visual, 0.45f));
  Run(0.1f);
  EXPECT_FALSE(Turned(*visual));
  EXPECT_FALSE(ShakesWithin(*visual, 4.0f)) << "still until the next step change";
}

TEST_F(VegetableTest, HarvestHidesAndSpawnPopsTheFirstStep) {
  veg->NextStep(2);
  Run(1.1f);
  veg->Harvest();
  EXPECT_EQ(ScaleOf(*visual), 0.0f);
  // Two seconds outlast the 1 s pause, so a ripe loop that survived the harvest would be seen.
  EXPECT_FALSE(ShakesWithin(*visual, 2.0f));
  EXPECT_EQ(ScaleOf(*visual), 0.0f);

  // The first mesh is set at once while the scale stays 0. The pop has no shrink phase: it waits
  // 0.5 s and grows for 0.25 s, so it is done by the check at 0.8 s.
  veg->Spawn();
  EXPECT_EQ(Shown(), "carrot_step0");
  Run(0.4f);
  EXPECT_EQ(ScaleOf(*visual), 0.0f) << "pops after the delay";
  Run(0.4f);
  EXPECT_FLOAT_EQ(ScaleOf(*visual), 1.0f);
  EXPECT_EQ(veg->CurrentStep(), 0);
}

TEST_F(VegetableTest, NextStepDuringTheSpawnPopStopsIt) {
  veg->ForceStep(2);
  Run(0.3f);
  veg->Spawn();
  Run(0.2f);
  veg->NextStep(1);
  Run(0.5f);  // past the end of the stopped pop, before the swap
  // Spawn was 0.7 s ago, so a pop still alive would have been growing since 0.5 s. The step is
  // also still 2, because Spawn does not record step 0 when called.
  EXPECT_EQ(veg->CurrentStep(), 2) << "the pop did not complete";
  EXPECT_EQ(ScaleOf(*visual), 0.0f);
  // The new change began 0.2 s after Spawn, so it swaps at 0.95 s and is full size at 1.2 s. This
  // run ends at 1.3 s.
  Run(0.6f);
  EXPECT_EQ(veg->CurrentStep(), 1);
  EXPECT_EQ(Shown(), "carrot_step1");
  EXPECT_FLOAT_EQ(ScaleOf(*visual), 1.0f);
}

// A plot tapped without pause ripens in about 0.74 s after its harvest, before
// the half-grown change (0.5 s of delay and 0.25 s of shrink) reaches its
// swap: the ripe change must still win.
TEST_F(VegetableTest, StepChangeArrivingBeforeTheLastSwapIsNotLost) {
  veg->NextStep(2);
  Run(1.1f);
  veg->Harvest();
  veg->NextStep(1);
  Run(0.4f);
  // Comes 0.4 s after the change to step 1, whose swap is due at 0.75 s. Counting a full change
  // from here, the crop is at full size at 1.4 s and is checked at 1.5 s.
  veg->NextStep(2);
  Run(1.1f);
  EXPECT_EQ(Shown(), "carrot_step2");
  EXPECT_FLOAT_EQ(ScaleOf(*visual), 1.0f);
  EXPECT_TRUE(ShakesWithin(*visual, 1.2f)) << "ripe crops wobble";
}

TEST_F(VegetableTest, TappedPlotShowsItsRipeCrop) {
  Plot* plot = nullptr;
  VegetableStepAnimator* crop = nullptr;
  engine.GetScene().Instantiate(engine::Template("Plot", [&](engine::GameObject& root) {
    plot = root.AddComponent<Plot>();
    plot->unlockGo = root.CreateChild("Open");
    crop = plot->unlockGo->CreateChild("Carrot")->AddComponent<VegetableStepAnimator>();
    SetTimes(*crop);
    crop->stepMeshes = {"carrot_step0", "carrot_step1", "carrot_step2"};
    crop->mesh = crop->gameObject().CreateChild("Mesh")->AddComponent<engine::MeshHolder>();
  }));
  plot->Unlock();
  Run(1.5f);
  plot->Harvest();
  // One tap per frame ripens the plot as fast as this test can drive it, which makes the crop's
  // step changes overlap.
  while (!plot->CanCollect()) {
    plot->OnTap();
    engine.Frame(kDt);
  }
  // Longer than the 1 s a full change takes, so the last one has settled before the checks.
  Run(1.5f);
  EXPECT_EQ(crop->mesh->Mesh(), "carrot_step2");
  EXPECT_FLOAT_EQ(ScaleOf(crop->mesh->transform()), 1.0f);
}

// --- animal -----------------------------------------------------------------

std::shared_ptr<engine::AnimatorController> AnimalController() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->AddTrigger("Tap");
  // No transition uses Tap, so nothing in this controller consumes the trigger. It stays readable
  // until a test resets it.
  c->AddState("Idle", "Idle", 1.0f);
  return c;
}

class AnimalTest : public CropTest {
 protected:
  void Build(std::vector<glm::ivec3> targets) {
    engine.GetScene().Instantiate(engine::Template("Chicken", [&](engine::GameObject& root) {
      // The base height of 0.5 differs from the targets' y of 0, so the height checks can tell
      // which of the two the animal stands on.
      root.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
      animal = root.AddComponent<AnimalStepAnimator>();
      SetTimes(*animal);
      for (const char* name : {"Chick", "Young", "Hen"}) {
        engine::GameObject* go = root.CreateChild(name);
        go->AddComponent<engine::Animator>(AnimalController());
        animal->stepsGo.push_back(go);
      }
      animal->canWalk = true;
      animal->walkingTargetVectors = std::move(targets);
      animal->delayBetweenScales = 1.0f;
    }));
    self = &animal->transform();
    // Subscribed after the build, so the list holds only changes raised from here on.
    stepChanged = animal->StepChanged.Subscribe([this](int step) { changes.push_back(step); });
  }
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (engine::GameObject* go : animal->stepsGo) out.push_back(go->ActiveSelf());
    return out;
  }
  engine::Animator& AnimatorOf(int step) const { return *animal->stepsGo[step]->GetComponent<engine::Animator>(); }
  // Seconds until the animal moves along x, stepping frames; `limit` when it never does.
  float SecondsStill(float limit) {
    // Exact comparison is intended: the smallest move in x ends the wait. The frame that moved is
    // counted too, and a leg running only along z would look like standing still.
    const float x = self->LocalPosition().x;
    float t = 0.0f;
    while (t < limit && self->LocalPosition().x == x) {
      engine.Frame(kDt);
      t += kDt;
    }
    return t;
  }

  AnimalStepAnimator* animal = nullptr;
  engine::Transform* self = nullptr;
  std::vector<int> changes;
  // Declared after the list its handler writes to, so it is destroyed first, and the engine in the
  // base class goes after both.
  engine::Subscription stepChanged;
};

using Active = std::vector<bool>;

TEST_F(AnimalTest, ShowsOneObjectPerStep) {
  Build({{0, 0, 0}, {8, 0, 0}});
  EXPECT_EQ(Shown(), (Active{true, false, false}));
  EXPECT_EQ(ScaleOf(animal->stepsGo[0]->transform()), 0.0f);

  animal->NextStep(1);
  EXPECT_EQ(changes, (std::vector<int>{1})) << "raised when the change begins";
  Run(0.6f);
  EXPECT_EQ(Shown(), (Active{true, false, false})) << "before the swap";
  // Reaches 0.85 s, just past the swap at 0.75 s, while the new object is still bouncing.
  Run(0.25f);
  EXPECT_EQ(Shown(), (Active{false, true, false}));
  EXPECT_FLOAT_EQ(ScaleOf(animal->stepsGo[0]->transform()), 1.0f) << "the old object is put back at full size";
  Run(0.25f);
  EXPECT_FLOAT_EQ(ScaleOf(animal->stepsGo[1]->transform()), 1.0f);

  animal->NextStep(2);
  Run(1.1f);
  EXPECT_EQ(Shown(), (Active{false, false, true}));

  animal->Harvest();
  EXPECT_EQ(Shown(), (Active{false, false, false}));

  animal->Spawn();
  EXPECT_EQ(Shown(), (Active{true, false, false}));
  EXPECT_EQ(ScaleOf(animal->stepsGo[0]->transform()), 0.0f);
  Run(0.8f);
  EXPECT_FLOAT_EQ(ScaleOf(animal->stepsGo[0]->transform()), 1.0f);
  // Harvest adds no entry; the final 0 comes from Spawn.
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 0}));
}

TEST_F(AnimalTest, WalksBetweenItsTargetsWithHops) {
  // The leg is 8 units long and walked at one unit a second, so the 1.5 s of this test stay on the
  // first leg and no turn disturbs the distance check.
  Build({{0, 0, 0}, {8, 0, 0}});
  Run(0.5f);
  const float x = self->LocalPosition().x;
  EXPECT_GT(x, 0.0f);
  EXPECT_LT(x, 8.0f);
  float highest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    engine.Frame(kDt);
    highest = std::max(highest, self->LocalPosition().y);
    ASSERT_GE(self->LocalPosition().y, 0.5f - 1e-5f);
  }
  EXPECT_NEAR(std::abs(self->LocalPosition().x - x), 1.0f, 0.05f) << "one unit a second";
  EXPECT_GT(highest, 0.55f) << "hops";
  EXPECT_NEAR(self->Forward().z, 0.0f, 1e-3f) << "turned along the leg";
}

TEST_F(AnimalTest, TapFreezesTheWalkAndJumpsOncePerQuarterSecond) {
  Build({{0, 0, 0}, {8, 0, 0}});
  Run(1.0f);
  animal->OnTap();
  EXPECT_TRUE(AnimatorOf(0).IsTriggerSet(kTap));
  // Cleared by hand so that the check after the second tap sees only what that tap did.
  AnimatorOf(0).ResetTrigger("Tap");
  Run(0.1f);
  EXPECT_FLOAT_EQ(self->LocalPosition().y, 0.5f) << "stands at its base height";
  animal->OnTap();
  EXPECT_FALSE(AnimatorOf(0).IsTriggerSet(kTap)) << "a second tap within 0.25 s";
  EXPECT_TRUE(ShakesWithin(animal->stepsGo[0]->transform(), 0.3f));

  // The second tap restarted the freeze: 0.8 to 1.6 s from it.
  const float still = 0.3f + SecondsStill(3.0f);
  // The 0.3 s spent watching the shake belong to the freeze and are added in. The margins absorb
  // frame rounding and the moving frame that SecondsStill counts.
  EXPECT_GE(still, 0.8f - kDt);
  EXPECT_LE(still, 1.6f + 2 * kDt);

  Run(0.3f);
  animal->OnTap();
  EXPECT_TRUE(AnimatorOf(0).IsTriggerSet(kTap)) << "the quarter second is over";
}

TEST_F(AnimalTest, GrownAnimalStandsStillUntilTapped) {
  Build({{0, 0, 0}, {8, 0, 0}});
  Run(1.0f);
  animal->NextStep(2);
  Run(1.2f);  // through the change to the ripe loop
  // A result of 3 s means the wait ran to its limit without a move.
  EXPECT_GE(SecondsStill(3.0f), 3.0f);
  EXPECT_FLOAT_EQ(self->LocalPosition().y, 0.5f);

  animal->OnTap();
  EXPECT_FALSE(AnimatorOf(2).IsTriggerSet(kTap)) << "grown animals do not jump";
  // The tap sets a grown animal walking again, after the same 0.8 to 1.6 s freeze as a young one.
  const float still = SecondsStill(3.0f);
  EXPECT_GE(still, 0.8f - kDt);
  EXPECT_LE(still, 1.6f + 2 * kDt);
}

TEST_F(AnimalTest, LegOfNoLengthEndsAtOnceAndPauses) {
  // With a single target each leg starts and ends at the same point, so a direction or progress
  // divided by its length would not be finite. The animal must be on the target from the first
  // frame, although it was built at x 0.
  Build({{3, 0, 2}});
  for (int i = 0; i < 240; ++i) {
    engine.Frame(kDt);
    // Frame 100 is about 1.7 s in. A freeze of at most 1.6 s ends by about 3.3 s, which leaves
    // time within the 240 frames to check the walk after it.
    if (i == 100) animal->OnTap();  // frozen on a leg of no length
    const engine::Vec3 p = self->LocalPosition();
    ASSERT_FLOAT_EQ(p.x, 3.0f) << "frame " << i;
    ASSERT_FLOAT_EQ(p.z, 2.0f);
    ASSERT_TRUE(std::isfinite(p.y));
  }
}

// --- tree -------------------------------------------------------------------

class TreeTest : public CropTest {
 protected:
  void Build(int fruits) {
    engine.GetScene().Instantiate(engine::Template("AppleTree", [&](engine::GameObject& root) {
      tree = root.AddComponent<TreeStepAnimation>();
      tree->tree = &root.CreateChild("Crown")->transform();
      tree->shakeStrength = 10.0f;
      tree->delayBetweenScales = 1.0f;
      for (int i = 0; i < fruits; ++i) {
        engine::GameObject* branch = tree->tree->gameObject().CreateChild("Fruit" + std::to_string(i));
        auto* fruit = branch->AddComponent<FruitAnimator>();
        SetTimes(*fruit);
        fruit->stepMeshes = {"apple_step0", "apple_step1", "apple_step2"};
        fruit->firstStep = branch->CreateChild("Bud");
        fruit->fruitMesh = branch->CreateChild("Apple")->AddComponent<engine::MeshHolder>();
      }
      // A fruit on an inactive branch still belongs to the tree.
      if (fruits > 1) tree->tree->gameObject().Children().back()->SetActive(false);
    }));
  }
  TreeStepAnimation* tree = nullptr;
};

TEST_F(TreeTest, FruitsFollowTheTreesSteps) {
  Build(2);
  // Build never hands the fruits to the tree, so the count shows that it finds them itself,
  // including the one on the inactive branch.
  ASSERT_EQ(tree->Fruits().size(), 2u);
  FruitAnimator& fruit = *tree->Fruits()[0];
  EXPECT_EQ(ScaleOf(fruit.transform()), 0.0f);

  tree->Spawn();
  Run(0.8f);
  EXPECT_FLOAT_EQ(ScaleOf(fruit.transform()), 1.0f);
  // Step 0 is shown by a separate object; later steps hide it and use the fruit mesh instead.
  EXPECT_TRUE(fruit.firstStep->ActiveSelf());
  EXPECT_FALSE(fruit.fruitMesh->gameObject().ActiveSelf());

  struct Case {
    int step;
    const char* mesh;
    float scale;
  };
  // Two scales are nested here: the mesh holder keeps a size per step, 0.6 or 0.85, while the
  // fruit's own transform does the shrink and bounce and ends at 1.
  for (const Case& c : {Case{1, "apple_step1", 0.6f}, Case{2, "apple_step2", 0.85f}}) {
    SCOPED_TRACE(c.step);
    tree->NextStep(c.step);
    EXPECT_EQ(tree->CurrentStep(), c.step) << "the tree's own step changes at once";
    Run(1.1f);
    // Includes the fruit on the inactive branch, which must follow the steps as well.
    for (FruitAnimator* f : tree->Fruits()) {
      EXPECT_FALSE(f->firstStep->ActiveSelf());
      EXPECT_TRUE(f->fruitMesh->gameObject().ActiveSelf());
      EXPECT_EQ(f->fruitMesh->Mesh(), c.mesh);
      EXPECT_FLOAT_EQ(ScaleOf(f->fruitMesh->transform()), c.scale);
      EXPECT_FLOAT_EQ(ScaleOf(f->transform()), 1.0f);
    }
  }
  EXPECT_TRUE(ShakesWithin(*tree->tree, 1.2f)) << "ripe trees wobble";

  tree->Harvest();
  // Leaves a wobble cut off by the harvest a moment to return to rest.
  Run(0.1f);
  EXPECT_FALSE(Turned(*tree->tree));
  EXPECT_FALSE(ShakesWithin(*tree->tree, 2.0f));
  for (FruitAnimator* f : tree->Fruits()) EXPECT_EQ(ScaleOf(f->transform()), 0.0f);
}

TEST_F(TreeTest, TreeWithoutFruitsStillShakes) {
  Build(0);
  tree->NextStep(2);
  EXPECT_TRUE(ShakesWithin(*tree->tree, 1.6f));
  tree->OnTap();
  EXPECT_TRUE(ShakesWithin(*tree->tree, 0.45f));
  // Lets the tap's shake finish, so the 3 s after it, three pauses long, can only catch a ripe
  // loop that is still running.
  Run(0.1f);
  EXPECT_FALSE(ShakesWithin(*tree->tree, 3.0f)) << "a tap ends the ripe wobble";
}

}  // namespace
