/*
 * Drives coroutine routines through a real engine, one fixed frame at a time, and compares the log
 * they write with the expected order of events. A routine starts on a host component, runs at once
 * to its first wait, and continues only inside later Step calls. The tests cover when waits end,
 * how one routine awaits another, and what stopping a routine or its owner does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/engine.h"

using namespace engine;

namespace {

struct Host : Component {};

class RoutineTest : public ::testing::Test {
 protected:
  void Step(int frames = 1) {
    // Each frame advances 1/60 s, so a wait of 0.1 s ends on the sixth.
    for (int i = 0; i < frames; ++i) engine.Frame(1.0f / 60);
  }
  Engine engine;
  // Declared after engine because members are initialized in order and this initializer uses the
  // scene.
  Host* host = engine.GetScene().CreateObject("Host")->AddComponent<Host>();
  std::vector<std::string> log;
};

// The coroutine keeps a reference to the log, not a copy, so the log must outlive any resume.
Routine Waits(std::vector<std::string>& log, float seconds) {
  log.push_back("begin");
  co_await WaitForSeconds(seconds);
  log.push_back("after");
}

}  // namespace

TEST_F(RoutineTest, BodyRunsAtOnceUpToFirstWaitAndGameSecondsEndOnTheRightFrame) {
  host->StartRoutine(Waits(log, 0.5f));
  EXPECT_EQ(log, std::vector<std::string>{"begin"});
  // 29 frames are about 0.483 s, just short of the wait; the 30th reaches 0.5 s.
  Step(29);
  EXPECT_EQ(log.size(), 1u);
  Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "after"}));
}

TEST_F(RoutineTest, GameTimeWaitFollowsTimeScaleButRealTimeWaitDoesNot) {
  Time::SetTimeScale(0.0f);
  // The log is a parameter, not a capture: parameters live in the coroutine frame, while captures
  // live in the lambda object and die with it.
  auto real = [](std::vector<std::string>& l) -> Routine {
    co_await WaitForSecondsRealtime(0.1f);
    l.push_back("real");
  };
  host->StartRoutine(Waits(log, 0.1f));
  host->StartRoutine(real(log));
  // Ten frames are about 0.167 s, past the 0.1 s real wait, while scaled time stands still.
  Step(10);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "real"}));
}

TEST_F(RoutineTest, ZeroWaitAndNextFrameResumeNextFrameNotTheSame) {
  auto body = [](std::vector<std::string>& l) -> Routine {
    co_await NextFrame();
    l.push_back("frame");
    // Even a wait of zero suspends, so "zero" comes one frame after "frame".
    co_await WaitForSeconds(0);
    l.push_back("zero");
  };
  host->StartRoutine(body(log));
  EXPECT_TRUE(log.empty());
  Step();
  EXPECT_EQ(log, std::vector<std::string>{"frame"});
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "zero"}));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEndsInTheSameFrame) {
  auto parent = [](Host* h, std::vector<std::string>& l) -> Routine {
    RoutineHandle child = h->StartRoutine(Waits(l, 0.1f));
    co_await child;
    l.push_back("parent");
    co_await child;  // already over: no wait
    l.push_back("again");
  };
  host->StartRoutine(parent(host, log));
  Step(5);
  EXPECT_EQ(log, std::vector<std::string>{"begin"});
  Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "after", "parent", "again"}));
}

TEST_F(RoutineTest, StoppingFromInsideAndFromOutsideIsSafe) {
  RoutineHandle self;
  auto stopper = [](Host* h, RoutineHandle& me, std::vector<std::string>& l) -> Routine {
    co_await NextFrame();
    l.push_back("stopping");
    h->StopRoutine(me);
    l.push_back("still in this resume");
    co_await NextFrame();
    l.push_back("never");
  };
  // The body receives self by reference before it is assigned. That works because it reads the
  // handle only after its first NextFrame.
  self = host->StartRoutine(stopper(host, self, log));
  RoutineHandle other = host->StartRoutine(Waits(log, 1.0f));
  Step(2);
  EXPECT_FALSE(self.IsRunning());
  host->StopRoutine(other);
  // 120 frames are 2 s, twice the other routine's wait, so an ineffective stop would show up as
  // "after".
  Step(120);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "stopping", "still in this resume"}));
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppedParentLeavesItsChildRunning) {
  auto parent = [](Host* h, std::vector<std::string>& l) -> Routine {
    co_await h->StartRoutine(Waits(l, 0.1f));
    l.push_back("parent");
  };
  RoutineHandle p = host->StartRoutine(parent(host, log));
  // The parent is suspended on the child here; stopping it must not reach through to the child.
  host->StopRoutine(p);
  Step(10);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "after"}));
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerStopsItsRoutines) {
  host->StartRoutine(Waits(log, 0.1f));
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->StartRoutine(Waits(log, 0.1f)).IsRunning()) << "inactive objects start no routine";
  // Reactivating must not revive the routine stopped earlier, or "after" would appear in the log.
  host->gameObject().SetActive(true);
  host->StartRoutine(Waits(log, 0.1f));
  engine.GetScene().Destroy(&host->gameObject());
  Step(20);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin"}));
}
