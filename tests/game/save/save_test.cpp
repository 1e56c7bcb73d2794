// Sections:
//   helpers
//   the container's format
//   loading and recovery
//   saving
//   ranges and damaged files
//   unwritable, unreadable and odd files

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cerrno>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/storage/file_util.h"
#include "engine/storage/preferences.h"
#include "engine/storage/save_store.h"
#include "engine/app/clipboard.h"
#include "fixtures/late_game_save.h"
#include "fixtures/saves.h"
#include "game/content/farm_design.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "fixtures/test_world.h"
#include "game/save/save_schema.h"
#include "game/sites/farm_field.h"
#include "game/sites/timed_resource_field.h"
#include "game/workers/barn.h"
#include "game/workers/seller_manager.h"
#include "game/analytics/studio_analytics.h"
#include "game/save/save_container.h"
#include "game/save/save_manager.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using KT::Studio::Analytics::StudioAnalytics;
using nlohmann::json;

namespace {

// --- helpers -------------------------------------------------------------------------------------

json ReadFile(const std::string& path) {
  // A missing or unreadable file gives a null value, and text that is not JSON gives a discarded
  // value instead of an exception. Looking up keys in the null returned here yields more nulls, so
  // a save that was not written shows up as a failed comparison in the test.
  const auto text = engine::files::ReadAll(path);
  return text ? json::parse(*text, nullptr, false) : json();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller's next line starts a game on the folder. What the file held before is replaced.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A stored game with a little progress, as a previous run would leave it.
std::string StoredGame(double money) {
  // The version and the first-launch flag are set to values a load must change: the loading tests
  // expect the running version and isFirstLaunch false. Money, the onboarding step and the barn
  // level differ from a new container's, so they show that the stored game was read. The text
  // carries no checksum.
  SaveContainer c;
  c.appVersion = "0.0.1";
  c.isFirstLaunch = true;
  c.progression.money = money;
  c.progression.onBoardingStep = 4;
  c.progression.farmsData.emplace_back();
  c.progression.farmsData[0].barnData.upgradeLevel = 7;
  return json{{"studioSave", ToJson(c)}}.dump();
}

// The name alone is not enough: an event counts when its value is exactly 0 as well. The recovery
// tests pair this with the size of the backlog, so one expected event cannot hide a second one.
bool HasBacklogEvent(const std::string& name) {
  for (const auto& [n, v] : StudioAnalytics::EventsBacklog()) {
    if (n == name && v == 0.0f) return true;
  }
  return false;
}

}  // namespace

// --- the container's format ----------------------------------------------------------------------

TEST(SaveContainer, NewContainerHasTheDocumentedDefaults) {
  TempDir dir;
  engine::Log::Capture log;
  // There is no Wait after the start, so the container is seen before the game's first frames.
  // That is why the list of farms can still be empty and the saved date still equals the start
  // date.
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
  // Slot 0 is left empty and slot 1 filled, so the test sees both forms in one list: null for the
  // empty slot, and an object with its ticks for the other. Dropping empty slots instead would
  // move slot 1 to index 0 and change which slot a recipe is in.
  building.recipesInPreparationData[1] = SavedRecipeInPreparation{engine::DateTime::FromTicks(42), true};
  c.progression.farmsData[0].timedResourceFieldsData.push_back(building);

  const auto j = ToJson(c);
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  // The order of the keys is part of the format. Comparing the whole list catches a key that is
  // moved, added or renamed, which a lookup by name would miss in the first two cases.
  EXPECT_EQ(keys, (std::vector<std::string>{"appVersion", "isGdprAccepted", "listenToGdprEvent", "isFirstLaunch",
                                            "settings", "progression"}));
  EXPECT_EQ(j["progression"]["savedDateTime"], 638000000000000000);
  const auto& slots = j["progression"]["farmsData"][0]["timedResourceFieldsData"][0]["recipesInPreparationData"];
  EXPECT_TRUE(slots[0].is_null());
  EXPECT_EQ(slots[1]["startDate"], 42);

  // The text is parsed into plain json, which sorts its keys, so the reader has to find fields by
  // name and not by position. Writing the result again must restore the original order, since j is
  // ordered and its comparison takes order into account.
  const SaveContainer back = SaveContainerFromJson(json::parse(j.dump()));
  EXPECT_EQ(ToJson(back), j);
}

// Saves write the record tree straight to text; a reader checks the
// checksum against its own dump of what it parsed, so the text must be that
// dump to the byte, for every kind of value the records hold.
TEST(SaveContainer, TextWrittenDirectlyIsTheJsonDumpToTheByte) {
  // Each case changes a container that starts with a version and defaults. A change may replace
  // the whole container with the late-game one, and then the version set beforehand goes with it.
  // readsBack is false where the text cannot hold the value, as with a NaN written as null.
  struct Case {
    const char* name;
    std::function<void(SaveContainer&)> change;
    bool readsBack = true;  // reads back as the same records
  };
  const std::vector<Case> cases = {
      {"new game", [](SaveContainer&) {}},
      {"late game", [](SaveContainer& c) { c = fixtures::LateGameSave(998913266.0); }},
      {"fractions and exponents",
       [](SaveContainer& c) {
         c = fixtures::LateGameSave(0.1);
         auto& farm = c.progression.farmsData[0];
         // These amounts stress the printing of doubles: a large exponent, a fraction with no
         // finite binary form, the smallest positive double, a whole number past 2^53 and a small
         // decimal. If the direct writer chose other digits or another exponent form than dump(),
         // the checksum a reader computes would differ.
         farm.barnData.load = 1e21;
         farm.farmFieldsData[0].currentStock = 1.0 / 3.0;
         farm.farmFieldsData[1].currentStock = 5e-324;
         farm.farmFieldsData[2].currentStock = 123456789012345678.0;
         farm.timedResourceFieldsData[0].currentStock = 0.000123;
         c.progression.savedDateTime = engine::DateTime::FromTicks(3'155'378'975'999'999'999);
       }},
      {"not finite", [](SaveContainer& c) { c.progression.money = std::nan(""); }, false},  // null: the default
      {"reward on offer",
       [](SaveContainer& c) {
         c = fixtures::LateGameSave();
         c.progression.pendingOfflineReward = SaveContainer::Progression::PendingOfflineReward{1234.56, 7500};
       }},
      {"version to escape", [](SaveContainer& c) { c.appVersion = "1.0 \"beta\"\\\n\x01 é"; }},
      {"a second farm bought and left",
       [](SaveContainer& c) {
         c = fixtures::LateGameSave();
         c.progression.farmsData.resize(2);
         c.progression.farmsData[1].isUnlocked = true;
         c.progression.farmsData[0].leftDateTime = engine::DateTime::FromTicks(639000000000000000);
       }},
      {"empty lists and slots",
       [](SaveContainer& c) {
         c.progression.farmsData.resize(2);
         c.progression.farmsData[1].timedResourceFieldsData.resize(2);
         // A filled slot holding zero ticks and a false flag stands next to empty ones. Both
         // writers have to go by whether the slot is filled and not by whether its content is
         // zero, or the two texts would differ.
         c.progression.farmsData[1].timedResourceFieldsData[1].recipesInPreparationData[2] =
             SavedRecipeInPreparation{engine::DateTime::FromTicks(0), false};
         c.settings = {false, false};
         c.isGdprAccepted = c.listenToGdprEvent = c.isFirstLaunch = false;
         c.progression.onBoardingStep = 2'147'483'647;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SaveContainer c;
    c.appVersion = "0.1.0";
    k.change(c);
    // The text starts with five characters so the test can see that AppendJsonText adds to the
    // string and does not clear it. The same five are cut off by substr(5) before the text is
    // parsed.
    std::string text = "kept:";
    AppendJsonText(c, text);
    EXPECT_EQ(text, "kept:" + ToJson(c).dump());
    if (k.readsBack) {
      EXPECT_EQ(ToJson(SaveContainerFromJson(json::parse(text.substr(5)))), ToJson(c));
    }
  }
  SaveContainer bad;
  // A lone 0xFF byte is not valid UTF-8, which dump() refuses with an exception. The direct writer
  // has to refuse it too, because otherwise it would write a file that no JSON reader accepts.
  bad.appVersion = "\xff";
  std::string text;
  EXPECT_THROW(AppendJsonText(bad, text), nlohmann::json::exception) << "as dump() refuses it";
}

// A farm's bought flag and its date of leaving are written only when they say something: a save
// of the first farm alone is the text it was before the second farm existed.
TEST(SaveContainer, TheSecondFarmsKeysAreWrittenOnlyWhenSet) {
  SaveContainer c = fixtures::LateGameSave();
  c.progression.farmsData.resize(2);
  const std::string plain = ToJson(c).dump();
  // Fields carry an isUnlocked key of their own, so finding the bare name would say nothing about
  // the farm. The search therefore looks for the flag together with the farm's leftDateTime.
  EXPECT_EQ(plain.find("isUnlocked\":true,\"leftDateTime"), std::string::npos);
  EXPECT_EQ(plain.find("leftDateTime"), std::string::npos);
  // The flag goes on farm 1 and the date on farm 0, so each farm has one of the two keys and lacks
  // the other. Reading back then shows both that a key stays with its own farm and that an absent
  // one reads as false or as no date.
  c.progression.farmsData[1].isUnlocked = true;
  c.progression.farmsData[0].leftDateTime = engine::DateTime::FromTicks(42);
  const SaveContainer back = SaveContainerFromJson(json::parse(ToJson(c).dump()));
  EXPECT_TRUE(back.progression.farmsData[1].isUnlocked);
  EXPECT_FALSE(back.progression.farmsData[0].isUnlocked);
  ASSERT_TRUE(back.progression.farmsData[0].leftDateTime.has_value());
  EXPECT_EQ(back.progression.farmsData[0].leftDateTime->ticks, 42);
  EXPECT_FALSE(back.progression.farmsData[1].leftDateTime.has_value());
}

TEST(SaveContainer, WrongTypesAreRejectedAndAbsentFieldsTakeDefaults) {
  // One field is given and the rest are absent, down to whole records such as the settings. An
  // absent field is not an error, so older or shorter saves still load. That leniency is also why
  // a damaged key name needs the checksum to catch it.
  const auto partial = SaveContainerFromJson(json::parse(R"({"progression":{"money":55}})"));
  EXPECT_EQ(partial.progression.money, 55.0);
  EXPECT_EQ(partial.progression.currentFarmIndex, 0);
  // The wrong types sit at different depths: the root, a number, a flag and the lists. Nothing is
  // converted on the way: 1.5 is not rounded to an index, 1 is not taken for true, and an object
  // is not taken for a list.
  for (const char* bad : {R"([1,2])", R"({"progression":{"money":"ten"}})", R"({"progression":{"currentFarmIndex":1.5}})",
                          R"({"progression":{"farmsData":[{"farmFieldsData":[{"isUnlocked":1}]}]}})",
                          R"({"progression":{"farmsData":{"a":1}}})", R"({"isFirstLaunch":"no"})",
                          R"({"progression":{"farmsData":[{"timedResourceFieldsData":[{"recipesInPreparationData":{}}]}]}})"}) {
    EXPECT_THROW(SaveContainerFromJson(json::parse(bad)), SaveFormatError) << bad;
  }
}

// --- loading and recovery ------------------------------------------------------------------------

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
  // An empty backlog means the load took no recovery path. The missing checksum in the stored text
  // does not count as a failure.
  EXPECT_TRUE(StudioAnalytics::EventsBacklog().empty());
}

// One row of the recovery table: what lies on disk before the start and what the start must
// report. The word good in either file column stands for a stored game with money 77. When logLine
// is null the event is not looked at, and the test expects no errors and no events at all.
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
    // The count matters as much as the text. A damaged file and a damaged backup together must
    // give a single error and a single event, not one for each file.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(HasBacklogEvent(c.event));
    EXPECT_EQ(StudioAnalytics::EventsBacklog().size(), 1u);
  } else {
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_TRUE(StudioAnalytics::EventsBacklog().empty());
  }
  // Money of 10 marks a new container and 77 the stored game, so the flag must be true in the
  // first case and false in the second. The stored game itself has isFirstLaunch true, so for
  // money 77 this also checks that loading clears it, from the default file and from the backup
  // alike.
  EXPECT_EQ(loaded.isFirstLaunch, c.money == 10.0);
}

