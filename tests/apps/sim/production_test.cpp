// The whole chain from harvest to money, played through the screen on the
// shipped farm.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/sim/sim_driver.h"
#include "engine/time/date_time.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/core/rounding.h"
#include "game/sites/farm_field.h"
#include "game/sites/farm_field_data.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_manager.h"
#include "game/workers/barn.h"
#include "game/workers/farmer.h"
#include "game/workers/seller.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using State = Worker::WorkerBehaviourType;

namespace {

// The fixture holds the game in one of two ways: Open() fills `world`, and the offline test later
// replaces it with a bare `sim` over the same folder. The static helpers read the farm and the
// money through globals, so they need a running game with a farm loaded, and nothing here checks
// for one.
class ProductionTest : public ::testing::Test {
 protected:
  void Open() {
    world = std::make_unique<TestWorld>(dir.Path(), fixtures::ShippedSkipTutorial());
    world->Wait(2.0);  // the farm is loaded and the screen uncovered
  }
  sim::Sim& Sim() { return world->Sim(); }
  // Splits the target at single spaces, so "site 0 unlock" becomes three words. A failed ASSERT
  // here leaves only this helper, and the calling test goes on.
  void Tap(const std::string& target) {
    std::vector<std::string> words;
    for (std::size_t a = 0, b; a < target.size(); a = b + 1) {
      b = target.find(' ', a);
      if (b == std::string::npos) b = target.size();
      words.push_back(target.substr(a, b - a));
    }
    std::string error;
    ASSERT_TRUE(Sim().Tap(words, error)) << target << ": " << error;
  }
  // Steps frames until `done`, checking `each` every frame; false on timeout.
  bool RunUntil(const std::function<bool()>& done, const std::function<void()>& each = {}, int limit = 60 * 120) {
    // The condition is tested before a frame is stepped, so one that already holds costs no frame.
    // The default limit is 7200 frames.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Sim().Frames(1);
      if (each) each();
    }
    // The last frame of the loop has not been tested yet, so a condition it fulfils still counts.
    return done();
  }

  static Farm& TheFarm() { return *Farm::Current(); }
  static FarmField& Field0() { return *TheFarm().FarmFields().front(); }
  static double Money() { return GameManager::Instance()->Money(); }
  static double SellerLoads() {
    double sum = 0.0;
    for (const Seller* s : TheFarm().GetSellerManager()->Sellers()) sum += s->CurrentStockValue();
    return sum;
  }
  // Everything harvested so far, wherever it is now.
  static double ChainTotal(double startMoney) {
    double fields = 0.0;
    for (const Field* f : TheFarm().Fields()) fields += f->CurrentStockValue();
    return fields + TheFarm().GetTruck()->CurrentCapacity() + TheFarm().GetBarn()->CurrentLoad() + SellerLoads() +
           (Money() - startMoney);
  }

  // Declared first and so destroyed last: the folder outlives the games that use it.
  TempDir dir;
  std::unique_ptr<TestWorld> world;
  std::unique_ptr<sim::Sim> sim;
};

