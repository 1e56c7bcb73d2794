// The player is told whenever the game is not being saved, the last good
// save stays, and a game that does not own its folder writes nothing there.
//
// Sections:
//   helpers
//   failures shown until a save goes through
//   a second game on the folder
//   amounts a save can hold

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>

#include "engine/app/log.h"
#include "engine/storage/file_util.h"
#include "engine/storage/save_store.h"
#include "fixtures/test_world.h"
#include "game/core/game_manager.h"
#include "game/save/save_container.h"
#include "game/save/save_manager.h"

using engine::SaveStore;
using fixtures::TempDir;
using fixtures::TestWorld;
namespace fs = std::filesystem;

namespace {

// --- helpers -------------------------------------------------------------------------------------

std::string Text(const std::string& path) { return engine::files::ReadAll(path).value_or("<none>"); }

// Every file in the folder and what it holds.
std::map<std::string, std::string> Folder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    files[e.path().filename().string()] = e.is_directory() ? "<folder>" : Text(e.path().string());
  }
  return files;
}

nlohmann::ordered_json Notice(TestWorld& world) { return world.Sim().State()["saveNotice"]; }

std::string Expected(SaveStore::Problem problem) { return SaveManager::NoticeText(static_cast<int>(problem)); }

// --- failures shown until a save goes through ----------------------------------------------------

struct WriteFailure {
  const char* name;
  engine::files::Faults faults;
  SaveStore::Problem problem;
};

