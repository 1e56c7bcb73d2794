/*
 * Sends customers across a flat walkable square and steps the engine at 60 frames per second until
 * each stage of their outing can be seen. Spawn takes a start, a spot and an exit; the customer
 * walks to the spot, lingers for 3 to 5 seconds, walks to the exit and is then hidden, ready for
 * another Spawn. The fixture builds the ground before it makes the customer that most tests share.
 * Tests wait for states rather than fixed times, apart from a few where the frame count itself
 * matters.
 */
#include "game/workers/customer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/app/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

using engine::GameObject;
using engine::Vec3;

namespace {

constexpr float kDt = 1.0f / 60;

// The tests read these two floats back to see what the customer sends to its animator; the single
// state only gives the controller something to play.
std::shared_ptr<engine::AnimatorController> CustomerController() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->AddFloat("Velocity");
  c->AddFloat("IdleMultiplier", 1.0f);
  c->AddState("Idle", "Idle", 1.0f);
  return c;
}

// A pooled customer: hidden until sent, its animator on the body below it.
engine::Template CustomerTemplate(bool withAnimator) {
  // The controller is made once when the template is built, and every instance made from that
  // template shares it.
  return engine::Template("Customer", [withAnimator, controller = CustomerController()](GameObject& root) {
    auto* agent = root.AddComponent<engine::NavAgent>();
    // Full speed is reached in under 0.2 s, so checks made half a second or more into a straight
    // walk see a steady pace.
    agent->SetAcceleration(20.0f);
    auto* customer = root.AddComponent<Customer>();
    customer->moveSpeed = 3.5f;
    customer->rotationSpeed = 1000.0f;  // turns fully each frame
    GameObject* body = root.CreateChild("Body");
    if (withAnimator) body->AddComponent<engine::Animator>(controller);
    root.SetActive(false);
  });
}

class CustomerTest : public ::testing::Test {
 protected:
  CustomerTest() {
    auto* ground = engine.GetScene().CreateObject("Ground")->AddComponent<engine::NavSurface>();
    ground->AddRect(-20.0f, -20.0f, 20.0f, 20.0f);
    // Runs before any customer exists, so agents have ground to find a path on.
    ground->Build();
    customer = Make(true);
  }
  Customer* Make(bool withAnimator) {
    return engine.GetScene().Instantiate(CustomerTemplate(withAnimator))->GetComponent<Customer>();
  }
  // The point objects stay in the scene and nothing here destroys them, so the returned reference
  // holds for the whole test.
  engine::Transform& Point(const Vec3& p) {
    GameObject* o = engine.GetScene().CreateObject("Point");
    o->transform().SetPosition(p);
    return o->transform();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  // Tests the condition before each frame and once more after the last, so a condition that
  // already holds costs no frame. The default limit is 30 s of game time.
  bool RunUntil(const std::function<bool()>& done, int limit = 60 * 30) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine.Frame(kDt);
    }
    return done();
  }
  float Param(const char* name) const {
    // The true argument includes inactive objects, since the customer is hidden before it is sent
    // and after its release.
    return customer->gameObject().GetComponentInChildren<engine::Animator>(true)->GetFloat(name);
  }
  static double Now() { return engine::Time::GameTime(); }

  engine::Engine engine;
  Customer* customer = nullptr;
};

TEST_F(CustomerTest, EachOutingVariesTheSpeedAndIdlePaceSlightly) {
  engine::Transform& a = Point({-8, 0, 0});
  engine::Transform& b = Point({8, 0, 0});
  // Both start outside the allowed range on the far side, so the first outing replaces them.
  float slowest = 10.0f, fastest = 0.0f;
  for (int i = 0; i < 200; ++i) {
    customer->Spawn(a, b, a);
    const float speed = customer->Agent()->Speed();
    ASSERT_GE(speed, 3.3f - 1e-6f);
    ASSERT_LE(speed, 3.7f + 1e-6f);
    ASSERT_GE(Param("IdleMultiplier"), 0.9f - 1e-6f);
    ASSERT_LE(Param("IdleMultiplier"), 1.1f + 1e-6f);
    slowest = std::min(slowest, speed);
    fastest = std::max(fastest, speed);
  }
  // Speeds may range over 0.4 in total. Over 200 outings a random spread is practically certain to
  // cover half of that, while a fixed speed gives 0.
  EXPECT_GT(fastest - slowest, 0.2f);
  EXPECT_TRUE(customer->Spawned());
  EXPECT_TRUE(customer->gameObject().ActiveSelf());
}

