// Sections:
//   design data
//   fixture
//   slots and upgrades
//   recipes on the wall clock
//   buying and stock

#include "game/sites/timed_resource_field.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "engine/time/date_time.h"
#include "fixtures/economy.h"
#include "fixtures/timed_site.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/oven.h"
#include "game/sites/timed_resources_field_data.h"
#include "game/workers/cook.h"

using engine::DateTime;

namespace {

// Upgrade row values carry this sprite in front; the added amounts and the texts of
// GetUpgradePrice and GetAutomationUpgradePrice come without it.
const std::string M = UtilityValueToText::MoneySprite;

// --- design data ---------------------------------------------------------------------------------

TEST(TimedResourcesFieldDataTest, PricesFollowTheLevelWithMidpointsToEven) {
  // Level 1 costs the unlock cost and each further level 1.2 times the one before: 1000, 1200,
  // 1440, 1728. A dish gains a factor of 1.1 a level and is rounded to tenths, so level 4 gives 10
  // * 1.331 = 13.31, shown as 13.3.
  TimedResourcesFieldData data;
  data.unlockCost = 1000.0;
  data.recipes[0].basePrice = 10.0;
  data.recipes[1].basePrice = 2.25;
  struct Case {
    int level;
    double upgrade;  // price of reaching the level
    double dish;     // value of a dish of recipe 0
  };
  for (const Case& c : {Case{1, 1000.0, 10.0}, Case{2, 1200.0, 11.0}, Case{3, 1440.0, 12.1}, Case{4, 1728.0, 13.3}}) {
    SCOPED_TRACE(c.level);
    EXPECT_DOUBLE_EQ(data.GetCurrentUpgradePrice(c.level), c.upgrade);
    EXPECT_DOUBLE_EQ(data.GetRecipePrice(0, c.level), c.dish);
  }
  EXPECT_DOUBLE_EQ(data.GetRecipePrice(1, 1), 2.2);  // 22.5 tenths go to the even 22
  EXPECT_DOUBLE_EQ(data.GetRecipePrice(3, 1), 0.0);  // no such recipe
}

content::TimedSiteDesign Design() {
  content::TimedSiteDesign d = fixtures::BakeryDesign();
  d.banner = "Bakery";
  d.topBackground = "BakeryTop";
  return d;
}

// --- fixture -------------------------------------------------------------------------------------

class TimedFieldTest : public ::testing::Test {
 protected:
  // scene is declared before clock, so it is already built when this initializer uses it. Keep
  // that order of members.
  TimedFieldTest() : clock(fixtures::UseManualWallClock(scene)) {}

  // A building on its site, loaded with `record` (kept alive by the test).
  TimedResourceField* Make(const TimedResourceField::Data& record) {
    // Builds one more site in the same scene, so a test may hold several buildings that share the
    // money, the clock and the event log.
    TimedResourceField* field = fixtures::BuildTimedSite(scene, Design(), record, records);
    // completions belongs to the fixture, not to a building: a test that makes several buildings
    // and counts completions has to clear it between them.
    completed = field->RecipeCompletedAction.Subscribe([this](int i) { completions.push_back(i); });
    return field;
  }
  // A building that is already owned, with the first `automated` slots automated. The recipe slots
  // stay at their defaults, so nothing is cooking until a test or a frame starts it.
  TimedResourceField* Bought(int automated, int level = 1) {
    TimedResourceField::Data r;
    r.isUnlocked = true;
    r.numberOfRecipeAutomatized = automated;
    r.upgradeLevel = level;
    return Make(r);
  }
  // Level and automation events share this prefix, so a test that does both kinds of upgrade gets
  // them in one list.
  std::vector<std::string> UpgradeEvents() const { return scene.DesignEvents("Upgrade:"); }
  // Recipes are timed by the manual clock, which a test moves itself with Advance; frames alone
  // bring no recipe nearer to its end.
  void Frame() { scene.Frames(1); }

