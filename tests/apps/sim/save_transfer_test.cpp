#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "apps/sim/save_transfer_cli.h"
#include "engine/storage/file_util.h"
#include "fixtures/saves.h"
#include "fixtures/test_world.h"
#include "game/save/save_manager.h"
#include "game/save/save_transfer.h"

using fixtures::TempDir;
using namespace std::string_view_literals;

namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun Transfer(std::vector<std::string> args, const std::string& input = "") {
  std::vector<char*> argv;
  std::string name = "fieldline-sim";
  argv.push_back(name.data());
  for (auto& a : args) argv.push_back(a.data());
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = sim::SaveTransferMain(static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {status, out.str(), err.str()};
}

std::string FileText(const std::string& path) { return engine::files::ReadAll(path).value_or("<none>"); }
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

TEST(SaveTransfer, PackAndBase64RoundTripAnyBytesAndRefuseDamage) {
  std::mt19937 rng(7);
  for (const std::size_t size : {0u, 1u, 2u, 3u, 4u, 130u, 131u, 132u, 70000u}) {
    std::string data(size, '\0');
    for (auto& c : data) c = static_cast<char>(rng() % (size > 1000 ? 4 : 256));  // long runs too
    const std::string packed = save_text::Pack(data);
    EXPECT_EQ(save_text::Unpack(packed, 1 << 20), data) << size;
    EXPECT_EQ(save_text::Base64UrlDecode(save_text::Base64UrlEncode(data)), data) << size;
  }
  EXPECT_FALSE(save_text::Unpack("\x80\x00\x00"sv, 100)) << "a copy from before the start";
  EXPECT_FALSE(save_text::Unpack("\x05" "ab"sv, 100)) << "literals past the end";
  EXPECT_FALSE(save_text::Unpack("\x00" "a\xff\x00\x00\xff\x00\x00"sv, 100)) << "past the cap";
  EXPECT_FALSE(save_text::Base64UrlDecode("ab=c"));
  EXPECT_FALSE(save_text::Base64UrlDecode("abcde"));
  EXPECT_FALSE(save_text::Base64UrlDecode("QR")) << "unused bits set: would read as 'A'";
  EXPECT_EQ(save_text::Base64UrlDecode("QQ"), "A");
}

// Export, then import into another folder, gives the same stored game; the
// folder's previous game becomes its backup.
TEST(SaveTransfer, ExportThenImportRoundTripsALateGameFarmExactly) {
  TempDir from, to;
  const SaveContainer late = fixtures::LateGameSave();
  WriteFile(from.File("save.json"), fixtures::SaveFileText(late));
  const std::string previous = fixtures::SaveFileText(fixtures::LateGameSave(5));
  WriteFile(to.File("save.json"), previous);

  const CliRun exported = Transfer({"--export", "--data-dir", from.Path()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string line = exported.out.substr(0, exported.out.size() - 1);
  EXPECT_EQ(exported.out.back(), '\n');
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(line.rfind("FL1:", 0), 0u);
  EXPECT_LT(line.size(), ToJson(late).dump().size()) << "packed";

  const CliRun imported = Transfer({"--import", line, "--data-dir", to.Path()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(FileText(to.File("save.json")), fixtures::SaveFileText(late));
  EXPECT_EQ(FileText(to.File("save.json.bak")), fixtures::SaveFileText(late));
  EXPECT_EQ(SaveContainerFromJson(nlohmann::json::parse(FileText(to.File(SaveManager::BeforeImportFile)))["studioSave"])
                .progression.money,
            fixtures::LateGameSave(5).progression.money)
      << "the farm it replaced is kept";
  EXPECT_EQ(Transfer({"--export", "--data-dir", to.Path()}).out, exported.out);

  // From a file and from standard input, as a paste would give it.
  TempDir third;
  WriteFile(third.File("line.txt"), "  " + exported.out + "\r\n");
  EXPECT_EQ(Transfer({"--import", third.File("line.txt"), "--data-dir", third.Path()}).status, 0);
  EXPECT_EQ(Transfer({"--import", "-", "--data-dir", third.Path()}, exported.out).status, 0);
  EXPECT_EQ(FileText(third.File("save.json")), fixtures::SaveFileText(late));
}

// Every one-character change of an exported line is refused with a message
// and the saved game is left exactly as it was.
TEST(SaveTransfer, AChangedOrForeignLineIsRefusedAndChangesNothing) {
  const SaveContainer late = fixtures::LateGameSave();
  const std::string line = ExportSaveText(late);
  ASSERT_TRUE(DecodeSaveText(line));
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_:!";
  int tried = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    for (const char c : {alphabet[(i * 7) % alphabet.size()], alphabet[(i * 13 + 5) % alphabet.size()]}) {
      if (c == line[i]) continue;
      std::string changed = line;
      changed[i] = c;
      std::string why;
      EXPECT_FALSE(DecodeSaveText(changed, &why)) << "position " << i << " -> " << c;
      EXPECT_FALSE(why.empty());
      ++tried;
    }
  }
  EXPECT_GT(tried, static_cast<int>(line.size()));

  TempDir dir;
  const std::string stored = fixtures::SaveFileText(fixtures::LateGameSave(5));
  WriteFile(dir.File("save.json"), stored);
  std::string oneOff = line;
  oneOff[line.size() / 2] = oneOff[line.size() / 2] == 'A' ? 'B' : 'A';
  struct Case {
    std::string text;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {oneOff, "damaged"},
           {line.substr(0, line.size() - 1), "damaged"},
           {"FL2:" + line.substr(4), "another version"},
           {R"({"studioSave":{}})", "not an exported Fieldline saved game"},
           {"", "empty"},
           {"FL1:" + save_text::Base64UrlEncode(std::string(4, '\0') + save_text::Pack("{}")), "damaged"},
       }) {
    const CliRun r = Transfer({"--import", "-", "--data-dir", dir.Path()}, c.text);
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A line that decodes but holds a refused value (a level of 2^31).
  SaveContainer bad = late;
  bad.progression.farmsData[0].farmFieldsData[0].upgradeLevel = 801;
  const CliRun refused = Transfer({"--import", ExportSaveText(bad), "--data-dir", dir.Path()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("upgradeLevel"), std::string::npos) << refused.err;
  EXPECT_EQ(FileText(dir.File("save.json")), stored);
  EXPECT_FALSE(std::filesystem::exists(dir.File("save.json.bak")));
}

TEST(SaveTransfer, NothingToExportOrAGameRunningIsSaidClearly) {
  TempDir dir;
  const CliRun none = Transfer({"--export", "--data-dir", dir.Path()});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("no saved game"), std::string::npos);

  WriteFile(dir.File("save.json"), fixtures::SaveFileText(fixtures::LateGameSave(5)));
  engine::files::FolderLock running(dir.Path());
  EXPECT_EQ(Transfer({"--export", "--data-dir", dir.Path()}).status, 0) << "reading needs no lock";
  const CliRun busy = Transfer({"--import", ExportSaveText(fixtures::LateGameSave()), "--data-dir", dir.Path()});
  EXPECT_EQ(busy.status, 2);
  EXPECT_NE(busy.err.find("another game is running"), std::string::npos) << busy.err;
  EXPECT_EQ(Transfer({"--export", "--import", "x"}).status, 2);
}

// In a running game: the panel's import keeps the game being played in a
// file of its own, writes the imported one (and its backup) and hands it
// over as the container. Any number of saves later, the settings panel
// brings the farm from before the import back whole.
TEST(SaveTransfer, ImportThenASessionThenBringBackReturnsTheFarmFromBefore) {
  TempDir dir;
  const auto progression = [] {
    auto p = ToJson(*SaveManager::SaveContainer())["progression"];
    p.erase("savedDateTime");  // the stamp moves on with every save
    return p;
  };
  nlohmann::ordered_json before;
  {
    fixtures::TestWorld world(dir.Path());
    world.Wait(1);
    SaveManager::SaveContainer()->progression.money = 321;
    SaveManager::SaveContainer()->progression.farmsData.at(0).barnData.upgradeLevel = 9;
    std::string message;
    EXPECT_FALSE(SaveManager::ImportSaveText("FL1:AAAA", &message));
    EXPECT_NE(message.find("damaged"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("save.json"))) << "nothing written";
    EXPECT_FALSE(SaveManager::HasFarmBeforeImport());

    before = progression();
    const SaveContainer late = fixtures::LateGameSave();
    ASSERT_TRUE(SaveManager::ImportSaveText(ExportSaveText(late), &message)) << message;
    EXPECT_EQ(SaveManager::SaveContainer()->progression.money, late.progression.money);
    EXPECT_FALSE(SaveManager::SaveContainer()->isFirstLaunch);
    EXPECT_EQ(FileText(dir.File("save.json")), fixtures::SaveFileText(late));
    EXPECT_EQ(FileText(dir.File("save.json.bak")), fixtures::SaveFileText(late));
    world.Sim().Quit();
  }
  {
    // One session on the imported farm: saves of every kind.
    fixtures::TestWorld world(dir.Path());
    world.Wait(70);
    world.Sim().Pause();
    world.Sim().Resume();
    world.Sim().Quit();
  }
  {
    fixtures::TestWorld world(dir.Path());
    world.Wait(2);
    std::string error;
    if (world.Sim().State()["offlineReward"]["shown"].get<bool>()) {
      ASSERT_TRUE(world.Sim().Tap(fixtures::Words("offline collect"), error)) << error;
      world.Wait(1);
    }
    ASSERT_TRUE(world.Sim().Tap(fixtures::Words("settings"), error)) << error;
    world.Frames(2);
    ASSERT_TRUE(world.Sim().Tap(fixtures::Words("settings bring-back"), error)) << error;
    EXPECT_TRUE(world.Sim().GetEngine().AppState().reloadRequested);
  }
  fixtures::TestWorld world(dir.Path());
  world.Wait(1);
  EXPECT_EQ(progression(), before) << "the farm from before the import, whole";
  EXPECT_GE(SaveContainerFromJson(nlohmann::json::parse(FileText(dir.File(SaveManager::BeforeImportFile)))["studioSave"])
                .progression.money,
            fixtures::LateGameSave().progression.money)
      << "the imported farm, as that session left it, is kept in turn";
}
