// Sections:
//   fixture
//   trips and walks
//   spawning
//   the carried package

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/app/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/scene.h"
#include "fixtures/workers.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/item_object.h"
#include "game/workers/worker.h"

using engine::Vec3;
using State = Worker::WorkerBehaviourType;

namespace {

// Runs a Worker in a real engine scene that moves on only when a test steps it, and checks its
// walks, arrivals, spawns and the throwing of its package. RecordingWorker logs the hooks that the
// base class calls, so the usual path is to clear the log, start a walk or a spawn, step frames,
// then compare the log, the behaviour state and the animator flags. WorkerTest builds the ground
// first and then the worker. ItemObjectTest reuses that worker and its package, which has to be
// read from the hand before it is thrown.
constexpr float kDt = 1.0f / 60;

// --- fixture -------------------------------------------------------------------------------------

// A worker that records the hooks the base class calls, and walks on demand.
class RecordingWorker : public Worker {
 public:
  // Hooks in the order they ran. Tests compare the whole list, so an extra, repeated or misplaced
  // call fails as surely as a missing one.
  std::vector<std::string> calls;
  double stock = 0.0;

  void OnTap() override { calls.push_back("OnTap"); }
  void OnAutomatize() override { calls.push_back("OnAutomatize"); }

  void WalkToCollect(engine::Transform& t) {
    // The target goes in first because GoCollect takes no destination of its own.
    SetTarget(&t);
    GoCollect();
  }
  void WalkToStock(engine::Transform& t) {
    SetTarget(&t);
    GoStock();
  }
  // The qualified call bypasses the override below, so a test can put the worker in its waiting
  // state without adding "Wait" to the log.
  void BaseWait() { Worker::Wait(); }
  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
  int Arrivals() const { return Count("OnCollect") + Count("OnStock"); }

 protected:
  double CurrentStock() const override { return stock; }
  void SetCurrentStock(double v) override {
    // The cast drops the fraction, so 0.9 would be logged as 0 too; the exact amount is in stock.
    calls.push_back("SetCurrentStock " + std::to_string(static_cast<int>(v)));
    stock = v;
  }
  void Wait() override {
    calls.push_back("Wait");
    // The base version must still run after the logging, or the override would swallow the
    // behaviour under test.
    Worker::Wait();
  }
  // The two arrival hooks log and start nothing further, so the worker stays in Collecting or
  // Stocking until the test gives it its next order.
  void OnCollect() override { calls.push_back("OnCollect"); }
  void OnStock() override { calls.push_back("OnStock"); }
};

class WorkerTest : public ::testing::Test {
 protected:
  WorkerTest() {
    auto* surface = engine.GetScene().CreateObject("Ground")->AddComponent<engine::NavSurface>();
    // 40 by 40 units around the origin; targets in the tests must stay inside it to be reachable.
    surface->AddRect(-20, -20, 20, 20);
    surface->Build();
    MakeWorker();
  }

  // A worker with its agent, animator, package in the hand, load bar and marker.
  void MakeWorker() {
    const engine::Template tmpl("Worker", [controller = fixtures::WorkerController()](engine::GameObject& root) {
      auto* agent = root.AddComponent<engine::NavAgent>();
      // With an acceleration of 8, top speed comes after 3 / 8 = 0.375 s, about 23 frames. The
      // frame counts in the tests rest on these two numbers.
      agent->SetSpeed(3.0f);
      agent->SetAcceleration(8.0f);
      auto* w = root.AddComponent<RecordingWorker>();
      w->animator = root.AddComponent<engine::Animator>(controller);
      w->package = root.CreateChild("Hand")->CreateChild("Package")->AddComponent<ItemObject>();
      w->loadBar = root.CreateChild("LoadBar")->AddComponent<UILoadBar>();
      w->waitingFX = root.CreateChild("WaitingFX");
      w->rotationSpeed = 1000.0f;  // turn fully each frame
    });
    // Replaces the fixture's pointers without destroying the worker they pointed to; a second call
    // is meant for when that one is already gone.
    worker = engine.GetScene().Instantiate<RecordingWorker>(tmpl, Vec3(0.0f), engine::QuatIdentity());
    agent = worker->Agent();
  }

