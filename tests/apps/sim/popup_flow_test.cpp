// The popups played through the screen on the shipped farm: upgrades and
// automation, recipes on the wall clock, and the reward for time away.
//
// Sections:
//   the fixture
//   upgrades and automation
//   recipes
//   the reward for time away
//   recipes while the game is closed
//   the settings panel and the money counter
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "apps/sim/sim_targets.h"
#include "engine/app/clipboard.h"
#include "engine/app/engine.h"
#include "engine/app/screen.h"
#include "engine/time/date_time.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/core/rounding.h"
#include "game/sites/farm_field.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/save/save_manager.h"
#include "game/save/save_transfer.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using nlohmann::json;

// --- the fixture ---

namespace {

class PopupFlow : public ::testing::Test {
 protected:
  void Open(std::optional<engine::DateTime> clock = std::nullopt) {
    sim = fixtures::OpenShipped(dir.Path(), clock.value_or(TestWorld::StartDate()));
    sim->Wait(2.0);
  }
  // Quits, then opens the game again `seconds` of wall clock after the quit.
  void ReopenAfter(double seconds) {
    const engine::DateTime quitAt = engine::Clock::Now();
    sim->Quit();
    sim.reset();
    sim = fixtures::OpenShipped(dir.Path(), quitAt.AddSeconds(seconds));
  }
  void Tap(const std::string& target) {
    std::string error;
    ASSERT_TRUE(sim->Tap(fixtures::Words(target), error)) << target << ": " << error;
    sim->Wait(0.5);  // popups open and close in 0.4 s
  }
  json State() { return json::parse(sim->State().dump()); }
  static double Money() { return GameManager::Instance()->Money(); }
  static void Give(double money) { GameManager::Instance()->IncreaseMoney(money); }

