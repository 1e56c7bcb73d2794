// Sections:
//   helpers
//   the line's format
//   refusals
//   the command line and the game

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "apps/sim/save_transfer_cli.h"
#include "engine/storage/file_util.h"
#include "engine/app/clipboard.h"
#include "engine/storage/checksum.h"
#include "fixtures/saves.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_settings_panel.h"
#include "engine/ui/text.h"
#include "game/content/farm_design.h"
#include "fixtures/test_world.h"
#include "game/save/save_manager.h"
#include "game/save/save_transfer.h"

using fixtures::TempDir;
using namespace std::string_view_literals;

// --- helpers ------------------------------------------------------------------------------------
namespace {

// Drives the export and import of a saved farm as a single line of text, both through the command
// line's entry point, called in-process, and through a running game. The lower tests cover the
// packing and base64 layers alone; the rest write a save file into a temporary folder, run an
// import or export on it, and compare exit status, message text and the files byte for byte.
// SaveManager's container is shared static state, so the tests that read it first start a game on
// the folder under test. Where one test starts several games on one folder, they run in turn, and
// what passes between them is what was written to disk.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the command in-process and collects its status and both output streams. The argv entries
// point into name and the strings of args, which is why args is taken by value (data() must be
// writable) and must not grow or be reassigned once the pointers are collected. The program name
// takes slot 0, so {"--export"} arrives with an argc of 2. No null entry follows the last
// argument.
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
// Binary mode keeps "\n" and "\r\n" as given on every platform, which the byte-for-byte
// comparisons rely on. The stream is a temporary, so the file is flushed and closed before the
// next statement runs.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

// --- the line's format ---------------------------------------------------------------------------
TEST(SaveTransfer, PackAndBase64RoundTripAnyBytesAndRefuseDamage) {
  // The fixed seed gives the same bytes on each run, so a size that fails once fails again.
  std::mt19937 rng(7);
  for (const std::size_t size : {0u, 1u, 2u, 3u, 4u, 130u, 131u, 132u, 70000u}) {
    std::string data(size, '\0');
    // The 70000-byte case draws from just four values, which makes repeats frequent and gives the
    // packer copies to find; the small sizes use the full byte range and are mostly literals.
    for (auto& c : data) c = static_cast<char>(rng() % (size > 1000 ? 4 : 256));  // long runs too
    const std::string packed = save_text::Pack(data);
    EXPECT_EQ(save_text::Unpack(packed, 1 << 20), data) << size;
    EXPECT_EQ(save_text::Base64UrlDecode(save_text::Base64UrlEncode(data)), data) << size;
  }
  // The sv suffix keeps the zero bytes inside these literals, where a plain C string would end at
  // the first one. The splits such as "\x05" "ab" matter too: a and b are hex digits, so joined up
  // they would be read as part of the escape.
  EXPECT_FALSE(save_text::Unpack("\x80\x00\x00"sv, 100)) << "a copy from before the start";
  EXPECT_FALSE(save_text::Unpack("\x05" "ab"sv, 100)) << "literals past the end";
  EXPECT_FALSE(save_text::Unpack("\x00" "a\xff\x00\x00\xff\x00\x00"sv, 100)) << "past the cap";
  EXPECT_FALSE(save_text::Base64UrlDecode("ab=c"));
  // Five characters leave one over after a group of four, and its 6 bits can't make a byte.
  EXPECT_FALSE(save_text::Base64UrlDecode("abcde"));
  // Q is 16 and R is 17, so "QR" holds the bits 010000 010001: the first eight are 65, 'A', and
  // the last four are 0001. "QQ" gives the same byte with those four bits zero, and is the one
  // accepted spelling.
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
  // Drops the last character; the next check proves that it was the newline.
  const std::string line = exported.out.substr(0, exported.out.size() - 1);
  EXPECT_EQ(exported.out.back(), '\n');
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(line.rfind("FL1:", 0), 0u);
  // Base64 turns 3 bytes into 4 characters, so the packing has to win back that third, the prefix
  // and the checksum before the line is shorter than the plain JSON.
  EXPECT_LT(line.size(), ToJson(late).dump().size()) << "packed";

  const CliRun imported = Transfer({"--import", line, "--data-dir", to.Path()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(FileText(to.File("save.json")), fixtures::SaveFileText(late));
  // The backup holds the imported farm as well, not the replaced one. The replaced farm goes to
  // BeforeImportFile, wrapped in a "studioSave" object, as the next check reads it.
  EXPECT_EQ(FileText(to.File("save.json.bak")), fixtures::SaveFileText(late));
  EXPECT_EQ(SaveContainerFromJson(nlohmann::json::parse(FileText(to.File(SaveManager::BeforeImportFile)))["studioSave"])
                .progression.money,
            fixtures::LateGameSave(5).progression.money)
      << "the farm it replaced is kept";
  // Exporting from the target folder gives the identical line, so the import added nothing of its
  // own, such as a new time stamp.
  EXPECT_EQ(Transfer({"--export", "--data-dir", to.Path()}).out, exported.out);

  // From a file and from standard input, as a paste would give it.
  TempDir third;
  // The exported text already ends in a newline, so the file has two leading spaces and then
  // "\n\r\n" after the line; the import has to trim both ends.
  WriteFile(third.File("line.txt"), "  " + exported.out + "\r\n");
  EXPECT_EQ(Transfer({"--import", third.File("line.txt"), "--data-dir", third.Path()}).status, 0);
  EXPECT_EQ(Transfer({"--import", "-", "--data-dir", third.Path()}, exported.out).status, 0);
  EXPECT_EQ(FileText(third.File("save.json")), fixtures::SaveFileText(late));
}

// --- refusals ------------------------------------------------------------------------------------
// Every one-character change of an exported line is refused with a message,
// or (a copy in the packing that points at the same bytes from another
// distance) unpacks to the very same farm: never to another one. The saved
// game is left exactly as it was.
TEST(SaveTransfer, AChangedOrForeignLineIsRefusedAndChangesNothing) {
  const SaveContainer late = fixtures::LateGameSave();
  const std::string line = ExportSaveText(late);
  ASSERT_TRUE(DecodeSaveText(line));
  const std::string expected = ToJson(late).dump();
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_:!";
  int tried = 0;
  int refused = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Two replacements per position, picked by stepping through the 66 characters at different
    // strides. At position 0 they are 'A' and 'F'; 'F' is already the first character of "FL1:",
    // so it is skipped. The two picks never coincide: that would need 6i + 5 to be a multiple of
    // 66, and it is always odd.
    for (const char c : {alphabet[(i * 7) % alphabet.size()], alphabet[(i * 13 + 5) % alphabet.size()]}) {
      if (c == line[i]) continue;
      std::string changed = line;
      changed[i] = c;
      std::string why;
      ++tried;
      if (const auto read = DecodeSaveText(changed, &why)) {
        EXPECT_EQ(ToJson(*read).dump(), expected) << "position " << i << " -> " << c << " reads another farm";
        continue;
      }
      EXPECT_FALSE(why.empty());
      ++refused;
    }
  }
  EXPECT_GT(tried, static_cast<int>(line.size()));
  // Integer arithmetic: with 1000 tries, more than 990 must be refused. The remainder leaves room
  // for changes that still unpack to the same farm.
  EXPECT_GT(refused, tried * 99 / 100);

  TempDir dir;
  const std::string stored = fixtures::SaveFileText(fixtures::LateGameSave(5));
  WriteFile(dir.File("save.json"), stored);
  std::string oneOff = line;
  // Swapping to 'B' when the character is already 'A' guarantees that the line really differs.
  oneOff[line.size() / 2] = oneOff[line.size() / 2] == 'A' ? 'B' : 'A';
  struct Case {
    std::string text;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {oneOff, "damaged"},
           {line.substr(0, line.size() - 1), "damaged"},
           {"FL2:" + line.substr(4), "another version"},
           {R"({"studioSave":{}})", "This is not a Fieldline farm: this is JSON text"},
           {"", "empty"},
           {"FL1:" + save_text::Base64UrlEncode(std::string(4, '\0') + save_text::Pack("{}")), "damaged"},
       }) {
    const CliRun r = Transfer({"--import", "-", "--data-dir", dir.Path()}, c.text);
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A line that decodes but holds a farm this version does not have.
  for (const int index : {-1, static_cast<int>(content::LoadShippedGame().farms.size()), 70}) {
    SaveContainer newer = late;
    // Farm indexes start at 0, so the number of shipped farms is the first index past the last
    // one. A negative index gets the same message as one too high.
    newer.progression.currentFarmIndex = index;
    const CliRun refused = Transfer({"--import", ExportSaveText(newer), "--data-dir", dir.Path()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("saved by a newer Fieldline"), std::string::npos) << refused.err;
  }
  EXPECT_EQ(FileText(dir.File("save.json")), stored);
  // The folder never had a backup, so finding none shows that no refused import got as far as
  // writing one.
  EXPECT_FALSE(std::filesystem::exists(dir.File("save.json.bak")));
}

// Whatever is not an exported farm is refused before it is read as one, by
// the command line and in the game alike, with the reason named; the farm
// and its files stay as they were, byte for byte.
TEST(SaveTransfer, AnythingButASavedFarmIsRefusedNamingWhyAndNoByteChanges) {
  const SaveContainer late = fixtures::LateGameSave();
  const std::string line = ExportSaveText(late);
  // Builds a line whose checksum is right for whatever JSON it is given, so a refusal has to come
  // from the contents and not from damage. The CRC is taken over the unpacked JSON and stored in
  // four bytes, highest first: 0x12345678 becomes 12 34 56 78, followed by the packed text.
  const auto packedLine = [](const std::string& json) {
    const std::uint32_t crc = engine::Crc32(json);
    std::string payload;
    for (int s = 24; s >= 0; s -= 8) payload += static_cast<char>((crc >> s) & 0xFF);
    return std::string(SaveTextPrefix) + save_text::Base64UrlEncode(payload + save_text::Pack(json));
  };
  SaveContainer newer = late;
  newer.progression.currentFarmIndex = static_cast<int>(content::LoadShippedGame().farms.size());
  std::string otherAlphabet = line;
  // Positions 10 and 11 lie past the four-character prefix, so the line still starts like an
  // exported farm and is refused for its alphabet.
  otherAlphabet[10] = '+';
  otherAlphabet[11] = '/';
  const std::string huge(100u << 20, 'A');
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"an empty object with a good checksum", packedLine("{}"), "This is not a Fieldline farm: the line holds no saved farm"},
      {"a farm's progression alone", packedLine(R"({"progression":{"money":5}})"), "holds no saved farm"},
      {"plain words", "my farm, please", "This is not a Fieldline farm: an exported farm is one line that starts with FL1:"},
      {"a pasted save file", fixtures::SaveFileText(late), "This is not a Fieldline farm: this is JSON text"},
      {"the +/ base64 alphabet", otherAlphabet, "This is not a Fieldline farm: it holds '+', '/' or '='"},
      {"100 MB", huge, "This is not a Fieldline farm: the text is 100 MB, far longer than an exported farm"},
      {"a farm past the shipped farms", ExportSaveText(newer), "This farm was saved by a newer Fieldline"},
  };
  TempDir dir;
  WriteFile(dir.File("save.json"), fixtures::SaveFileText(fixtures::LateGameSave(5)));
  // The save and its backup hold different farms, so a refused import that copied one over the
  // other would show up.
  WriteFile(dir.File("save.json.bak"), fixtures::SaveFileText(fixtures::LateGameSave(4)));
  const std::string stored = FileText(dir.File("save.json"));
  const std::string backup = FileText(dir.File("save.json.bak"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = Transfer({"--import", "-", "--data-dir", dir.Path()}, c.text);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(FileText(dir.File("save.json")), stored);
    EXPECT_EQ(FileText(dir.File("save.json.bak")), backup);
  }
  // A file too long is refused before it is read.
  WriteFile(dir.File("huge.txt"), huge);
  const CliRun fromFile = Transfer({"--import", dir.File("huge.txt"), "--data-dir", dir.Path()});
  EXPECT_EQ(fromFile.status, 2);
  EXPECT_NE(fromFile.err.find("This is not a Fieldline farm: " + dir.File("huge.txt") + " is over 8 MB"),
            std::string::npos)
      << fromFile.err;

  // In the game, the panel's import refuses them the same way.
  {
    fixtures::TestWorld world(dir.Path());
    world.Wait(2.0);
    // Taken after the wait, because the running game may change the container. No frames run in
    // the loop below, so a difference there can only come from the import call. The file checks
    // compare with text read before the game started, so they also need these two seconds to pass
    // without a save.
    const std::string played = ToJson(*SaveManager::SaveContainer()).dump();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string message;
      EXPECT_FALSE(SaveManager::ImportSaveText(c.text, &message));
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(ToJson(*SaveManager::SaveContainer()).dump(), played) << "the farm being played is unchanged";
      EXPECT_EQ(FileText(dir.File("save.json")), stored);
      EXPECT_EQ(FileText(dir.File("save.json.bak")), backup);
    }
  }
}

// A farm with nothing bought replaces the saved one only when the player
// says so: --yes on the command line, a second Import in the panel.
TEST(SaveTransfer, AFarmWithNothingBoughtImportsOnlyOnceConfirmed) {
  SaveContainer fresh;
  fresh.progression.farmsData.resize(1);
  fresh.progression.farmsData[0].farmFieldsData.resize(3);
  // Checks both sides of the premise: fields that exist but hold default values don't count as
  // purchases, while the late-game farm does.
  ASSERT_FALSE(HasPurchases(fresh));
  ASSERT_TRUE(HasPurchases(fixtures::LateGameSave()));
  const std::string line = ExportSaveText(fresh);

  TempDir dir;
  WriteFile(dir.File("save.json"), fixtures::SaveFileText(fixtures::LateGameSave(5)));
  const std::string stored = FileText(dir.File("save.json"));
  const CliRun asked = Transfer({"--import", line, "--data-dir", dir.Path()});
  EXPECT_EQ(asked.status, 2);
  EXPECT_NE(asked.err.find("nothing bought"), std::string::npos) << asked.err;
  EXPECT_NE(asked.err.find("--yes"), std::string::npos) << asked.err;
  EXPECT_EQ(FileText(dir.File("save.json")), stored);
  EXPECT_EQ(Transfer({"--import", line, "--yes", "--data-dir", dir.Path()}).status, 0);
  EXPECT_NE(FileText(dir.File("save.json")), stored);
  EXPECT_EQ(Transfer({"--export", "--yes", "--data-dir", dir.Path()}).status, 2) << "--yes goes with --import";

  // A second folder, because the confirmed import above has already replaced the farm in the
  // first.
  TempDir inGame;
  WriteFile(inGame.File("save.json"), fixtures::SaveFileText(fixtures::LateGameSave(5)));
  sim::SimOptions o;
  o.dataDir = inGame.Path();
  o.clock = fixtures::TestWorld::StartDate();
  sim::Sim game(std::move(o), fixtures::SmallGame());
  game.Wait(2.0);
  UISettingsPanel* panel = UIManager::Instance()->settingsPanel;
  ASSERT_NE(panel, nullptr);
  panel->Show();
  engine::Engine& engine = game.GetEngine();
  engine.GetClipboard().SetText(line);
  panel->OnClick_Import();
  EXPECT_EQ(panel->messageText->GetText(), UISettingsPanel::kConfirmNoPurchases);
  EXPECT_FALSE(engine.AppState().reloadRequested);
  EXPECT_EQ(SaveManager::SaveContainer()->progression.money, 5.0) << "nothing replaced yet";
  // The clipboard still holds the same line, so this second click is the confirmation. The
  // container is replaced at once, without waiting for the requested reload.
  panel->OnClick_Import();  // confirmed
  EXPECT_TRUE(engine.AppState().reloadRequested);
  EXPECT_FALSE(HasPurchases(*SaveManager::SaveContainer()));
}

// --- the command line and the game ---------------------------------------------------------------
TEST(SaveTransfer, NothingToExportOrAGameRunningIsSaidClearly) {
  TempDir dir;
  const CliRun none = Transfer({"--export", "--data-dir", dir.Path()});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("no saved game"), std::string::npos);

