/*
 * Checks how a farm takes shape from its design and saved record, and what it earns while the game
 * is closed. Most tests go through Start, which writes a record and runs one frame to load the
 * farm from it. The bought flags then show in the sites' unlock buttons and the truck's stops.
 * Sites share one index along the line, but the record keeps farm fields and timed resource fields
 * in separate lists, so the two numberings differ.
 */
#include <gtest/gtest.h>

#include "engine/app/engine.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/game_resources.h"
#include "game/save/save_manager.h"
#include "game/sites/farm_field.h"
#include "game/sites/timed_resource_field.h"
#include "game/workers/truck.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/text.h"
#include "game/ui/ui_farm_field.h"

using fixtures::TempDir;
using fixtures::TestWorld;

namespace {

class FarmTest : public ::testing::Test {
 protected:
  // Starts a game whose first farm has the given sites bought.
  void Start(std::vector<bool> bought = {}) {
    // The record is filled in after the world exists but before its first frame, in which the farm
    // loads; flags set later would miss that load.
    world = std::make_unique<TestWorld>(dir.Path());
    auto& farms = SaveManager::SaveContainer()->progression.farmsData;
    farms.resize(1);
    for (std::size_t i = 0; i < bought.size(); ++i) {
      // Index 2 in the line is the timed resource field, kept in its own list. The others close up
      // around it: line indexes 0, 1 and 3 become farm field entries 0, 1 and 2.
      if (i == 2) {
        farms[0].timedResourceFieldsData.resize(1);
        farms[0].timedResourceFieldsData[0].isUnlocked = bought[i];
      } else {
        const std::size_t k = i < 2 ? i : i - 1;
        if (farms[0].farmFieldsData.size() <= k) farms[0].farmFieldsData.resize(k + 1);
        farms[0].farmFieldsData[k].isUnlocked = bought[i];
      }
    }
    world->Frames(1);
    farm = Farm::Current();
    ASSERT_NE(farm, nullptr);
  }
  std::vector<bool> UnlockShown() const {
    std::vector<bool> out;
    for (const Field* f : farm->Fields()) out.push_back(f->UnlockButtonShown());
    return out;
  }
  // Gives the truck's stops as line indexes, not positions among the farm fields; a bought timed
  // site counts too.
  std::vector<int> Tour() const {
    std::vector<int> out;
    for (const Field* f : farm->GetTruck()->FarmFields()) out.push_back(f->Index());
    return out;
  }

  // Members are destroyed in reverse order, so the world goes before its directory. The farm
  // pointer owns nothing and is valid only while the world lives.
  TempDir dir;
  std::unique_ptr<TestWorld> world;
  Farm* farm = nullptr;
};

}  // namespace

