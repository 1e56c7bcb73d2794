// When the game saves without being paused: every purchase at the end of its
// frame (at most once a second), and the front ends' request at most once a
// minute, so a killed process keeps what was bought.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "engine/storage/file_util.h"
#include "fixtures/test_world.h"
#include "game/core/game_manager.h"
#include "game/save/save_container.h"
#include "game/save/save_manager.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using nlohmann::json;

namespace {

// Counts the writes the file functions make, by file name.
class CountingMirror : public engine::files::Mirror {
 public:
  bool Write(const std::string& path, std::string_view) override {
    ++writes[path.substr(path.rfind('/') + 1)];
    return true;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    ++writes[to.substr(to.rfind('/') + 1)];
    (void)from;
    return true;
  }
  void Remove(const std::string&) override {}
  std::map<std::string, int> writes;
};

class PurchaseSave : public ::testing::Test {
 protected:
  void Open(double awaySeconds = 0.0) {
    sim = fixtures::OpenShipped(dir.Path(), TestWorld::StartDate().AddSeconds(awaySeconds));
    sim->Wait(2.0);
  }
  // A tap through the screen; no frame runs after the one that handles it.
  void Tap(const std::string& target) {
    std::string error;
    ASSERT_TRUE(sim->Tap(fixtures::Words(target), error)) << target << ": " << error;
  }
  json Stored() const {
    const auto text = engine::files::ReadAll(dir.File("save.json"));
    return text ? json::parse(*text, nullptr, false)["studioSave"] : json();
  }
  json InMemory() const { return json::parse(ToJson(*SaveManager::SaveContainer()).dump()); }

  TempDir dir;
  std::unique_ptr<sim::Sim> sim;
};

}  // namespace

// Each purchase is on disk, with the money it left, when its frame ends: the
// stored game is the one in memory, nothing later needed.
TEST_F(PurchaseSave, EveryKindOfPurchaseIsStoredAtTheEndOfItsFrame) {
  Open();
  struct Step {
    const char* tap;
    bool purchase;
  };
  const std::vector<Step> steps = {
      {"site 0 unlock", true},    {"site 0 upgrade", false}, {"popup upgrade", true},
      {"popup automation", true}, {"popup close", false},    {"site 1 unlock", true},
      {"site 2 unlock", true},    {"site 3 unlock", true},   {"site 1 upgrade", false},
      {"recipe 0", true},         {"popup close", false},    {"barn upgrade", false},
      {"popup automation", true}, {"popup close", false},    {"market upgrade", false},
      {"popup automation", true}, {"popup close", false},
  };
  bool first = true;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tap);
    sim->Wait(1.1);  // clear of the last purchase save's second
    if (first) {
      first = false;
    } else if (GameManager::Instance()->Money() < 1e6) {
      GameManager::Instance()->IncreaseMoney(1e7);  // sales do not save: only purchases
    }
    const json before = Stored();
    Tap(step.tap);
    if (step.purchase) {
      EXPECT_EQ(Stored(), InMemory());
      EXPECT_NE(Stored(), before);
    }
    sim->Wait(0.5);  // popups open and close
  }
  const json stored = Stored();
  const json& farm = stored["progression"]["farmsData"][0];
  EXPECT_EQ(farm["farmFieldsData"][0]["upgradeLevel"], 2);
  EXPECT_EQ(farm["farmFieldsData"][0]["isAutomatized"], true);
  EXPECT_EQ(farm["timedResourceFieldsData"][0]["recipesInPreparationData"][0]["isWorking"], true);
  EXPECT_EQ(farm["barnData"]["isAutomatized"], true);
  EXPECT_EQ(farm["sellersData"]["isAutomatized"], true);

  // The offline reward, once collected, is stored with its save date: a
  // relaunch neither loses it nor offers it again.
  sim->Quit();
  sim.reset();
  Open(3600.0);
  sim->Wait(1.5);
  ASSERT_TRUE(json::parse(sim->State().dump())["offlineReward"]["shown"].get<bool>());
  Tap("offline collect");
  EXPECT_EQ(Stored(), InMemory());
  EXPECT_EQ(Stored()["progression"]["money"], GameManager::Instance()->Money());
}

// A held upgrade button: a request every frame writes once a second; a
// request inside the second after a save waits for that second to end.
TEST(PurchaseSaveCoalescing, AtMostOneSaveASecondAndNoneDropped) {
  TempDir dir;
  TestWorld world(dir.Path());
  CountingMirror mirror;
  engine::files::ScopedMirror installed(mirror);
  const float dt = 1.0f / 60.0f;
  auto saves = [&] { return mirror.writes["save.json"]; };

  for (int frame = 0; frame < 210; ++frame) {  // 3.5 s, a request each frame
    SaveManager::RequestPurchaseSave();
    world.Sim().Frame(dt);
  }
  EXPECT_EQ(saves(), 4) << "at 0, 1, 2 and 3 s";
  EXPECT_TRUE(SaveManager::PurchaseSavePending()) << "the last requests are held, not dropped";
  world.Wait(1.0);
  EXPECT_EQ(saves(), 5) << "written once their second is over";
  EXPECT_FALSE(SaveManager::PurchaseSavePending());

  world.Wait(1.1);
  SaveManager::RequestPurchaseSave();
  world.Sim().Frame(dt);
  EXPECT_EQ(saves(), 6) << "more than a second after the last: saved in its own frame";
  world.Wait(0.2);
  SaveManager::RequestPurchaseSave();
  world.Wait(0.6);
  EXPECT_EQ(saves(), 6) << "inside the second after a save: held back";
  EXPECT_TRUE(SaveManager::PurchaseSavePending());
  world.Wait(0.3);
  EXPECT_EQ(saves(), 7) << "saved once the second is over";
  EXPECT_FALSE(SaveManager::PurchaseSavePending());
  EXPECT_EQ(mirror.writes["save.json.bak"] > 0, true) << "each save refreshes the backup";
}

// The front ends ask for a save every frame: a game left running is stored
// within a minute though it is never paused, and not in every frame.
TEST(FrontEndSaves, ARunningGameIsStoredOnceAMinute) {
  TempDir dir;
  sim::SimOptions o;
  o.dataDir = dir.Path();
  o.clock = TestWorld::StartDate();
  o.requestSaves = true;
  sim::Sim game(std::move(o), fixtures::SmallGame());
  CountingMirror mirror;
  engine::files::ScopedMirror installed(mirror);
  game.Wait(59.9);
  EXPECT_EQ(mirror.writes["save.json"], 0);
  game.Wait(0.2);
  EXPECT_EQ(mirror.writes["save.json"], 1);
  game.Wait(60.0);
  EXPECT_EQ(mirror.writes["save.json"], 2);
}
