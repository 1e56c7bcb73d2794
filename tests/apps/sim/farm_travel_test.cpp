// The journey between the farms, played through the screen: the sign at the end of the first
// farm's line, the switcher in the top bar, each farm's own record, and the offline reward of a
// farm that kept working while the player was on the other one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fixtures/late_game_save.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/save/save_manager.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"

using fixtures::TempDir;
using nlohmann::json;

namespace {

const engine::DateTime kStart = engine::DateTime::FromCivil(2026, 6, 1, 9, 0, 0);

// The first farm bought out and automated, the second not bought, money for the sign and more.
void WriteFirstFarmDone(const std::string& dir) {
  const content::GameDesign game = content::LoadShippedGame();
  // A save of the first farm alone, as every save before the second farm was written.
  fixtures::WriteLateGameSave(dir, {game.farms[0]}, fixtures::BoughtOutFirstFarm(game.farms[0]), kStart);
}

json State(sim::Sim& sim) { return json::parse(sim.State().dump()); }

void Tap(sim::Sim& sim, const std::string& target) {
  std::string error;
  ASSERT_TRUE(sim.Tap(fixtures::Words(target), error)) << target << ": " << error;
}

const UIOfflineRewardPopup& Reward() { return *UIManager::Instance()->UIOfflineReward(); }

}  // namespace

TEST(FarmTravel, AFarmLeftForAnHourIsPaidThatHourOnceWhenThePlayerComesBack) {
  TempDir dir;
  WriteFirstFarmDone(dir.Path());
  double price = 0.0;
  {
    auto sim = fixtures::OpenShipped(dir.Path(), kStart);
    sim->Wait(2.0);
    json s = State(*sim);
    ASSERT_EQ(s["farms"].size(), 2u) << "the second farm's record is added to the old save";
    EXPECT_EQ(s["farmIndex"], 0) << "the old save is the same first farm";
    for (const auto& site : s["sites"]) EXPECT_EQ(site["level"], site["kind"] == "crop" ? 60 : 20) << site.dump();
    EXPECT_EQ(SaveManager::SaveContainer()->progression.farmsData[1].farmFieldsData.size(), 0u)
        << "the second record is a new one, filled when that farm is first played";
    EXPECT_FALSE(s["farms"][1]["bought"].get<bool>());
    EXPECT_TRUE(s["switcher"].is_null()) << "no other farm to switch to yet";
    ASSERT_TRUE(s["sign"]["shown"].get<bool>()) << "every site of the line is bought";
    price = s["sign"]["price"].get<double>();

    const double before = s["money"].get<double>();
    Tap(*sim, "sign");
    s = State(*sim);
    EXPECT_LE(s["money"].get<double>(), before - price + 1.0) << "paid once, at the tap";
    EXPECT_TRUE(s["farms"][1]["bought"].get<bool>());
    EXPECT_TRUE(s["farms"][0]["away"].get<bool>()) << "the farm left keeps its date";
    sim->Wait(2.0);
    s = State(*sim);
    EXPECT_EQ(s["farmIndex"], 1);
    EXPECT_EQ(Farm::Current()->Index(), 1);
    EXPECT_EQ(s["onboardingStep"], 10) << "the tutorial does not run again";
    EXPECT_EQ(s["switcher"], 0) << "the switcher leads back";
    EXPECT_FALSE(Reward().IsShown()) << "a farm never played has earned nothing";

    // An hour on the second farm.
    ASSERT_TRUE(sim->AdvanceClock(3600.0));
    sim->Wait(1.0);
    Tap(*sim, "switcher");
    sim->Wait(2.0);
    s = State(*sim);
    EXPECT_EQ(s["farmIndex"], 0);
    EXPECT_TRUE(s["farms"][1]["away"].get<bool>());
    EXPECT_FALSE(s["farms"][0]["away"].get<bool>()) << "counted once: the offer holds it now";
    ASSERT_TRUE(Reward().IsShown()) << "the first farm worked while it was left";
    EXPECT_NEAR(Reward().SecondsAway(), 3600 + 3, 2);
    const double expected = Farm::Current()->GetOfflineReward();  // since the last save, now
    EXPECT_GT(Reward().Reward(), 100.0 * expected) << "the hour away, not the seconds since the last save";
    sim->Wait(1.0);
    const double money = State(*sim)["money"].get<double>();
    Tap(*sim, "offline collect");
    EXPECT_NEAR(State(*sim)["money"].get<double>(), money + Reward().Reward(), 1e-6 * money + 1.0);
    sim->Wait(1.0);
    sim->Quit();
  }
  // Launched again shortly after: only the time since the last save is paid, not the hour again.
  auto sim = fixtures::OpenShipped(dir.Path(), kStart.AddSeconds(3600.0 + 30.0));
  sim->Wait(2.0);
  EXPECT_EQ(State(*sim)["farmIndex"], 0);
  if (Reward().IsShown()) {
    EXPECT_LT(Reward().SecondsAway(), 60);
  }
  EXPECT_TRUE(State(*sim)["farms"][1]["bought"].get<bool>());
}

// The sign takes no tap before the line is bought and none it cannot pay; a switch asked for
// twice, or during a switch, runs once.
TEST(FarmTravel, TheSignWaitsForTheLineAndTheMoneyAndASwitchRunsOnce) {
  TempDir dir;
  WriteFirstFarmDone(dir.Path());
  auto sim = fixtures::OpenShipped(dir.Path(), kStart);
  sim->Wait(2.0);
  GameManager& game = *GameManager::Instance();
  const double price = State(*sim)["sign"]["price"].get<double>();
  game.DecreaseMoney(game.Money() - price / 2.0);
  Tap(*sim, "sign");
  EXPECT_FALSE(State(*sim)["farms"][1]["bought"].get<bool>()) << "half the price buys nothing";
  game.IncreaseMoney(price);
  sim->Wait(0.5);
  Tap(*sim, "sign");
  EXPECT_TRUE(game.IsSwitching());
  game.TravelTo(0);
  game.TravelTo(1);
  EXPECT_FALSE(game.BuyFarm(1, 0.0)) << "bought already";
  sim->Wait(2.0);
  EXPECT_EQ(Farm::Current()->Index(), 1);
  EXPECT_NEAR(game.Money(), price / 2.0, price * 1e-6 + 1e6) << "paid once";
}
