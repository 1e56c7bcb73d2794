// Sections:
//   fixture
//   saving
//   damage and recovery
//   bounded JSON
//   preferences

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/app/log.h"
#include "engine/storage/bounded_json.h"
#include "engine/storage/checksum.h"
#include "engine/storage/file_util.h"
#include "engine/storage/preferences.h"
#include "engine/storage/save_store.h"

using namespace engine;
namespace fs = std::filesystem;
using nlohmann::ordered_json;

// --- fixture -------------------------------------------------------------------------------------
namespace {
// The stream is a temporary, so it is flushed and closed before the next statement runs, and an
// existing file is replaced whole. A failed write is not reported here; it shows up later as a
// wrong load or text.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
// A stored document as a previous run leaves it.
std::string Stored(int a) { return SaveStore::Serialize(ordered_json{{"k", {{"a", a}}}}); }

// Gives each test an empty folder of its own and removes it afterwards. The tests share no files,
// so a test may leave locks, pipes or damaged copies behind.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs on one machine apart, and the test name keeps tests of one run
    // apart. For a parameterized test gtest's name contains a slash, as in "Name/Truncated", so
    // the folder is two levels deep and needs create_directories.
    dir = fs::temp_directory_path() / ("fieldline-storage-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run may have left a folder of the same name, since process ids are used again.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A missing or refused file gives a fixed text instead of an empty optional, so a comparison
  // fails with readable output. Two unreadable files would compare equal, which is why the tests
  // compare each copy with a known text and not with the other copy.
  static std::string Read(const fs::path& p) { return files::ReadAll(p.string()).value_or("<unreadable>"); }
  std::string File(const char* name) const { return (dir / name).string(); }
  // Gives full paths, in the unspecified order of the directory iterator. Callers therefore check
  // only the count, or a list of one entry.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().find(".tmp.") != std::string::npos) names.push_back(e.path().string());
    }
    return names;
  }
  fs::path dir;
};
}  // namespace

// --- saving --------------------------------------------------------------------------------------
// After every save the backup holds that same save (a damaged default file
// then costs nothing), from the first save of a new game on, in two fsyncs.
TEST_F(StorageTest, EverySaveWritesTheBackupWithTheSameSaveInTwoFsyncs) {
  {
    // The inner block ends this store before the folder is opened again, so what is loaded
    // afterwards can only come from the disk.
    SaveStore store(dir.string());
    EXPECT_EQ(store.Load("k").source, SaveStore::Source::None);
    for (int i = 1; i <= 2; ++i) {
      // The counter keeps running from save to save, so only the difference around one call says
      // what that save cost.
      const auto before = files::FsyncCount();
      ASSERT_TRUE(store.Save("k", ordered_json{{"a", i}}));
      EXPECT_EQ(files::FsyncCount() - before, 2u) << "the file and the folder";
      EXPECT_EQ(Read(store.DefaultFilePath()), store.LastSavedText());
      EXPECT_EQ(Read(store.BackupFilePath()), store.LastSavedText());
    }
    // One spare temporary may stay behind while the store lives; more than one would mean that
    // saves pile them up.
    EXPECT_TRUE(Temporaries().size() <= 1u);
  }
  SaveStore again(dir.string());
  const auto loaded = again.Load("k");
  EXPECT_EQ(loaded.source, SaveStore::Source::Default);
  EXPECT_EQ(loaded.value["a"], 2);
  // Shows that Save itself added the checksum, as the value passed in had none.
  EXPECT_FALSE(loaded.checksumMissing);
}

