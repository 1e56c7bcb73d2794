// A new player follows the tutorial's hand through the screen on the shipped
// farm, playing the loop in between to earn what the steps ask for.
//
// Sections:
//   a player on the screen
//   following the hand
//   relaunched at every step
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "engine/storage/file_util.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/save/save_manager.h"
#include "engine/camera/camera.h"
#include "engine/app/engine.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using fixtures::Words;
using nlohmann::json;

namespace {

// --- a player on the screen ---------------------------------------------------------------------

// A player who follows the hand and, where it shows nothing, does what the
// step waits for: the loop by hand, the first field's upgrades, the next site.
class Player {
 public:
  explicit Player(sim::Sim& sim) : sim_(sim) {}

  json State() const { return json::parse(sim_.State().dump()); }
  bool Tap(const std::string& target) {
    std::string error;
    if (sim_.Tap(Words(target), error)) return true;
    lastError = target + ": " + error;
    return false;
  }
  static bool AllBought(const json& s) {
    for (const auto& site : s["sites"]) {
      if (!site["bought"].get<bool>()) return false;
    }
    return !s["sites"].empty();
  }
  static bool Done(const json& s) { return s["onboardingStep"] == 10 && AllBought(s); }

  void Act(const json& s) {
    const int step = s["onboardingStep"];
    const json& hand = s["handTarget"];
    const json& popup = s["popup"];
    if (popup.is_object()) {
      const bool canBuy = popup["upgrade"]["interactable"].get<bool>();
      if (hand.is_string() && hand != "popup upgrade") {
        Tap(hand);  // a recipe card
      } else if (canBuy && (hand == "popup upgrade" || (step == 7 && s["sites"][0]["level"].get<int>() < 5))) {
        Tap("popup upgrade");
      } else {
        Tap("popup close");
      }
      return;
    }
    if (hand.is_string()) {
      Tap(hand);
      return;
    }
    if (step == 7) {
      Tap("site 0 upgrade");
      return;
    }
    if (step >= 8) {
      for (const auto& site : s["sites"]) {
        if (!site["bought"].get<bool>() && site["unlockShown"].get<bool>()) {
          if (Tap("site " + std::to_string(site["index"].get<int>()) + " unlock")) return;
          break;
        }
      }
    }
    PlayLoop(s);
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
    if (s["truck"].is_object() && !s["truck"]["driving"].get<bool>()) Tap("truck");
    if (s["barn"]["load"].get<double>() > 0 && !s["market"]["sellers"].empty() &&
        s["market"]["sellers"][0]["state"] == "Waiting") {
      Tap("market");
    }
  }

  std::string lastError;

 private:
  sim::Sim& sim_;
};

// --- following the hand --------------------------------------------------------------------------

class TutorialPlay : public ::testing::Test {
 protected:
  TutorialPlay() : world(dir.Path(), content::ShippedSetup()) { world.Wait(2.0); }

  json State() { return player.State(); }
  bool Tap(const std::string& target) { return player.Tap(target); }
  void PlayLoop(const json& s) { player.PlayLoop(s); }

