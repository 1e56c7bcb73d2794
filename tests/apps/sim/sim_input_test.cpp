#include <gtest/gtest.h>

#include "fixtures/test_world.h"

using fixtures::TempDir;
using fixtures::TestWorld;

namespace {
double TargetX(sim::Sim& s) { return s.State()["cameraTargetX"].get<double>(); }
}  // namespace

TEST(SimInput, DragsSlideTheViewWithinTheFarmAndNotFromTheInterfaceButtons) {
  TempDir dir;
  TestWorld world(dir.Path());
  sim::Sim& s = world.Sim();
  world.Wait(2);
  ASSERT_EQ(TargetX(s), 0.0);

  s.Drag({540, 1400}, {540, 900}, 10);  // finger down the screen: along the farm
  const double moved = TargetX(s);
  EXPECT_GT(moved, 0.0);

  s.Drag({1040, 1890}, {1040, 1390}, 10);  // begins on the settings gear in the bar
  EXPECT_EQ(TargetX(s), moved);
  s.Drag({540, 1890}, {540, 1390}, 10);  // begins on the money counter: slides as on the farm
  EXPECT_GT(TargetX(s), 1.5 * moved);

  for (int i = 0; i < 6; ++i) s.Drag({540, 1600}, {540, 200}, 10);
  EXPECT_EQ(TargetX(s), 30.0) << "held at the far end of the line";
  s.Drag({540, 200}, {540, 1600}, 10);
  EXPECT_LT(TargetX(s), 30.0);
  EXPECT_EQ(s.State()["moneyText"], "10");
}
