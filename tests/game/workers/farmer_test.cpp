// Sections:
//   fixture
//   trips by hand
//   automated trips
#include "game/workers/farmer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "fixtures/economy.h"
#include "fixtures/workers.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/farm_field.h"
#include "game/sites/plot.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/item_object.h"

using engine::GameObject;
using engine::Vec3;
using State = Worker::WorkerBehaviourType;

namespace {

constexpr float kDt = 1.0f / 60;

// --- fixture -------------------------------------------------------------------------------------

// The front plots of the field: 0 and 1 half a step apart, so that a farmer
// finishes both before the first one is ripe again; 2 and 3 further out.
const std::vector<Vec3> kPlots = {{0, 0, 0}, {0.5f, 0, 0}, {-2, 0, 1}, {2, 0, 2}, {-3, 0, 4},
                                  {-1, 0, 4}, {1, 0, 4},   {3, 0, 4},  {0, 0, 5}};

// A crop field reduced to what its farmers use: nine plots, the walkable
// ground, the spawn point (0, 0, -3), the stock deposit and the pile.
engine::Template FieldTemplate(std::shared_ptr<const FarmFieldData> data) {
  // The field data is captured by value as a shared pointer, so the template keeps it alive on its
  // own.
  return engine::Template("CropField", [data](GameObject& root) {
    FarmField* field = root.AddComponent<FarmField>();
    field->farmFieldData = data;
    for (std::size_t i = 0; i < kPlots.size(); ++i) {
      GameObject* p = root.CreateChild("Plot_" + std::to_string(i));
      p->transform().SetLocalPosition(kPlots[i]);
      p->AddComponent<Plot>();
    }
    field->navSurface = root.AddComponent<engine::NavSurface>();
    field->navSurface->AddRect(-6.0f, -6.0f, 6.0f, 6.0f);
    field->farmerSpawn = &root.CreateChild("FarmerSpawn")->transform();
    field->farmerSpawn->SetLocalPosition({0, 0, -3});
    field->stockDeposit = &root.CreateChild("StockDeposit")->transform();
    field->stockDeposit->SetLocalPosition({3, 0, -3});
    field->stockTarget = &root.CreateChild("StockPile")->transform();
    field->stockTarget->SetLocalPosition({4, 0, -4});
    // The field creates its own farmers from this nested template, as many as its level calls for.
    // They share one controller but each has its own animator.
    field->farmerTemplate = engine::Template("Farmer", [controller = fixtures::WorkerController()](GameObject& f) {
      auto* agent = f.AddComponent<engine::NavAgent>();
      agent->SetSpeed(6.0f);
      agent->SetAcceleration(30.0f);
      auto* farmer = f.AddComponent<Farmer>();
      farmer->animator = f.AddComponent<engine::Animator>(controller);
      GameObject* hand = f.CreateChild("Hand");
      farmer->packageHandTarget = &hand->transform();
      // The package starts as a child of the hand, and a test checks that it is there while being
      // carried.
      farmer->package = hand->CreateChild("Package")->AddComponent<ItemObject>();
      farmer->loadBar = f.CreateChild("LoadBar")->AddComponent<UILoadBar>();
      farmer->loadText = f.CreateChild("LoadText")->AddComponent<engine::Text>();
      farmer->waitingFX = f.CreateChild("WaitingFX");
    });
  });
}

class FarmerTest : public ::testing::Test {
 protected:
  FarmerTest() {
    auto d = std::make_shared<FarmFieldData>();
    d->basePrice = 100.0;
    d->baseResourcePrice = 1.0;  // 2.4 a harvest at level 10, 2.6 at level 11
    d->automationUpgradePrice = 500.0;
    data = d;
  }