// From the third save on the folder holds the same three files: the one
// the save wrote over in place becomes the default file, the old default is
// written over and becomes the backup, and the old backup the next save's
// temporary, so no file is made or deleted per save. A save that fails
// changes neither copy.
TEST_F(StorageTest, RepeatedSavesWriteOverOneTemporaryAndSwapNames) {
  // An inode number stays with a file when it is renamed, so equal sets before and after a save
  // mean that the same files were used again under swapped names. The lock file is left out
  // because it takes no part in the swap.
  auto inodes = [&] {
    std::set<ino_t> set;
    for (const auto& e : fs::directory_iterator(dir)) {
      struct stat st {};
      if (e.path().filename() != "save.lock" && ::stat(e.path().c_str(), &st) == 0) set.insert(st.st_ino);
    }
    return set;
  };
  {
    SaveStore store(dir.string());
    store.Load("k");
    std::string previous;
    std::set<ino_t> files3;
    for (int i = 1; i <= 6; ++i) {
      SCOPED_TRACE(i);
      const auto fsyncs = files::FsyncCount();
      // The padding grows from 700 to 4200 characters, so each text is longer than whatever an
      // earlier save left in the file being written over.
      ASSERT_TRUE(store.Save("k", ordered_json{{"a", i}, {"pad", std::string(static_cast<std::size_t>(i * 700), 'x')}}));
      EXPECT_EQ(files::FsyncCount() - fsyncs, 2u);
      EXPECT_EQ(Read(store.DefaultFilePath()), store.LastSavedText());
      EXPECT_EQ(Read(store.BackupFilePath()), store.LastSavedText());
      previous = store.LastSavedText();
      if (i >= 3) {
        EXPECT_EQ(Temporaries().size(), 1u);
        // The set is taken at save 3 and compared from there on, so the comparison says something
        // new for saves 4, 5 and 6. Before save 3 the folder may still be gaining files.
        if (i == 3) files3 = inodes();
        EXPECT_EQ(inodes(), files3) << "the same three files";
      }
    }
    {
      // The fault lasts until the end of this block, which is why save 8 below succeeds on the
      // same store. Zero and an empty path leave the other calls alone.
      files::ScopedFaults full({.write = ENOSPC, .rename = 0, .read = 0, .readPath = {}});
      EXPECT_FALSE(store.Save("k", ordered_json{{"a", 7}}));
    }
    // Compared with the text kept from save 6, so the check does not depend on what a failed save
    // does to LastSavedText.
    EXPECT_EQ(Read(store.DefaultFilePath()), previous);
    EXPECT_EQ(Read(store.BackupFilePath()), previous);
    EXPECT_TRUE(Temporaries().empty());
    // This text has no padding and is far shorter than the one from save 6. A file written over
    // without being cut to length would keep the old tail and fail the comparison below.
    ASSERT_TRUE(store.Save("k", ordered_json{{"a", 8}}));
    EXPECT_EQ(Read(store.BackupFilePath()), store.LastSavedText());
  }
  EXPECT_TRUE(Temporaries().empty()) << "the last temporary goes with the store";
  SaveStore again(dir.string());
  EXPECT_EQ(again.Load("k").value["a"], 8);
}

// A file system that refuses to cut a file to length (a FAT stick through
// FUSE) or to exchange two names: every save still lands, the plain way.
TEST_F(StorageTest, SavesFallBackToPlainWritesWhicheverInPlaceCallFails) {
  // Fields not named in an entry keep their defaults, so each case refuses just the calls it
  // lists. The exchange is tried with three different error codes, because file systems do not
  // agree on one.
  const struct {
    const char* name;
    files::Faults faults;
  } cases[] = {
      {"ftruncate refused", {.truncate = EPERM}},
      {"exchange refused", {.exchange = EINVAL}},
      {"exchange not permitted", {.exchange = EPERM}},
      {"both", {.truncate = EPERM, .exchange = EOPNOTSUPP}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store of the previous case ended with its block, so the folder can be emptied and locked
    // anew.
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      SaveStore store(dir.string());
      store.Load("k");
      ASSERT_TRUE(store.Save("k", ordered_json{{"a", 0}}));  // the in-place way has its spare now
      files::ScopedFaults faults(c.faults);
      for (int i = 1; i <= 4; ++i) {
        const auto fsyncs = files::FsyncCount();
        ASSERT_TRUE(store.Save("k", ordered_json{{"a", i}})) << "save " << i;
        // Save 1 is the first to meet the refusal and may cost more, so its count is not checked.
        // Saves 2 to 4 must be back at two fsyncs.
        if (i > 1) {
          EXPECT_EQ(files::FsyncCount() - fsyncs, 2u);
        }
        EXPECT_EQ(Read(store.DefaultFilePath()), store.LastSavedText());
        EXPECT_EQ(Read(store.BackupFilePath()), store.LastSavedText());
        // Unlike the in-place way, which keeps one spare between saves, the plain way must leave
        // no temporary behind.
        EXPECT_TRUE(Temporaries().empty());
      }
      // Falling back is not a problem to report: the saves landed, only by another route.
      EXPECT_EQ(store.CurrentProblem(), SaveStore::Problem::None);
    }
    SaveStore again(dir.string());
    EXPECT_EQ(again.Load("k").value["a"], 4);
  }
}

