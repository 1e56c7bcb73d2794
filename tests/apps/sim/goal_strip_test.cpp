// The goal strip under the bar: which purchase it names on a few farms, and that its tap brings
// the view to it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "fixtures/late_game_save.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/farm_sign.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

using fixtures::TempDir;
using nlohmann::json;

namespace {

const engine::DateTime kStart = engine::DateTime::FromCivil(2026, 6, 1, 9, 0, 0);

json State(sim::Sim& sim) { return json::parse(sim.State().dump()); }

// The first farm bought out and automated, money for its sign three times over; with
// `secondBought` the second farm is bought and played out too.
void WriteBoughtOut(const std::string& dir, bool secondBought) {
  const content::GameDesign game = content::LoadShippedGame();
  fixtures::LateGameLevels levels = fixtures::BoughtOutFirstFarm(game.farms[0]);
  if (secondBought) {
    levels.farmsBought = true;
    fixtures::WriteLateGameSave(dir, {game.farms[0], game.farms[1]}, levels, kStart);
  } else {
    fixtures::WriteLateGameSave(dir, {game.farms[0]}, levels, kStart);
  }
}

std::unique_ptr<sim::Sim> OpenWithTutorial(const std::string& dir) {
  sim::SimOptions o;
  o.dataDir = dir;
  o.clock = kStart;
  content::GameSetup setup = content::ShippedSetup();
  setup.analyticsInitDelay = 0.0f;
  return std::make_unique<sim::Sim>(std::move(o), setup);
}

}  // namespace

TEST(GoalStrip, NamesTheNextPurchaseOfTheFarm) {
  struct Case {
    const char* farm;
    std::function<std::unique_ptr<sim::Sim>(const std::string&)> open;
    const char* kind;  // nullptr: the strip is hidden
  };
  const Case cases[] = {
      {"a new farm past the tutorial", [](const std::string& d) { return fixtures::OpenShipped(d, kStart); }, "site"},
      {"the line bought out", [](const std::string& d) { WriteBoughtOut(d, false); return fixtures::OpenShipped(d, kStart); },
       "Next farm"},
      {"both farms bought out", [](const std::string& d) { WriteBoughtOut(d, true); return fixtures::OpenShipped(d, kStart); },
       nullptr},
      {"a new game in its tutorial", OpenWithTutorial, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.farm);
    TempDir dir;
    auto sim = c.open(dir.Path());
    sim->Wait(2.0);
    const json s = State(*sim);
    if (!c.kind) {
      EXPECT_TRUE(s["goal"].is_null()) << s["goal"].dump();
      std::string error;
      EXPECT_FALSE(sim->Tap(fixtures::Words("goal"), error)) << "a hidden strip takes no tap";
      continue;
    }
    ASSERT_FALSE(s["goal"].is_null());
    const json& goal = s["goal"];
    EXPECT_EQ(goal["kind"], c.kind);
    const double price = goal["price"].get<double>();
    EXPECT_NEAR(goal["progress"].get<double>(), std::fmin(1.0, s["money"].get<double>() / price), 1e-3);
    const std::string text = goal["text"].get<std::string>();
    if (std::string(c.kind) == "site") {
      const json& site = s["sites"][goal["site"].get<std::size_t>()];
      EXPECT_FALSE(site["bought"].get<bool>());
      EXPECT_EQ(text.rfind("Next: " + site["name"].get<std::string>() + "  <sprite", 0), 0u) << text;
      // No site still to buy is cheaper: the first unbought one along the line costs the least.
      for (const json& other : s["sites"]) {
        if (!other["bought"].get<bool>()) {
          EXPECT_GE(other["index"].get<int>(), goal["site"].get<int>()) << other.dump();
          break;
        }
      }
    } else {
      EXPECT_EQ(price, s["sign"]["price"].get<double>());
      EXPECT_EQ(text.rfind("Next: Next farm  <sprite", 0), 0u) << text;
    }
  }
}

TEST(GoalStrip, ATapGlidesTheViewToTheGoal) {
  TempDir dir;
  WriteBoughtOut(dir.Path(), false);
  auto sim = fixtures::OpenShipped(dir.Path(), kStart);
  sim->Wait(2.0);
  json s = State(*sim);
  ASSERT_EQ(s["goal"]["kind"], "Next farm");
  const FarmSign* sign = Farm::Current()->gameObject().GetComponentInChildren<FarmSign>(true);
  ASSERT_NE(sign, nullptr);
  const double signX = sign->transform().Position().x;
  const double before = std::fabs(s["cameraTargetX"].get<double>() - signX);
  ASSERT_GT(before, 1.0) << "the view starts away from the sign";
  std::string error;
  ASSERT_TRUE(sim->Tap(fixtures::Words("goal"), error)) << error;
  sim->Wait(3.0);
  s = State(*sim);
  EXPECT_LT(std::fabs(s["cameraTargetX"].get<double>() - signX), 0.5 * before) << "the view glided to the sign";
}