  fixtures::EconomyScene scene{0.0};
  engine::ManualWallClock* clock;
  // A std::list keeps its elements in place as it grows, so a reference to an earlier building's
  // record stays valid when a test makes another one.
  std::list<TimedResourceField::Data> records;
  std::vector<int> completions;
  // Declared last and so destroyed first, before the completions vector its callback writes to.
  engine::Subscription completed;
};

// --- slots and upgrades --------------------------------------------------------------------------

TEST_F(TimedFieldTest, SlotRulesAndOfflineProductionFollowTheAutomationSteps) {
  struct Case {
    int n;
    std::vector<bool> unlocked;
    std::vector<bool> automated;
    std::size_t cooks;
    double offline;  // per second
  };
  // With n slots automated, slots 0 to n are open (at most three) and each open slot has a cook.
  // Offline income counts one slot fewer than are automated: n = 2 gives only recipe 0, 400 / 60 a
  // second, and n = 3 adds recipe 1, 3000 / 300.
  const Case cases[] = {
      {0, {true, false, false}, {false, false, false}, 1, 0.0},
      {1, {true, true, false}, {true, false, false}, 2, 0.0},
      {2, {true, true, true}, {true, true, false}, 3, 400.0 / 60.0},
      {3, {true, true, true}, {true, true, true}, 3, 400.0 / 60.0 + 3000.0 / 300.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    TimedResourceField* field = Bought(c.n);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(field->IsRecipeUnlocked(i), c.unlocked[i]) << i;
      EXPECT_EQ(field->IsRecipeAutomated(i), c.automated[i]) << i;
      // The field and its oven each answer for the automation; both are asked, since loading a
      // record has to bring the ovens in step with it.
      EXPECT_EQ(field->ovens[i]->IsAutomated(), c.automated[i]) << i;
      // The locked look stays as placed; open slots show their props.
      EXPECT_EQ(field->ovens[i]->unlockGo->ActiveSelf(), c.unlocked[i]) << i;
      EXPECT_EQ(field->ovens[i]->lockGo->ActiveSelf(), !c.unlocked[i]) << i;
    }
    EXPECT_EQ(field->Cooks().size(), c.cooks);
    EXPECT_DOUBLE_EQ(field->GetOfflineProductionBySecond(), c.offline);
  }
}

TEST_F(TimedFieldTest, UpgradeRowTextsAndPrices) {
  scene.SetMoney(1e6);
  TimedResourceField* field = Bought(0);
  struct Case {
    UpgradeType type;
    std::string current;
    std::string added;
  };
  // Production: 400 / 60 = 6.67 a second, 7 shown; next level 440 / 60, +1 shown.
  const Case cases[] = {
      {UpgradeType::TotalHarvest, M + "7/s", "+1/s"},
      {UpgradeType::FirstRecipePrice, M + "400", "+40"},
      {UpgradeType::ThirdRecipePrice, M + "25K", "+2.5K"},
      {UpgradeType::FarmerSpeed, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(field->GetUpgradeCurrentValueByType(c.type), c.current);
    EXPECT_EQ(field->GetUpgradeAddedValueByType(c.type), c.added);
  }
  // This is the price of reaching the next level, 1000 * 1.2 at level 1. The automation price is
  // separate and does not depend on it.
  EXPECT_EQ(field->GetUpgradePrice(), "1.2K");
  EXPECT_EQ(field->GetAutomationUpgradePrice(), "500");

  field->Upgrade();
  EXPECT_EQ(field->UpgradeLevel(), 2);
  EXPECT_DOUBLE_EQ(scene.Money(), 1e6 - 1200.0);
  EXPECT_DOUBLE_EQ(field->CurrentRecipePrices()[0], 440.0);
  EXPECT_EQ(field->GetUpgradePrice(), "1.4K");  // 1440
}

TEST_F(TimedFieldTest, UpgradesStopAtLevel800AndReportTheRoundLevels) {
  // Prices grow by 1.2 a level, so reaching level 800 costs 1000 * 1.2^799, about 1.8e66. A
  // smaller sum would stop the upgrades for lack of money instead of at the cap.
  scene.SetMoney(1e300);
  TimedResourceField* field = Bought(0);
  while (field->UpgradeLevel() < 31) field->Upgrade();
  // Each level up to 10 is reported, then only the multiples of ten. The loop runs on to 31 to
  // show that 11 to 19, 21 to 29 and 31 add nothing.
  std::vector<std::string> expected;
  for (int level : {2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30}) expected.push_back("Upgrade:Building_Bakery:" + std::to_string(level));
  EXPECT_EQ(UpgradeEvents(), expected);

  // Loaded one step below the cap, so a single upgrade reaches it. The events were compared before
  // this, as this building logs to the same scene.
  TimedResourceField* top = Bought(0, 799);
  EXPECT_TRUE(top->CanUpgrade());
  top->Upgrade();
  EXPECT_EQ(top->UpgradeLevel(), 800);
  EXPECT_FALSE(top->CanUpgrade());
  const double money = scene.Money();
  top->Upgrade();
  EXPECT_EQ(top->UpgradeLevel(), 800);
  EXPECT_EQ(scene.Money(), money);
}

TEST_F(TimedFieldTest, EachAutomationStepAutomatesOneSlotAndOpensTheNext) {
  // Exactly the three steps: 500 + 5000 + 50000, which leaves 0 at the end.
  scene.SetMoney(55500.0);
  TimedResourceField* field = Bought(0);
  field->UpgradeAutomation();
  EXPECT_EQ(field->NumberOfRecipeAutomatized(), 1);
  EXPECT_TRUE(field->ovens[0]->IsAutomated());
  EXPECT_TRUE(field->IsRecipePreparing(0));  // started at once
  EXPECT_TRUE(field->ovens[1]->unlockGo->ActiveSelf());
  EXPECT_EQ(field->Cooks().size(), 2u);
  EXPECT_DOUBLE_EQ(scene.Money(), 55000.0);
  EXPECT_EQ(field->GetAutomationUpgradePrice(), "5K");

  field->UpgradeAutomation();
  field->UpgradeAutomation();
  EXPECT_EQ(field->NumberOfRecipeAutomatized(), 3);
  EXPECT_EQ(field->Cooks().size(), 3u);
  EXPECT_DOUBLE_EQ(scene.Money(), 0.0);
  EXPECT_EQ(field->GetAutomationUpgradePrice(), "Max");
  // With money to spare again, the refusal can only come from having no slot left to automate.
  scene.SetMoney(1e9);
  EXPECT_FALSE(field->CanUpgradeAutomation());
  const auto events = UpgradeEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"Upgrade:Building_Bakery:Automation:1", "Upgrade:Building_Bakery:Automation:2",
                                              "Upgrade:Building_Bakery:Automation:3"}));

  // No frame has run in this test: each step started its own slot's recipe. Automated slots that
  // are loaded idle behave differently, as the next test shows.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(field->IsRecipePreparing(i)) << i;
}