  // A bought field at `level`, loaded as the farm loads it; it replaces the last one.
  FarmField* Make(int level, bool automated = false) {
    if (field) scene.Scene().Destroy(&field->gameObject());
    // Records live in a list because adding to it never moves the earlier ones, so the reference
    // passed to LoadData stays valid.
    FarmField::Data& r = records.emplace_back();
    r.isUnlocked = true;
    r.upgradeLevel = level;
    r.isAutomatized = automated;
    field = scene.Scene().Instantiate(FieldTemplate(data), nullptr)->GetComponent<FarmField>();
    field->Initialise(0);
    field->LoadData(r);
    return field;
  }
  // Uses at, so a missing farmer throws instead of reading past the end.
  Farmer& F(std::size_t i = 0) const { return *field->Farmers().at(i); }
  Plot& P(std::size_t i) const { return *field->Plots().at(i); }
  double Now() const { return engine::Time::GameTime(); }
  bool RunUntil(const std::function<bool()>& done, int limit = 60 * 30) { return scene.RunUntil(done, limit); }
  bool Carrying() const { return F().animator->GetBool("IsCarrying"); }
  // Walking to the stock deposit: a load in hand and no plot reserved.
  bool OffToStock() const {
    // All three conditions are needed. On the way to its first plot the farmer carries nothing,
    // and between two harvests it moves with a load but has its next plot reserved.
    return F().WorkerBehaviour() == State::Moving && F().CurrentPlot() == nullptr && F().CurrentInventory() > 0;
  }