// A file without the studioSave key counts as no save, not as a damaged one: with a backup the
// backup loads, and without one a new game starts with no error. A damaged file is reported either
// way. In the checksum row the file holds 78 and the backup 77, so a loaded 77 proves that the
// wrong checksum was noticed.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveRecovery,
    ::testing::Values(
        RecoveryCase{"NothingStored", nullptr, nullptr, nullptr, nullptr, 10.0},
        RecoveryCase{"NoFileButABackup", nullptr, "good", "Error while loading save data: no save found, backup loaded",
                     "Error:Save:SaveMissingBackupLoaded", 77.0},
        RecoveryCase{"OtherKeysOnlyButABackup", R"({"other":1})", "good",
                     "Error while loading save data: no save found, backup loaded",
                     "Error:Save:SaveMissingBackupLoaded", 77.0},
        RecoveryCase{"NotFiniteWithGoodBackup", R"({"studioSave":{"progression":{"money":1e400}}})", "good",
                     "Error while loading save data: backup save loaded", "Error:Save:BackupLoadSuccess", 77.0},
        RecoveryCase{"ChecksumWrongWithGoodBackup",
                     R"({"studioSave":{"progression":{"money":78}},"checksums":{"studioSave":"00000000"}})", "good",
                     "Error while loading save data: backup save loaded", "Error:Save:BackupLoadSuccess", 77.0},
        RecoveryCase{"NoFileAndADamagedBackup", nullptr, "{\"studioSave\": [",
                     "Error while loading save data: backup tried to load but failed", "Error:Save:BackupLoadFailed",
                     10.0},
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

// A readable farm is never refused for a value this version does not have:
// it loads (the value read as the nearest one this version has, logged
// once), and the backup and a new game stay out of it. A farm index that is
// not one of this version's farms loads no farm, says so on screen, keeps
// export, and leaves the files as they are, whatever the run does.
struct ReadableCase {
  // One stored value that this version has no place for. The change edits the JSON before the file
  // is written, and the check runs while the game is still up, so it may look at the live farm as
  // well as at the container. With farmLoads false the test goes on to the notice, the export and
  // the untouched files.
  std::string name;
  std::function<void(json& progression)> change;
  std::function<void(const SaveContainer&)> check;  // of the loaded farm
  bool farmLoads = true;
};

void PrintTo(const ReadableCase& c, std::ostream* os) { *os << c.name; }

class SaveRecoveryReadable : public ::testing::TestWithParam<ReadableCase> {};

TEST_P(SaveRecoveryReadable, TheFarmPlaysOrTheNoticeShowsAndTheFileStays) {
  const ReadableCase& c = GetParam();
  TempDir dir;
  const content::GameDesign shipped = content::LoadShippedGame();
  // The same date serves as the time of the save and as the game's clock, so no time away lies
  // between them. A reward for absence would otherwise disturb the amounts that the checks
  // compare.
  const engine::DateTime savedAt = TestWorld::StartDate();
  fixtures::LateGameLevels levels;
  levels.money = 5000.0;
  levels.onBoardingStep = 10;
  levels.barnLevel = levels.marketLevel = 40;
  levels.buildingLevel = 20;
  // Crops get different levels: crop 0 has 30, crop 1 has 29, and so on. A level of 1 or 800 after
  // loading therefore comes from the changed value and not from the fixture.
  levels.cropLevel = [](int crop) { return 30 - crop; };
  fixtures::WriteLateGameSave(dir.Path(), shipped.farms, levels, savedAt);
  json file = ReadFile(dir.File("save.json"));
  json save = file["studioSave"];
  c.change(save["progression"]);
  // The edited save goes through the store's own writer, so the odd value is part of a properly
  // written file and not damage done to one afterwards. The load has to deal with the value itself
  // instead of turning to the backup.
  WriteFile(dir.File("save.json"), engine::SaveStore::Serialize(nlohmann::ordered_json{{"studioSave", save}}));
  WriteFile(dir.File("save.json.bak"), fixtures::SaveFileText(SaveContainerFromJson(json::parse(StoredGame(77)))));
  const std::string before = *engine::files::ReadAll(dir.File("save.json"));
  const std::string backupBefore = *engine::files::ReadAll(dir.File("save.json.bak"));

  engine::Log::Capture log;
  {
    sim::SimOptions o;
    o.dataDir = dir.Path();
    o.clock = savedAt;
    o.requestSaves = true;  // the front ends' minute save
    sim::Sim game(std::move(o), fixtures::ShippedSkipTutorial());
    game.Wait(2.0);
    const SaveContainer& loaded = *SaveManager::SaveContainer();
    EXPECT_FALSE(loaded.isFirstLaunch) << "not a new game";
    EXPECT_NE(loaded.progression.money, 77.0) << "not the backup";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_TRUE(StudioAnalytics::EventsBacklog().empty());
    c.check(loaded);
    const json state = json::parse(game.State().dump());
    if (c.farmLoads) {
      ASSERT_NE(Farm::Current(), nullptr);
      EXPECT_EQ(state["gameState"], "Gameplay");
      EXPECT_TRUE(state["saveNotice"].is_null());
      int warned = 0;
      for (const auto& line : log.Lines()) warned += line.text.find("read as") != std::string::npos;
      EXPECT_EQ(warned, 1) << "the change is logged once";
      // A farm that loads ends the test here. The file comparisons at the end are for the runs
      // with no farm, where no save may touch the disk; a game that plays is free to save its
      // corrected values.
      return;
    }
    EXPECT_EQ(Farm::Current(), nullptr);
    EXPECT_EQ(state["saveNotice"]["text"], GameManager::NewerFarmNotice);
    EXPECT_TRUE(state["saveNotice"]["shown"].get<bool>()) << "on screen, under the bar";
    std::string error;
    ASSERT_TRUE(game.Tap({"settings"}, error)) << error;
    game.Wait(0.5);
    ASSERT_TRUE(game.Tap({"settings", "export"}, error)) << "export is still offered: " << error;
    // The cast gives access to the text that the export left in the simulated clipboard. The
    // pointer is checked first, so another kind of clipboard fails the test instead of crashing
    // it.
    const auto* clipboard = dynamic_cast<const engine::MemoryClipboard*>(&engine::Engine::Current().GetClipboard());
    ASSERT_NE(clipboard, nullptr);
    // rfind with position 0 can match at the very start alone, so a result of 0 means that the
    // exported text begins with this prefix.
    EXPECT_EQ(clipboard->Text().rfind("FL1:", 0), 0u);
    ASSERT_TRUE(game.Tap({"settings", "close"}, error)) << error;
    // Pausing, waiting past the sixty seconds of a requested save, and quitting are the moments at
    // which a game would save. With no farm loaded, all of them have to leave both files alone.
    game.Pause();
    game.Resume();
    game.Wait(65.0);  // past the minute's save
    game.Quit();
  }
  EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json")), before) << "the farm's file is untouched";
  EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json.bak")), backupBefore);
}

std::vector<ReadableCase> ReadableCases() {
  // The helpers return functions that capture their arguments by value. The cases are kept by the
  // test framework and run long after this function has returned, so a captured reference would
  // point to something gone.
  const auto set = [](std::string key, json value) {
    return [key, value](json& p) { p[key] = value; };
  };
  const auto crop0 = [](json v) {
    return [v](json& p) { p["farmsData"][0]["farmFieldsData"][0]["upgradeLevel"] = v; };
  };
  const auto money = [](double want) {
    return [want](const SaveContainer& c) { EXPECT_EQ(c.progression.money, want); };
  };
  // The level is checked twice, in the container and in the running field. A value corrected in
  // one place and not in the other would let the game play at one level and save another.
  const auto cropLevel = [](int want) {
    return [want](const SaveContainer& c) {
      EXPECT_EQ(c.progression.farmsData.at(0).farmFieldsData.at(0).upgradeLevel, want);
      EXPECT_EQ(Farm::Current()->FarmFields().at(0)->UpgradeLevel(), want);
    };
  };
  const auto farmIndex = [](int want) {
    return [want](const SaveContainer& c) { EXPECT_EQ(c.progression.currentFarmIndex, want); };
  };
  // Farms are indexed from 0, so the number of farms is the first index past the end: with two
  // farms, 0 and 1 exist and 2 does not. Taking it from the shipped content keeps the case right
  // at the border when a farm is added.
  const int pastShipped = static_cast<int>(content::LoadShippedGame().farms.size());
  // Levels and amounts are moved to the nearest allowed value: crop level 801 reads as 800, market
  // level 2401 as 2400, and 7 automated recipes as 3. A farm index is kept as stored, because
  // moving it to the nearest farm would open a different farm from the one that was saved.
  return {
      {"MoneyMinusFive", set("money", -5.0), money(0.0)},
      {"MoneyMinus1e308", set("money", -1e308), money(0.0)},
      {"CropLevel0", crop0(0), cropLevel(1)},
      {"CropLevel801", crop0(801), cropLevel(800)},
      {"CropLevel2401", crop0(2401), cropLevel(800)},
      {"MarketLevel2401",
       [](json& p) { p["farmsData"][0]["sellersData"]["upgradeLevel"] = 2401; },
       [](const SaveContainer& c) {
         EXPECT_EQ(c.progression.farmsData.at(0).sellersData.upgradeLevel, 2400);
         EXPECT_EQ(Farm::Current()->GetSellerManager()->Sellers().size(), 4u);
       }},
      {"RecipesAutomatized7",
       [](json& p) { p["farmsData"][0]["timedResourceFieldsData"][0]["numberOfRecipeAutomatized"] = 7; },
       [](const SaveContainer& c) {
         EXPECT_EQ(c.progression.farmsData.at(0).timedResourceFieldsData.at(0).numberOfRecipeAutomatized, 3);
       }},
      {"FarmIndexMinusOne", set("currentFarmIndex", -1), farmIndex(-1), false},
      {"FarmIndex70", set("currentFarmIndex", 70), farmIndex(70), false},
      {"FarmIndexPastTheShippedFarms", set("currentFarmIndex", pastShipped), farmIndex(pastShipped), false},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, SaveRecoveryReadable, ::testing::ValuesIn(ReadableCases()),
                         [](const auto& info) { return info.param.name; });

// --- saving --------------------------------------------------------------------------------------

TEST(SaveManager, ForceSaveStampsTheTimeAndWritesTheSameSaveAsTheBackup) {
  TempDir dir;
  TestWorld world(dir.Path());
  world.Sim().AdvanceClock(3600);
  SaveManager::ForceSave();
  const json stored = ReadFile(dir.File("save.json"));
  const auto stamp = stored["studioSave"]["progression"]["savedDateTime"].get<std::int64_t>();
  EXPECT_EQ(stamp, TestWorld::StartDate().AddSeconds(3600).ticks);

  // The next save does not read the file back (it cannot be read here): the
  // new text goes to the file and then to the backup, with the preferences
  // beside them, and only the file and the folder are flushed.
  SaveManager::SaveContainer()->progression.money = 55;
  engine::Engine::Current().Prefs().SetString("Fieldline.Test", "changed");
  // The counter is read after the first forced save, so the difference covers the second one
  // alone.
  const auto fsyncs = engine::files::FsyncCount();
  {
    // The fault has to end before the files are compared, because the test reads them through the
    // same ReadAll that the fault makes fail.
    engine::files::ScopedFaults unreadable({.write = 0, .rename = 0, .read = EIO, .readPath = {}});
    SaveManager::ForceSave();
  }
  EXPECT_EQ(engine::files::FsyncCount() - fsyncs, 2u) << "the save, its backup and the preferences in all";
  EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json.bak")), *engine::files::ReadAll(dir.File("save.json")));
  EXPECT_EQ(ReadFile(dir.File("save.json"))["studioSave"]["progression"]["money"], 55.0);
  EXPECT_EQ(ReadFile(dir.File("preferences.json"))["Fieldline.Test"], "changed");
}

// Each save stamps the local date and the UTC instant as the clock stands,
// also when it stands behind the last stamp: a date in the future carried on
// would hold back every later reward for time away.
TEST(SaveManager, EachSaveStampsTheClockAsItStandsInLocalTimeAndUtc) {
  TempDir dir;
  sim::SimOptions o;
  o.dataDir = dir.Path();
  o.clock = TestWorld::StartDate();
  // Local time is eight hours behind UTC here, so the UTC stamp must be the local one plus 8 *
  // 3600 seconds. With an offset of zero the two stamps would be equal and a mix-up would go
  // unseen.
  o.utcOffset = -8 * 3600.0;
  sim::Sim game(std::move(o), fixtures::SmallGame());
  // The moves add up: the second starts from the hour already gained and goes back 40 * 365 days.
  // The stamp written then lies before the one already in the container, which is the case where a
  // save keeping the later of the two would fail.
  for (const double move : {3600.0, -40.0 * 365 * 86400}) {  // an hour on, then the clock set back to the eighties
    SCOPED_TRACE(move);
    ASSERT_TRUE(game.AdvanceClock(move));
    SaveManager::ForceSave();
    const json stored = ReadFile(dir.File("save.json"))["studioSave"]["progression"];
    EXPECT_EQ(stored["savedDateTime"], engine::Clock::Now().ticks);
    EXPECT_EQ(stored["savedDateTimeUtc"], engine::Clock::Now().AddSeconds(8 * 3600.0).ticks);
  }
}

TEST(SaveManager, RequestSaveWritesOnceSixtySecondsAfterTheFirstRequest) {
  TempDir dir;
  TestWorld world(dir.Path());
  const std::string file = dir.File("save.json");
  world.Wait(1);
  SaveManager::RequestSave();
  world.Wait(10);
  // Had this request restarted the timer, the save would come 70 s after the first request. The
  // file must be absent at 59.5 s and present at 60.5 s, which fits the first request alone.
  SaveManager::RequestSave();  // dropped: one is pending
  world.Wait(49.5);  // 59.5 s after the first request
  EXPECT_FALSE(std::filesystem::exists(file));
  world.Wait(1);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(SaveManager::SaveCallRegistered());
  // Without removing the file, the second half could not tell a new save from the old one. It
  // shows that a finished save clears the pending state and that the next request again waits its
  // full sixty seconds.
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
  // The path runs through a regular file, so the data folder cannot be created whatever rights the
  // test runs with.
  const std::string data = dir.File("blocker/data");
  engine::Log::Capture log;
  TestWorld world(data);
  world.Wait(1);
  world.Sim().Pause();
  world.Sim().Resume();
  world.Sim().Pause();
  int saveErrors = 0;
  // The two pauses each try to save and fail, but the log may hold a single line that names both
  // the saved game and the folder. Without the folder in the condition, an unrelated message about
  // saving could be counted.
  for (const auto& line : log.Lines()) {
    saveErrors += line.text.find("saved game") != std::string::npos && line.text.find(data) != std::string::npos;
  }
  EXPECT_EQ(saveErrors, 1);
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 10.0);
}

// --- ranges and damaged files --------------------------------------------------------------------

// The schema's ranges are the ones the game's classes use.
static_assert(save_schema::SiteLevel.max == FarmField::MaxUpgradeLevel);
static_assert(save_schema::SiteLevel.max == TimedResourceField::MaxUpgradeLevel);
static_assert(save_schema::BarnLevel.max == Barn::MaxUpgradeLevel);
static_assert(save_schema::MarketLevel.max == SellerManager::MaxUpgradeLevel);

// Out of range, a value reads as the nearest one this version has (noted
// for the log); only what is not the records' type, or not finite, refuses
// the copy.
TEST(SaveContainer, ValuesOutsideTheirRangeReadAsTheNearestAndOnlyWrongTypesAreRefused) {
  // These pieces build a document around one record. For example, field + {"upgradeLevel":0} +
  // close2 gives {"progression":{"farmsData":[{"farmFieldsData":[{"upgradeLevel":0}]}]}}. close2
  // ends the inner list, the farm, the list of farms, the progression and the root; the barn and
  // market cases have no inner list and bring their own ending.
  const std::string farm = R"({"progression":{"farmsData":[)";
  const std::string field = farm + R"({"farmFieldsData":[)";
  const std::string timed = farm + R"({"timedResourceFieldsData":[)";
  const std::string close2 = "]}]}}";
  struct Case {
    std::string stored;
    std::string pointer;  // into the container as written back
    json read;
    bool noted = true;    // read differently from the file
  };
  const std::string fieldLevel = "/progression/farmsData/0/farmFieldsData/0/upgradeLevel";
  const std::string timedAt = "/progression/farmsData/0/timedResourceFieldsData/0/";
  // Several values lie outside the integer type and not just outside the range. 2147483648 is one
  // past a 32-bit int, and 18446744073709551615 would turn into -1 if cast to a signed type and
  // then read as level 1 instead of 800. The range has to be applied before the value is narrowed.
  const std::vector<Case> cases = {
      {field + R"({"upgradeLevel":2147483648})" + close2, fieldLevel, 800},
      {field + R"({"upgradeLevel":-2147483648})" + close2, fieldLevel, 1},
      {field + R"({"upgradeLevel":18446744073709551615})" + close2, fieldLevel, 800},
      {field + R"({"upgradeLevel":0})" + close2, fieldLevel, 1},
      {field + R"({"upgradeLevel":801})" + close2, fieldLevel, 800},
      {field + R"({"currentStock":-0.5})" + close2, "/progression/farmsData/0/farmFieldsData/0/currentStock", 0.0},
      {field + R"({"numberOfPlotUnlocked":-1})" + close2, "/progression/farmsData/0/farmFieldsData/0/numberOfPlotUnlocked", 0},
      {timed + R"({"numberOfRecipeAutomatized":-1})" + close2, timedAt + "numberOfRecipeAutomatized", 0},
      {timed + R"({"numberOfRecipeAutomatized":4})" + close2, timedAt + "numberOfRecipeAutomatized", 3},
      {timed + R"({"upgradeLevel":801})" + close2, timedAt + "upgradeLevel", 800},
      {timed + R"({"recipesInPreparationData":[{"startDate":-9223372036854775808}]})" + close2,
       timedAt + "recipesInPreparationData/0/startDate", 0},
      {timed + R"({"recipesInPreparationData":[{"startDate":3155378976000000000}]})" + close2,
       timedAt + "recipesInPreparationData/0/startDate", save_schema::DateTicks.max},
      {timed + R"({"recipesInPreparationData":[null,null,null,{"isWorking":true}]})" + close2,
       timedAt + "recipesInPreparationData/2", nullptr},
      {farm + R"({"barnData":{"upgradeLevel":2401}}]}})", "/progression/farmsData/0/barnData/upgradeLevel", 2400},
      {farm + R"({"barnData":{"load":-1}}]}})", "/progression/farmsData/0/barnData/load", 0.0},
      {farm + R"({"sellersData":{"upgradeLevel":-2147483648}}]}})", "/progression/farmsData/0/sellersData/upgradeLevel", 1},
      {R"({"progression":{"money":-1}})", "/progression/money", 0.0},
      {R"({"progression":{"money":-1e-300}})", "/progression/money", 0.0},
      // A farm index is kept: one this version does not have loads no farm.
      {R"({"progression":{"currentFarmIndex":-1}})", "/progression/currentFarmIndex", -1, false},
      {R"({"progression":{"currentFarmIndex":70}})", "/progression/currentFarmIndex", 70, false},
      {R"({"progression":{"currentFarmIndex":99999999999}})", "/progression/currentFarmIndex", 2147483647},
      {R"({"progression":{"onBoardingStep":-1}})", "/progression/onBoardingStep", 0},
      {R"({"progression":{"savedDateTime":-9223372036854775808}})", "/progression/savedDateTime", 0},
      {R"({"progression":{"savedDateTime":18446744073709551615}})", "/progression/savedDateTime",
       save_schema::DateTicks.max},
      {R"({"appVersion":")" + std::string(100, 'v') + "\"}", "/appVersion", ""},
      {R"({"progression":{"pendingOfflineReward":{"amount":-5}}})", "/progression/pendingOfflineReward/amount", 0.0},
      {R"({"progression":{"pendingOfflineReward":{"secondsAway":-1}}})",
       "/progression/pendingOfflineReward/secondsAway", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<std::string> noted;
    const SaveContainer read = SaveContainerFromJson(json::parse(c.stored), &noted);
    // The value is looked up in the container as written back, so it is what the next save would
    // store. at() throws when the path is missing, so a dropped record fails the case too.
    EXPECT_EQ(json(ToJson(read)).at(json::json_pointer(c.pointer)), c.read);
    EXPECT_EQ(noted.size(), c.noted ? 1u : 0u) << "each change is noted";
  }
  // These are refused as a whole instead of corrected. A level of 1.5 lies inside the allowed
  // range, yet it is not rounded: a number of the wrong kind says that the record is not what the
  // reader takes it for.
  for (const std::string& bad : {
           field + R"({"upgradeLevel":"high"})" + close2,
           field + R"({"upgradeLevel":1.5})" + close2,
           std::string(R"({"progression":{"money":"lots"}})"),
           std::string(R"({"progression":{"currentFarmIndex":0.5}})"),
           farm + R"({"leftDateTime":"soon"}]}})",
           farm + R"({"isUnlocked":1}]}})",
           std::string(R"({"progression":{"pendingOfflineReward":[]}})"),
           std::string(R"({"progression":{"farmsData":{}}})"),
       }) {
    EXPECT_THROW(SaveContainerFromJson(json::parse(bad)), SaveFormatError) << bad;
  }
  // The ends of each range read unchanged, and nothing is noted.
  const SaveContainer late = fixtures::LateGameSave();
  // The values are set on the border: 0 for money, the last date, 3 recipes and level 1. Comparing
  // the complete document with what is read and written again shows that a border value is kept
  // and that no other field moves with it.
  auto edge = json::parse(ToJson(late).dump());
  edge["progression"]["money"] = 0.0;
  edge["progression"]["savedDateTime"] = save_schema::DateTicks.max;
  edge["progression"]["farmsData"][0]["timedResourceFieldsData"][0]["numberOfRecipeAutomatized"] = 3;
  edge["progression"]["farmsData"][0]["farmFieldsData"][2]["upgradeLevel"] = 1;
  std::vector<std::string> noted;
  EXPECT_EQ(json(ToJson(SaveContainerFromJson(edge, &noted))), edge);
  EXPECT_TRUE(noted.empty());
}

// Every one-byte change of a real save file is either refused or loads the
// very same farm: a damaged key name (isAutomapized, farmsDita) never reads
// as a missing field of another farm.
TEST(SaveContainer, NoOneByteDamageLoadsAsADifferentFarm) {
  const SaveContainer late = fixtures::LateGameSave();
  const std::string file = fixtures::SaveFileText(late);
  const std::string expected = ToJson(late).dump();
  // The check the store runs on a parsed value: a container that can be read from it makes it
  // good, and an exception makes it refused, with the message handed back as the reason.
  const engine::SaveStore::Validator validate = [](const nlohmann::ordered_json& v, std::string* why) {
    try {
      SaveContainerFromJson(json(v));
      return true;
    } catch (const std::exception& e) {
      *why = e.what();
      return false;
    }
  };
  int refused = 0;
  int same = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // The three masks stand for different damage. 0x01 turns a character into its neighbour, so
    // the digit 7 becomes 6; 0x20 switches the case of a letter; 0x80 takes an ASCII byte out of
    // ASCII. The first two can leave valid JSON with another meaning, which is the dangerous kind.
    for (const unsigned char flip : {0x01, 0x20, 0x80}) {
      std::string damaged = file;
      damaged[i] = static_cast<char>(damaged[i] ^ flip);
      nlohmann::ordered_json value;
      const auto copy = engine::SaveStore::ReadDocument(damaged, "studioSave", validate, nullptr, &value);
      // Damage to the outer key itself can leave a readable document in which studioSave is not
      // found, and that counts as refused too. A change that loads is accepted if it alters
      // nothing, as when the e of an exponent becomes E.
      if (copy.state != engine::SaveStore::FileState::Good || !copy.hasKey) {
        ++refused;
        continue;
      }
      ASSERT_EQ(ToJson(SaveContainerFromJson(json(value))).dump(), expected)
          << "byte " << i << " ^ " << int(flip) << " loads another farm: " << damaged;
      ++same;
    }
  }
  EXPECT_GT(refused, 0);
  // The named cases of the damage report, in a file written by this version.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"isAutomatized", "isAutomapized"}, {"farmsData", "farmsDita"}}) {
    std::string damaged = file;
    // Both replacements have the length of the original and differ in one letter, so the file
    // stays valid JSON of the same size. The first occurrence is changed. The copy must come back
    // as damaged: passing as a save with an absent field would give that field its default.
    damaged.replace(damaged.find(from), from.size(), to);
    const auto copy = engine::SaveStore::ReadDocument(damaged, "studioSave", validate, nullptr, nullptr);
    EXPECT_EQ(copy.state, engine::SaveStore::FileState::Damaged) << to;
  }
}