TEST_F(FarmTest, LineOrderFollowsTheHierarchyAndIncludesInactiveSites) {
  content::FarmDesign d = fixtures::SmallFarm();
  engine::Template base = content::MakeFarmTemplate(d);
  content::GameSetup setup;
  // The lambda holds its own copy of base because it runs later, when the farm is built.
  setup.farms.push_back(engine::Template(d.name, [base](engine::GameObject& root) {
    base.Build(root);
    root.Find("Sites/Site_1")->SetActive(false);
  }));
  TestWorld w(dir.Path(), setup);
  w.Frames(1);
  Farm* f = Farm::Current();
  ASSERT_EQ(f->Fields().size(), 4u);
  std::vector<std::string> names;
  for (const Field* site : f->Fields()) names.push_back(site->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Carrots", "Apples", "Bakery", "Chickens"}));
  EXPECT_EQ(f->FarmFields().size(), 3u);
  EXPECT_EQ(f->TimedResourceFields().size(), 1u);
  // Chickens is the third farm field but has index 3, because Bakery, the timed site, takes 2.
  EXPECT_EQ(f->FarmFields()[2]->Index(), 3);
  EXPECT_EQ(f->TimedResourceFields()[0]->Index(), 2);
}

TEST_F(FarmTest, FreshRecordLocksEverythingAndShowsTheFirstUnlockButton) {
  Start();
  EXPECT_EQ(UnlockShown(), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(Tour().empty());
  const auto& data = *farm->GetData();
  EXPECT_EQ(data.farmFieldsData.size(), 3u);
  EXPECT_EQ(data.timedResourceFieldsData.size(), 1u);
  EXPECT_TRUE(data.timedResourceFieldsData[0].recipesInPreparationData[2].has_value())
      << "a building fills empty slots when it loads";
  EXPECT_EQ(farm->GetTruck()->GetBarn(), farm->GetBarn());
}

TEST_F(FarmTest, TwoBoughtSitesShowTheThirdAndJoinTheTour) {
  Start({true, true});
  EXPECT_EQ(UnlockShown(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(Tour(), (std::vector<int>{0, 1}));
  EXPECT_EQ(farm->NextFarmFieldToBeUnlocked(), 2);
}

TEST_F(FarmTest, BuyingSitesInTurnExtendsTheTourUntilTheLineIsDone) {
  Start({true, true, true});
  // Stands in for buying the last site, line index 3. The flag is written first, then the event
  // tells the farm about it.
  farm->GetData()->farmFieldsData[2].isUnlocked = true;
  farm->FarmLineUnlocked.Invoke();
  EXPECT_EQ(Tour(), (std::vector<int>{0, 1, 2, 3}));
  // Four sites fill indexes 0 to 3, so 4 means that nothing is left to buy.
  EXPECT_EQ(farm->NextFarmFieldToBeUnlocked(), 4);
  EXPECT_EQ(UnlockShown(), (std::vector<bool>{false, false, false, true}))
      << "the last site showed its button before it was bought; nothing further is shown";
  farm->FarmLineUnlocked.Invoke();  // past the end: nothing
  EXPECT_EQ(Tour().size(), 4u);
}

TEST_F(FarmTest, LongerRecordListsKeepTheirExtraEntries) {
  world = std::make_unique<TestWorld>(dir.Path());
  auto& farms = SaveManager::SaveContainer()->progression.farmsData;
  farms.resize(1);
  // Two entries more than the design's three fields. The value in the last one shows that its
  // contents survive the load, not just the list's size.
  farms[0].farmFieldsData.resize(5);
  farms[0].farmFieldsData[4].upgradeLevel = 33;
  world->Frames(1);
  EXPECT_EQ(Farm::Current()->GetData()->farmFieldsData.size(), 5u);
  EXPECT_EQ(Farm::Current()->GetData()->farmFieldsData[4].upgradeLevel, 33);
}

struct RewardCase {
  bool barnAutomated;
  bool marketAutomated;
  double secondsSinceSave;
  double reward;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RewardCase.
void PrintTo(const RewardCase& c, std::ostream* os) {
  *os << "barn " << c.barnAutomated << " market " << c.marketAutomated << " seconds " << c.secondsSinceSave;
}

class OfflineReward : public FarmTest, public ::testing::WithParamInterface<RewardCase> {};

// A reward needs both barn and market automated. For 1800 seconds it is 0.12 * 1800 / 15 = 14.4;
// one second gives 0.008, which rounds to 0.01.
TEST_P(OfflineReward, IsRateTimesSecondsOverFifteenRoundedToCents) {
  const RewardCase& c = GetParam();
  Start({true});
  Farm::Data& data = *farm->GetData();
  data.barnData.isAutomatized = c.barnAutomated;
  data.sellersData.isAutomatized = c.marketAutomated;
  data.farmFieldsData[0].isAutomatized = true;
  // Carrots at level 1: one plot, one farmer, a harvest worth 1: 0.125 a second, kept as 0.12.
  ASSERT_EQ(farm->FarmFields()[0]->GetOfflineProductionBySecond(), 0.12);
  ASSERT_EQ(farm->FarmFields()[1]->GetOfflineProductionBySecond(), 0.0) << "not bought, not automated";
  auto& progression = SaveManager::SaveContainer()->progression;
  progression.savedDateTime = engine::Clock::Now().AddSeconds(-c.secondsSinceSave);
  progression.savedDateTimeUtc = engine::Clock::UtcNow().AddSeconds(-c.secondsSinceSave);
  EXPECT_EQ(farm->SecondStrikesLastSavedDateTime(), static_cast<int>(c.secondsSinceSave));
  EXPECT_DOUBLE_EQ(farm->GetOfflineReward(), c.reward);
}

// The 3600.9 row shows that the fraction of a second is dropped first: kept, it would give 28.81.
// The negative row is a save dated a minute ahead.
INSTANTIATE_TEST_SUITE_P(Table, OfflineReward,
                         ::testing::Values(RewardCase{true, true, 1800, 14.4},
                                           RewardCase{true, false, 1800, 0.0},
                                           RewardCase{false, true, 1800, 0.0},
                                           RewardCase{true, true, 3600, 28.8},
                                           RewardCase{true, true, 100, 0.8},
                                           RewardCase{true, true, 5, 0.04},
                                           RewardCase{true, true, 1, 0.01},
                                           RewardCase{true, true, 3600.9, 28.8},
                                           RewardCase{true, true, -60, -0.48}));

// By the UTC instant when the save has one, else (an older save) by the local date.
TEST_F(FarmTest, SecondsSinceSaveTruncateTowardZero) {
  Start();
  auto& progression = SaveManager::SaveContainer()->progression;
  for (const bool utc : {true, false}) {
    SCOPED_TRACE(utc ? "UTC instant" : "local date");
    const auto saveAt = [&](engine::DateTime local, engine::DateTime instant) {
      // The other stamp lies far off, so only the one measured by counts.
      progression.savedDateTime = utc ? local.AddSeconds(-86400) : local;
      // Cleared on each call, because a missing UTC stamp is what selects the local date.
      progression.savedDateTimeUtc.reset();
      if (utc) progression.savedDateTimeUtc = instant;
    };
    saveAt(engine::Clock::Now().AddSeconds(-59.99), engine::Clock::UtcNow().AddSeconds(-59.99));
    EXPECT_EQ(farm->SecondStrikesLastSavedDateTime(), 59);
    saveAt(engine::Clock::Now().AddSeconds(2.5), engine::Clock::UtcNow().AddSeconds(2.5));
    EXPECT_EQ(farm->SecondStrikesLastSavedDateTime(), -2);
    // Tick 0 lies more seconds back than an int can count, about 68 years. The local date starts a
    // day later because the UTC pass takes a day off it, landing on tick 0 and not below.
    saveAt(engine::DateTime::FromTicks(86400LL * engine::DateTime::TicksPerSecond), engine::DateTime::FromTicks(0));
    EXPECT_EQ(farm->SecondStrikesLastSavedDateTime(), std::numeric_limits<int>::max()) << "held, not wrapped";
  }
}

TEST_F(FarmTest, SitesAlternateTheirGroundAndNumberTheirLabelsFromOne) {
  Start();
  const std::vector<std::string> grounds = {"ground_light", "ground_dark", "ground_light", "ground_dark"};
  // The timed site at index 2 takes its turn in the pattern and the numbering too.
  for (std::size_t i = 0; i < farm->Fields().size(); ++i) {
    const Field* f = farm->Fields()[i];
    EXPECT_EQ(f->groundHolder->Mesh(), grounds[i]);
    EXPECT_EQ(f->ui->index->GetText(), std::to_string(i + 1));
  }
}
