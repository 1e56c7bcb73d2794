#include "engine/nav/walker_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/app/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/transform.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;

class WalkerSystemTest : public ::testing::Test {
 protected:
  WalkerSystemTest() {
    auto* ground = engine.GetScene().CreateObject("Ground")->AddComponent<NavSurface>();
    ground->AddRect(-20, -20, 20, 20);
    ground->Build();
  }
  NavAgent* MakeAgent(const Vec3& at, const std::string& name = "Agent") {
    NavAgent* a = engine.GetScene().CreateObject(name)->AddComponent<NavAgent>();
    a->SetAcceleration(20.0f);
    a->Warp(at);
    return a;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  std::size_t Listed() { return engine.Walkers().ListedCount(); }

  Engine engine;
};

// A component whose routine notes each frame it runs, next to the arrivals.
struct Ticker : Component {
  std::vector<std::string>* log = nullptr;
  std::string name;
  Routine Tick() {
    for (;;) {
      log->push_back(name);
      co_await NextFrame();
    }
  }
};

TEST_F(WalkerSystemTest, ArrivalsTakeTheirTurnAmongTheRoutinesByStartOrder) {
  // Two watches that end in the same frame, armed before and after a routine:
  // the log keeps the order in which three routines would have run.
  std::vector<std::string> log;
  NavAgent* first = MakeAgent({0, 0, 0}, "First");
  NavAgent* second = MakeAgent({0, 0, 5}, "Second");
  Subscription s1 = first->Arrived().Subscribe([&] { log.push_back("first arrives"); });
  Subscription s2 = second->Arrived().Subscribe([&] { log.push_back("second arrives"); });
  auto* ticker = engine.GetScene().CreateObject("Ticker")->AddComponent<Ticker>();
  ticker->log = &log;
  ticker->name = "tick";

  first->SetDestination({3, 0, 0});
  first->WatchArrival();
  ticker->StartRoutine(ticker->Tick());
  second->SetDestination({3, 0, 5});
  second->WatchArrival();
  log.clear();

  for (int f = 0; f < 600 && log.size() < 3; ++f) {
    log.clear();
    engine.Frame(kDt);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"first arrives", "tick", "second arrives"}));
}

TEST_F(WalkerSystemTest, ArrivalIsRaisedOnceAndNeverReachesAGoneListener) {
  NavAgent* agent = MakeAgent({0, 0, 0});
  int arrivals = 0;
  {
    Subscription gone = agent->Arrived().Subscribe([&] { arrivals += 100; });
  }
  Subscription kept = agent->Arrived().Subscribe([&] { ++arrivals; });
  agent->SetDestination({4, 0, 0});
  agent->WatchArrival();
  agent->WatchArrival();  // armed again: still one arrival
  Frames(300);
  EXPECT_EQ(arrivals, 1);
  EXPECT_FALSE(agent->WatchingArrival());

  // A watch stopped before the end raises nothing.
  agent->SetDestination({-4, 0, 0});
  agent->WatchArrival();
  Frames(10);
  agent->StopWatchingArrival();
  Frames(300);
  EXPECT_EQ(arrivals, 1);
  EXPECT_NEAR(agent->transform().Position().x, -4.0f, 1e-4f);
}

TEST_F(WalkerSystemTest, WatchOnAnInactiveOrHiddenAgentEndsAndDisablingTheAgentEndsTheWalk) {
  NavAgent* agent = MakeAgent({0, 0, 0});
  int arrivals = 0;
  Subscription s = agent->Arrived().Subscribe([&] { ++arrivals; });

  // Hidden mid-walk: the watch goes with the object's routines.
  agent->SetDestination({8, 0, 0});
  agent->WatchArrival();
  Frames(10);
  agent->gameObject().SetActive(false);
  Frames(5);
  EXPECT_EQ(arrivals, 0);
  agent->WatchArrival();  // an inactive object watches nothing
  Frames(5);
  EXPECT_EQ(arrivals, 0);
  EXPECT_FALSE(agent->WatchingArrival());

  // Only the agent disabled mid-walk: the walk has ended, the arrival comes.
  agent->gameObject().SetActive(true);
  agent->SetDestination({8, 0, 0});
  agent->WatchArrival();
  Frames(10);
  agent->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(arrivals, 1);
}

