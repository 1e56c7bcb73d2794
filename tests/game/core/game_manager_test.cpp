/*
 * Runs whole games in a temporary directory and steps them frame by frame to check startup, money,
 * saving and the switch between farms. Building a TestWorld creates the managers, but the farm
 * loads only in the first frame, so listeners can be attached in between. Tests that span two runs
 * keep the first world in an inner block: it is gone before the second one opens the same
 * directory, and only the save file links them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/application.h"
#include "engine/time/time.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/farm_screen.h"
#include "game/core/game_manager.h"
#include "game/save/save_manager.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_transition.h"

using fixtures::TempDir;
using fixtures::TestWorld;

namespace {
class GameManagerTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so its own directory, which means that its first world starts
  // without a save.
  TempDir dir;
};
}  // namespace

TEST_F(GameManagerTest, FirstLoadPlacesTheFarmThenPlaysThenUncovers) {
  TestWorld world(dir.Path());
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
  EXPECT_EQ(engine::Application::VSyncCount(), 0);
  // No frame has this number, so the check below also fails if the event is never raised.
  std::int64_t beginFrame = -1;
  std::vector<GameState> states;
  auto s1 = FarmScreen::FarmBegin.Subscribe([&](Farm* f) {
    EXPECT_EQ(f, Farm::Current());
    beginFrame = engine::Time::FrameCount();
  });
  auto s2 = gm->StateChanged.Subscribe([&](GameState s) { states.push_back(s); });
  UITransition* cover = UIManager::Instance()->GetUITransition();

  world.Frames(1);
  ASSERT_NE(Farm::Current(), nullptr);
  EXPECT_EQ(beginFrame, 1) << "raised in the frame of the load";
  EXPECT_TRUE(gm->IsInitialized());
  EXPECT_TRUE(cover->gameObject().ActiveSelf());
  EXPECT_EQ(cover->Alpha(), 1.0f);
  EXPECT_EQ(Farm::Current()->transform().Parent()->gameObject().Name(), "Level");
  EXPECT_EQ(UIManager::Instance()->MoneyItem()->Count(), 10.0);

  world.Frames(29);  // 0.5 s after the load
  EXPECT_TRUE(states.empty());
  // This is frame 31, 30 frames after the load; at 60 frames a second that completes the half
  // second.
  world.Frames(1);
  EXPECT_EQ(states, std::vector<GameState>{GameState::Gameplay});
  world.Frames(20);  // 0.35 s later
  EXPECT_FALSE(cover->IsFadingOut());
  // The 21st frame since play began: 21 / 60 = 0.35 s, when the cover starts to fade.
  world.Frames(1);
  EXPECT_TRUE(cover->IsFadingOut());
  world.Wait(0.6);
  EXPECT_FALSE(cover->gameObject().ActiveSelf());
}

TEST_F(GameManagerTest, MoneyOperations) {
  TestWorld world(dir.Path());
  world.Frames(1);
  GameManager* gm = GameManager::Instance();
  int raised = 0;
  auto sub = gm->MoneyChanged.Subscribe([&] { ++raised; });
  EXPECT_TRUE(gm->HasEnoughMoney(10.0));
  // The comparison includes equality: exactly 10 is enough, a cent more is not.
  EXPECT_FALSE(gm->HasEnoughMoney(10.01));
  // Each call raises the event, even though the balance ends where it began.
  gm->IncreaseMoney(-5);
  gm->DecreaseMoney(-5);
  EXPECT_EQ(gm->Money(), 10.0);
  EXPECT_EQ(raised, 2);
  gm->IncreaseMoney(2.5);
  gm->DecreaseMoney(0.5);
  EXPECT_EQ(gm->Money(), 12.0);
  EXPECT_EQ(UIManager::Instance()->MoneyItem()->Count(), 12.0);
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 12.0) << "the money lives in the saved record";
}

TEST_F(GameManagerTest, FarmRecordsArePaddedToTheTemplatesButExtrasKept) {
  {
    TestWorld world(dir.Path(), fixtures::SmallGame(3));
    world.Frames(1);
    EXPECT_EQ(SaveManager::SaveContainer()->progression.farmsData.size(), 3u);
    // A fourth record with no template behind it. Quitting saves it, and the next run, with only
    // two templates, must not cut the list back.
    SaveManager::SaveContainer()->progression.farmsData.emplace_back();
    world.Sim().Quit();
  }
  TestWorld world(dir.Path(), fixtures::SmallGame(2));
  world.Frames(1);
  EXPECT_EQ(SaveManager::SaveContainer()->progression.farmsData.size(), 4u);
}

TEST_F(GameManagerTest, FarmIndexOutOfRangeLoadsNothingAndSavesNothing) {
  {
    TestWorld world(dir.Path());
    world.Frames(1);
    SaveManager::SaveContainer()->progression.currentFarmIndex = 5;
    world.Sim().Quit();
  }
  // With the old backup removed and the file time noted, either kind of trace would give away a
  // save made by the second run.
  std::filesystem::remove(dir.File("save.json.bak"));
  const auto before = std::filesystem::last_write_time(dir.File("save.json"));
  TestWorld world(dir.Path());
  // Far longer than the half second a normal start needs to reach Gameplay, so the state None
  // below is final and not just early.
  world.Wait(2);
  EXPECT_EQ(Farm::Current(), nullptr);
  EXPECT_TRUE(GameManager::Instance()->IsInitialized());
  EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::None);
  world.Sim().Pause();
  world.Sim().Quit();
  EXPECT_EQ(std::filesystem::last_write_time(dir.File("save.json")), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("save.json.bak")));
}

// No farm has loaded yet, so neither the pause nor the quit may leave a file behind.
TEST_F(GameManagerTest, PauseBeforeTheFirstFrameWritesNothing) {
  TestWorld world(dir.Path());
  world.Sim().Pause();
  world.Sim().Quit();
  EXPECT_FALSE(std::filesystem::exists(dir.File("save.json")));
}

TEST_F(GameManagerTest, PauseSavesAndTheNextRunKeepsEveryValue) {
  {
    TestWorld world(dir.Path());
    world.Wait(1);
    // A new game starts with 10, so the next run must read back 42.
    GameManager::Instance()->IncreaseMoney(32);
    SaveManager::SaveContainer()->progression.farmsData[0].farmFieldsData[1].upgradeLevel = 9;
    world.Sim().Pause();
    ASSERT_TRUE(std::filesystem::exists(dir.File("save.json")));
    world.Sim().Resume();
    // The second pause writes save.json again, and the file from the first pause becomes the
    // backup.
    world.Sim().Pause();
    ASSERT_TRUE(std::filesystem::exists(dir.File("save.json.bak"))) << "the previous save";
  }
  TestWorld world(dir.Path());
  world.Wait(1);
  const SaveContainer& c = *SaveManager::SaveContainer();
  EXPECT_FALSE(c.isFirstLaunch);
  EXPECT_EQ(c.progression.money, 42.0);
  EXPECT_EQ(c.progression.farmsData[0].farmFieldsData[1].upgradeLevel, 9);
  EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Gameplay);
}

TEST_F(GameManagerTest, FarmSwitchRunsBehindTheTransition) {
  TestWorld world(dir.Path(), fixtures::SmallGame(2));
  // Lets the opening transition finish, so that the switch starts from a settled game.
  world.Wait(2);
  GameManager* gm = GameManager::Instance();
  Farm* first = Farm::Current();
  std::vector<std::string> log;
  auto s1 = FarmScreen::FarmEnd.Subscribe([&](Farm* f) { log.push_back("end " + f->gameObject().Name()); });
  auto s2 = FarmScreen::FarmBegin.Subscribe([&](Farm* f) { log.push_back("begin " + f->gameObject().Name()); });
  gm->SwitchFarm(0);  // already loaded: nothing
  EXPECT_TRUE(log.empty());
  gm->SwitchFarm(1);
  // FarmEnd is raised inside the call itself, while the old farm is still current; the new one
  // takes over later, behind the cover.
  EXPECT_EQ(log, std::vector<std::string>{"end TestFarm_0"});
  EXPECT_EQ(Farm::Current(), first);
  world.Wait(0.5);
  EXPECT_EQ(log.back(), "begin TestFarm_1");
  EXPECT_EQ(Farm::Current()->Index(), 1);
  EXPECT_EQ(SaveManager::SaveContainer()->progression.currentFarmIndex, 1);
  // The old farm may outlast the new one's begin event for a moment, so its removal is checked a
  // little later.
  world.Wait(0.1);
  EXPECT_EQ(Farm::Current()->gameObject().Parent()->Children().size(), 1u) << "the old farm is gone";
}