class SaveNoticeOnFailure : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(SaveNoticeOnFailure, IsShownUntilASaveGoesThroughAndTheLastGoodSaveStays) {
  TempDir dir;
  engine::Log::Capture log;
  TestWorld world(dir.Path());
  world.Wait(1);
  world.Sim().Pause();
  world.Sim().Resume();
  EXPECT_TRUE(Notice(world).is_null());
  const std::string good = Text(dir.File("save.json"));
  {
    engine::files::ScopedFaults faults(GetParam().faults);
    GameManager::Instance()->IncreaseMoney(500.0);
    world.Sim().Pause();  // the save fails
    world.Sim().Resume();
    world.Frames(1);
    const auto notice = Notice(world);
    ASSERT_TRUE(notice.is_object());
    EXPECT_EQ(notice["text"], Expected(GetParam().problem));
    EXPECT_EQ(notice["cause"], SaveManager::NoticeCause);
    EXPECT_TRUE(notice["shown"].get<bool>()) << "the line under the bar shows it";
    world.Wait(2);  // the game plays on
    GameManager::Instance()->IncreaseMoney(1.0);
    world.Sim().Pause();
    world.Sim().Resume();
    EXPECT_EQ(Text(dir.File("save.json")), good) << "the last good save stays";
  }
  // The same words went to the log.
  std::string oneLine = Expected(GetParam().problem);
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  EXPECT_TRUE(log.Contains(oneLine));
  world.Sim().Pause();  // the disk is back
  world.Frames(1);
  EXPECT_TRUE(Notice(world).is_null());
  const auto saved = SaveContainerFromJson(nlohmann::json::parse(Text(dir.File("save.json")))["studioSave"]);
  EXPECT_EQ(saved.progression.money, SaveManager::SaveContainer()->progression.money);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveNoticeOnFailure,
    ::testing::Values(WriteFailure{"DiskFull", {.write = ENOSPC}, SaveStore::Problem::DiskFull},
                      WriteFailure{"ReadOnly", {.write = EROFS, .rename = EROFS}, SaveStore::Problem::NotWritable},
                      WriteFailure{"NoPermission", {.write = EACCES}, SaveStore::Problem::NotWritable},
                      WriteFailure{"IoError", {.write = EIO}, SaveStore::Problem::Failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveNotice, ASaveThatCannotBeReadIsNotReplacedAndSaysSo) {
  TempDir dir;
  {
    TestWorld first(dir.Path());
    first.Wait(1);
    GameManager::Instance()->IncreaseMoney(77.0);
    first.Sim().Quit();
  }
  const std::string good = Text(dir.File("save.json"));
  fs::remove(dir.File("save.json.bak"));  // with it, the backup would load and the game would save
  {
    engine::files::ScopedFaults unreadable({.read = EACCES, .readPath = dir.File("save.json")});
    engine::Log::Capture log;
    TestWorld world(dir.Path());
    world.Wait(1);
    EXPECT_EQ(Notice(world)["text"], Expected(SaveStore::Problem::Unreadable));
    EXPECT_TRUE(Notice(world)["shown"].get<bool>());
    world.Sim().Quit();
  }
  EXPECT_EQ(Text(dir.File("save.json")), good);
}

// --- a second game on the folder -----------------------------------------------------------------

// Another game holds the folder's lock, or the lock cannot be taken at all
// (a folder under its name): this game plays, says so, and writes nothing in
// the folder, neither the save nor the preferences nor the analytics.
TEST(SaveNotice, AGameThatDoesNotOwnTheFolderWritesNothingThere) {
  for (const bool lockIsAFolder : {false, true}) {
    SCOPED_TRACE(lockIsAFolder ? "save.lock is a folder" : "another game holds the lock");
    TempDir dir;
    {
      TestWorld first(dir.Path());
      first.Wait(1);
      first.Sim().Quit();
    }
    std::unique_ptr<engine::files::FolderLock> other;
    if (lockIsAFolder) {
      fs::remove(dir.File("save.lock"));
      fs::create_directory(dir.File("save.lock"));
    } else {
      other = std::make_unique<engine::files::FolderLock>(dir.Path());
      ASSERT_EQ(other->GetState(), engine::files::FolderLock::State::Held);
    }
    const auto before = Folder(dir.Path());
    {
      engine::Log::Capture log;
      TestWorld second(dir.Path());
      second.Wait(3);
      EXPECT_EQ(Notice(second)["text"], Expected(SaveStore::Problem::OtherGame));
      EXPECT_TRUE(Notice(second)["shown"].get<bool>());
      GameManager::Instance()->IncreaseMoney(10.0);
      GameManager::Instance()->DecreaseMoney(5.0);  // a purchase's save
      second.Wait(70);                              // the minute's save
      second.Sim().Pause();
      second.Sim().Resume();
      second.Sim().Quit();
    }
    EXPECT_EQ(Folder(dir.Path()), before);
  }
}

// --- amounts a save can hold ---------------------------------------------------------------------

// Money past the largest double stays the largest double, and a save never
// writes an amount the reader refuses (which would turn the farm into a new
// game at the next start).
TEST(SaveAmounts, StayFiniteAndReadableWhateverTheSum) {
  TempDir dir;
  constexpr double kMax = std::numeric_limits<double>::max();
  {
    TestWorld world(dir.Path());
    world.Wait(1);
    GameManager::Instance()->IncreaseMoney(1.7e308);
    GameManager::Instance()->IncreaseMoney(1.7e308);
    EXPECT_EQ(GameManager::Instance()->Money(), kMax);
    world.Sim().Quit();
  }
  {
    TestWorld again(dir.Path());
    again.Wait(1);
    EXPECT_EQ(GameManager::Instance()->Money(), kMax);
    EXPECT_FALSE(SaveManager::SaveContainer()->isFirstLaunch);
  }

  SaveContainer c;
  c.appVersion = "1";
  c.progression.money = std::numeric_limits<double>::infinity();
  c.progression.farmsData.emplace_back();
  c.progression.farmsData[0].barnData.load = std::nan("");
  c.progression.farmsData[0].farmFieldsData.emplace_back().currentStock = -3.0;
  c.progression.pendingOfflineReward = SaveContainer::Progression::PendingOfflineReward{kMax * 2.0, 5};
  std::string text;
  AppendJsonText(c, text);
  for (const auto& written : {nlohmann::json::parse(text), nlohmann::json(ToJson(c))}) {
    SaveContainer back;
    ASSERT_NO_THROW(back = SaveContainerFromJson(written)) << written.dump();
    EXPECT_EQ(back.progression.money, kMax);
    EXPECT_EQ(back.progression.farmsData[0].barnData.load, 0.0);
    EXPECT_EQ(back.progression.farmsData[0].farmFieldsData[0].currentStock, 0.0);
    EXPECT_EQ(back.progression.pendingOfflineReward->amount, kMax);
  }
}

}  // namespace
