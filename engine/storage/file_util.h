#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

// Files the game reads are small: anything larger is not one of ours.
constexpr std::size_t MaxReadBytes = 4 * 1024 * 1024;

enum class ReadStatus {
  Ok,
  Missing,     // no such file
  Unreadable,  // it exists but cannot be opened or read (permissions, I/O error)
  NotRegular,  // a folder, FIFO, device …: never read
  TooLarge,    // more than the cap
};

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string text;  // the contents when Ok
  int error = 0;     // errno when Unreadable
};

// Reads a whole regular file of at most `maxBytes`. The file is opened
// without blocking and checked before reading, so a FIFO or a link to a
// device neither hangs nor floods the reader.
ReadResult ReadRegular(const std::string& path, std::size_t maxBytes = MaxReadBytes);
// The contents of a readable regular file; nullopt otherwise.
std::optional<std::string> ReadAll(const std::string& path);

// Every change to the game's files goes through the three calls below
// (write, rename, remove), so a mirror (below) sees each change under the
// file's own name (temporary files are the disk's business).

// Writes a whole file so that a crash never leaves it half written: a
// temporary file beside it (TempPathFor) is written and flushed, then
// renamed over it, and the folder flushed: two fsyncs. With `alsoAs`, the
// same contents then go under that name too (a backup that is the same
// version), after the file and before the folder's flush, without a flush
// of their own: still two fsyncs. Creates missing parent folders. False (and
// `error`) on failure: the previous file is then where it was. A failure of
// the second copy leaves its older version there, whole, and is no failure.
//
// With `spare` (a caller that saves again and again), the temporary file is
// the one the spare names (made when it has none), written over in place,
// and swapped with the file's name in one atomic exchange; the previous
// version that drops out under the spare's name is written over with the
// same contents and swapped with the second copy's name: the older second
// copy stays as the next spare, so no file is made or deleted per save
// (which is most of what a save costs the kernel). Each name holds a whole
// version at every moment. Where that way is not available (a mirror or a
// test fault is installed) this takes the plain way above; and whenever any
// of its calls fails (a file system that refuses to cut a file to length or
// to exchange names, a full disk) the same call falls back to the plain
// way, and so does every later call with that spare.
struct Spare {
  std::string path;            // the temporary file kept between calls; empty when none
  bool inPlaceFailed = false;  // the in-place way failed once: plain writes from now on
};
bool WriteAtomic(const std::string& path, const std::string& contents, std::string* error = nullptr,
                 const std::string& alsoAs = {}, Spare* spare = nullptr);
// The same whole-file replacement without a flush: a temporary file renamed
// over the file, no fsync. A killed process leaves the old or the new file,
// never a part; a power cut may leave the old one. For small files written
// often, next to a save whose folder flush makes the rename durable.
// `tmpName`, when given, is the temporary name to use (the caller keeps it
// from one write to the next: no allocation).
bool WriteReplacing(const std::string& path, const std::string& contents, std::string* error = nullptr,
                    const std::string* tmpName = nullptr);
// Deletes one of our temporary files (no mirror is told: it never saw it).
void RemoveTemporary(const std::string& path);
// Renames `from` over `to`. With `syncFolder`, the folder is flushed after
// the rename so that the new name survives a power cut (one fsync).
bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr, bool syncFolder = true);
bool Remove(const std::string& path);

// A temporary name beside `path` that no other process or call uses:
// `path.tmp.<pid>.<counter>`.
std::string TempPathFor(const std::string& path);
bool SyncFolder(const std::string& folder);
// fsync calls made by this process so far (files and folders): what a save costs.
std::uint64_t FsyncCount();
// Creates the folder and those above it that are missing; true when it is
// there afterwards.
bool CreateFolders(const std::string& folder, std::string* error = nullptr);
// True when something (of any kind) is there under that name.
bool Exists(const std::string& path);
// The names in a folder (without "." and ".."), in no particular order;
// empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);
// The folder part of a path ("" for a bare name) and the last name of it.
std::string ParentFolder(const std::string& path);
std::string FileName(const std::string& path);

// Where the game keeps its files: $XDG_DATA_HOME/fieldline, else
// ~/.local/share/fieldline, else a folder in the working directory.
std::string DefaultDataDir();

// An advisory lock on a data folder (flock on a lock file in it), held for
// the lifetime of the object: one running game per folder.
class FolderLock {
 public:
  enum class State {
    Held,         // this process owns the folder
    Busy,         // another process holds it
    Unavailable,  // no lock file can be made (read-only or missing folder)
  };
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  State GetState() const { return state_; }
  // errno of the failure when Unavailable (EISDIR for a folder named
  // save.lock, EROFS for a read-only folder ...).
  int Error() const { return error_; }
  // The folder or the lock file in it could not be made (a read-only or
  // full disk, a file where the folder should be), as opposed to a lock
  // file that is there but cannot be locked.
  bool FolderUnwritable() const { return folderUnwritable_; }
  const std::string& Path() const { return path_; }
  // Tries again to take a lock that was Unavailable (the folder may have
  // become writable); the new state.
  State Retry();

 private:
  void Take();

  std::string folder_;
  std::string path_;
  int fd_ = -1;
  State state_ = State::Unavailable;
  int error_ = 0;
  bool folderUnwritable_ = false;
};

// A second home for the files: told of every change that WriteAtomic, Rename
// and Remove make, so it can keep its own copy in step (the browser build
// keeps one in the page's synchronous storage, which outlives the tab). A
// write or rename it refuses is not made at all and fails, so the file on
// disk and the mirror's copy never disagree.
class Mirror {
 public:
  virtual ~Mirror() = default;
  // `path` is about to hold `contents`. False refuses the write.
  virtual bool Write(const std::string& path, std::string_view contents) = 0;
  // `from` is about to be renamed over `to`. False refuses the rename.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // `path` has been removed.
  virtual void Remove(const std::string& path) = 0;
  // Why the last refused write or rename was refused, as an errno value:
  // ENOSPC for a full storage, EACCES for one the user switched off, EBUSY
  // when another instance of the game owns the files now.
  virtual int RefusalError() const { return ENOSPC; }
};

// Installs a mirror for as long as the guard lives (one at a time; the
// previous one comes back when the guard goes).
class ScopedMirror {
 public:
  explicit ScopedMirror(Mirror& mirror);
  ~ScopedMirror();
  ScopedMirror(const ScopedMirror&) = delete;
  ScopedMirror& operator=(const ScopedMirror&) = delete;

 private:
  Mirror* previous_;
};

// Test seam: while a ScopedFaults lives, the calls above fail as a full,
// read-only or unreadable disk would make them fail (errno values, 0 = no
// fault). `readPath`, when set, limits read faults to that one file.
struct Faults {
  int write = 0;   // WriteFile, e.g. ENOSPC
  int rename = 0;  // Rename and Remove, e.g. EROFS
  int read = 0;    // ReadRegular, e.g. EACCES
  std::string readPath = {};
  int truncate = 0;  // cutting a file written in place to length, e.g. EPERM (a FAT stick)
  int exchange = 0;  // the atomic exchange of two names, e.g. EINVAL
};
class ScopedFaults {
 public:
  explicit ScopedFaults(Faults faults);
  ~ScopedFaults();
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;

 private:
  Faults previous_;
};

}  // namespace engine::files