  // Makes a new object on each call and leaves it in the scene, so the reference stays good while
  // a worker walks or an item flies towards it.
  engine::Transform& Point(const Vec3& p) {
    engine::GameObject* o = engine.GetScene().CreateObject("Point");
    o->transform().SetPosition(p);
    return o->transform();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  // Steps until `done` holds; false if it never does within `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      // Tested before stepping, so a condition that already holds uses up no frame.
      if (done()) return true;
      engine.Frame(kDt);
    }
    // One more look, for a condition that the very last frame made true.
    return done();
  }
  bool Flag(const char* name) const { return worker->animator->GetBool(name); }

  // The scene inside owns the worker and its parts; the raw pointers below only refer to them and
  // dangle once the object is destroyed.
  engine::Engine engine;
  RecordingWorker* worker = nullptr;
  engine::NavAgent* agent = nullptr;
};

// --- trips and walks -----------------------------------------------------------------------------

TEST_F(WorkerTest, SpawnSettlesWaitingWithNoStockThenRunsOneHook) {
  struct Case {
    bool automated;
    const char* hook;
  };
  for (const Case& c : {Case{false, "Wait"}, Case{true, "OnAutomatize"}}) {
    SCOPED_TRACE(c.hook);
    agent->Warp({0, 0, 0});
    worker->WalkToCollect(Point({10, 0, 0}));  // a walk under way must not end in a collect
    // A load to lose: Spawn has to bring it back to zero.
    worker->stock = 5.0;
    Frames(3);
    // Makes sure there is a walk to interrupt; otherwise the lack of arrivals below would prove
    // nothing.
    ASSERT_EQ(worker->WorkerBehaviour(), State::Moving);
    worker->calls.clear();

    worker->Spawn(c.automated);
    // The stock is emptied before the hook runs. OnAutomatize is only logged here, so in the
    // automated case the Waiting state must come from Spawn itself.
    EXPECT_EQ(worker->calls, (std::vector<std::string>{"SetCurrentStock 0", c.hook}));
    EXPECT_EQ(worker->WorkerBehaviour(), State::Waiting);
    EXPECT_EQ(worker->Automatized(), c.automated);
    // The dropped walk of 10 units at 3 units a second would need about 3.5 s, or 211 frames, so a
    // watch left behind would have fired by now.
    Frames(400);
    EXPECT_EQ(worker->Arrivals(), 0);
    EXPECT_EQ(worker->WorkerBehaviour(), State::Waiting);
  }
}

TEST_F(WorkerTest, AWaitingWorkerCostsNothingPerFrame) {
  // Neither an update, nor a routine, nor a place among the walkers stepped:
  // after a spawn, and after a trip that ends in a wait.
  worker->Spawn(false);
  Frames(2);
  EXPECT_EQ(engine.Walkers().ListedCount(), 0u);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);

  worker->WalkToStock(Point({2, 0, 1}));
  ASSERT_TRUE(RunUntil([&] { return worker->WorkerBehaviour() == State::Stocking; }));
  // OnStock only logs, so the trip has to be ended by hand.
  worker->BaseWait();
  Frames(2);
  EXPECT_EQ(engine.Walkers().ListedCount(), 0u);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(WorkerTest, OneTripFollowsTheStateTable) {
  worker->Spawn(false);
  // Raised beforehand so that finding it false after the walk starts shows that setting off
  // lowered it.
  worker->animator->SetBool("IsCollecting", true);
  worker->WalkToCollect(Point({3, 0, 0}));
  EXPECT_EQ(worker->WorkerBehaviour(), State::Moving);
  EXPECT_FALSE(Flag("IsCollecting"));

  // A new walk while walking changes no animation flag.
  worker->animator->SetBool("IsCollecting", true);
  // Still raised when the worker arrives, which lets the check after the walk show that collecting
  // lowers it.
  worker->animator->SetBool("IsCarrying", true);
  worker->WalkToCollect(Point({3, 0, 2}));
  EXPECT_TRUE(Flag("IsCollecting"));

  ASSERT_TRUE(RunUntil([&] { return worker->WorkerBehaviour() != State::Moving; }));
  EXPECT_EQ(worker->WorkerBehaviour(), State::Collecting);
  EXPECT_EQ(worker->Count("OnCollect"), 1);
  EXPECT_TRUE(Flag("IsCollecting"));
  EXPECT_FALSE(Flag("IsCarrying"));

  worker->animator->SetBool("IsCarrying", true);  // as a subclass does when it sets off with a load
  worker->WalkToStock(Point({-3, 0, 0}));
  EXPECT_EQ(worker->WorkerBehaviour(), State::Moving);
  // Setting off ends the collecting pose but keeps the carrying one; that is lowered on arrival at
  // the stock.
  EXPECT_FALSE(Flag("IsCollecting"));
  EXPECT_TRUE(Flag("IsCarrying"));

  ASSERT_TRUE(RunUntil([&] { return worker->WorkerBehaviour() != State::Moving; }));
  EXPECT_EQ(worker->WorkerBehaviour(), State::Stocking);
  EXPECT_EQ(worker->Count("OnStock"), 1);
  EXPECT_FALSE(Flag("IsCollecting"));
  EXPECT_FALSE(Flag("IsCarrying"));

  worker->calls.clear();
  worker->BaseWait();
  Frames(60);
  EXPECT_EQ(worker->WorkerBehaviour(), State::Waiting);
  // Holds because BaseWait does not log, and it also shows that no late arrival came in during the
  // 60 frames.
  EXPECT_TRUE(worker->calls.empty());
  EXPECT_FALSE(Flag("IsCollecting"));
  EXPECT_FALSE(Flag("IsCarrying"));
}