  TempDir dir;
  std::unique_ptr<sim::Sim> sim;
};

// --- upgrades and automation ---

TEST_F(PopupFlow, UpgradeAndAutomationAreBoughtThroughTheFieldsPopup) {
  Open();
  Tap("site 0 unlock");
  Give(1000.0);
  Tap("site 0 upgrade");
  json s = State();
  ASSERT_TRUE(s["popup"].is_object());
  EXPECT_EQ(s["popup"]["kind"], "upgrade");
  EXPECT_NE(s["popup"]["title"].get<std::string>().find("Carrots"), std::string::npos) << s["popup"]["title"];
  EXPECT_EQ(s["popup"]["rows"].size(), 4u);
  EXPECT_EQ(s["popup"]["upgrade"]["interactable"], true);
  const double before = Money();

  Tap("popup upgrade");
  s = State();
  EXPECT_EQ(s["sites"][0]["level"], 2);
  EXPECT_DOUBLE_EQ(Money(), before - 4.6);
  EXPECT_EQ(s["popup"]["upgrade"]["text"].get<std::string>().find("5.4") != std::string::npos, true)
      << "the popup shows the next price: " << s["popup"]["upgrade"]["text"];

  Tap("popup automation");
  s = State();
  EXPECT_EQ(s["sites"][0]["automated"], true);
  EXPECT_EQ(s["popup"]["automation"]["interactable"], false);
  EXPECT_NE(s["popup"]["automation"]["text"].get<std::string>().find("Max"), std::string::npos);

  Tap("popup close");
  EXPECT_TRUE(State()["popup"].is_null());

  // However often it is opened and closed, one click buys one level.
  for (int i = 0; i < 3; ++i) {
    Tap("site 0 upgrade");
    Tap("popup close");
  }
  Tap("site 0 upgrade");
  Tap("popup upgrade");
  EXPECT_EQ(State()["sites"][0]["level"], 3);

  // The barn and the market open the same popup on themselves.
  Tap("popup close");
  Tap("barn upgrade");
  EXPECT_NE(State()["popup"]["title"].get<std::string>().find("Truck"), std::string::npos);
  Tap("popup upgrade");
  EXPECT_EQ(State()["barn"]["level"], 2);
  Tap("popup close");
  Tap("market upgrade");
  EXPECT_NE(State()["popup"]["title"].get<std::string>().find("Market"), std::string::npos);
  Tap("popup close");
}

// --- recipes ---

TEST_F(PopupFlow, ARecipeCooksOnTheWallClockAndItsDishReachesTheStock) {
  Open();
  Give(1e6);
  for (const char* site : {"site 0 unlock", "site 1 unlock"}) Tap(site);  // the bakery is second in the line
  sim->Wait(1.0);
  auto* bakery = Farm::Current()->TimedResourceFields().front();
  ASSERT_TRUE(bakery->IsUnlocked());
  const double dish = bakery->CurrentRecipePrices()[0];

  Tap("site 1 upgrade");
  json s = State();
  ASSERT_EQ(s["popup"]["kind"], "timed");
  EXPECT_EQ(s["popup"]["cards"][0]["look"], "Idle");
  EXPECT_EQ(s["popup"]["cards"][1]["look"], "Locked");
  Tap("recipe 0");
  s = State();
  EXPECT_EQ(s["sites"][1]["slots"][0]["preparing"], true);
  EXPECT_EQ(s["popup"]["cards"][0]["look"], "Cooking");
  Tap("popup close");

  // 45 seconds of wall clock, most of it while the game looks away.
  sim->AdvanceClock(44.0 - 1.0);
  sim->Frames(1);
  EXPECT_TRUE(bakery->IsRecipePreparing(0)) << "not done before its time";
  sim->AdvanceClock(1.0);
  sim->Frames(1);
  EXPECT_FALSE(bakery->IsRecipePreparing(0)) << "done on the first frame at or after its time";
  EXPECT_EQ(bakery->CurrentStockValue(), 0.0) << "the dish counts when the cook's throw lands";
  for (int i = 0; i < 60 * 20 && bakery->CurrentStockValue() == 0.0; ++i) sim->Frames(1);
  EXPECT_EQ(bakery->CurrentStockValue(), dish);
}

// --- the reward for time away ---

TEST_F(PopupFlow, TimeAwayFromAnAutomatedFarmIsOfferedOncePaidAndClosed) {
  Open();
  Give(5000.0);
  Tap("site 0 unlock");
  Tap("site 0 upgrade");
  Tap("popup automation");
  Tap("popup close");
  Tap("barn upgrade");
  Tap("popup automation");
  Tap("popup close");
  Tap("market upgrade");
  Tap("popup automation");
  Tap("popup close");
  ASSERT_TRUE(State()["barn"]["automated"].get<bool>());
  ASSERT_TRUE(State()["market"]["automated"].get<bool>());

  ReopenAfter(3600.0);
  sim->Wait(1.0);  // the farm is in, the screen uncovering: the popup opens
  json s = State();
  ASSERT_TRUE(s["offlineReward"]["shown"].get<bool>());
  const double reward = UIManager::Instance()->UIOfflineReward()->Reward();  // as offered at the load
  const int away = UIManager::Instance()->UIOfflineReward()->SecondsAway();
  EXPECT_EQ(away, 3600);
  const double rate = Farm::Current()->FarmFields().front()->GetOfflineProductionBySecond();
  EXPECT_EQ(reward, RoundHalfEven(rate * away / 15.0, 2));
  ASSERT_GT(reward, 0.0);
  const std::string final = "<sprite=0> " + UtilityValueToText::FormatNumber(reward);
  sim->Wait(0.2);
  EXPECT_NE(State()["offlineReward"]["amount"], final) << "still counting up";
  sim->Wait(1.0);
  s = State();
  EXPECT_EQ(s["offlineReward"]["amount"], final);
  EXPECT_EQ(s["offlineReward"]["duration"], "1h");

  const double before = Money();
  Tap("offline collect");
  EXPECT_NEAR(Money() - before, reward, 1e-9);
  EXPECT_FALSE(State()["offlineReward"]["shown"].get<bool>());
  std::string error;
  EXPECT_FALSE(sim->Tap({"offline", "collect"}, error)) << "paid once";
  EXPECT_NEAR(Money() - before, reward, 1e-9);
}

// A save while the reward is on offer (a pause, then the process killed;
// or the quit's own save) moves the saved date on: the reward itself is kept,
// offered again at the next start (with what the time away since earned),
// paid once when collected and never offered again.
TEST_F(PopupFlow, ARewardNotYetCollectedSurvivesARelaunchAndIsPaidOnce) {
  Open();
  Give(5000.0);
  for (const char* tap : {"site 0 unlock", "site 0 upgrade", "popup automation", "popup close", "barn upgrade",
                          "popup automation", "popup close", "market upgrade", "popup automation", "popup close"}) {
    Tap(tap);
  }
  auto offered = [] {
    const UIOfflineRewardPopup* popup = UIManager::Instance()->UIOfflineReward();
    return std::pair{popup->Reward(), popup->SecondsAway()};
  };
  ReopenAfter(3600.0);
  sim->Wait(1.0);
  ASSERT_TRUE(State()["offlineReward"]["shown"].get<bool>());
  const auto [reward, away] = offered();
  ASSERT_GT(reward, 0.0);
  const double money = Money();

  sim->Pause();  // saved with the popup open, then killed: no quit, no other save
  const engine::DateTime killedAt = engine::Clock::Now();
  sim.reset();
  Open(killedAt);
  sim->Wait(1.0);
  ASSERT_TRUE(State()["offlineReward"]["shown"].get<bool>()) << "offered again after the kill";
  EXPECT_EQ(offered(), std::pair(reward, away));

  ReopenAfter(600.0);  // quit (saved) with it open, and ten more minutes away
  sim->Wait(1.0);
  ASSERT_TRUE(State()["offlineReward"]["shown"].get<bool>());
  const double rate = Farm::Current()->FarmFields().front()->GetOfflineProductionBySecond();
  EXPECT_EQ(offered(), std::pair(reward + RoundHalfEven(rate * 600 / 15.0, 2), away + 600));
  const double total = offered().first;

  sim->Wait(1.0);
  const double before = Money();
  Tap("offline collect");
  EXPECT_NEAR(Money() - before, total, 1e-9);
  sim->Wait(1.5);  // the collect's save
  ReopenAfter(0.0);
  sim->Wait(2.0);
  EXPECT_FALSE(State()["offlineReward"]["shown"].get<bool>()) << "paid once";
  EXPECT_NEAR(Money(), money + total, 1e-6) << "the paid reward is in the saved money";
}

TEST_F(PopupFlow, NoRewardOpensNothing) {
  Open();
  Tap("site 0 unlock");
  ReopenAfter(3600.0);
  sim->Wait(2.0);
  EXPECT_FALSE(State()["offlineReward"]["shown"].get<bool>());
}

}  // namespace