// A lock that cannot be taken (here a folder under its name) counts as held
// by another game: this store writes nothing.
TEST_F(StorageTest, ALockThatCannotBeTakenCountsAsAnotherGame) {
  // Must exist before the store is constructed, because the constructor is what tries the lock;
  // SavingOff is already true with no Load or Save called.
  fs::create_directory(dir / "save.lock");
  Log::Capture capture;
  SaveStore store(dir.string());
  EXPECT_TRUE(store.SavingOff());
  EXPECT_EQ(store.CurrentProblem(), SaveStore::Problem::OtherGame);
  EXPECT_FALSE(store.Save("k", 1));
  EXPECT_FALSE(fs::exists(store.DefaultFilePath()));
}

TEST_F(StorageTest, TemporaryNamesAreUniqueAndStaleOnesGoAtStart) {
  // The same argument gives a new name on each call, and the process id in it keeps two processes
  // from choosing the same one.
  EXPECT_NE(files::TempPathFor("x"), files::TempPathFor("x"));
  EXPECT_NE(files::TempPathFor("x").find(std::to_string(::getpid())), std::string::npos);
  // The two leftovers carry process ids and counters of other runs and are removed by the
  // constructor alone. The notes file matches the ".tmp." pattern too but belongs to neither
  // stored document, so it must survive.
  Write(dir / "save.json.tmp.99999.3", "half");
  Write(dir / "preferences.json.tmp.1.1", "half");
  Write(dir / "notes.tmp.1.1", "not ours");
  SaveStore store(dir.string());
  EXPECT_EQ(Temporaries(), std::vector<std::string>{File("notes.tmp.1.1")});
}

// Folders are made however much of the path is missing, a file in the way
// fails naming it, and a folder's names come back without "." and "..".
TEST_F(StorageTest, FoldersAreMadeListedAndPathsSplit) {
  const std::string deep = File("a/b/c");
  EXPECT_TRUE(files::CreateFolders(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(files::CreateFolders(deep + "/"));  // there already, written with a slash
  EXPECT_TRUE(files::CreateFolders(File("a/d/")));
  Write(dir / "a" / "file", "x");
  std::string error;
  // The regular file sits in the middle of the path. The message must hold the full path that was
  // asked for, not just the part that blocks it.
  EXPECT_FALSE(files::CreateFolders(File("a/file/e"), &error));
  EXPECT_NE(error.find(File("a/file/e")), std::string::npos) << error;
  EXPECT_FALSE(files::CreateFolders(File("a/file"), &error)) << "a file is not a folder";

  std::vector<std::string> names = files::FolderEntries(File("a"));
  // A folder lists its names in no fixed order, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "file"}));
  EXPECT_TRUE(files::FolderEntries(File("missing")).empty());

  // The last two rows are the edge cases: a file in the root keeps "/" as its parent, while a bare
  // name has an empty parent and not ".".
  const struct {
    const char* path;
    const char* parent;
    const char* name;
  } paths[] = {{"data/save.json", "data", "save.json"},
               {"/data/events.jsonl", "/data", "events.jsonl"},
               {"/save.json", "/", "save.json"},
               {"save.json", "", "save.json"}};
  for (const auto& p : paths) {
    EXPECT_EQ(files::ParentFolder(p.path), p.parent) << p.path;
    EXPECT_EQ(files::FileName(p.path), p.name) << p.path;
  }
}

// --- damage and recovery -------------------------------------------------------------------------
struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> make;  // makes the damaged default file
};
// gtest finds this overload by the argument's type and prints the case name on a failure, instead
// of the bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Joins the folder of StorageTest with a DamageCase parameter, so the test below runs once per
// case, each time in a fresh folder.
class StoreDamage : public StorageTest, public ::testing::WithParamInterface<DamageCase> {};

// Each damaged default file is refused without a hang or a crash, the backup
// loads, and the first save keeps the damaged file aside, as the one damaged
// copy (numbered ones of earlier versions go), and writes both copies.
TEST_P(StoreDamage, LoadsTheBackupAndKeepsTheDamagedFileAside) {
  const fs::path save = dir / "save.json";
  Write(dir / "save.json.bak", Stored(7));
  Write(dir / "save.json.damaged", "an older damaged copy");
  Write(dir / "save.json.damaged-2", "one an earlier version kept");
  // Runs before any store exists, so the store meets the damage as a new run would. An ASSERT
  // inside the callback leaves only the callback, not this test.
  GetParam().make(save);
  SaveStore store(dir.string());
  Log::Capture log;
  const auto loaded = store.Load("k");
  ASSERT_EQ(loaded.source, SaveStore::Source::Backup);
  EXPECT_EQ(loaded.value["a"], 7);
  EXPECT_EQ(loaded.defaultCopy.state, SaveStore::FileState::Damaged);
  EXPECT_TRUE(log.ContainsPart(save.string()));

  ASSERT_TRUE(store.Save("k", ordered_json{{"a", 8}}));
  // symlink_status looks at the entry itself without following it, so a link kept aside counts as
  // the link and not as its target.
  EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "save.json.damaged"))) << "kept";
  // For a pipe, a device link or a folder Read may give "<unreadable>", which also differs from
  // the older copy, so the check holds for those cases too.
  EXPECT_NE(Read(dir / "save.json.damaged"), "an older damaged copy") << "the latest one";
  EXPECT_FALSE(fs::exists(dir / "save.json.damaged-2"));
  EXPECT_TRUE(log.ContainsPart("save.json.damaged"));
  EXPECT_EQ(Read(dir / "save.json.bak"), store.LastSavedText());
  EXPECT_EQ(Read(dir / "save.json"), store.LastSavedText());
}