TEST_F(WorkerTest, TwoWalksInARowLeaveOneWatchAndOneArrivalAtTheSecondTarget) {
  struct Case {
    const char* name;
    // With 0 the second order comes before the agent has had a single frame for the first; with 20
    // the worker is already under way to the first target.
    int framesBetween;
    bool secondToStock;
  };
  for (const Case& c : {Case{"same frame", 0, false}, Case{"mid walk", 20, false}, Case{"then stock", 20, true}}) {
    SCOPED_TRACE(c.name);
    agent->Warp({0, 0, 0});
    worker->Spawn(false);
    worker->calls.clear();
    const Vec3 second(-4, 0, 3);
    worker->WalkToCollect(Point({8, 0, 0}));
    Frames(c.framesBetween);
    if (c.secondToStock) {
      worker->WalkToStock(Point(second));
    } else {
      worker->WalkToCollect(Point(second));
    }
    // One watch: the agent's, armed again by the second walk; no routine polls it.
    EXPECT_TRUE(agent->WatchingArrival());
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
    // 10 s is ample for either target, so an arrival left over from the first walk would show up
    // in the log as a second entry.
    Frames(600);
    EXPECT_EQ(worker->calls, std::vector<std::string>{c.secondToStock ? "OnStock" : "OnCollect"});
    EXPECT_LT(glm::distance(worker->transform().Position(), second), 1e-3f);
  }
}

TEST_F(WorkerTest, WalkToWhereItStandsEndsAtTheNextFrame) {
  struct Case {
    float stoppingDistance;
    Vec3 target;
  };
  // The first target is the exact spot; the second is 0.3 away but inside the stopping distance of
  // 0.5, so neither needs a step.
  for (const Case& c : {Case{0.0f, {0, 0, 0}}, Case{0.5f, {0.3f, 0, 0}}}) {
    SCOPED_TRACE(c.stoppingDistance);
    agent->Warp({0, 0, 0});
    agent->SetStoppingDistance(c.stoppingDistance);
    worker->Spawn(false);
    worker->calls.clear();
    worker->WalkToCollect(Point(c.target));
    EXPECT_EQ(worker->Arrivals(), 0);  // the path is still pending
    engine.Frame(kDt);
    EXPECT_EQ(worker->WorkerBehaviour(), State::Collecting);
    EXPECT_EQ(worker->calls, std::vector<std::string>{"OnCollect"});
  }
}

TEST_F(WorkerTest, TurnsAndSetsVelocityOnlyWhileMoving) {
  for (State state : {State::Waiting, State::Collecting, State::Stocking}) {
    SCOPED_TRACE(static_cast<int>(state));
    agent->Warp({0, 0, 0});
    worker->transform().SetRotation(engine::QuatIdentity());
    worker->Spawn(false);
    // A target underfoot brings the worker into the wanted state within the two frames below,
    // without turning it or moving it off.
    if (state == State::Collecting) worker->WalkToCollect(Point({0, 0, 0}));
    if (state == State::Stocking) worker->WalkToStock(Point({0, 0, 0}));
    Frames(2);
    ASSERT_EQ(worker->WorkerBehaviour(), state);

    // A speed ratio is never negative, so any write by the worker would replace this mark.
    worker->animator->SetFloat("Velocity", -1.0f);
    agent->SetDestination({8, 0, 0});  // pushed by something else than the worker
    Frames(30);
    // The agent must really be moving, or the two checks after this would pass for a worker at
    // rest.
    ASSERT_GT(glm::length(agent->Velocity()), 0.5f);
    EXPECT_FLOAT_EQ(worker->animator->GetFloat("Velocity"), -1.0f);
    // Still facing along z although the agent is carrying it along x.
    EXPECT_NEAR(worker->transform().Forward().z, 1.0f, 1e-5f);
  }

  // Walking: faces the way it goes and reports its speed against the agent's.
  worker->WalkToCollect(Point({-15, 0, 0}));
  // In one second it covers less than 3 of at least 15 units, so it is still walking when checked.
  Frames(60);  // top speed after 3 / 8 s
  EXPECT_LT(worker->transform().Forward().x, -0.999f);
  EXPECT_NEAR(worker->animator->GetFloat("Velocity"), 1.0f, 1e-4f);
}

