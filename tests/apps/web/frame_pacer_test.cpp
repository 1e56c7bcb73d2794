// The browser's frame pacing: how many of the display's frames run a frame of
// the game for a target frame rate, on displays of different rates.
#include "apps/web/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fieldline_web::FramePacer;

// The display frames that run in `seconds`, with frames every `displayMs`
// (and a little jitter: display frames never fall exactly on time).
std::vector<double> RunFrames(FramePacer& pacer, double displayHz, double seconds, double startMs = 1000.0) {
  std::vector<double> ran;
  const double displayMs = 1000.0 / displayHz;
  const int frames = static_cast<int>(seconds * displayHz);
  for (int i = 0; i < frames; ++i) {
    const double jitter = (i % 3 - 1) * 0.3;
    const double now = startMs + i * displayMs + jitter;
    if (pacer.ShouldRun(now)) ran.push_back(now);
  }
  return ran;
}

TEST(FramePacer, RunsTheTargetRateOnEveryDisplay) {
  struct Case {
    int fps;
    double displayHz;
    int expectedPerSecond;  // over ten seconds, within one a second
  };
  const Case cases[] = {
      {60, 60, 60},   {60, 120, 120}, {0, 144, 144},  // no pacing: every display frame
      {-1, 60, 60},   {30, 60, 30},   {30, 120, 30},   {30, 144, 30},
      {50, 60, 50},   {20, 60, 20},   {45, 60, 45},    {30, 30, 30},
      {50, 30, 30},  // a display slower than the target: every display frame, no burst
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    pacer.SetTargetFrameRate(c.fps);
    const auto ran = RunFrames(pacer, c.displayHz, 10.0);
    EXPECT_NEAR(static_cast<double>(ran.size()) / 10.0, c.expectedPerSecond, 1.0)
        << c.fps << " fps on a " << c.displayHz << " Hz display";
    // Paced frames never come closer together than a display frame allows,
    // nor much closer than the target asks.
    if (c.fps > 0 && c.fps < 60) {
      for (std::size_t i = 1; i < ran.size(); ++i) {
        EXPECT_GE(ran[i] - ran[i - 1], 0.75 * 1000.0 / c.fps - 1.0 - 1000.0 / c.displayHz)
            << c.fps << " fps on a " << c.displayHz << " Hz display, frame " << i;
      }
    }
  }
}

TEST(FramePacer, AStallDoesNotRunTheMissedFramesBackToBack) {
  FramePacer pacer;
  pacer.SetTargetFrameRate(30);
  RunFrames(pacer, 60, 1.0);
  // The tab was hidden for five seconds: the display frames go on at 60 Hz
  // and the game keeps its 30 from the first of them.
  const auto ran = RunFrames(pacer, 60, 1.0, 7000.0);
  EXPECT_NEAR(static_cast<double>(ran.size()), 30.0, 1.0);
  ASSERT_GE(ran.size(), 2u);
  EXPECT_DOUBLE_EQ(ran[0], 7000.0 - 0.3) << "the first display frame after the stall runs";
  EXPECT_GT(ran[1] - ran[0], 20.0) << "the next one keeps the pace";
}

TEST(FramePacer, ANewTargetTakesEffectAtTheNextDisplayFrame) {
  FramePacer pacer;
  pacer.SetTargetFrameRate(20);
  EXPECT_TRUE(pacer.ShouldRun(1000.0));
  EXPECT_FALSE(pacer.ShouldRun(1016.7));
  pacer.SetTargetFrameRate(60);
  EXPECT_TRUE(pacer.ShouldRun(1033.3));
  EXPECT_TRUE(pacer.ShouldRun(1050.0));
  pacer.SetTargetFrameRate(30);
  EXPECT_TRUE(pacer.ShouldRun(1066.7)) << "the new pace counts from the next display frame";
  EXPECT_FALSE(pacer.ShouldRun(1083.3));
  EXPECT_TRUE(pacer.ShouldRun(1100.0));
}

}  // namespace