namespace {

// --- recipes while the game is closed ---

TEST_F(PopupFlow, AnAutomatedSlotClosedForAnHourCompletesOnceAndRestarts) {
  Open();
  Give(1e6);
  for (const char* site : {"site 0 unlock", "site 1 unlock"}) Tap(site);  // the bakery is second in the line
  sim->Wait(1.0);
  Tap("site 1 upgrade");
  Tap("popup automation");
  Tap("popup close");
  auto* bakery = Farm::Current()->TimedResourceFields().front();
  ASSERT_TRUE(bakery->IsRecipeAutomated(0));
  ASSERT_TRUE(bakery->IsRecipePreparing(0)) << "an automated slot cooks by itself";
  const double dish = bakery->CurrentRecipePrices()[0];

  ReopenAfter(3600.0);
  sim->Frames(1);
  bakery = Farm::Current()->TimedResourceFields().front();
  for (int i = 0; i < 60 * 20 && bakery->CurrentStockValue() == 0.0; ++i) sim->Frames(1);
  EXPECT_EQ(bakery->CurrentStockValue(), dish) << "one dish for the hour away, not eighty";
  EXPECT_TRUE(bakery->IsRecipePreparing(0)) << "and cooking again";
  const json s = State();
  EXPECT_GT(s["sites"][1]["slots"][0]["remaining"].get<double>(), 20.0);
}

// --- the settings panel and the money counter ---

// The settings panel and the money counter are targets too (the browser
// check touches them): the gear opens the panel, its export copies the farm,
// its close shuts it, and the panel's buttons are gone with it.
TEST_F(PopupFlow, TheSettingsPanelAndTheMoneyCounterAreTargets) {
  Open();
  std::string error;
  const auto money = sim::ResolveTarget({"money"}, error);
  ASSERT_TRUE(money) << error;
  EXPECT_TRUE(money->onScreen);
  EXPECT_GT(money->screen.y, 0.9f * static_cast<float>(engine::Screen::Height())) << "in the bar at the top";
  EXPECT_FALSE(sim::ResolveTarget({"settings", "export"}, error));
  EXPECT_NE(error.find("not open"), std::string::npos) << error;

  Tap("site 0 unlock");
  Tap("settings");
  Tap("settings export");
  const auto* clipboard = dynamic_cast<const engine::MemoryClipboard*>(&engine::Engine::Current().GetClipboard());
  ASSERT_NE(clipboard, nullptr);
  EXPECT_EQ(clipboard->Text(), ExportSaveText(*SaveManager::SaveContainer()));
  EXPECT_TRUE(sim::ResolveTarget({"settings", "import"}, error)) << error;
  Tap("settings close");
  EXPECT_FALSE(sim::ResolveTarget({"settings", "import"}, error));
}

}  // namespace
