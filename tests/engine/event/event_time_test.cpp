/*
 * Tests events with their subscription handles, calendar dates, seeded random numbers, and the
 * clocks that belong to an engine frame. The event tests change subscriptions during a raise and
 * let either side be destroyed first. The frame test hands the engine a manual wall clock and
 * moves it by hand, apart from the frame's own time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/engine.h"
#include "engine/app/random.h"
#include "engine/event/event.h"
#include "engine/time/date_time.h"

using namespace engine;

TEST(Event, HandlersRunInOrderAndSubscriptionsCanChangeDuringInvoke) {
  Event<int> e;
  std::vector<int> seen;
  Subscription late;
  Subscription second;
  Subscription first = e.Subscribe([&](int v) {
    seen.push_back(v * 10 + 1);
    second.Reset();  // removed during the raise: not called
    late = e.Subscribe([&](int w) { seen.push_back(w * 10 + 3); });
  });
  second = e.Subscribe([&](int v) { seen.push_back(v * 10 + 2); });
  // Each handler logs value * 10 + its own number, so 11 is handler 1 on value 1. The handler
  // added during this raise must wait for the next one.
  e.Invoke(1);
  EXPECT_EQ(seen, (std::vector<int>{11}));
  seen.clear();
  // Without this, the next raise would run the first handler again and subscribe yet another one.
  first.Reset();
  e.Invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{23}));
}

TEST(Event, SubscriptionOutlivingItsEventAndEventOutlivingSubscriptionAreSafe) {
  Subscription s;
  {
    Event<> e;
    s = e.Subscribe([] {});
    EXPECT_EQ(e.HandlerCount(), 1u);
  }
  EXPECT_FALSE(s.Active());
  s.Reset();
  Event<> e;
  int calls = 0;
  { Subscription scoped = e.Subscribe([&] { ++calls; }); }
  // The scoped handle unsubscribed its handler when its block ended.
  e.Invoke();
  EXPECT_EQ(calls, 0);
}

TEST(DateTime, CivilDatesAndTicks) {
  const DateTime epoch = DateTime::FromCivil(1970, 1, 1);
  EXPECT_EQ(epoch.ticks, DateTime::UnixEpochTicks);
  const DateTime d = DateTime::FromCivil(2024, 2, 29, 23, 59, 30);
  EXPECT_EQ(d.Year(), 2024);
  EXPECT_EQ(d.Month(), 2);
  EXPECT_EQ(d.Day(), 29);
  EXPECT_EQ(d.Hour(), 23);
  EXPECT_EQ(d.Minute(), 59);
  EXPECT_EQ(d.Second(), 30);
  // 23:59:30 plus 31 s is 00:00:01 on the next day, which is 1 March because 2024 has a 29
  // February.
  const DateTime next = d.AddSeconds(31);
  EXPECT_EQ(next.Month(), 3);
  EXPECT_EQ(next.Day(), 1);
  EXPECT_DOUBLE_EQ(next.SecondsSince(d), 31.0);
  EXPECT_EQ(DateTime{}.Year(), 1);
}

TEST(Random, SeededSequencesRepeatAndRangesHoldTheirBounds) {
  RandomSource a(42), b(42);
  for (int i = 0; i < 100; ++i) {
    const float v = a.Range(-1.0f, 1.0f);
    EXPECT_EQ(v, b.Range(-1.0f, 1.0f));
    EXPECT_GE(v, -1.0f);
    EXPECT_LE(v, 1.0f);
    const int n = a.Range(0, 3);
    // The second source must draw as well, or the two sequences would fall out of step.
    b.Range(0, 3);
    // The integer range leaves out its upper bound, while the float range above may reach it; an
    // empty integer range gives its lower bound.
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 3);
  }
  EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(EngineFrame, ClocksAdvanceAndTheInjectedWallClockIsRead) {
  EngineOptions o;
  auto clock = std::make_unique<ManualWallClock>(DateTime::FromCivil(2026, 1, 1));
  // The engine takes ownership of the clock below, so this pointer is valid only while the engine
  // lives.
  ManualWallClock* c = clock.get();
  o.wallClock = std::move(clock);
  Engine engine(std::move(o));
  Time::SetTimeScale(0.5f);
  engine.Frame(0.1f);
  // Real time ignores the time scale and game time is halved to 0.05. The expected value is the
  // float 0.1f widened, since the double 0.1 differs from it.
  EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), static_cast<double>(0.1f));
  EXPECT_NEAR(Time::GameTime(), 0.05, 1e-7);
  EXPECT_EQ(Time::FrameCount(), 1);
  c->Advance(90);
  // 90 s after midnight is 00:01:30, so the minute is 1.
  EXPECT_EQ(Clock::Now().Minute(), 1);
}
