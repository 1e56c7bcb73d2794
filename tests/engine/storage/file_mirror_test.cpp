// The mirror seam of the file functions: every change reaches the mirror,
// and a change the mirror refuses (a full browser storage) is not made, so
// the last good file stays and the save reports a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/storage/file_util.h"
#include "engine/storage/save_store.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Keeps its own copy of the files, as the browser's storage does; refuses
// changes while `full`.
class CopyMirror : public files::Mirror {
 public:
  // Logs before it decides, so the log holds refused attempts as well. The map is keyed by full
  // path, while the log uses the bare file name to stay independent of the temporary folder.
  bool Write(const std::string& path, std::string_view contents) override {
    log.push_back("write " + Name(path));
    if (full) return false;
    copy[path] = std::string(contents);
    return true;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    log.push_back("rename " + Name(from) + " " + Name(to));
    // Refuses before touching the map, so a failed rename leaves both entries as they were.
    if (full) return false;
    copy[to] = copy[from];
    copy.erase(from);
    return true;
  }
  // Cannot refuse, even while full: deleting needs no room and returns nothing.
  void Remove(const std::string& path) override {
    log.push_back("remove " + Name(path));
    copy.erase(path);
  }
  static std::string Name(const std::string& path) { return fs::path(path).filename().string(); }

  bool full = false;
  std::map<std::string, std::string> copy;
  std::vector<std::string> log;
};

class FileMirror : public ::testing::Test {
 protected:
  // Process id and test name make the folder unique among parallel runs. It is emptied first in
  // case an earlier process with the same id left one behind.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fieldline-mirror-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string File(const char* name) const { return (dir / name).string(); }
  fs::path dir;
  CopyMirror mirror;
};

}  // namespace

TEST_F(FileMirror, EveryChangeIsMirroredAndTheCopyMatchesTheDisk) {
  files::ScopedMirror installed(mirror);
  const std::string a = File("a.json"), b = File("b.json");
  ASSERT_TRUE(files::WriteAtomic(a, "one"));
  ASSERT_TRUE(files::WriteAtomic(a, "two"));
  ASSERT_TRUE(files::Rename(a, b));
  EXPECT_FALSE(files::Rename(a, b)) << "nothing left to rename";
  ASSERT_TRUE(files::WriteAtomic(a, "three"));
  EXPECT_TRUE(files::Remove(b));
  // Six calls but five entries: the rename of the missing file failed without being announced to
  // the mirror.
  EXPECT_EQ(mirror.log, (std::vector<std::string>{"write a.json", "write a.json", "rename a.json b.json",
                                                  "write a.json", "remove b.json"}))
      << "temporary files are the disk's business, not the mirror's";
  EXPECT_EQ(mirror.copy, (std::map<std::string, std::string>{{a, "three"}}));
  EXPECT_EQ(files::ReadAll(a), "three");
  EXPECT_FALSE(files::Exists(b));
}

TEST_F(FileMirror, ARefusedChangeIsNotMadeAndTheLastGoodCopyStays) {
  files::ScopedMirror installed(mirror);
  const std::string a = File("a.json"), b = File("b.json");
  ASSERT_TRUE(files::WriteAtomic(a, "good"));
  mirror.full = true;
  std::string error;
  EXPECT_FALSE(files::WriteAtomic(a, "new", &error));
  // The message has to name the file the caller asked for, whatever temporary was involved.
  EXPECT_NE(error.find(a), std::string::npos) << error;
  EXPECT_FALSE(files::Rename(a, b));
  EXPECT_EQ(files::ReadAll(a), "good");
  EXPECT_EQ(mirror.copy[a], "good");
  EXPECT_FALSE(files::Exists(b));
  // Neither b.json nor a temporary may be left over from the refused changes.
  for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path().filename(), "a.json");
}

TEST_F(FileMirror, AFullMirrorFailsTheSaveOnceLoggedAndKeepsTheStoredGame) {
  // Built before the mirror is installed, so only the saves and the backup go through the mirror.
  SaveStore store(dir.string());
  files::ScopedMirror installed(mirror);
  ASSERT_TRUE(store.Save("k", 1));
  ASSERT_TRUE(store.CreateBackup());
  mirror.full = true;
  Log::Capture capture;
  EXPECT_FALSE(store.Save("k", 2));
  EXPECT_FALSE(store.Save("k", 3));
  EXPECT_FALSE(store.CreateBackup());
  // Three failures in a row, two saves and one backup, share a single error entry.
  EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
  // The refused values 2 and 3 must not show up on reading: the store still answers with what was
  // last written.
  EXPECT_EQ(store.Load("k"), 1);
  mirror.full = false;
  EXPECT_TRUE(store.Save("k", 4)) << "room again: saving goes on";
  EXPECT_EQ(store.Load("k"), 4);
}

TEST_F(FileMirror, TheGuardPutsThePreviousMirrorBack) {
  CopyMirror inner;
  files::ScopedMirror outer(mirror);
  {
    // Covers the outer mirror for this block only. Each log ends up with one write, so a write
    // goes to the innermost mirror and not to both.
    files::ScopedMirror installed(inner);
    ASSERT_TRUE(files::WriteAtomic(File("a"), "x"));
  }
  ASSERT_TRUE(files::WriteAtomic(File("b"), "y"));
  EXPECT_EQ(inner.log, std::vector<std::string>{"write a"});
  EXPECT_EQ(mirror.log, std::vector<std::string>{"write b"});
}
