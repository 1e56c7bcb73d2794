// A new player follows the tutorial's hand through the screen on the shipped
// farm, playing the loop in between to earn what the steps ask for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "fixtures/test_world.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using nlohmann::json;

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class TutorialPlay : public ::testing::Test {
 protected:
  TutorialPlay() : world(dir.Path(), content::ShippedSetup()) { world.Wait(2.0); }

  json State() { return json::parse(world.Sim().State().dump()); }
  bool Tap(const std::string& target) {
    std::string error;
    return world.Sim().Tap(Words(target), error);
  }
  // One round of the loop by hand: farmers, truck, market, each when idle.
  void PlayLoop(const json& s) {
    for (const auto& site : s["sites"]) {
      if (site["kind"] != "crop" || !site["bought"].get<bool>()) continue;
      for (const auto& f : site["farmers"]) {
        if (f["state"] == "Waiting") {
          Tap("site " + std::to_string(site["index"].get<int>()) + " farmers");
          break;
        }
      }
    }
    if (!s["truck"]["driving"].get<bool>()) Tap("truck");
    if (s["barn"]["load"].get<double>() > 0 && s["market"]["sellers"][0]["state"] == "Waiting") Tap("market");
  }

  TempDir dir;
  TestWorld world;
};

TEST_F(TutorialPlay, FollowingTheHandFinishesTheTutorialAndReportsEveryStepOnce) {
  std::vector<int> steps;
  for (int round = 0; round < 60 * 60 && State()["onboardingStep"] != 10; ++round) {
    const json s = State();
    const int step = s["onboardingStep"];
    if (steps.empty() || steps.back() != step) steps.push_back(step);
    const json& hand = s["handTarget"];
    const double money = s["money"];
    if (hand.is_string()) {
      const std::string target = hand;
      const bool popupButton = target == "popup upgrade";
      if (popupButton && !s["popup"]["upgrade"]["interactable"].get<bool>()) {
        Tap("popup close");  // not affordable yet: earn first, the hand comes back
      } else if (step == 5 && money < 15.0) {
        PlayLoop(s);  // earn the upgrade (4.6) before opening the popup
      } else {
        ASSERT_TRUE(Tap(target)) << target;
      }
    } else if (s["popup"].is_object()) {
      // Level 5 without the hand: keep buying while affordable.
      if (s["popup"]["upgrade"]["interactable"].get<bool>() && s["sites"][0]["level"].get<int>() < 5) {
        Tap("popup upgrade");
      } else {
        Tap("popup close");
      }
    } else if (step == 7 && money >= 40.0) {
      Tap("site 0 upgrade");
    } else if (step == 8) {
      // The building is bought without guidance, after the sites before it.
      for (const auto& site : s["sites"]) {
        if (!site["bought"].get<bool>() && site["unlockShown"].get<bool>()) {
          Tap("site " + std::to_string(site["index"].get<int>()) + " unlock");
          break;
        }
      }
      PlayLoop(s);
    } else if (step >= 5) {
      PlayLoop(s);
    }
    world.Wait(0.5);
  }
  const json end = State();
  ASSERT_EQ(end["onboardingStep"], 10) << "stopped at step " << end["onboardingStep"];
  EXPECT_TRUE(end["handTarget"].is_null());
  EXPECT_EQ(steps.front(), 1);
  EXPECT_EQ(steps.back(), 9);

  world.Sim().Quit();
  std::vector<std::string> reports;
  int progressions = 0;
  std::ifstream in(dir.File("analytics.jsonl"));
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line);
    const std::string name = j.value("name", "");
    if (j["kind"] == "design" && name.rfind("Onboarding:", 0) == 0) reports.push_back(name);
    if (j["kind"] == "progression") ++progressions;
  }
  const std::vector<std::string> expected = {
      "Onboarding:V0_1:0_OnboardingStarted",
      "Onboarding:V0_1:1_FirstFieldBought",
      "Onboarding:V0_1:2_FarmerClicked",
      "Onboarding:V0_1:3_TruckClicked",
      "Onboarding:V0_1:4_SellerClicked",
      "Onboarding:V0_1:5_WorldUpgradeButtonClicked",
      "Onboarding:V0_1:6_FirstFieldUpgradeBought",
      "Onboarding:V0_1:7_FiveFieldUpgradeBought",
      "Onboarding:V0_1:8_TimedResourceUpgradeButtonClicked",
      "Onboarding:V0_1:9_TapOnFirstRecipe",
  };
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(progressions, 1) << "the progression event of the tutorial's start";
}

}  // namespace
