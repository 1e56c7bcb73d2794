// The goal strip under the bar: which purchase it names on a few farms, and that its tap brings
// the view to it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/engine.h"
#include "engine/storage/save_store.h"
#include "fixtures/late_game_save.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/farm_sign.h"
#include "game/core/game_manager.h"
#include "game/save/save_container.h"
#include "game/sites/field.h"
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

// The first farm early on, past the tutorial: the sites of `levels` bought at those levels along
// the line, the others for sale, nothing automated, so no money comes in on its own.
void WriteEarlyFarm(const std::string& dir, const std::vector<int>& levels, double money) {
  const content::GameDesign game = content::LoadShippedGame();
  engine::Engine scratch;  // the container stamps its dates from a running engine
  SaveContainer save;
  save.isFirstLaunch = false;
  save.progression.money = money;
  save.progression.onBoardingStep = 100;
  save.progression.savedDateTime = kStart;
  save.progression.savedDateTimeUtc = kStart;
  SavedFarm farm;
  farm.barnData = SavedBarn{1, false, 0.0};
  farm.sellersData = SavedSellerManager{1, false};
  for (std::size_t i = 0; i < game.farms[0].sites.size(); ++i) {
    const bool bought = i < levels.size();
    const int level = bought ? levels[i] : 1;
    if (game.farms[0].sites[i].kind == content::SiteKind::Crop) {
      farm.farmFieldsData.push_back(SavedFarmField{bought, false, level, 0.0, 1});
    } else {
      SavedTimedResourceField t;
      t.isUnlocked = bought;
      t.upgradeLevel = level;
      farm.timedResourceFieldsData.push_back(t);
    }
  }
  save.progression.farmsData.push_back(std::move(farm));
  engine::SaveStore(dir).Save("studioSave", ToJson(save));
}

std::unique_ptr<sim::Sim> OpenEarly(const std::string& dir, const std::vector<int>& levels) {
  WriteEarlyFarm(dir, levels, 0.0);
  return fixtures::OpenShipped(dir, kStart);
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
    int site = -1;     // for a farmer or a plot: the field and the level it comes at
    int level = 0;
    const char* adds = "";  // what that level adds, as the strip says it
  };
  // The line: Carrots, the Bakery, Apples ... Carrots' levels up to 10 (a plot) cost less than the
  // Bakery, those up to 25 (a farmer and a plot) more than the Bakery but less than Apples.
  const Case cases[] = {
      {"a new farm past the tutorial", [](const std::string& d) { return fixtures::OpenShipped(d, kStart); }, "site"},
      {"carrots bought, levels short of a plot", [](const std::string& d) { return OpenEarly(d, {1}); }, "plot", 0, 10,
       "+1 Plots"},
      {"carrots at 10, the bakery nearer than the next farmer", [](const std::string& d) { return OpenEarly(d, {10}); },
       "site"},
      {"the bakery bought, carrots' next farmer nearer than apples",
       [](const std::string& d) { return OpenEarly(d, {10, 1}); }, "farmer", 0, 25, "+1 Farmers +1 Plots"},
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
    } else if (c.level > 0) {
      // The next level of the field bought last that adds a farmer or a plot, nearer than the
      // next site: its price buys every level up to it, and the last of them adds what it says.
      ASSERT_EQ(goal["site"], c.site);
      EXPECT_EQ(goal["level"], c.level);
      const json& site = s["sites"][static_cast<std::size_t>(c.site)];
      EXPECT_EQ(text.rfind("Next: " + site["name"].get<std::string>() + " Level " + std::to_string(c.level) + ": " +
                               c.adds + "  <sprite",
                           0),
                0u)
          << text;
      for (const Field* other : Farm::Current()->Fields()) {
        if (!other->IsUnlocked()) {
          EXPECT_LT(price, other->BuyPrice()) << "a site costs less: " << other->Name();
        }
      }
      const int levelBefore = site["level"].get<int>();
      const std::size_t farmersBefore = site["farmers"].size();
      const int plotsBefore = site["plotsOpen"].get<int>();
      // A hair over the price: paying level by level rounds each subtraction.
      GameManager::Instance()->IncreaseMoney(price * (1.0 + 1e-12));
      std::string error;
      ASSERT_TRUE(sim->Tap(fixtures::Words("site " + std::to_string(c.site) + " upgrade"), error)) << error;
      sim->Wait(0.5);
      for (int i = levelBefore; i < c.level; ++i) {
        ASSERT_TRUE(sim->Tap(fixtures::Words("popup upgrade"), error)) << error;
        sim->Wait(0.5);
      }
      const json after = State(*sim)["sites"][static_cast<std::size_t>(c.site)];
      EXPECT_EQ(after["level"], c.level) << "the price did not pay every level up to it";
      EXPECT_NEAR(GameManager::Instance()->Money(), 0.0, 1e-6) << "the price is not what the levels cost";
      EXPECT_EQ(after["farmers"].size() > farmersBefore, std::string(c.kind) == "farmer");
      EXPECT_GT(after["plotsOpen"].get<int>(), plotsBefore);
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
