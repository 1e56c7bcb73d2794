/*
 * Drives a navigation agent over rectangular surfaces inside a running engine and checks how it
 * starts, brakes, arrives and gives up. The fixture-based tests share one square ground and one
 * walker. A request goes through the walker or straight to the agent, and the agent moves only
 * when the test steps a frame. Arrivals come back through a subscription into a counter, which a
 * test clears before it waits for another walk. The last test queries a surface directly, with no
 * agent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;

// A walking character: asks for a destination and counts the agent's arrivals.
struct Walker : Component {
  // Must be set before Listen or Go, since both dereference it.
  NavAgent* agent = nullptr;
  // Keeps the callback subscribed while the component lives; dropping it would end the counting.
  Subscription arrived;
  int arrivals = 0;

  void Listen() {
    arrived = agent->Arrived().Subscribe([this] { ++arrivals; });
  }
  // The watch is armed even when the destination is refused, so a failed request still ends in an
  // arrival rather than leaving the listener waiting. The return value is the only sign of the
  // refusal.
  bool Go(const Vec3& destination) {
    const bool ok = agent->SetDestination(destination);
    agent->WatchArrival();
    return ok;
  }
};

class NavTest : public ::testing::Test {
 protected:
  NavTest() {
    surface = engine.GetScene().CreateObject("Ground")->AddComponent<NavSurface>();
    surface->AddRect(-10, -10, 10, 10);
    surface->Build();
    GameObject* obj = engine.GetScene().CreateObject("Walker");
    agent = obj->AddComponent<NavAgent>();
    // With speed 3 and acceleration 6 the agent gains 0.1 per 1/60 s frame, so it needs 30 frames
    // and about 0.75 units to reach full speed. The distances in the tests build on this.
    agent->SetSpeed(3.0f);
    agent->SetAcceleration(6.0f);
    walker = obj->AddComponent<Walker>();
    // The agent has to be assigned first, because Listen subscribes through it.
    walker->agent = agent;
    walker->Listen();
  }
  Vec3 Pos() const { return agent->transform().Position(); }
  // Steps until the watch reports arrival; returns frames taken (-1: never).
  int WalkToArrival(int limit = 2000) {
    // The count starts at 1, so a result of 1 means the arrival came in the very first frame.
    // Arrivals are not cleared here: a count left from an earlier walk would also return 1.
    for (int f = 1; f <= limit; ++f) {
      engine.Frame(kDt);
      if (walker->arrivals > 0) return f;
    }
    return -1;
  }

  Engine engine;
  NavSurface* surface = nullptr;
  NavAgent* agent = nullptr;
  Walker* walker = nullptr;
};

TEST_F(NavTest, WalksWithAccelerationAndBrakesToStopWithinStoppingDistance) {
  struct Case {
    Vec3 destination;
    float stopping;
  };
  // The cases cover a long walk, a diagonal one that stops 1.5 units short, and one too short to
  // reach full speed. They run in turn on the same agent, hence the warp and the cleared counter
  // at the start of each.
  for (const Case& c : {Case{{8, 0, 0}, 0.0f}, Case{{-6, 0, 7}, 1.5f}, Case{{0.3f, 0, 0}, 0.0f}}) {
    SCOPED_TRACE(c.destination.x);
    agent->Warp({0, 0, 0});
    agent->SetStoppingDistance(c.stopping);
    walker->arrivals = 0;
    ASSERT_TRUE(walker->Go(c.destination));
    float lastSpeed = 0.0f, topSpeed = 0.0f, lastDistance = glm::length(c.destination - Pos());
    bool arrived = false;
    for (int f = 0; f < 1000 && !arrived; ++f) {
      engine.Frame(kDt);
      const float v = glm::length(agent->Velocity());
      EXPECT_LE(v - lastSpeed, agent->Acceleration() * kDt + 1e-4f);  // accelerates no faster
      // Braking may take up to twice the acceleration, here 0.2 per frame, which leaves room for
      // the last steps onto the stop point.
      EXPECT_LE(lastSpeed - v, 2.0f * agent->Acceleration() * kDt);   // brakes, no sudden halt
      EXPECT_LE(v, agent->Speed() + 1e-4f);
      const float distance = glm::length(c.destination - Pos());
      EXPECT_LE(distance, lastDistance + 1e-4f);  // never turns back: no overshoot
      EXPECT_TRUE(surface->Contains(Pos()));
      lastSpeed = v;
      topSpeed = std::max(topSpeed, v);
      lastDistance = distance;
      arrived = walker->arrivals == 1;
    }
    ASSERT_TRUE(arrived);
    EXPECT_NEAR(glm::length(c.destination - Pos()), c.stopping, 1e-3f);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
    // Only a long enough walk can be held to this: 0.3 units end well before the 0.75 needed to
    // reach speed 3.
    if (c.destination.x == 8) {
      EXPECT_NEAR(topSpeed, agent->Speed(), 1e-4f);
    }
  }
}

TEST_F(NavTest, ArrivalFramesReadPendingThenRemainingThenStill) {
  // 1 unit at speed 3 / accel 6: short enough to watch every frame.
  ASSERT_TRUE(agent->SetDestination({1, 0, 0}));
  // The request is only queued here. The remaining distance reads 0 meanwhile, so a loop that
  // tests it alone would take the walk for finished before it began; the path must stop pending
  // first.
  EXPECT_TRUE(agent->PathPending());
  EXPECT_FALSE(agent->HasPath());
  EXPECT_EQ(agent->RemainingDistance(), 0.0f);

  engine.Frame(kDt);
  EXPECT_FALSE(agent->PathPending());
  EXPECT_TRUE(agent->HasPath());
  EXPECT_NEAR(glm::length(agent->Velocity()), agent->Acceleration() * kDt, 1e-5f);
  // The first step moves at the speed just gained: 0.1 / 60 is about 0.0017, which leaves about
  // 0.9983 of the 1 unit.
  EXPECT_NEAR(agent->RemainingDistance(), 1.0f - agent->Acceleration() * kDt * kDt, 1e-5f);

  int frames = 1;
  // The frame limit keeps a stuck agent from hanging the test.
  while (agent->RemainingDistance() > agent->StoppingDistance() && frames < 500) {
    engine.Frame(kDt);
    ++frames;
  }
  // The step that reaches the stop point still moves; the next one stops and drops the path.
  EXPECT_TRUE(agent->HasPath());
  EXPECT_GT(glm::length2(agent->Velocity()), 0.0f);
  engine.Frame(kDt);
  EXPECT_FALSE(agent->HasPath());
  EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
  EXPECT_EQ(agent->RemainingDistance(), 0.0f);
  EXPECT_NEAR(Pos().x, 1.0f, 1e-5f);
}

TEST_F(NavTest, WatchEndsAtOnceForDestinationAtCurrentPositionOrWithinStoppingDistance) {
  agent->Warp({2, 0, 3});
  ASSERT_TRUE(walker->Go({2, 0, 3}));
  EXPECT_EQ(WalkToArrival(), 1);
  EXPECT_EQ(Pos(), Vec3(2, 0, 3));

  agent->SetStoppingDistance(1.0f);
  walker->arrivals = 0;
  // The target is 0.5 units away, inside the stopping distance of 1, so the request succeeds and
  // arrives without a step.
  ASSERT_TRUE(walker->Go({2.5f, 0, 3}));
  EXPECT_EQ(WalkToArrival(), 1);
  EXPECT_EQ(Pos(), Vec3(2, 0, 3));
}

TEST(NavAgentTest, PathPendingLastsExactlyOneFrameEvenWhenAskedEarlierInTheSameFrame) {
  // A component updated before the agent asks for a path during the frame.
  struct Asker : Component {
    NavAgent* agent = nullptr;
    bool ask = false;
    void Update() override {
      // Asks from inside the frame, once only: a repeat every frame would put the path back to
      // pending each time.
      if (ask) agent->SetDestination({5, 0, 0});
      ask = false;
    }
  };
  Engine other;
  auto* ground = other.GetScene().CreateObject("Ground")->AddComponent<NavSurface>();
  ground->AddRect(-10, -10, 10, 10);
  ground->Build();
  auto* asker = other.GetScene().CreateObject("Asker")->AddComponent<Asker>();
  auto* a = other.GetScene().CreateObject("Agent")->AddComponent<NavAgent>();
  asker->agent = a;
  other.Frame(kDt);
  asker->ask = true;
  other.Frame(kDt);
  // The agent's turn in this frame comes after the request, yet the path must still read as
  // pending and the agent must not have moved.
  EXPECT_TRUE(a->PathPending());
  EXPECT_EQ(a->transform().Position(), Vec3(0.0f));
  other.Frame(kDt);
  EXPECT_FALSE(a->PathPending());
  EXPECT_TRUE(a->HasPath());
}

TEST_F(NavTest, DestinationOffTheSurfaceIsSnappedToItsEdge) {
  ASSERT_TRUE(walker->Go({30, 0, 4}));
  // Read before a frame has run, so the snap happens in SetDestination itself: x goes from 30 to
  // the edge at 10 and z stays 4.
  EXPECT_EQ(agent->Destination(), Vec3(10, 0, 4));
  ASSERT_GT(WalkToArrival(), 0);
  EXPECT_NEAR(Pos().x, 10.0f, 1e-4f);
  EXPECT_NEAR(Pos().z, 4.0f, 1e-4f);
}

TEST_F(NavTest, SecondDestinationReplacesTheFirst) {
  walker->Go({8, 0, 0});
  // Replaces the destination and arms the watch again before a frame has passed; the two requests
  // together must give a single arrival.
  walker->Go({0, 0, -5});
  EXPECT_GT(WalkToArrival(), 0);
  EXPECT_EQ(walker->arrivals, 1);
  EXPECT_NEAR(glm::length(Pos() - Vec3(0, 0, -5)), 0.0f, 1e-4f);

  // A new destination mid-walk: the agent turns and ends at the new one only.
  walker->arrivals = 0;
  walker->Go({8, 0, 0});
  // After 40 frames the agent is at full speed and roughly 1.3 units along, so the next request
  // has to reverse a moving agent.
  for (int i = 0; i < 40; ++i) engine.Frame(kDt);
  walker->Go({-8, 0, 0});
  EXPECT_GT(WalkToArrival(), 0);
  EXPECT_EQ(walker->arrivals, 1);
  EXPECT_NEAR(Pos().x, -8.0f, 1e-4f);
}

TEST_F(NavTest, DisabledAgentKeepsItsPlaceAndRefusesDestinations) {
  agent->SetDestination({8, 0, 0});
  for (int i = 0; i < 30; ++i) engine.Frame(kDt);
  const Vec3 stoppedAt = Pos();
  ASSERT_GT(stoppedAt.x, 0.0f);
  agent->SetEnabled(false);
  // The refusal comes from the agent being disabled, as the point itself lies on the ground.
  EXPECT_FALSE(agent->SetDestination({-8, 0, 0}));
  for (int i = 0; i < 30; ++i) engine.Frame(kDt);
  EXPECT_EQ(Pos(), stoppedAt);
  EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
  EXPECT_FALSE(agent->HasPath());

  agent->SetEnabled(true);
  walker->Go({-8, 0, 0});
  EXPECT_GT(WalkToArrival(), 0);
  EXPECT_NEAR(Pos().x, -8.0f, 1e-4f);
}

TEST_F(NavTest, AgentOffEverySurfaceFailsAndTheWatchEnds) {
  agent->Warp({50, 0, 50});
  EXPECT_FALSE(walker->Go({0, 0, 0}));
  EXPECT_FALSE(agent->PathPending());
  // Though the request failed, the watch ends on the next frame and the agent stays where it was
  // warped.
  EXPECT_EQ(WalkToArrival(), 1);
  EXPECT_EQ(Pos(), Vec3(50, 0, 50));
}

TEST_F(NavTest, RoutesThroughTheOverlapOfAnLShapedSurfaceAndNeverLeavesIt) {
  // Drops the fixture's square ground, which would otherwise cover the L shape and allow a
  // straight line. The two strips overlap at x 8 to 10, z 0 to 2, and the route has to pass
  // through there.
  surface->Clear();
  surface->AddRect(0, 0, 10, 2);    // along x
  surface->AddRect(8, 0, 10, 12);   // up z at the far end
  surface->AddRect(30, 30, 40, 40); // not connected
  surface->Build();
  agent->Warp({1, 0, 1});
  walker->Go({9, 0, 11});
  int frames = 0;
  while (walker->arrivals == 0 && frames++ < 2000) {
    engine.Frame(kDt);
    ASSERT_TRUE(surface->Contains(Pos())) << Pos().x << "," << Pos().z;
  }
  EXPECT_EQ(walker->arrivals, 1);
  EXPECT_NEAR(glm::length(Pos() - Vec3(9, 0, 11)), 0.0f, 1e-4f);

  // A destination on the unconnected patch ends at the nearest connected point.
  walker->arrivals = 0;
  walker->Go({35, 0, 35});
  // The nearest point to (35, 35) on the reachable strips is the far corner of the upright one,
  // where x is capped at 10 and z at 12.
  EXPECT_EQ(agent->Destination(), Vec3(10, 0, 12));
  EXPECT_GT(WalkToArrival(), 0);
}

TEST(NavSurfaceTest, SampleContainsAndRegistry) {
  Engine engine;
  auto* s = engine.GetScene().CreateObject("Ground")->AddComponent<NavSurface>();
  s->height = 2.0f;
  s->AddRect(0, 0, 4, 4);
  EXPECT_FALSE(s->HasData());  // not built yet
  // Rectangles count only after Build, so until then the scene lookup skips this surface.
  EXPECT_EQ(NavSurface::FindNearest(engine.GetScene(), {1, 2, 1}, 1.0f), nullptr);
  s->Build();
  EXPECT_TRUE(s->Contains({1, 2, 1}));
  EXPECT_FALSE(s->Contains({5, 2, 1}));
  EXPECT_FALSE(s->Contains({1, 5, 1}));
  Vec3 out;
  // The point lies 2 units beyond the edge at x = 4: a reach of 2.5 finds it, and 1.5 below does
  // not.
  EXPECT_TRUE(s->SamplePosition({6, 2, 1}, out, 2.5f));
  EXPECT_EQ(out, Vec3(4, 2, 1));
  EXPECT_FALSE(s->SamplePosition({6, 2, 1}, out, 1.5f));
  EXPECT_EQ(NavSurface::FindNearest(engine.GetScene(), {1, 2, 1}, 1.0f), s);
  s->SetEnabled(false);
  EXPECT_EQ(NavSurface::FindNearest(engine.GetScene(), {1, 2, 1}, 1.0f), nullptr);
}

}  // namespace
