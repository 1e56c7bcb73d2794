// What a killed game leaves on disk: after every save the backup is that
// same save, the preferences (with the play-time record) go with it, and a
// save costs two fsyncs in all.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/engine.h"
#include "engine/storage/file_util.h"
#include "engine/storage/preferences.h"
#include "fixtures/test_world.h"
#include "game/analytics/tracked_datas.h"
#include "game/core/game_manager.h"
#include "game/save/save_manager.h"

using fixtures::TempDir;
using fixtures::TestWorld;

namespace {

std::string Text(const std::string& path) { return engine::files::ReadAll(path).value_or("<none>"); }

// The play time the preferences file on disk holds: what a start after a
// kill would find.
double TimePlayedOnDisk(const TempDir& dir) {
  const auto prefs = nlohmann::json::parse(Text(dir.File("preferences.json")), nullptr, false);
  if (!prefs.is_object() || !prefs.contains(KT::Studio::Analytics::TrackedDatas::PlayerPrefKey)) return -1.0;
  const auto record = nlohmann::json::parse(prefs[KT::Studio::Analytics::TrackedDatas::PlayerPrefKey].get<std::string>());
  return record["timePlayed"].get<double>();
}

// A hundred saves of every kind (purchases, pauses, the minute's save):
// after each, the backup equals the default file byte for byte, and the
// save with the preferences beside it cost at most two fsyncs.
TEST(SaveDurability, AfterEverySaveTheBackupIsThatSaveInTwoFsyncs) {
  TempDir dir;
  TestWorld world(dir.Path());
  world.Wait(1);
  std::string last;
  int saves = 0;
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const auto fsyncs = engine::files::FsyncCount();
    switch (i % 3) {
      case 0:  // a purchase, saved at the end of its frame
        GameManager::Instance()->IncreaseMoney(3.0);
        GameManager::Instance()->DecreaseMoney(1.0);
        world.Wait(1.1);
        break;
      case 1:  // the game goes to the background
        world.Sim().Pause();
        world.Sim().Resume();
        break;
      default:  // the minute's save
        SaveManager::RequestSave();
        world.Wait(61);
        break;
    }
    EXPECT_LE(engine::files::FsyncCount() - fsyncs, 2u);
    const std::string saved = Text(dir.File("save.json"));
    ASSERT_EQ(Text(dir.File("save.json.bak")), saved);
    if (saved != last) ++saves;
    last = saved;
  }
  EXPECT_EQ(saves, 100) << "every step saved";
  EXPECT_GT(TimePlayedOnDisk(dir), 1000.0) << "the play-time record went with the saves";
}

// The play-time record reaches the file with the saves and every few
// seconds between them: a game killed 30 s into a session, with no pause
// and no quit, leaves that session's play time on disk.
TEST(SaveDurability, AKillThirtySecondsIntoASessionKeepsItsPlayTime) {
  TempDir dir;
  {
    TestWorld first(dir.Path());
    first.Wait(5);
    first.Sim().Quit();
  }
  const double before = TimePlayedOnDisk(dir);
  ASSERT_GT(before, 0.0);
  TestWorld world(dir.Path());
  world.Wait(30);
  // Nothing quit or paused: the files are what a kill now leaves.
  EXPECT_GE(TimePlayedOnDisk(dir), before + 20.0);
}

}  // namespace