  fixtures::EconomyScene scene{1e6};
  std::shared_ptr<FarmFieldData> data;
  std::list<FarmField::Data> records;
  FarmField* field = nullptr;
};

// --- trips by hand -------------------------------------------------------------------------------

TEST_F(FarmerTest, TapsAreIgnoredWhileWalkingHarvestingOrAutomated) {
  Make(10);  // plots 0 and 1 open and ripe
  Farmer& farmer = F();
  EXPECT_TRUE(farmer.waitingFX->ActiveSelf());
  // The tap reserves the plot and starts the walk at once, before any frame.
  farmer.OnTap();
  EXPECT_EQ(farmer.WorkerBehaviour(), State::Moving);
  EXPECT_EQ(farmer.CurrentPlot(), &P(0));
  EXPECT_EQ(P(0).CurrentWorker(), &farmer);
  EXPECT_FALSE(farmer.waitingFX->ActiveSelf());

  scene.Frames(5);
  farmer.OnTap();
  EXPECT_EQ(farmer.CurrentPlot(), &P(0));
  // Plot 1 is ripe and free, so a tap that was obeyed would have reserved it. The same check is
  // repeated during the harvest.
  EXPECT_EQ(P(1).CurrentWorker(), nullptr);

  ASSERT_TRUE(RunUntil([&] { return farmer.WorkerBehaviour() == State::Collecting; }));
  scene.Frames(30);
  farmer.OnTap();
  EXPECT_EQ(farmer.WorkerBehaviour(), State::Collecting);
  EXPECT_EQ(farmer.CurrentPlot(), &P(0));
  EXPECT_EQ(P(1).CurrentWorker(), nullptr);

  // Waits until the farmer is back and plot 0 has ripened again, so there is work a tap could
  // start. A farmer run by hand does not look for it alone.
  ASSERT_TRUE(RunUntil([&] { return farmer.WorkerBehaviour() == State::Waiting && P(0).CanCollect(); }, 60 * 30));
  // No frame runs between this and the checks, so the automatic search has no chance to take the
  // plot and only the tap could change anything.
  farmer.SetAutomatized(true);
  farmer.OnTap();
  EXPECT_EQ(farmer.WorkerBehaviour(), State::Waiting);
  EXPECT_EQ(P(0).CurrentWorker(), nullptr);
}

// Four ripe plots, one farmer: three harvests, then the walk to the stock.
// The field counts the harvests at its price of the moment the package lands.
TEST_F(FarmerTest, ThreeHarvestsThenStockValuedAtTheLandingPrice) {
  struct Case {
    const char* name;
    bool upgradeOnTheWay;
    double landedValue;
  };
  // The load is 7.2 in hand in both cases. After an upgrade to level 11 on the way it lands as 3 ×
  // 2.6 = 7.8, because the number of harvests is what travels and the price is applied at the end.
  for (const Case& c : {Case{"same level", false, 3 * 2.4}, Case{"upgraded on the way", true, 3 * 2.6}}) {
    SCOPED_TRACE(c.name);
    Make(10);
    // Level 10 opens only two plots. Two more are opened by hand, so that a full load and not a
    // lack of ripe plots ends the trip.
    P(2).Unlock();
    P(3).Unlock();
    Farmer& farmer = F();
    farmer.OnTap();

    ASSERT_TRUE(RunUntil([&] { return farmer.WorkerBehaviour() == State::Collecting; }));
    EXPECT_TRUE(farmer.loadBar->gameObject().ActiveSelf());
    const double start = Now();
    ASSERT_TRUE(RunUntil([&] { return farmer.WorkerBehaviour() != State::Collecting; }));
    // The change of state is seen at frame ends, which can shift the measured time by about a
    // frame.
    EXPECT_NEAR(Now() - start, Farmer::CollectTime, 1.5 * kDt);
    EXPECT_EQ(farmer.CurrentInventory(), 1);

    ASSERT_TRUE(RunUntil([&] { return OffToStock(); }));
    EXPECT_EQ(farmer.CurrentInventory(), 3);
    EXPECT_NE(field->GetNearestCollectablePlot(farmer.transform()), nullptr) << "ripe plots wait for the next trip";
    // Written as a sum because the farmer adds up the value harvest by harvest.
    EXPECT_DOUBLE_EQ(farmer.CurrentStockValue(), 2.4 + 2.4 + 2.4);
    EXPECT_EQ(farmer.loadText->GetText(), std::string(UtilityValueToText::MoneySprite) + "7.2");
    EXPECT_TRUE(farmer.loadText->gameObject().ActiveSelf());
    EXPECT_FALSE(farmer.loadBar->gameObject().ActiveSelf());
    EXPECT_TRUE(Carrying());
    EXPECT_TRUE(farmer.package->gameObject().ActiveSelf());
    EXPECT_EQ(farmer.package->transform().Parent(), farmer.packageHandTarget);
    EXPECT_EQ(field->CurrentStockValue(), 0.0);
    // The load has been picked up but not delivered at this point, which is what separates the two
    // prices.
    if (c.upgradeOnTheWay) field->Upgrade();

    // The farmer waits again as it throws; the package lands a moment later.
    ASSERT_TRUE(RunUntil([&] { return farmer.WorkerBehaviour() == State::Waiting; }));
    // Waiting begins with the throw, not with the landing, so the stock is still empty here.
    EXPECT_EQ(field->CurrentStockValue(), 0.0);
    EXPECT_FALSE(Carrying());
    EXPECT_TRUE(farmer.waitingFX->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return field->CurrentStockValue() > 0.0; }));
    EXPECT_DOUBLE_EQ(field->CurrentStockValue(), c.landedValue);
    EXPECT_EQ(farmer.CurrentInventory(), 0);
    EXPECT_EQ(farmer.CurrentStockValue(), 0.0);
    EXPECT_FALSE(farmer.loadText->gameObject().ActiveSelf());
    EXPECT_EQ(farmer.WorkerBehaviour(), State::Waiting);
  }
}

TEST_F(FarmerTest, GoesToStockWithFewerHarvestsWhenNoRipePlotIsLeft) {
  struct Case {
    int level;
    int harvests;
  };
  // Level 1 has one plot and level 10 has two. They are harvested faster than they ripen again, so
  // the farmer leaves with 1 or 2 harvests instead of walking back for a third.
  for (const Case& c : {Case{1, 1}, Case{10, 2}}) {
    SCOPED_TRACE(c.level);
    Make(c.level);
    Farmer& farmer = F();
    farmer.OnTap();
    ASSERT_TRUE(RunUntil([&] { return OffToStock(); }));
    EXPECT_EQ(farmer.CurrentInventory(), c.harvests);
    // Read during the walk; with no upgrade in this test it is also the price at landing.
    const double price = field->CurrentResourcePrice();
    ASSERT_TRUE(RunUntil([&] { return field->CurrentStockValue() > 0.0; }));
    EXPECT_DOUBLE_EQ(field->CurrentStockValue(), c.harvests * price);
  }
}