// --- recipes on the wall clock -------------------------------------------------------------------

TEST_F(TimedFieldTest, TheFrameCheckStartsOnlyTheNewestAutomatedSlot) {
  TimedResourceField* field = Bought(2);  // loaded with both automated slots idle
  Frame();
  // With two slots automated the check looks at slot 1 alone. Slot 0 stays idle although it is
  // automated, because it was neither started by an automation step nor restarted by a completion.
  EXPECT_FALSE(field->IsRecipePreparing(0));
  EXPECT_TRUE(field->IsRecipePreparing(1));
  EXPECT_FALSE(field->IsRecipePreparing(2));  // by hand
}

TEST_F(TimedFieldTest, ARecipeCompletesOnTheFirstFrameAtOrAfterItsTime) {
  for (int automated : {0, 1}) {
    SCOPED_TRACE(automated);
    completions.clear();
    TimedResourceField* field = Bought(automated);
    const DateTime start = clock->Now();
    // Started before the first frame, so in both runs the recipe begins exactly at `start` and the
    // 60 seconds count from there.
    field->AddNewRecipeInPreparation(0);
    EXPECT_FALSE(field->CanMakeNewRecipe(0));
    clock->Advance(59.0);
    Frame();
    EXPECT_TRUE(field->IsRecipePreparing(0));
    EXPECT_FLOAT_EQ(field->GetRemainingTimeForRecipe(0), 1.0f);
    // Lands exactly on 60 seconds, so the end time itself already counts as done.
    clock->Advance(1.0);
    Frame();
    EXPECT_EQ(completions, std::vector<int>{0});
    // By hand the slot waits for the player; automated it starts again now.
    EXPECT_EQ(field->IsRecipePreparing(0), automated == 1);
    if (automated == 1) {
      EXPECT_EQ(field->GetData()->recipesInPreparationData[0]->startDate, start.AddSeconds(60.0));
    }
    // The clock stands still here, so the restarted recipe has its full 60 seconds left and a
    // second completion would be a repeat of the first.
    Frame();
    EXPECT_EQ(completions.size(), 1u);
    clock->Set(start);  // the next building starts at the same time
  }
}

