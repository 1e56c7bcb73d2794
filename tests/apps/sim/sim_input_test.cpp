#include <gtest/gtest.h>

#include "fixtures/test_world.h"

using fixtures::TempDir;
using fixtures::TestWorld;

namespace {
double TargetX(sim::Sim& s) { return s.State()["cameraTargetX"].get<double>(); }
}  // namespace

TEST(SimInput, DragsSlideTheViewWithinTheFarmAndNotFromTheInterface) {
  TempDir dir;
  TestWorld world(dir.Path());
  sim::Sim& s = world.Sim();
  world.Wait(2);
  ASSERT_EQ(TargetX(s), 0.0);

  s.Drag({540, 1400}, {540, 900}, 10);  // finger down the screen: along the farm
  const double moved = TargetX(s);
  EXPECT_GT(moved, 0.0);

  s.Drag({540, 1850}, {540, 600}, 10);  // begins on the money counter
  EXPECT_EQ(TargetX(s), moved);

  for (int i = 0; i < 6; ++i) s.Drag({540, 1600}, {540, 200}, 10);
  EXPECT_EQ(TargetX(s), 30.0) << "held at the far end of the line";
  s.Drag({540, 200}, {540, 1600}, 10);
  EXPECT_LT(TargetX(s), 30.0);
  EXPECT_EQ(s.State()["moneyText"], "10");
}
