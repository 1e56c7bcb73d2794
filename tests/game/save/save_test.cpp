#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/log.h"
#include "engine/storage/file_util.h"
#include "fixtures/test_world.h"
#include "game/analytics/studio_analytics.h"
#include "game/save/save_container.h"
#include "game/save/save_manager.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using KT::Studio::Analytics::StudioAnalytics;
using nlohmann::json;

namespace {

json ReadFile(const std::string& path) {
  const auto text = engine::files::ReadAll(path);
  return text ? json::parse(*text, nullptr, false) : json();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A stored game with a little progress, as a previous run would leave it.
std::string StoredGame(double money) {
  SaveContainer c;
  c.appVersion = "0.0.1";
  c.isFirstLaunch = true;
  c.progression.money = money;
  c.progression.onBoardingStep = 4;
  c.progression.farmsData.emplace_back();
  c.progression.farmsData[0].barnData.upgradeLevel = 7;
  return json{{"studioSave", ToJson(c)}}.dump();
}

bool HasBacklogEvent(const std::string& name) {
  for (const auto& [n, v] : StudioAnalytics::EventsBacklog()) {
    if (n == name && v == 0.0f) return true;
  }
  return false;
}

}  // namespace

TEST(SaveContainer, NewContainerHasTheDocumentedDefaults) {
  TempDir dir;
  engine::Log::Capture log;
  TestWorld world(dir.Path());
  const SaveContainer& c = *SaveManager::SaveContainer();
  EXPECT_EQ(c.progression.money, 10.0);
  EXPECT_EQ(c.progression.currentFarmIndex, 0);
  EXPECT_EQ(c.progression.onBoardingStep, 0);
  EXPECT_FALSE(c.progression.surveyShown);
  EXPECT_TRUE(c.progression.farmsData.empty()) << "padded only when the game manager starts";
  EXPECT_TRUE(c.isFirstLaunch);
  EXPECT_TRUE(c.isGdprAccepted && c.listenToGdprEvent);
  EXPECT_TRUE(c.settings.isSoundsOn && c.settings.isVibrationsOn);
  EXPECT_EQ(c.appVersion, FIELDLINE_VERSION);
  EXPECT_EQ(c.progression.savedDateTime, TestWorld::StartDate());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST(SaveContainer, JsonKeepsFieldNamesOrderDatesAsTicksAndEmptySlotsAsNull) {
  SaveContainer c;
  c.appVersion = "1.2";
  c.progression.savedDateTime = engine::DateTime::FromTicks(638000000000000000);
  c.progression.farmsData.emplace_back();
  c.progression.farmsData[0].farmFieldsData.push_back({true, false, 12, 3.5, 1});
  SavedTimedResourceField building;
  building.recipesInPreparationData[1] = SavedRecipeInPreparation{engine::DateTime::FromTicks(42), true};
  c.progression.farmsData[0].timedResourceFieldsData.push_back(building);

  const auto j = ToJson(c);
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"appVersion", "isGdprAccepted", "listenToGdprEvent", "isFirstLaunch",
                                            "settings", "progression"}));
  EXPECT_EQ(j["progression"]["savedDateTime"], 638000000000000000);
  const auto& slots = j["progression"]["farmsData"][0]["timedResourceFieldsData"][0]["recipesInPreparationData"];
  EXPECT_TRUE(slots[0].is_null());
  EXPECT_EQ(slots[1]["startDate"], 42);

  const SaveContainer back = SaveContainerFromJson(json::parse(j.dump()));
  EXPECT_EQ(ToJson(back), j);
}

TEST(SaveContainer, WrongTypesAreRejectedAndAbsentFieldsTakeDefaults) {
  const auto partial = SaveContainerFromJson(json::parse(R"({"progression":{"money":55}})"));
  EXPECT_EQ(partial.progression.money, 55.0);
  EXPECT_EQ(partial.progression.currentFarmIndex, 0);
  for (const char* bad : {R"([1,2])", R"({"progression":{"money":"ten"}})", R"({"progression":{"currentFarmIndex":1.5}})",
                          R"({"progression":{"farmsData":[{"farmFieldsData":[{"isUnlocked":1}]}]}})",
                          R"({"progression":{"farmsData":{"a":1}}})", R"({"isFirstLaunch":"no"})",
                          R"({"progression":{"farmsData":[{"timedResourceFieldsData":[{"recipesInPreparationData":[null,null,null,null]}]}]}})",
                          R"({"progression":{"currentFarmIndex":99999999999}})"}) {
    EXPECT_THROW(SaveContainerFromJson(json::parse(bad)), SaveFormatError) << bad;
  }
}