  WriteFile(dir.File("save.json"), fixtures::SaveFileText(fixtures::LateGameSave(5)));
  // The lock is held by this named object until the test ends, standing in for a running game in
  // the same process; as an unnamed temporary it would be released before the calls below.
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
  // Returns a copy as JSON, so a result taken from one game can still be compared after that game
  // is gone. It reads the current container, so a game must have been started first.
  const auto progression = [] {
    auto p = ToJson(*SaveManager::SaveContainer())["progression"];
    p.erase("savedDateTime");  // the stamps move on with every save
    p.erase("savedDateTimeUtc");
    return p;
  };
  nlohmann::ordered_json before;
  {
    fixtures::TestWorld world(dir.Path());
    world.Wait(1);
    // These two values are set in memory alone and mark the farm that has to come back at the end.
    SaveManager::SaveContainer()->progression.money = 321;
    SaveManager::SaveContainer()->progression.farmsData.at(0).barnData.upgradeLevel = 9;
    std::string message;
    // The prefix is right, but AAAA decodes to three bytes, fewer than the four the checksum
    // takes.
    EXPECT_FALSE(SaveManager::ImportSaveText("FL1:AAAA", &message));
    EXPECT_NE(message.find("damaged"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("save.json"))) << "nothing written";
    EXPECT_FALSE(SaveManager::HasFarmBeforeImport());

    // Has to be read before the import, which replaces the container.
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
    // The reward for time away may or may not be showing at this point; when it is, it is
    // collected before the settings are opened.
    if (world.Sim().State()["offlineReward"]["shown"].get<bool>()) {
      ASSERT_TRUE(world.Sim().Tap(fixtures::Words("offline collect"), error)) << error;
      world.Wait(1);
    }
    ASSERT_TRUE(world.Sim().Tap(fixtures::Words("settings"), error)) << error;
    world.Frames(2);
    ASSERT_TRUE(world.Sim().Tap(fixtures::Words("settings bring-back"), error)) << error;
    // The reload is only requested here. This game ends with the block, and the next one loads the
    // restored farm from the folder.
    EXPECT_TRUE(world.Sim().GetEngine().AppState().reloadRequested);
  }
  fixtures::TestWorld world(dir.Path());
  world.Wait(1);
  EXPECT_EQ(progression(), before) << "the farm from before the import, whole";
  // Bringing a farm back swaps the two, so the file now holds the imported one. The sessions in
  // between may have earned money, hence at least the imported amount rather than exactly it.
  EXPECT_GE(SaveContainerFromJson(nlohmann::json::parse(FileText(dir.File(SaveManager::BeforeImportFile)))["studioSave"])
                .progression.money,
            fixtures::LateGameSave().progression.money)
      << "the imported farm, as that session left it, is kept in turn";
}