TEST_F(ProductionTest, ByHandFromANewGameEveryHarvestBecomesMoney) {
  Open();
  ASSERT_EQ(Money(), 10.0) << "the starting money buys the first field";
  const double price = Field0().farmFieldData->BasePrice();
  ASSERT_LE(price, 10.0);

  Tap("site 0 unlock");
  EXPECT_TRUE(Field0().IsUnlocked());
  EXPECT_EQ(Money(), 10.0 - price);
  // The farmer need not exist in the frame of the unlock, so the test steps until there is one.
  ASSERT_TRUE(RunUntil([] { return Field0().Farmers().size() == 1; }));
  EXPECT_EQ(Field0().PlotsUnlocked(), 1);

  // One trip of the farmer: walk, harvest, stock; the field holds the harvest.
  Tap("site 0 farmers");
  const Farmer* farmer = Field0().Farmers().front();
  EXPECT_EQ(farmer->WorkerBehaviour(), State::Moving);
  ASSERT_TRUE(RunUntil([&] { return Field0().CurrentStockValue() > 0.0; }));
  const double harvested = Field0().CurrentStockValue();
  EXPECT_EQ(harvested, Field0().CurrentResourcePrice());
  EXPECT_EQ(farmer->WorkerBehaviour(), State::Waiting);

  // From here nothing is created or lost: field, truck, barn, seller, money.
  const double startMoney = Money();
  // The sum adds several doubles, hence the comparison within a few units of the last place.
  // `startMoney` is read after the unlock, which keeps the field's price out of the balance.
  auto balanced = [&] { ASSERT_DOUBLE_EQ(ChainTotal(startMoney), harvested); };

  Tap("truck");
  Truck& truck = *TheFarm().GetTruck();
  // This must hold before the wait below, which would otherwise end at once without a trip.
  EXPECT_TRUE(truck.IsDriving());
  ASSERT_TRUE(RunUntil([&] { return !truck.IsDriving(); }, balanced));
  EXPECT_EQ(Field0().CurrentStockValue(), 0.0);
  EXPECT_EQ(TheFarm().GetBarn()->CurrentLoad(), harvested);

  Tap("market");
  const Seller& seller = *TheFarm().GetSellerManager()->Sellers().front();
  EXPECT_EQ(seller.WorkerBehaviour(), State::Moving);
  ASSERT_TRUE(RunUntil([&] { return seller.WorkerBehaviour() == State::Waiting; }, balanced));
  EXPECT_EQ(Money() - startMoney, harvested) << "the sale adds exactly what was sold";
  EXPECT_EQ(TheFarm().GetBarn()->CurrentLoad(), 0.0);

  const auto state = Sim().State();
  EXPECT_EQ(state["money"], Money());
  EXPECT_EQ(state["sites"][0]["farmers"][0]["state"], "Waiting");
  EXPECT_EQ(state["truck"]["driving"], false);
  EXPECT_EQ(state["market"]["sellers"][0]["state"], "Waiting");
}

TEST_F(ProductionTest, AnAutomatedChainEarnsWithoutTapsAndOffline) {
  Open();
  GameManager::Instance()->IncreaseMoney(10000.0);
  Tap("site 0 unlock");
  Sim().Wait(1.0);
  Field0().UpgradeAutomation();
  TheFarm().GetBarn()->UpgradeAutomation();
  TheFarm().GetSellerManager()->UpgradeAutomation();
  ASSERT_TRUE(Field0().IsAutomatized());
  ASSERT_TRUE(TheFarm().GetBarn()->IsAutomatized());
  ASSERT_TRUE(TheFarm().GetSellerManager()->IsAutomatized());

  const double before = Money();
  double last = before;
  bool onlyGrew = true;
  // 36000 frames. `onlyGrew` stays false after a single drop, so a later gain cannot hide it;
  // frames without a sale leave the money equal and pass.
  for (int frame = 0; frame < 60 * 600; ++frame) {
    Sim().Frames(1);
    onlyGrew = onlyGrew && Money() >= last;
    last = Money();
  }
  EXPECT_TRUE(onlyGrew);
  EXPECT_GT(Money(), before);

  // Away for two hours: the farm pays its automated rate for that time.
  const double rate = Field0().GetOfflineProductionBySecond();
  EXPECT_GT(rate, 0.0);
  const engine::DateTime savedAt = engine::Clock::Now();
  world->Sim().Quit();
  // The first game is gone before the second opens on the same folder.
  world.reset();
  sim = fixtures::OpenShipped(dir.Path(), savedAt.AddSeconds(2 * 3600.0));
  sim->Frames(1);
  const double reward = Farm::Current()->GetOfflineReward();
  const int away = Farm::Current()->SecondStrikesLastSavedDateTime();
  EXPECT_NEAR(away, 2 * 3600, 1);
  // The formula uses the measured `away`, not 7200, because the check above allows a second's
  // difference. At a rate of 3, 7200 s gives 3 * 7200 / 15 = 1440, but 7199 s gives 1439.8, and
  // this comparison is exact.
  EXPECT_EQ(reward, RoundHalfEven(Farm::Current()->FarmFields().front()->GetOfflineProductionBySecond() * away / 15.0, 2));
  EXPECT_GT(reward, 0.0);
}

}  // namespace