TEST_F(TimedFieldTest, AnHourClosedCompletesTheAutomatedRecipeOnceAndRestartsIt) {
  TimedResourceField::Data r;
  r.isUnlocked = true;
  r.numberOfRecipeAutomatized = 1;
  // Started 3600 seconds ago, time enough for 60 dishes of 60 seconds. Only one is completed; the
  // time beyond it is dropped.
  r.recipesInPreparationData[0] = TimedResourceField::RecipeInPreparationData{clock->Now().AddSeconds(-3600.0), true};
  for (int i = 1; i < 3; ++i) r.recipesInPreparationData[i] = TimedResourceField::RecipeInPreparationData{};
  TimedResourceField* field = Make(r);
  EXPECT_TRUE(field->IsRecipePreparing(0));
  // The first frame completes the old recipe and restarts it at the current time; 120 steps of
  // 1/60 s then take 2 of its 60 seconds, which leaves 58.
  for (int i = 0; i < 120; ++i) {
    Frame();
    clock->Advance(1.0 / 60);
  }
  EXPECT_EQ(completions, std::vector<int>{0});
  EXPECT_TRUE(field->IsRecipePreparing(0));
  EXPECT_NEAR(field->GetRemainingTimeForRecipe(0), 58.0f, 1e-3f);
}

TEST_F(TimedFieldTest, OvensFollowTheRecipesOfTheWholeBuilding) {
  // Slot 0 automated, slot 1 by hand and idle.
  TimedResourceField* field = Bought(1);
  Oven* hand = field->ovens[1];
  std::vector<Oven::State> seen;
  // The callback runs in the middle of the frame, between the completion and the restart. The
  // Waiting state is visible only there; after the frame the oven is working again.
  engine::Subscription watch = field->RecipeCompletedAction.Subscribe([&](int) { seen.push_back(hand->CurrentState()); });
  field->AddNewRecipeInPreparation(0);
  EXPECT_EQ(hand->CurrentState(), Oven::State::Working);  // any start sets every oven working
  EXPECT_EQ(hand->manualOvenMesh->Mesh(), "oven_working");
  clock->Advance(60.0);
  Frame();
  // The completion stops the hand oven, the restart in the same frame starts it again.
  EXPECT_EQ(seen, std::vector<Oven::State>{Oven::State::Waiting});
  EXPECT_EQ(hand->CurrentState(), Oven::State::Working);
  EXPECT_EQ(field->ovens[0]->CurrentState(), Oven::State::Working);
}

// --- buying and stock ----------------------------------------------------------------------------

TEST_F(TimedFieldTest, BuyingTheBuildingOpensSlotZeroAfterTheUnlockAnimation) {
  scene.SetMoney(1500.0);
  TimedResourceField::Data locked;
  TimedResourceField* field = Make(locked);
  EXPECT_TRUE(field->GetData()->recipesInPreparationData[2].has_value());  // fresh slots
  field->OnClick_UnlockButton();
  EXPECT_TRUE(field->IsUnlocked());
  EXPECT_DOUBLE_EQ(scene.Money(), 500.0);
  // The click takes the money and marks the building as bought, but the first cook and the open
  // slot come only when the animation has ended.
  EXPECT_TRUE(field->Cooks().empty());
  scene.Frames(30);  // the 0.45 s unlock animation
  ASSERT_EQ(field->Cooks().size(), 1u);
  EXPECT_TRUE(field->ovens[0]->unlockGo->ActiveSelf());
  EXPECT_FALSE(field->ovens[1]->unlockGo->ActiveSelf());

  field->OnClick_UnlockButton();  // bought once only
  EXPECT_DOUBLE_EQ(scene.Money(), 500.0);
  TimedResourceField* other = Make(TimedResourceField::Data{});
  other->OnClick_UnlockButton();  // 1000 is more than is left
  EXPECT_FALSE(other->IsUnlocked());
}

TEST_F(TimedFieldTest, StockTakesDishesAndNeverGoesNegative) {
  TimedResourceField* field = Bought(0, 2);
  // The argument is a recipe index, not an amount: one dish of recipe 1 at level 2 adds 3000 * 1.1
  // = 3300. The stock is kept as a money value, not as a count of dishes.
  field->AddResources(1);
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 3300.0);
  field->RemoveResource(1000.0);
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 2300.0);
  // Asks for more than the 2300 left; the stock stops at zero.
  field->RemoveResource(5000.0);
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 0.0);
}

}  // namespace