TEST(SaveContainer, AnOldSaveWithoutChecksumStillLoadsWithAWarning) {
  TempDir dir;
  WriteFile(dir.File("save.json"), fixtures::OldSaveFileText(fixtures::LateGameSave()));
  engine::Log::Capture log;
  TestWorld world(dir.Path());
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, fixtures::LateGameSave().progression.money);
  // The missing checksum is mentioned in the log but is not an error, so players coming from an
  // older save keep their farm and see no recovery.
  EXPECT_TRUE(log.ContainsPart("no checksum"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// --- unwritable, unreadable and odd files --------------------------------------------------------

// A damaged default file with a good backup, on a disk that refuses every
// write: the backup loads at every start and both files stay as they are;
// once the disk takes writes again the damaged file is kept aside.
TEST(SaveManager, TheBackupIsKeptAndLoadedUnderAFullOrReadOnlyDisk) {
  for (const int err : {ENOSPC, EROFS}) {
    SCOPED_TRACE(err);
    TempDir dir;
    const std::string damaged = "{\"studioSave\": {\"progr";
    const std::string backup = fixtures::SaveFileText(fixtures::LateGameSave(77));
    WriteFile(dir.File("save.json"), damaged);
    WriteFile(dir.File("save.json.bak"), backup);
    {
      engine::files::ScopedFaults full({.write = err, .rename = err, .read = 0, .readPath = {}});
      // Two runs, because the first could load the backup and still spoil it for the second. Each
      // run pauses and quits, which are both chances to save. Each world is also gone before the
      // next one starts, as a game that finds the folder taken plays without saving.
      for (int run = 0; run < 2; ++run) {
        engine::Log::Capture log;
        TestWorld world(dir.Path());
        EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 77.0);
        EXPECT_TRUE(log.Contains("Error while loading save data: backup save loaded"));
        world.Wait(1);
        world.Sim().Pause();
        world.Sim().Quit();
      }
    }
    EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json")), damaged);
    EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json.bak")), backup);
    {
      engine::Log::Capture log;
      TestWorld world(dir.Path());
      world.Wait(1);
      // The faults are over, so this pause is the first save that can reach the disk. The damaged
      // text has to be moved aside before the good save takes its place, or it would be lost.
      world.Sim().Pause();
      EXPECT_TRUE(log.ContainsPart("kept as " + dir.File("save.json.damaged")));
    }
    EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json.damaged")), damaged);
    EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json.bak")), *engine::files::ReadAll(dir.File("save.json")))
        << "the backup holds the good save that replaced the damaged file";
    TestWorld world(dir.Path());
    EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 77.0);
    // Money alone could come from another container set to 77. The barn level shows that the full
    // late-game farm survived the failed runs and the repair.
    EXPECT_EQ(SaveManager::SaveContainer()->progression.farmsData.at(0).barnData.upgradeLevel, 2400);
  }
}