TEST_F(CustomerTest, WalksLingersLeavesAndIsReleasedReadyToBeSentAgain) {
  engine::Transform& entrance = Point({-8, 0, 0});
  engine::Transform& spot = Point({4, 0, 0});
  engine::Transform& exit = Point({4, 0, 10});
  ASSERT_FALSE(customer->Spawned());
  customer->Spawn(entrance, spot, exit);
  EXPECT_TRUE(customer->Spawned());
  EXPECT_TRUE(customer->gameObject().ActiveSelf());
  EXPECT_EQ(customer->transform().Position(), entrance.Position());
  EXPECT_EQ(customer->CurrentTarget(), &spot);

  // Walking at the agent's speed, facing the way it goes.
  Frames(60);
  const Vec3 v = customer->Agent()->Velocity();
  ASSERT_GT(glm::length(v), 1.0f);
  // The parameter is a share of the agent's own full speed and not units per second: it is 1
  // although the speed lies between 3.3 and 3.7.
  EXPECT_NEAR(Param("Velocity"), 1.0f, 1e-3f);
  EXPECT_GT(glm::dot(customer->transform().Forward(), glm::normalize(v)), 0.999f);

  ASSERT_TRUE(RunUntil([&] { return customer->IsLingering(); }));
  EXPECT_LT(glm::distance(customer->transform().Position(), spot.Position()), 1e-3f);
  const double lingerStart = Now();
  ASSERT_TRUE(RunUntil([&] {
    // The predicate also runs in the frame where lingering has ended and the parameter may rise
    // again, hence the guard.
    if (customer->IsLingering()) {
      EXPECT_EQ(Param("Velocity"), 0.0f);
    }
    return !customer->IsLingering();
  }));
  // Start and end are only seen at frame boundaries, so the 3 to 5 s range is widened by a frame
  // or two.
  EXPECT_GE(Now() - lingerStart, 3.0 - kDt);
  EXPECT_LE(Now() - lingerStart, 5.0 + 2 * kDt);
  EXPECT_EQ(customer->CurrentTarget(), &exit);
  EXPECT_TRUE(customer->Spawned());

  ASSERT_TRUE(RunUntil([&] { return !customer->Spawned(); }));
  EXPECT_FALSE(customer->gameObject().ActiveSelf());
  EXPECT_LT(glm::distance(customer->transform().Position(), exit.Position()), 1e-3f);

  // The same object goes back the other way, which shows that the release left no old path, target
  // or stopped agent behind.
  customer->Spawn(exit, spot, entrance);
  EXPECT_TRUE(customer->Spawned());
  EXPECT_TRUE(customer->gameObject().ActiveSelf());
  Frames(30);
  EXPECT_GT(glm::length(customer->Agent()->Velocity()), 1.0f);
  ASSERT_TRUE(RunUntil([&] { return !customer->Spawned(); }));
  EXPECT_LT(glm::distance(customer->transform().Position(), entrance.Position()), 1e-3f);
}

TEST_F(CustomerTest, ASpotWhereItSpawnsStartsTheLingerAtOnce) {
  engine::Transform& here = Point({2, 0, 2});
  customer->Spawn(here, here, Point({-5, 0, 2}));
  EXPECT_FALSE(customer->IsLingering()) << "the path is still pending";
  engine.Frame(kDt);
  EXPECT_TRUE(customer->IsLingering());
  EXPECT_EQ(Param("Velocity"), 0.0f);
}

TEST_F(CustomerTest, SentAgainWhileOutItStartsOverFromTheNewPlace) {
  engine::Transform& a = Point({0, 0, 0});
  customer->Spawn(a, a, Point({0, 0, 5}));
  ASSERT_TRUE(RunUntil([&] { return customer->IsLingering(); }));
  Frames(170);  // 2.85 s into a linger of at least 3 s

  engine::Transform& farSpot = Point({15, 0, 0});
  engine::Transform& exit = Point({15, 0, 10});
  customer->Spawn(Point({-15, 0, 0}), farSpot, exit);
  // 170 + 180 frames make 5.8 s, longer than the longest linger of 5 s. A leftover timer would by
  // now have sent the customer on to the exit. The new spot is 30 units away, at least 8 s of
  // walking, so it cannot be lingering there yet.
  Frames(180);  // the old linger would have ended by now
  EXPECT_EQ(customer->CurrentTarget(), &farSpot);
  EXPECT_FALSE(customer->IsLingering());
  ASSERT_TRUE(RunUntil([&] { return !customer->Spawned(); }));
  EXPECT_LT(glm::distance(customer->transform().Position(), exit.Position()), 1e-3f);
}

TEST_F(CustomerTest, WorksWithoutAnAnimator) {
  // Walks the whole route, so every place that would set an animator parameter is passed without
  // one.
  Customer* plain = Make(false);
  plain->Spawn(Point({-3, 0, 0}), Point({3, 0, 0}), Point({-3, 0, 0}));
  ASSERT_TRUE(RunUntil([&] { return !plain->Spawned(); }));
  EXPECT_LT(glm::distance(plain->transform().Position(), Vec3(-3, 0, 0)), 1e-3f);
}

}  // namespace