// --- spawning ------------------------------------------------------------------------------------

TEST_F(WorkerTest, AnimatedSpawnKeepsTheAgentOffForOneSecondThenSpawnsOnce) {
  struct Case {
    bool automated;
    const char* hook;
  };
  for (const Case& c : {Case{false, "Wait"}, Case{true, "OnAutomatize"}}) {
    SCOPED_TRACE(c.hook);
    worker->Hide();
    EXPECT_FALSE(worker->gameObject().ActiveSelf());
    // Clears what the previous round may have left, so the trigger seen below comes from this
    // spawn.
    worker->animator->ResetTrigger("Spawn");
    worker->calls.clear();

    worker->AnimatedSpawn({2, 0, 1}, c.automated);
    EXPECT_TRUE(worker->gameObject().ActiveSelf());
    EXPECT_TRUE(worker->animator->IsTriggerSet(engine::Animator::StringToHash("Spawn")));
    EXPECT_FALSE(agent->Enabled());
    // The drop starts 1.5 above the point passed in, and ends on that point.
    EXPECT_LT(glm::distance(worker->transform().Position(), Vec3(2, 1.5f, 1)), 1e-5f);
    EXPECT_NEAR(worker->transform().EulerAngles().y, 180.0f, 1e-3f);

    Frames(57);  // 0.95 s
    EXPECT_FALSE(agent->Enabled());
    EXPECT_TRUE(worker->calls.empty());
    // 57 + 9 = 66 frames, so the two sets of checks lie on either side of the one second mark.
    Frames(9);  // 1.1 s
    EXPECT_TRUE(agent->Enabled());
    EXPECT_EQ(worker->calls, (std::vector<std::string>{"SetCurrentStock 0", c.hook}));
    EXPECT_EQ(worker->WorkerBehaviour(), State::Waiting);
    EXPECT_LT(glm::distance(worker->transform().Position(), Vec3(2, 0, 1)), 1e-5f);
    EXPECT_LT(glm::distance(worker->transform().LocalScale(), Vec3(1.0f)), 1e-5f);
  }
}

TEST_F(WorkerTest, RestartedOrHiddenDropSpawnsAtMostOnce) {
  worker->AnimatedSpawn({1, 0, 1}, false);
  Frames(30);
  worker->AnimatedSpawn({1, 0, 1}, false);
  // Two seconds cover the ends of both drops, so a first drop that was not cancelled would log a
  // second "Wait".
  Frames(120);
  EXPECT_EQ(worker->Count("Wait"), 1);

  worker->calls.clear();
  worker->AnimatedSpawn({1, 0, 1}, false);
  Frames(30);
  // Hidden half a second into the drop, before the spawn hooks are due.
  worker->Hide();
  Frames(120);
  EXPECT_TRUE(worker->calls.empty());
}

// --- the carried package -------------------------------------------------------------------------

// A worker's package, held in its hand.
class ItemObjectTest : public WorkerTest {
 protected:
  ItemObjectTest() { Hold(); }
  void Hold() {
    // Away from the origin, so a world position mistaken for a local one would show.
    worker->transform().SetPosition({1, 0, 2});
    item = worker->package;
    // Read while the package is still attached: a throw clears the parent, and the hand could not
    // be found from the item afterwards.
    hand = item->transform().Parent();
    item->Initialise(hand, Vec3(0.0f), Vec3(0.0f));
  }
  ItemObject* item = nullptr;
  engine::Transform* hand = nullptr;
};

