#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/engine.h"
#include "engine/camera/camera.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/sites/field.h"

using fixtures::TempDir;
using fixtures::TestWorld;

namespace {
double TargetX(sim::Sim& s) { return s.State()["cameraTargetX"].get<double>(); }
void SetScreen(TestWorld& world, int w, int h) {
  world.Sim().GetEngine().ScreenData().width = w;
  world.Sim().GetEngine().ScreenData().height = h;
  world.Frames(2);
}
// The screen point of site `i`'s middle.
engine::Vec3 SiteOnScreen(int i) {
  return engine::Camera::Main()->WorldToScreenPoint(Farm::Current()->Fields()[static_cast<std::size_t>(i)]->transform().Position());
}
}  // namespace

// Upright the line runs up the screen, turned it runs across: the site in
// the middle of the view stays there when the screen turns mid-game, and a
// drag along the line (up the screen, then across it) slides the view while
// one across the line does not.
TEST(SimInput, TurningTheScreenKeepsTheViewOnTheSameSiteAndDragsFollowTheLine) {
  TempDir dir;
  TestWorld world(dir.Path());
  sim::Sim& s = world.Sim();
  world.Wait(2);
  SetScreen(world, 390, 844);
  s.Drag({195, 600}, {195, 200}, 10);  // down the screen: along the line
  world.Wait(2);
  const double x = TargetX(s);
  ASSERT_GT(x, 2.0);
  const int site = static_cast<int>(std::lround(x / 10.0));
  EXPECT_NEAR(SiteOnScreen(site).y, engine::Camera::Main()->PixelHeight() / 2, 0.2 * 844);

  SetScreen(world, 844, 390);
  EXPECT_EQ(TargetX(s), x);
  EXPECT_NEAR(SiteOnScreen(site).x, 844 / 2, 0.1 * 844);
  s.Drag({422, 300}, {422, 100}, 10);  // across the line now: nothing moves
  world.Wait(2);
  EXPECT_EQ(TargetX(s), x);
  s.Drag({600, 200}, {300, 200}, 10);  // leftwards: towards the line's far end
  world.Wait(2);
  EXPECT_GT(TargetX(s), x);

  SetScreen(world, 390, 844);
  const double turnedBack = TargetX(s);
  s.Drag({195, 200}, {195, 600}, 10);
  world.Wait(2);
  EXPECT_LT(TargetX(s), turnedBack);
}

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