  // Follows the hand to the end of the tutorial; `seen` hears of each new
  // place the world hand points at, a second after it appears, before the
  // tap (which would bring it on screen by itself).
  std::vector<int> FollowTheHand(const std::function<void(const json&)>& seen = nullptr) {
    std::vector<int> steps;
    std::string lastSeen;
    for (int round = 0; round < 60 * 60 && State()["onboardingStep"] != 10; ++round) {
      json s = State();
      const int step = s["onboardingStep"];
      if (steps.empty() || steps.back() != step) steps.push_back(step);
      json hand = s["handTarget"];
      if (seen && hand.is_string() && hand.get<std::string>().rfind("popup", 0) != 0 &&
          hand.get<std::string>().rfind("recipe", 0) != 0 && hand.get<std::string>() + std::to_string(step) != lastSeen) {
        lastSeen = hand.get<std::string>() + std::to_string(step);
        world.Wait(1.0);
        seen(State());
        s = State();
        hand = s["handTarget"];
      }
      const double money = s["money"];
      if (hand.is_string()) {
        const std::string target = hand;
        const bool popupButton = target == "popup upgrade";
        if (popupButton && !s["popup"]["upgrade"]["interactable"].get<bool>()) {
          Tap("popup close");  // not affordable yet: earn first, the hand comes back
        } else if (step == 5 && money < 15.0) {
          PlayLoop(s);  // earn the upgrade (4.6) before opening the popup
        } else {
          EXPECT_TRUE(Tap(target)) << target;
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
    return steps;
  }

  TempDir dir;
  TestWorld world;
  Player player{world.Sim()};
};

TEST_F(TutorialPlay, FollowingTheHandFinishesTheTutorialAndReportsEveryStepOnce) {
  const std::vector<int> steps = FollowTheHand();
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

// On a phone held upright and turned, whatever the hand points at in the
// world stands at least a tenth of the view inside its edges at every step:
// the view glides to it when it would not.
class TutorialOnScreens : public TutorialPlay, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TutorialOnScreens, TheHandsTargetStandsWellInsideTheView) {
  const auto [w, h] = GetParam();
  world.Sim().GetEngine().ScreenData().width = w;
  world.Sim().GetEngine().ScreenData().height = h;
  world.Frames(2);
  int seen = 0;
  const std::vector<int> steps = FollowTheHand([&](const json& s) {
    ++seen;
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const engine::Vec3 p = camera->WorldToScreenPoint(OnboardingManager::Instance()->HandTargetPoint());
    const float vw = camera->PixelWidth(), vh = camera->PixelHeight();
    const std::string at = s["handTarget"].get<std::string>() + " at step " + std::to_string(s["onboardingStep"].get<int>());
    EXPECT_GE(p.x, 0.1f * vw) << at;
    EXPECT_LE(p.x, 0.9f * vw) << at;
    EXPECT_GE(p.y, 0.1f * vh) << at;
    EXPECT_LE(p.y, 0.9f * vh) << at;
  });
  EXPECT_EQ(State()["onboardingStep"], 10);
  EXPECT_GE(seen, 6) << "the hand was seen in the world at too few steps";
  EXPECT_EQ(steps.back(), 9);
}

INSTANTIATE_TEST_SUITE_P(Phones, TutorialOnScreens, ::testing::Values(std::pair{390, 844}, std::pair{844, 390}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// --- relaunched at every step --------------------------------------------

// The player's files in a data folder, as a relaunch finds them: the saved
// game, its backup and the preferences (not the analytics event log).
using Files = std::map<std::string, std::string>;

Files ReadFolder(const std::string& dir) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.find("analytics.jsonl") == 0 || name.find("lock") != std::string::npos)
      continue;
    if (auto text = engine::files::ReadAll(entry.path().string())) files[name] = std::move(*text);
  }
  return files;
}

void WriteFolder(const Files& files, const std::string& dir) {
  for (const auto& [name, text] : files) std::ofstream(dir + "/" + name, std::ios::binary) << text;
}


// Money for what the later steps buy, so that playing them costs little game
// time; the first four steps earn their own.
void Fund(double amount) {
  GameManager* game = GameManager::Instance();
  if (game && Farm::Current() && game->Money() < amount / 2) game->IncreaseMoney(amount);
}

// Quit at any step of the tutorial, at its start, in its middle or just before
// it ends, and relaunch: the game still finishes the tutorial, every site can
// be bought and the barn's and the market's upgrades are on show. The moments
// come from one play of the tutorial that writes the saved game (as going to
// the background does) every half second; the folder as it then stood is
// what a relaunch after that moment finds.
TEST(TutorialRelaunch, AtEveryStepAndMomentTheGameCanStillFinishTheTutorialAndBuyEverySite) {
  constexpr double kRound = 0.5;
  constexpr double kFunds = 1e12;
  std::map<int, std::vector<Files>> moments;  // by the step they were taken in
  {
    TempDir dir;
    TestWorld world(dir.Path(), content::ShippedSetup());
    moments[0].push_back({});  // before the first save: a new game
    world.Wait(2.0);
    Player player(world.Sim());
    json s = player.State();
    for (int round = 0; round < 4000 && !Player::Done(s); ++round) {
      SaveManager::ForceSave();
      moments[s["onboardingStep"].get<int>()].push_back(ReadFolder(dir.Path()));
      if (s["onboardingStep"].get<int>() >= 5) Fund(kFunds);
      player.Act(s);
      world.Wait(kRound);
      s = player.State();
    }
    ASSERT_TRUE(Player::Done(s)) << "the first play stopped at step " << s["onboardingStep"] << ": "
                                 << player.lastError;
    SaveManager::ForceSave();
    moments[10].push_back(ReadFolder(dir.Path()));
  }
  for (int step = 1; step <= 10; ++step) {
    if (step == 6 || step == 9) continue;  // steps inside a popup: saved too, see below
    EXPECT_FALSE(moments[step].empty()) << "no moment of step " << step;
  }

  for (const auto& [step, saved] : moments) {
    // The start, the middle and the end of the step.
    std::vector<std::size_t> picks = {0, saved.size() / 2, saved.size() - 1};
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    for (const std::size_t pick : picks) {
      SCOPED_TRACE("relaunched at step " + std::to_string(step) + ", moment " + std::to_string(pick + 1) + " of " +
                   std::to_string(saved.size()));
      TempDir dir;
      WriteFolder(saved[pick], dir.Path());
      TestWorld world(dir.Path(), content::ShippedSetup());
      world.Wait(2.0);
      Fund(kFunds);
      Player player(world.Sim());
      json s = player.State();
      EXPECT_EQ(s["onboardingStep"].get<int>(), step == 6 ? 5 : step == 9 ? 8 : step == 0 ? 1 : step);
      for (int round = 0; round < 1500 && !Player::Done(s); ++round) {
        player.Act(s);
        world.Wait(kRound);
        s = player.State();
      }
      ASSERT_TRUE(Player::Done(s)) << "stuck at step " << s["onboardingStep"] << " with "
                                   << s["sites"].size() << " sites: " << player.lastError;
      for (const char* target : {"barn upgrade", "market upgrade"}) {
        ASSERT_TRUE(player.Tap(target)) << player.lastError;
        world.Wait(kRound);
        EXPECT_TRUE(player.State()["popup"].is_object()) << target;
        player.Tap("popup close");
        world.Wait(kRound);
      }
    }
  }
}

}  // namespace