// The last lambda turns each case name into part of the test name. gtest wants these unique and
// without spaces or punctuation, so new cases need names in the same style.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreDamage,
    ::testing::Values(
        DamageCase{"Truncated", [](const fs::path& p) { Write(p, Stored(9).substr(0, 12)); }},
        DamageCase{"ChecksumDoesNotMatch",
                   [](const fs::path& p) {
                     // Changing one digit keeps the length and leaves valid JSON, so parsing
                     // succeeds and only the checksum can tell that the value is wrong.
                     std::string t = Stored(9);
                     t[t.find('9')] = '5';
                     Write(p, t);
                   }},
        DamageCase{"ChecksumTableDamaged",
                   [](const fs::path& p) { Write(p, R"({"k":{"a":9},"checksums":[1]})"); }},
        DamageCase{"NestedDeeperThanTheLimit",
                   [](const fs::path& p) {
                     // The brackets are balanced, so depth is the only fault in the syntax. The
                     // missing checksum is not damage by itself; such a file loads with a warning,
                     // as a test below shows.
                     Write(p, "{\"k\":{\"a\":9},\"x\":" + std::string(100000, '[') +
                                               std::string(100000, ']') + "}");
                   }},
        DamageCase{"LargerThanFourMegabytes",
                   [](const fs::path& p) {
                     // 5 << 20 is 5242880 characters, over the 4194304 bytes of four megabytes.
                     // The JSON is well formed, so size alone must refuse it.
                     Write(p, "{\"k\":{\"a\":9},\"x\":\"" + std::string(5 << 20, 'x') + "\"}");
                   }},
        DamageCase{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        DamageCase{"LinkToAnEndlessDevice", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        DamageCase{"Folder", [](const fs::path& p) { fs::create_directory(p); }},
        DamageCase{"NotUtf8", [](const fs::path& p) { Write(p, "{\"k\":{\"a\":\"\xff\xfe\"}}"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageTest, AFileWithoutChecksumLoadsWithAWarning) {
  Write(dir / "save.json", R"({"k":{"a":3}})");
  SaveStore store(dir.string());
  Log::Capture log;
  const auto loaded = store.Load("k");
  EXPECT_EQ(loaded.source, SaveStore::Source::Default);
  EXPECT_TRUE(loaded.checksumMissing);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  ASSERT_TRUE(store.Save("k", loaded.value));
  // Opened while the first store still holds the folder; a read-only store can load beside it.
  EXPECT_FALSE(SaveStore(dir.string(), SaveStore::Access::ReadOnly).Load("k").checksumMissing) << "written with one";
}

TEST_F(StorageTest, OtherKeysAreKeptOnlyWhenSmallAndShallow) {
  // Twenty levels and 20000 characters are too much for a key the store merely carries along, yet
  // the document as a whole still loads from the default file.
  const std::string deep = std::string(20, '[') + std::string(20, ']');
  Write(dir / "save.json",
        R"({"k":{"a":1},"small":{"b":[1,2]},"deep":)" + deep + R"(,"big":")" + std::string(20000, 'x') + "\"}");
  SaveStore store(dir.string());
  Log::Capture log;
  ASSERT_EQ(store.Load("k").source, SaveStore::Source::Default);
  // One warning for the missing checksum, one for "deep" and one for "big". Keeping "small" causes
  // none.
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u) << "no checksum; two keys dropped";
  ASSERT_TRUE(store.Save("k", ordered_json{{"a", 2}}));
  const auto doc = ordered_json::parse(Read(dir / "save.json"));
  EXPECT_EQ(doc["small"], ordered_json::parse(R"({"b":[1,2]})"));
  EXPECT_FALSE(doc.contains("deep"));
  EXPECT_FALSE(doc.contains("big"));
}

TEST_F(StorageTest, ASecondStoreOnTheFolderNeverWrites) {
  SaveStore first(dir.string());
  ASSERT_TRUE(first.Save("k", ordered_json{{"a", 1}}));
  const std::string text = Read(dir / "save.json");
  {
    // The capture starts before the second store, since the message about the other game is logged
    // while that store is constructed.
    Log::Capture log;
    SaveStore second(dir.string());
    EXPECT_TRUE(second.SavingOff());
    EXPECT_TRUE(log.ContainsPart("another game is running"));
    EXPECT_EQ(second.Load("k").value["a"], 1) << "it still reads";
    EXPECT_FALSE(second.Save("k", ordered_json{{"a", 2}}));
  }
  EXPECT_EQ(Read(dir / "save.json"), text);
  EXPECT_EQ(Read(dir / "save.json.bak"), text);
}

TEST_F(StorageTest, AFullOrReadOnlyDiskLeavesBothCopiesAsTheyWere) {
  for (const int err : {ENOSPC, EROFS}) {
    SCOPED_TRACE(err);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The two copies hold different values, so a failed save that swapped them or copied one over
    // the other would be noticed.
    Write(dir / "save.json", Stored(2));
    Write(dir / "save.json.bak", Stored(1));
    SaveStore store(dir.string());
    ASSERT_EQ(store.Load("k").source, SaveStore::Source::Default);
    Log::Capture log;
    {
      files::ScopedFaults faults({.write = err, .rename = err, .read = 0, .readPath = {}});
      EXPECT_FALSE(store.Save("k", ordered_json{{"a", 3}}));
      // The second failure in a row must not log again, so a game that saves often does not fill
      // the log while the disk is full.
      EXPECT_FALSE(store.Save("k", ordered_json{{"a", 4}}));
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "reported once";
    EXPECT_EQ(Read(dir / "save.json"), Stored(2));
    EXPECT_EQ(Read(dir / "save.json.bak"), Stored(1));
    ASSERT_TRUE(store.Save("k", ordered_json{{"a", 5}})) << "the disk has room again";
    EXPECT_EQ(Read(dir / "save.json.bak"), store.LastSavedText());
  }
}

TEST_F(StorageTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  Write(dir / "save.json", Stored(4));
  SaveStore store(dir.string());
  {
    // Only reads of save.json fail. Unreadable is kept apart from Damaged: the content may be
    // fine, so the file is neither moved aside nor replaced, and saving goes off for this store.
    files::ScopedFaults faults({.write = 0, .rename = 0, .read = EACCES, .readPath = File("save.json")});
    Log::Capture log;
    const auto loaded = store.Load("k");
    EXPECT_EQ(loaded.source, SaveStore::Source::None);
    EXPECT_EQ(loaded.defaultCopy.state, SaveStore::FileState::Unreadable);
    EXPECT_TRUE(store.SavingOff());
    EXPECT_FALSE(store.Save("k", ordered_json{{"a", 0}}));
  }
  EXPECT_FALSE(fs::exists(dir / "save.json.damaged"));
  // Checked after the fault has ended, because Read goes through the same file helpers.
  EXPECT_EQ(Read(dir / "save.json"), Stored(4));
}

TEST_F(StorageTest, UnwritableFolderFailsAndLogsOnceNamingThePath) {
  Write(dir / "blocker", "a file where a folder should be");
  Log::Capture capture;
  // A path that runs through a regular file cannot be created even by root, so this test does not
  // depend on permissions.
  SaveStore store((dir / "blocker" / "sub").string());
  EXPECT_EQ(store.CurrentProblem(), SaveStore::Problem::NotWritable);
  EXPECT_FALSE(store.Save("k", 1));
  EXPECT_FALSE(store.Save("k", 2));
  // The constructor has already found the problem, and the two refused saves bring the total to
  // one error, not three.
  EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(capture.ContainsPart((dir / "blocker" / "sub").string()));
}

// --- bounded JSON --------------------------------------------------------------------------------
TEST(BoundedJson, DepthIsCountedOutsideStringsAndCapped) {
  // The outer object, the list and the inner object make 3; the four brackets inside the string do
  // not count. In the next text the escaped quote does not end the string, so its brackets stay
  // inside and the depth is 1.
  EXPECT_EQ(JsonNestingDepth(R"({"a":[1,{"b":"[[[{"}]})"), 3);
  EXPECT_EQ(JsonNestingDepth(R"(["\"[[["])"), 1);
  EXPECT_EQ(JsonNestingDepth(std::string(64, '[') + std::string(64, ']')), 64);
  EXPECT_TRUE(ParseBoundedJson(std::string(64, '[') + std::string(64, ']')));
  EXPECT_FALSE(ParseBoundedJson(std::string(65, '[') + std::string(65, ']')));
  // Nothing is closed here, so the text must be refused without first descending 100000 levels.
  EXPECT_FALSE(ParseBoundedJson(std::string(100000, '[')));
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);  // the standard check value
}

// The game's reader takes and refuses exactly what the library's own parse
// does: a refused text is a discarded value (never a half-read document), and
// anything after the value refuses the whole text.
TEST(BoundedJson, ParseJsonReadsAndRefusesLikeTheLibrary) {
  const char* const texts[] = {
      R"({"z":1,"a":[true,null,-2,18446744073709551615,0.1,1e400,"\u00e9"]})",  // key order, every kind
      "  [1, 2]\n",
      "\"text\"",
      "",
      "{} x",           // a value, then more
      R"({"a":1,)",     // cut off
      R"({"a":[1,2}]})",  // wrong bracket halfway in
      "[1,]",
      "nul",
      "\"\x01\"",  // a control character in a string
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // With exceptions off the library returns a discarded value for bad text. Its answer is the
    // expectation, so the table need not say which texts are valid.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(text, nullptr, false);
    const nlohmann::ordered_json got = ParseJson(text);
    ASSERT_EQ(got.is_discarded(), expected.is_discarded());
    if (!expected.is_discarded()) {
      // Comparing the dumped text also catches a changed key order or number kind: 1 and 1.0
      // compare equal as values but are written differently.
      EXPECT_EQ(got.dump(), expected.dump());
    }
  }
}

// --- preferences ---------------------------------------------------------------------------------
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
  // No Preferences object is alive at this point, so none can write its own values over the
  // damaged text.
  Write(path, "[not prefs");
  Log::Capture capture;
  // The file is read in the constructor, so the capture has to be in place before this line.
  // Damage gives empty preferences and one warning, not an exception.
  Preferences damaged(path);
  EXPECT_FALSE(damaged.HasKey("a"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
}

TEST_F(StorageTest, PreferencesFileThatIsNotASmallShallowRegularFileReadsAsEmpty) {
  const fs::path path = dir / "prefs.json";
  // A pipe without a writer would block a plain open and the device never ends. The last two files
  // are well-formed JSON that does contain "a", so finding no such key proves they were refused
  // and not read.
  const std::vector<std::function<void()>> makes = {
      [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
      [&] { fs::create_symlink("/dev/zero", path); },
      [&] { Write(path, "{\"a\":\"" + std::string(2 << 20, 'x') + "\"}"); },
      [&] { Write(path, "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}"); },
  };
  for (std::size_t i = 0; i < makes.size(); ++i) {
    SCOPED_TRACE(i);
    // Removes the link itself and not the device it points to, and does nothing in the first
    // round, when there is no file yet.
    fs::remove(path);
    makes[i]();
    Log::Capture capture;
    Preferences prefs(path.string());
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
  }
}
