// A late market across relaunches: it comes back with every seller its
// level has, automated sellers back on their trips.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "fixtures/saves.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/workers/barn.h"
#include "game/workers/seller.h"
#include "game/workers/seller_manager.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using State = Worker::WorkerBehaviourType;

namespace {

TEST(MarketRelaunch, AMarketAtTheTopLevelRelaunchesWithItsFourSellersShuttling) {
  TempDir dir;
  SaveContainer save = fixtures::LateGameSave();
  // Level 2400 with automation on; the checks after each start expect both values back along with
  // four sellers.
  save.progression.farmsData.at(0).sellersData = {2400, true};
  save.progression.farmsData.at(0).barnData.load = 0.0;
  std::ofstream(dir.File("save.json"), std::ios::binary) << fixtures::SaveFileText(save);

  // Only the first start reads the file written above; the later ones load what the previous pass
  // left in the same directory when it quit.
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    TestWorld world(dir.Path());
    world.Wait(2.0);
    SellerManager* market = Farm::Current()->GetSellerManager();
    ASSERT_EQ(market->UpgradeLevel(), 2400);
    // Fatal on a mismatch, because the loop below indexes sellers 0 to 3 without a bounds check.
    ASSERT_EQ(market->Sellers().size(), 4u);
    for (const Seller* seller : market->Sellers()) {
      EXPECT_TRUE(seller->Automatized());
      EXPECT_NE(seller->WorkerBehaviour(), State::Waiting) << "on its way at once";
    }
    // Each of the four carries a share of six loads to the counter.
    const double load = market->CurrentSellerMaxLoad();
    // Taken before the stock is added, so sales from these six loads count towards the target.
    const double money = GameManager::Instance()->Money();
    Farm::Current()->GetBarn()->AddLoad(6 * load);
    std::array<bool, 4> carried{};
    // Ends as soon as the money is in; 3600 frames, a minute at 60 a second, is the limit if it
    // never arrives.
    for (int frame = 0; frame < 60 * 60 && GameManager::Instance()->Money() < money + 6 * load; ++frame) {
      world.Frames(1);
      // Once true, a flag stays true, since a seller's stock drops back to zero after it delivers.
      for (std::size_t i = 0; i < 4; ++i) carried[i] = carried[i] || market->Sellers()[i]->CurrentStockValue() > 0.0;
    }
    EXPECT_GE(GameManager::Instance()->Money(), money + 6 * load);
    EXPECT_EQ(carried, (std::array<bool, 4>{true, true, true, true}));
    world.Sim().Quit();
  }
}

}  // namespace
