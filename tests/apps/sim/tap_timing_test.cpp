// Taps a player makes at awkward moments still reach what they aim at: as
// the loading cover fades, right after a popup closes, on a seller that is
// still dropping in. Under the opaque cover nothing is offered at all.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/sites/farm_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_transition.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using fixtures::Words;
using nlohmann::json;

namespace {

class TapTiming : public ::testing::Test {
 protected:
  void Open(bool tutorial) {
    content::GameSetup setup = content::ShippedSetup();
    setup.skipOnboarding = !tutorial;
    world = std::make_unique<TestWorld>(dir.Path(), setup);
  }
  bool Tap(const std::string& target, std::string* error = nullptr) {
    std::string e;
    const bool ok = world->Sim().Tap(Words(target), e);
    if (error) *error = e;
    return ok;
  }
  json State() { return json::parse(world->Sim().State().dump()); }
  static bool Covered() {
    const UITransition* cover = UIManager::Instance()->GetUITransition();
    return cover->BlocksTaps();
  }

  TempDir dir;
  std::unique_ptr<TestWorld> world;
};

// The hand comes 0.5 s into the game, as the farm starts playing under the
// last moments of the cover: from then on a tap reaches the farm. Before,
// nothing is offered to tap.
TEST_F(TapTiming, TheFirstTapTheHandAsksForReachesTheFieldThroughTheFadingCover) {
  Open(true);
  int frames = 0;
  for (; State()["handTarget"].is_null() && frames < 600; ++frames) {
    std::string error;
    if (Covered()) {
      EXPECT_FALSE(Tap("site 0 unlock", &error)) << "tapped under the cover";
      EXPECT_NE(error.find("covered"), std::string::npos) << error;
    }
    world->Frames(1);
  }
  ASSERT_EQ(State()["handTarget"], "site 0 unlock");
  EXPECT_FALSE(Covered()) << "the hand points at what the cover keeps from the tap";
  EXPECT_GT(UIManager::Instance()->GetUITransition()->Alpha(), 0.99f) << "the cover still shows";
  ASSERT_TRUE(Tap("site 0 unlock"));
  EXPECT_TRUE(Farm::Current()->FarmFields().front()->IsUnlocked()) << "the cover took the tap";
}

TEST_F(TapTiming, ATapRightAfterAPopupClosesReachesTheFarm) {
  Open(false);
  world->Wait(2.0);
  ASSERT_TRUE(Tap("site 0 unlock"));
  world->Wait(1.0);
  ASSERT_TRUE(Tap("site 0 upgrade"));
  world->Wait(0.5);
  ASSERT_TRUE(Tap("popup close"));
  ASSERT_TRUE(UIManager::Instance()->GetUIUpgrade()->IsClosing()) << "the popup is still shrinking";
  ASSERT_TRUE(Tap("truck"));
  world->Frames(2);  // a new touch waits a frame without a finger after the last one
  EXPECT_TRUE(Farm::Current()->GetTruck()->IsDriving()) << "the closing popup took the tap";
}

TEST_F(TapTiming, ATapOnTheMarketWhileItsSellerDropsInSendsTheSellerOnceItLands) {
  Open(false);
  world->Wait(2.0);
  SellerManager* market = Farm::Current()->GetSellerManager();
  market->HideSeller();
  market->SpawnFirstSeller();
  world->Frames(2);
  ASSERT_TRUE(Tap("market"));
  EXPECT_FALSE(market->IsCollecting()) << "still in the air";
  world->Wait(1.5);
  EXPECT_TRUE(market->IsCollecting()) << "the tap during the drop was lost";
}

}  // namespace