TEST(SaveManager, AMissingDefaultFileLoadsTheBackupAndTheNextSaveWritesBoth) {
  TempDir dir;
  const std::string backup = fixtures::SaveFileText(fixtures::LateGameSave(77));
  WriteFile(dir.File("save.json.bak"), backup);
  TestWorld world(dir.Path());
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 77.0);
  world.Wait(1);
  // The pause writes the default file that was missing. The backup is rewritten with it, so both
  // hold this save and the old backup text is no longer needed.
  world.Sim().Pause();
  EXPECT_EQ(ReadFile(dir.File("save.json"))["studioSave"]["progression"]["money"], 77.0);
  EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json.bak")), *engine::files::ReadAll(dir.File("save.json")));
}

// A save that is there but cannot be read (permissions) is never replaced
// by a new game: the run plays without saving and says so.
TEST(SaveManager, AnUnreadableSaveIsNeverOverwritten) {
  TempDir dir;
  const std::string stored = fixtures::SaveFileText(fixtures::LateGameSave());
  WriteFile(dir.File("save.json"), stored);
  {
    // The fault names the one path, so other files in the folder still read normally. Its scope
    // ends before the checks below, which read the same file.
    engine::files::ScopedFaults denied({.write = 0, .rename = 0, .read = EACCES, .readPath = dir.File("save.json")});
    engine::Log::Capture log;
    TestWorld world(dir.Path());
    EXPECT_TRUE(log.Contains("Error while loading save data: save cannot be read, playing without saving"));
    EXPECT_TRUE(HasBacklogEvent("Error:Save:SaveUnreadable"));
    // The run plays on a new container, which is what makes a save dangerous here: it would put 10
    // coins over the stored farm. Pause and quit are the moments that must write nothing, and the
    // missing backup shows that no copy was made either.
    EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 10.0);
    world.Wait(1);
    world.Sim().Pause();
    world.Sim().Resume();
    world.Sim().Quit();
  }
  EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json")), stored);
  EXPECT_FALSE(std::filesystem::exists(dir.File("save.json.bak")));
  TestWorld world(dir.Path());
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, fixtures::LateGameSave().progression.money);
}