TEST_F(ItemObjectTest, JumpLandsWhereTheTargetWasAndCallsBackOnce) {
  engine::Transform& target = Point({5, 0, 3});
  int landings = 0;
  bool shownAtLanding = false;
  const Vec3 start = item->transform().Position();
  item->JumpTo(target, [&] {
    ++landings;
    // Taken inside the callback because the item is hidden right after it; a check made later
    // could not tell the order.
    shownAtLanding = item->gameObject().ActiveSelf();
  });
  EXPECT_EQ(item->transform().Parent(), nullptr);
  // Leaving the hand must not shift the item in the world.
  EXPECT_LT(glm::distance(item->transform().Position(), start), 1e-5f);
  target.SetPosition({-5, 0, 0});  // not followed

  float peak = 0.0f;
  for (int i = 0; i < 18; ++i) {  // 0.3 s
    engine.Frame(kDt);
    peak = std::max(peak, item->transform().Position().y);
  }
  EXPECT_EQ(landings, 0);
  EXPECT_TRUE(item->gameObject().ActiveSelf());
  EXPECT_GT(peak, 1.5f);

  // 18 + 12 = 30 frames, so the landing falls between 0.3 s and 0.5 s after the throw.
  Frames(12);
  EXPECT_EQ(landings, 1);
  EXPECT_TRUE(shownAtLanding);
  EXPECT_FALSE(item->gameObject().ActiveSelf());
  EXPECT_LT(glm::distance(item->transform().Position(), Vec3(5, 0, 3)), 1e-4f);
  Frames(60);
  EXPECT_EQ(landings, 1);

  // The same item can be used again: attaching it shows it and puts it back in the hand.
  item->Initialise(hand, Vec3(0.0f), Vec3(0.0f));
  EXPECT_EQ(item->transform().Parent(), hand);
  EXPECT_TRUE(item->gameObject().ActiveSelf());
  EXPECT_LT(glm::length(item->transform().LocalPosition()), 1e-6f);
}

TEST_F(ItemObjectTest, ReattachedOrRethrownInFlightTheFirstJumpLandsOnce) {
  for (bool rethrow : {false, true}) {
    SCOPED_TRACE(rethrow ? "rethrown" : "reattached");
    item->Initialise(hand, Vec3(0.0f), Vec3(0.0f));
    int first = 0, second = 0;
    item->JumpTo(Point({5, 0, 3}), [&] { ++first; });
    // Under 0.1 s, so the item is still in the air.
    Frames(5);
    if (rethrow) {
      item->JumpTo(Point({-3, 0, -3}), [&] { ++second; });
    } else {
      item->Initialise(hand, Vec3(0.0f), Vec3(0.0f));
    }
    // Interrupting a flight calls its landing at once, so whoever waits for it is not left
    // waiting; the check after 60 frames shows that it is not called again.
    EXPECT_EQ(first, 1);
    Frames(60);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, rethrow ? 1 : 0);
    if (rethrow) {
      EXPECT_LT(glm::distance(item->transform().Position(), Vec3(-3, 0, -3)), 1e-4f);
    } else {
      EXPECT_TRUE(item->gameObject().ActiveSelf());  // the old flight does not hide it
      EXPECT_EQ(item->transform().Parent(), hand);
    }
  }
}

// The landing callback touches the worker: under the address sanitizer a call
// after either is freed fails the run.
TEST_F(ItemObjectTest, NoLandingAfterTheItemOrItsWorkerIsDestroyed) {
  for (bool destroyWorker : {false, true}) {
    SCOPED_TRACE(destroyWorker ? "worker destroyed" : "item destroyed");
    if (destroyWorker) {
      // The round before destroyed the worker and its item, so both sets of pointers have to be
      // renewed, the worker first because Hold reads from it.
      MakeWorker();
      Hold();
    }
    int landings = 0;
    RecordingWorker* w = worker;
    item->JumpTo(Point({5, 0, 3}), [&landings, w] {
      ++landings;
      w->calls.push_back("landed");
    });
    Frames(5);
    // In flight the item has no parent, so destroying the worker does not take it along through
    // the hierarchy.
    engine.GetScene().Destroy(destroyWorker ? &worker->gameObject() : &item->gameObject());
    Frames(60);
    EXPECT_EQ(landings, 0);
    // A thrown item is a root of the scene, so one left behind by its worker would be found here.
    for (const auto& root : engine.GetScene().Roots()) EXPECT_EQ(root->GetComponent<ItemObject>(), nullptr);
    if (!destroyWorker) {
      // A worker whose package is gone is still destroyed cleanly.
      engine.GetScene().Destroy(&worker->gameObject());
      Frames(1);
    }
  }
}

}  // namespace