TEST_F(FarmerTest, TwoFarmersOneRipePlotTheFirstTakesItTheSecondKeepsWaiting) {
  Make(25);  // three plots, two farmers
  // Emptying two of the three plots directly leaves plot 0 as the only ripe one, which the next
  // check confirms.
  P(1).Harvest();
  P(2).Harvest();
  ASSERT_EQ(field->GetNearestCollectablePlot(F().transform()), &P(0));

  // The field passes one tap on to its farmers in order. The first reserves its plot inside the
  // call, so the second already finds none free and must stay as it was.
  field->OnFarmerTap();
  EXPECT_EQ(F(0).WorkerBehaviour(), State::Moving);
  EXPECT_EQ(F(0).CurrentPlot(), &P(0));
  EXPECT_EQ(F(1).WorkerBehaviour(), State::Waiting);
  EXPECT_EQ(F(1).CurrentPlot(), nullptr);
  EXPECT_TRUE(F(1).waitingFX->ActiveSelf());
}

// Seven hand-run farmers wait apart: each appears at its own place by the
// spawn point, and after a trip each waits at its own place by the deposit.
TEST_F(FarmerTest, WaitingFarmersStandApartAtTheSpawnAndAtTheDeposit) {
  Make(800);
  ASSERT_EQ(field->Farmers().size(), 7u);
  // The smallest distance over all pairs of farmers, so a single pair standing too close is enough
  // to fail the check.
  const auto closest = [&] {
    float d = 1e9f;
    for (std::size_t i = 0; i < field->Farmers().size(); ++i) {
      for (std::size_t j = i + 1; j < field->Farmers().size(); ++j) {
        d = std::min(d, glm::distance(F(i).transform().Position(), F(j).transform().Position()));
      }
    }
    return d;
  };
  // Keeps the spacing check honest: farmers scattered over the whole field would also stand apart,
  // so they must be within three spacings of the spot too.
  const auto near = [&](const engine::Transform& spot) {
    return std::all_of(field->Farmers().begin(), field->Farmers().end(), [&](const Farmer* f) {
      return glm::distance(f->transform().Position(), spot.Position()) < 3.0f * Worker::SpotSpacing;
    });
  };
  EXPECT_TRUE(near(*field->farmerSpawn));
  EXPECT_GE(closest(), Worker::SpotSpacing - 1e-3f);

  field->OnFarmerTap();
  // Needs every farmer back and empty-handed. They start out in just that state, and the nearness
  // to the deposit checked next is what shows that the trips took place.
  ASSERT_TRUE(RunUntil([&] {
    return std::all_of(field->Farmers().begin(), field->Farmers().end(), [](const Farmer* f) {
      return f->WorkerBehaviour() == State::Waiting && f->CurrentInventory() == 0;
    });
  }));
  EXPECT_TRUE(near(*field->StockDeposit()));
  EXPECT_GE(closest(), Worker::SpotSpacing - 1e-3f);
}

// --- automated trips -----------------------------------------------------------------------------

TEST_F(FarmerTest, SpawnedAutomatedTheSearchStartsAtOnce) {
  Make(1);
  Farmer& farmer = F();
  ASSERT_EQ(farmer.WorkerBehaviour(), State::Waiting);
  // The plots are already open and ripe here, so the first search succeeds inside Spawn and no
  // half second passes.
  farmer.Spawn(true);
  EXPECT_TRUE(farmer.Automatized());
  EXPECT_EQ(farmer.WorkerBehaviour(), State::Moving);
  EXPECT_EQ(farmer.CurrentPlot(), &P(0));
  EXPECT_EQ(P(0).CurrentWorker(), &farmer);
}