TEST(SaveManager, ASecondGameOnTheFolderPlaysWithoutSaving) {
  TempDir dir;
  const std::string stored = fixtures::SaveFileText(fixtures::LateGameSave());
  WriteFile(dir.File("save.json"), stored);
  // The lock is taken before the game starts and is declared before the world, so it is released
  // after the world is gone. The game can still read the stored farm, and it is the writing that
  // is held back.
  engine::files::FolderLock otherGame(dir.Path());
  ASSERT_EQ(otherGame.GetState(), engine::files::FolderLock::State::Held);
  engine::Log::Capture log;
  TestWorld world(dir.Path());
  EXPECT_TRUE(log.ContainsPart("another game is running on the data folder " + dir.Path()));
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, fixtures::LateGameSave().progression.money);
  world.Wait(1);
  world.Sim().Pause();
  world.Sim().Quit();
  EXPECT_EQ(*engine::files::ReadAll(dir.File("save.json")), stored);
}

TEST(SaveManager, AnUnknownKeyNestedFarTooDeepNeitherLoadsNorCrashesASave) {
  TempDir dir;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The text without a checksum is used on purpose. In a file with one, the added key could be
  // refused for a checksum that no longer matches, and the test would say nothing about the depth.
  std::string text = fixtures::OldSaveFileText(fixtures::LateGameSave(5));
  // The key goes in beside progression, inside the saved container, with 100000 nested lists as
  // its value. The file holds money 5 and the backup 77, so the loaded amount tells which of the
  // two was taken.
  text.insert(text.find("\"progression\""), "\"extra\":" + deep + ",");
  WriteFile(dir.File("save.json"), text);
  WriteFile(dir.File("save.json.bak"), fixtures::SaveFileText(fixtures::LateGameSave(77)));
  TestWorld world(dir.Path());
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 77.0);
  world.Wait(1);
  // Two pauses save twice: the first over the file with the deep value, the second over the file
  // the first one wrote. Code that walks the nested lists by recursion could run out of stack here
  // even after the load had gone well.
  world.Sim().Pause();
  world.Sim().Resume();
  world.Sim().Pause();
  EXPECT_EQ(ReadFile(dir.File("save.json"))["studioSave"]["progression"]["money"], 77.0);
}