TEST(SaveManager, StoredGameLoadsPatchedAndOtherwiseUnchanged) {
  TempDir dir;
  WriteFile(dir.File("save.json"), StoredGame(123.5));
  TestWorld world(dir.Path());
  const SaveContainer& c = *SaveManager::SaveContainer();
  EXPECT_FALSE(c.isFirstLaunch);
  EXPECT_EQ(c.appVersion, FIELDLINE_VERSION);
  EXPECT_EQ(c.progression.money, 123.5);
  EXPECT_EQ(c.progression.onBoardingStep, 4);
  EXPECT_EQ(c.progression.farmsData.at(0).barnData.upgradeLevel, 7);
  EXPECT_TRUE(StudioAnalytics::EventsBacklog().empty());
}

struct RecoveryCase {
  const char* name;
  const char* defaultFile;  // null: absent
  const char* backupFile;   // null: absent
  const char* logLine;      // null: nothing logged
  const char* event;
  double money;             // of the container that ends up loaded
};

void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }

class SaveRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(SaveRecovery, FollowsTheRecoveryTable) {
  const RecoveryCase& c = GetParam();
  TempDir dir;
  const std::string good = StoredGame(77);
  auto text = [&](const char* t) { return std::string(t) == "good" ? good : std::string(t); };
  if (c.defaultFile) WriteFile(dir.File("save.json"), text(c.defaultFile));
  if (c.backupFile) WriteFile(dir.File("save.json.bak"), text(c.backupFile));
  engine::Log::Capture log;
  TestWorld world(dir.Path());
  const SaveContainer& loaded = *SaveManager::SaveContainer();
  EXPECT_EQ(loaded.progression.money, c.money);
  if (c.logLine) {
    EXPECT_TRUE(log.Contains(c.logLine));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(HasBacklogEvent(c.event));
    EXPECT_EQ(StudioAnalytics::EventsBacklog().size(), 1u);
  } else {
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_TRUE(StudioAnalytics::EventsBacklog().empty());
  }
  EXPECT_EQ(loaded.isFirstLaunch, c.money == 10.0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveRecovery,
    ::testing::Values(
        RecoveryCase{"NoFile", nullptr, "good", nullptr, nullptr, 10.0},
        RecoveryCase{"OtherKeysOnly", R"({"other":1})", nullptr, nullptr, nullptr, 10.0},
        RecoveryCase{"Readable", "good", nullptr, nullptr, nullptr, 77.0},
        RecoveryCase{"DamagedWithGoodBackup", "{\"studioSave\": {\"progr", "good",
                     "Error while loading save data: backup save loaded", "Error:Save:BackupLoadSuccess", 77.0},
        RecoveryCase{"WrongTypeWithGoodBackup", R"({"studioSave":{"progression":{"money":"lots"}}})", "good",
                     "Error while loading save data: backup save loaded", "Error:Save:BackupLoadSuccess", 77.0},
        RecoveryCase{"DamagedWithDamagedBackup", "\x01\x02garbage", "{\"studioSave\": 5}",
                     "Error while loading save data: backup tried to load but failed", "Error:Save:BackupLoadFailed",
                     10.0},
        RecoveryCase{"DamagedWithoutBackup", "{\"studioSave\": [", nullptr,
                     "Error while loading save data: no save & no backup found",
                     "Error:Save:SaveLoadFailAndBackupMissing", 10.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveManager, ForceSaveStampsTheTimeAndRefreshesTheBackup) {
  TempDir dir;
  TestWorld world(dir.Path());
  world.Sim().AdvanceClock(3600);
  SaveManager::ForceSave();
  const json stored = ReadFile(dir.File("save.json"));
  const auto stamp = stored["studioSave"]["progression"]["savedDateTime"].get<std::int64_t>();
  EXPECT_EQ(stamp, TestWorld::StartDate().AddSeconds(3600).ticks);
  EXPECT_EQ(ReadFile(dir.File("save.json.bak")), stored);
}

TEST(SaveManager, RequestSaveWritesOnceSixtySecondsAfterTheFirstRequest) {
  TempDir dir;
  TestWorld world(dir.Path());
  const std::string file = dir.File("save.json");
  world.Wait(1);
  SaveManager::RequestSave();
  world.Wait(10);
  SaveManager::RequestSave();  // dropped: one is pending
  world.Wait(49.5);  // 59.5 s after the first request
  EXPECT_FALSE(std::filesystem::exists(file));
  world.Wait(1);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(SaveManager::SaveCallRegistered());
  std::filesystem::remove(file);
  SaveManager::RequestSave();
  world.Wait(59.5);
  EXPECT_FALSE(std::filesystem::exists(file));
  world.Wait(1);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(SaveManager, UnwritableFolderIsReportedOnceAndTheGameGoesOn) {
  TempDir dir;
  WriteFile(dir.File("blocker"), "not a folder");
  const std::string data = dir.File("blocker/data");
  engine::Log::Capture log;
  TestWorld world(data);
  world.Wait(1);
  world.Sim().Pause();
  world.Sim().Resume();
  world.Sim().Pause();
  int saveErrors = 0;
  for (const auto& line : log.Lines()) {
    saveErrors += line.text.find("saved game") != std::string::npos && line.text.find(data) != std::string::npos;
  }
  EXPECT_EQ(saveErrors, 1);
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 10.0);
}