TEST_F(WalkerSystemTest, OnlyWalkersWithSomethingToDoAreVisited) {
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 5; ++i) agents.push_back(MakeAgent({static_cast<float>(i), 0, 0}));
  Frames(2);
  EXPECT_EQ(Listed(), 0u);  // standing still costs nothing

  agents[1]->SetDestination({1, 0, 6});
  agents[3]->SetDestination({3, 0, -6});
  agents[3]->WatchArrival();
  Frames(1);
  EXPECT_EQ(Listed(), 2u);
  Frames(300);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_NEAR(agents[1]->transform().Position().z, 6.0f, 1e-4f);

  // Destroyed while walking: its slot is freed and reused by the next agent.
  agents[0]->SetDestination({0, 0, 9});
  Frames(5);
  engine.GetScene().Destroy(&agents[0]->gameObject());
  Frames(1);
  EXPECT_EQ(Listed(), 0u);
  NavAgent* next = MakeAgent({0, 0, 0});
  next->SetDestination({0, 0, -3});
  Frames(200);
  EXPECT_NEAR(next->transform().Position().z, -3.0f, 1e-4f);
}

TEST_F(WalkerSystemTest, FacingTurnsToTheWalkingDirectionsYawAndReportsTheSpeed) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddFloat("Velocity");
  controller->AddState("Idle", "Idle", 1.0f);
  // Every quadrant, the axes, and straight back (yaw 180) from facing +z.
  struct Case {
    Vec3 to;
  };
  const Case cases[] = {{{10, 0, 0}}, {{-10, 0, 0}}, {{0, 0, 10}}, {{0, 0, -10}},
                        {{7, 0, -7}}, {{-7, 0, -7}}, {{-3, 0, 9}}, {{9, 0, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.z));
    NavAgent* agent = MakeAgent({0, 0, 0});
    auto* animator = agent->gameObject().AddComponent<Animator>(controller);
    const int velocity = Animator::StringToHash("Velocity");
    agent->FaceVelocity(1000.0f, animator, velocity);  // turns fully each step
    agent->SetDestination(c.to);
    Frames(20);
    const Vec3 v = agent->Velocity();
    ASSERT_GT(glm::length(v), 0.5f);
    const Vec3 forward = agent->transform().Forward();
    EXPECT_GT(glm::dot(forward, glm::normalize(v)), 0.99999f);
    EXPECT_NEAR(agent->transform().EulerAngles().x, 0.0f, 1e-3f);  // yaw only
    EXPECT_NEAR(animator->GetFloat(velocity), glm::length(v) / agent->Speed(), 1e-6f);

    // Standing still: the speed reads 0 and the rotation stays.
    Frames(300);
    EXPECT_EQ(animator->GetFloat(velocity), 0.0f);
    EXPECT_GT(glm::dot(agent->transform().Forward(), forward), 0.9999f);
    engine.GetScene().Destroy(&agent->gameObject());
    Frames(1);
  }
}

TEST_F(WalkerSystemTest, SmoothFacingMovesTheSameFractionOfTheWayEachFrame) {
  NavAgent* agent = MakeAgent({0, 0, 0});
  agent->SetUpdateRotation(false);
  agent->FaceVelocity(6.0f, nullptr, 0);  // a tenth of the way per 1/60 s
  agent->SetDestination({-15, 0, 0});     // yaw 270, a quarter turn from +z
  Frames(2);
  // Normalised lerp from identity toward yaw 270 by 0.1 a frame, twice.
  Quat expected = QuatIdentity();
  const Quat target = EulerToQuat(Vec3(0, 270, 0));
  for (int i = 0; i < 2; ++i) {
    const Quat to = glm::dot(expected, target) < 0.0f ? -target : target;
    expected = glm::normalize(expected + (to - expected) * 0.1f);
  }
  const Quat got = agent->transform().Rotation();
  EXPECT_GT(std::abs(glm::dot(got, expected)), 1.0f - 1e-6f);
}

}  // namespace
