// The driver's taps reach what is on screen at the pixel sizes of real phones:
// a new player follows the tutorial's hand through the first loop (the truck
// stands near the screen's edge on a tall phone) and the first upgrade; and on
// squarer windows the popups close by their buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "apps/sim/sim_targets.h"
#include "engine/ui/rect_transform.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_world.h"
#include "game/content/game_scene.h"
#include "game/ui/ui_hud_bar.h"
#include "game/ui/ui_manager.h"

using fixtures::TempDir;
using fixtures::Words;
using nlohmann::json;

namespace {

struct ScreenSize {
  int width;
  int height;
};

// The shipped game on a screen of the parameter's size, in a data folder of its own, at the
// test world's clock, two seconds in.
class ScreenTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void Start(const content::GameSetup& setup) {
    sim::SimOptions o;
    o.dataDir = dir_.Path();
    o.clock = fixtures::TestWorld::StartDate();
    o.screenWidth = size.width;
    o.screenHeight = size.height;
    game_ = std::make_unique<sim::Sim>(std::move(o), setup);
    game_->Wait(2.0);
  }
  sim::Sim& Game() { return *game_; }
  json State() { return json::parse(game_->State().dump()); }
  // Taps `target`, then lets the game run `seconds`; a tap that misses fails the test, naming it.
  bool Tap(const std::string& target, double seconds = 0.0) {
    std::string error;
    const bool ok = game_->Tap(Words(target), error);
    EXPECT_TRUE(ok) << target << ": " << error;
    if (seconds > 0.0) game_->Wait(seconds);
    return ok;
  }

  const ScreenSize size = GetParam();

 private:
  TempDir dir_;
  std::unique_ptr<sim::Sim> game_;
};

class PhoneScreen : public ScreenTest {};

TEST_P(PhoneScreen, FollowsTheTutorialsHandThroughTheFirstLoopAndUpgrade) {
  Start(content::ShippedSetup());

  // The hand shows each tap in turn (the field, its farmers, the truck, the
  // market, the upgrade button, the popup's upgrade); what it asks for may
  // need money first, which the loop by hand earns.
  auto playLoop = [&](const json& s) {
    return (s["sites"][0]["farmers"][0]["state"] != "Waiting" || Tap("site 0 farmers")) &&
           (s["truck"]["driving"].get<bool>() || Tap("truck")) &&
           (s["barn"]["load"].get<double>() == 0 || Tap("market"));
  };
  json s = State();
  for (int round = 0; round < 600 && s["onboardingStep"].get<int>() < 6; ++round, s = State()) {
    const json& hand = s["handTarget"];
    const int step = s["onboardingStep"];
    bool ok = true;
    if (hand.is_string() && hand == "popup upgrade" && !s["popup"]["upgrade"]["interactable"].get<bool>()) {
      ok = Tap("popup close");  // not affordable yet: earn first, the hand comes back
    } else if (step == 5 && s["money"].get<double>() < 15.0 && !s["popup"].is_object()) {
      ok = playLoop(s);
    } else if (hand.is_string()) {
      ok = Tap(hand.get<std::string>());
    }
    if (!ok) break;
    Game().Wait(0.5);
  }
  ASSERT_GE(s["onboardingStep"].get<int>(), 6) << "stopped at step " << s["onboardingStep"] << " on a " << size.width
                                               << "x" << size.height << " screen";
}

std::string SizeName(const ::testing::TestParamInfo<ScreenSize>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Portrait phones from 20:9 to 19.5:9 and the tallest sizes sold.
INSTANTIATE_TEST_SUITE_P(Phones, PhoneScreen,
                         ::testing::Values(ScreenSize{1080, 2400}, ScreenSize{1170, 2532}, ScreenSize{1080, 2337},
                                           ScreenSize{1125, 2436}, ScreenSize{1440, 3200}, ScreenSize{1170, 2400},
                                           ScreenSize{390, 844}),
                         SizeName);

}  // namespace

namespace {

// Squarer and shorter windows (a tablet, a desktop window, a phone's page
// beside other content): the bar, drawn and touched over the popups, leaves
// their close buttons free, so an opened popup always closes.
class SquarerScreen : public ScreenTest {};

TEST_P(SquarerScreen, APopupAndTheSettingsCloseByTheirButtons) {
  Start(fixtures::ShippedSkipTutorial());
  ASSERT_TRUE(Tap("site 0 unlock", 1.0));
  ASSERT_TRUE(Tap("site 0 upgrade", 1.0));
  ASSERT_TRUE(State()["popup"].is_object()) << "the field's popup did not open";
  ASSERT_TRUE(Tap("popup close", 1.0));
  EXPECT_TRUE(State()["popup"].is_null()) << "the popup's close button is under the bar";
  ASSERT_TRUE(Tap("settings", 1.0));
  ASSERT_TRUE(Tap("settings close", 1.0));
  std::string error;
  EXPECT_FALSE(sim::ResolveTarget(Words("settings close"), error)) << "the settings panel stayed open";
  const UIHudBar* hud = UIManager::Instance()->hudBar;
  ASSERT_NE(hud, nullptr);
  EXPECT_LE(hud->bar->ScreenRect().Size().y, UIHudBar::kMaxShareOfHeight * static_cast<float>(size.height) + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Windows, SquarerScreen,
                         ::testing::Values(ScreenSize{243, 390}, ScreenSize{500, 700}, ScreenSize{600, 800},
                                           ScreenSize{768, 1024}, ScreenSize{1024, 1366}, ScreenSize{540, 960}),
                         SizeName);

}  // namespace
