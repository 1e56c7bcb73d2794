#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/log.h"
#include "engine/storage/file_util.h"
#include "engine/storage/preferences.h"
#include "engine/storage/save_store.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fieldline-storage-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  fs::path dir;
};
}  // namespace

TEST_F(StorageTest, SaveLoadAndBackupRoundTrip) {
  SaveStore store(dir.string());
  EXPECT_FALSE(store.KeyExists("k"));
  ASSERT_TRUE(store.Save("k", nlohmann::json{{"a", 1}}));
  ASSERT_TRUE(store.Save("other", 5));
  EXPECT_TRUE(store.CreateBackup());
  EXPECT_TRUE(store.KeyExists("k"));
  EXPECT_EQ((*store.Load("k"))["a"], 1);
  EXPECT_FALSE(fs::exists(store.DefaultFilePath() + ".tmp"));

  Write(store.DefaultFilePath(), "{ half a fi");
  EXPECT_TRUE(store.KeyExists("k")) << "an unreadable file may hold the key";
  EXPECT_FALSE(store.Load("k"));
  EXPECT_TRUE(store.RestoreBackup(store.DefaultFilePath()));
  EXPECT_EQ((*store.Load("k"))["a"], 1);

  EXPECT_TRUE(store.DeleteKey("k"));
  EXPECT_FALSE(store.KeyExists("k"));
  EXPECT_EQ(*store.Load("other"), 5);
}

TEST_F(StorageTest, NoBackupMeansNothingRestored) {
  SaveStore store(dir.string());
  EXPECT_FALSE(store.RestoreBackup(store.DefaultFilePath()));
  EXPECT_FALSE(store.CreateBackup()) << "no default file written yet";
}

TEST_F(StorageTest, UnwritableFolderFailsAndLogsOnceNamingThePath) {
  fs::create_directories(dir);
  Write(dir / "blocker", "a file where a folder should be");
  SaveStore store((dir / "blocker" / "sub").string());
  Log::Capture capture;
  EXPECT_FALSE(store.Save("k", 1));
  EXPECT_FALSE(store.Save("k", 2));
  EXPECT_FALSE(store.CreateBackup());
  EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(capture.ContainsPart((dir / "blocker" / "sub").string()));
}

TEST_F(StorageTest, PreferencesStayInMemoryUntilFlushAndSurviveDamage) {
  const std::string path = (dir / "prefs.json").string();
  {
    Preferences prefs(path);
    prefs.SetString("a", "1");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(prefs.Flush());
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_EQ(Preferences(path).GetString("a").value_or(""), "1");
  Write(path, "[not prefs");
  Log::Capture capture;
  Preferences damaged(path);
  EXPECT_FALSE(damaged.HasKey("a"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
}