TEST_F(FarmerTest, AutomatedFarmerPollsEveryHalfSecondUntilAPlotRipens) {
  // Loaded automated: the farmer is created before the plots open, so its
  // first look finds nothing and the next one comes half a second later.
  Make(1, true);
  Farmer& farmer = F();
  EXPECT_EQ(farmer.WorkerBehaviour(), State::Waiting);
  const double start = Now();
  ASSERT_TRUE(RunUntil([&] { return farmer.WorkerBehaviour() != State::Waiting; }));
  EXPECT_NEAR(Now() - start, 0.5, 1.5 * kDt);
  EXPECT_EQ(farmer.CurrentPlot(), &P(0));

  // After the trip the only plot is still growing: the farmer waits, then
  // takes it within half a second of it ripening, with no tap.
  for (int trip = 0; trip < 2; ++trip) {
    SCOPED_TRACE(trip);
    ASSERT_TRUE(RunUntil([&] { return farmer.WorkerBehaviour() == State::Waiting; }));
    EXPECT_FALSE(P(0).CanCollect());
    ASSERT_TRUE(RunUntil([&] { return P(0).CanCollect(); }));
    const double ripe = Now();
    ASSERT_TRUE(RunUntil([&] { return P(0).CurrentWorker() == &farmer; }));
    // Only an upper limit: the plot can ripen at any moment between two looks, so the delay is
    // anything up to half a second.
    EXPECT_LE(Now() - ripe, 0.5 + 1.5 * kDt);
    EXPECT_EQ(farmer.WorkerBehaviour(), State::Moving);
  }
  // Two landings of one harvest each, at the level 1 price of 1.
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 2.0);
}

TEST_F(FarmerTest, AfterAFullAutomatedTripTheNextStartsWithAFreshSearch) {
  Make(10, true);
  P(2).Unlock();
  P(3).Unlock();
  Farmer& farmer = F();
  ASSERT_TRUE(RunUntil([&] { return OffToStock(); }));
  ASSERT_EQ(farmer.CurrentInventory(), 3);
  // The plot was null during the walk to the stock, so this stops at the first reservation of the
  // new trip.
  ASSERT_TRUE(RunUntil([&] { return farmer.CurrentPlot() != nullptr; }));
  // Reserved at the deposit: the nearest of the ripe plots from there.
  const Vec3 at = farmer.transform().Position();
  EXPECT_LT(glm::distance(at, field->StockDeposit()->Position()), 0.1f);
  // Squared distances are enough for comparing and save the root. The reserved plot may be among
  // those checked, so equality has to pass.
  const float chosen = glm::length2(farmer.CurrentPlot()->transform().Position() - at);
  for (Plot* p : field->Plots()) {
    if (p->CanCollect()) {
      EXPECT_GE(glm::length2(p->transform().Position() - at), chosen);
    }
  }
  EXPECT_EQ(farmer.CurrentPlot()->CurrentWorker(), &farmer);
  EXPECT_EQ(farmer.WorkerBehaviour(), State::Moving);
}

TEST_F(FarmerTest, AutomationBoughtDuringATripTakesOverAtTheNextWait) {
  Make(1);
  Farmer& farmer = F();
  farmer.OnTap();
  scene.Frames(5);
  // Bought while the farmer is walking to plot 0. The flag changes at once, but the walk and the
  // reservation must stay as they are.
  field->UpgradeAutomation();
  EXPECT_TRUE(farmer.Automatized());
  EXPECT_EQ(farmer.WorkerBehaviour(), State::Moving);
  EXPECT_EQ(farmer.CurrentPlot(), &P(0));

  ASSERT_TRUE(RunUntil([&] { return field->CurrentStockValue() > 0.0; }));
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 1.0);
  // The first load is worth 1, so anything above that proves a second delivery. Only the first
  // trip was started by a tap.
  ASSERT_TRUE(RunUntil([&] { return field->CurrentStockValue() > 1.0; })) << "the next trip needs no tap";
}

}  // namespace
