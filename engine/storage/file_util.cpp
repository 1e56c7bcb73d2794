// Sections:
//   helpers and flushed writes
//   reading
//   renames and removes
//   atomic writes
//   folders, names and the lock

#include "engine/storage/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine::files {

// --- helpers and flushed writes ------------------------------------------------------------------
namespace {

Faults g_faults;
Mirror* g_mirror = nullptr;
std::atomic<std::uint64_t> g_fsyncs{0};

int Fsync(int fd) {
  ++g_fsyncs;
  return ::fsync(fd);
}

bool Fail(std::string* error, const char* what, const std::string& path, int err) {
  if (error) *error = std::string(what) + " " + path + ": " + std::strerror(err);
  errno = err;
  return false;
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Closes a descriptor on every path out of a function.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Creates or replaces a file with `contents`, flushed to disk (one fsync).
// `inPlace` writes over what the file holds and then cuts it to length, so
// a file of about the same size keeps its blocks; a missing folder is then
// made on the way.
bool WriteFlushed(const std::string& path, const std::string& contents, std::string* error, bool inPlace = false,
                  bool sync = true) {
  if (g_faults.write != 0) return Fail(error, "cannot write", path, g_faults.write);
  Fd f;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (inPlace ? O_NOFOLLOW : O_TRUNC);
  f.fd = ::open(path.c_str(), flags, 0644);
  if (f.fd < 0 && errno == ENOENT && inPlace && CreateFolders(ParentOf(path), error)) {
    f.fd = ::open(path.c_str(), flags, 0644);
  }
  if (f.fd < 0) return Fail(error, "cannot create", path, errno);
  auto undo = [&](const char* what) {
    const int saved = errno;
    ::close(f.fd);
    f.fd = -1;
    ::unlink(path.c_str());
    return Fail(error, what, path, saved);
  };
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(f.fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return undo("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  if (inPlace) {
    if (g_faults.truncate != 0) {
      errno = g_faults.truncate;
      return undo("cannot write");
    }
    if (::ftruncate(f.fd, static_cast<off_t>(contents.size())) != 0) return undo("cannot write");
  }
  if (sync && Fsync(f.fd) != 0) return undo("cannot flush");
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(path.c_str());
    return Fail(error, "cannot close", path, saved);
  }
  return true;
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(RENAME_EXCHANGE)
constexpr bool kCanExchange = true;
// Swaps two names in one step; -1 with errno (ENOENT: one of them is not there).
int Exchange(const std::string& a, const std::string& b) {
  if (g_faults.exchange != 0) {
    errno = g_faults.exchange;
    return -1;
  }
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}
#else
constexpr bool kCanExchange = false;
int Exchange(const std::string&, const std::string&) {
  errno = ENOSYS;
  return -1;
}
#endif

}  // namespace

// --- reading -------------------------------------------------------------------------------------
ReadResult ReadRegular(const std::string& path, std::size_t maxBytes) {
  ReadResult r;
  if (g_faults.read != 0 && (g_faults.readPath.empty() || g_faults.readPath == path)) {
    // A file that is not there stays missing; one that is there cannot be read.
    r.status = Exists(path) ? ReadStatus::Unreadable : ReadStatus::Missing;
    r.error = g_faults.read;
    return r;
  }
  Fd f;
  f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (f.fd < 0) {
    r.error = errno;
    r.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
    // A FIFO without a writer or a socket refuses a non-blocking open.
    if (errno == ENXIO || errno == EWOULDBLOCK) r.status = ReadStatus::NotRegular;
    return r;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    r.error = errno;
    r.status = ReadStatus::Unreadable;
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = ReadStatus::NotRegular;
    return r;
  }
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > maxBytes) {
    r.status = ReadStatus::TooLarge;
    return r;
  }
  std::string text;
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // Read one byte past the size seen, so a file that grows is still capped.
  for (;;) {
    if (got == text.size()) {
      if (text.size() > maxBytes) {
        r.status = ReadStatus::TooLarge;
        return r;
      }
      text.resize(text.size() + 4096);
    }
    const ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = errno;
      r.status = ReadStatus::Unreadable;
      return r;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) {
    r.status = ReadStatus::TooLarge;
    return r;
  }
  text.resize(got);
  r.text = std::move(text);
  r.status = ReadStatus::Ok;
  return r;
}

std::optional<std::string> ReadAll(const std::string& path) {
  ReadResult r = ReadRegular(path);
  if (r.status != ReadStatus::Ok) return std::nullopt;
  return std::move(r.text);
}

// --- renames and removes -------------------------------------------------------------------------
namespace {
bool RenameOnDisk(const std::string& from, const std::string& to, std::string* error, bool syncFolder) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail(error, "cannot rename", from + " to " + to, errno);
  if (syncFolder) SyncFolder(ParentOf(to));
  return true;
}
}  // namespace

bool Rename(const std::string& from, const std::string& to, std::string* error, bool syncFolder) {
  if (g_faults.rename != 0) return Fail(error, "cannot rename", from, g_faults.rename);
  if (!Exists(from)) return Fail(error, "cannot rename", from + " to " + to, ENOENT);
  if (g_mirror && !g_mirror->Rename(from, to)) {
    return Fail(error, "cannot keep a copy of the rename of", from + " to " + to, g_mirror->RefusalError());
  }
  return RenameOnDisk(from, to, error, syncFolder);
}

bool Remove(const std::string& path) {
  if (g_faults.rename != 0) {
    errno = g_faults.rename;
    return false;
  }
  if (::unlink(path.c_str()) != 0) return false;
  if (g_mirror) g_mirror->Remove(path);  // gone from disk: gone from the copy too
  return true;
}

// --- atomic writes -------------------------------------------------------------------------------
namespace {
// Puts a whole unflushed copy of `contents` under `name`: a temporary file
// written and renamed over it. The caller's folder flush makes it durable.
bool PutCopy(const std::string& name, const std::string& contents, std::string* error,
             const std::string& tmp) {
  if (!WriteFlushed(tmp, contents, error, /*inPlace=*/false, /*sync=*/false)) return false;
  if (g_mirror && !g_mirror->Write(name, contents)) {
    ::unlink(tmp.c_str());
    return Fail(error, "cannot keep a copy of", name, g_mirror->RefusalError());
  }
  if (!RenameOnDisk(tmp, name, error, /*syncFolder=*/false)) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  return true;
}

// The second copy, after the file itself: a failure there leaves the older
// copy under its name, whole, and the file already holds the new version.
void PutSecondCopy(const std::string& alsoAs, const std::string& contents) {
  std::string ignored;
  if (!alsoAs.empty()) PutCopy(alsoAs, contents, &ignored, TempPathFor(alsoAs));
}

bool WriteAtomicPlain(const std::string& path, const std::string& contents, std::string* error,
                      const std::string& alsoAs, const std::string& tmp, bool written) {
  if (!written && !WriteFlushed(tmp, contents, error)) return false;
  if (g_mirror && !g_mirror->Write(path, contents)) {
    ::unlink(tmp.c_str());
    return Fail(error, "cannot keep a copy of", path, g_mirror->RefusalError());
  }
  if (!RenameOnDisk(tmp, path, error, /*syncFolder=*/false)) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  PutSecondCopy(alsoAs, contents);
  SyncFolder(ParentOf(path));
  return true;
}

bool WriteAtomicExchanging(const std::string& path, const std::string& contents, std::string* error,
                           const std::string& alsoAs, Spare& spare) {
  if (spare.path.empty()) spare.path = TempPathFor(path);
  const std::string tmp = spare.path;
  // Any failure of the in-place way (a file system that cannot cut a file
  // to length or exchange names, a full disk) hands this save to the plain
  // way, and every later one: nothing has changed under the file's names yet.
  auto plainFromHere = [&] {
    ::unlink(tmp.c_str());
    spare.path.clear();
    spare.inPlaceFailed = true;
    if (!CreateFolders(ParentOf(path), error)) return false;
    return WriteAtomicPlain(path, contents, error, alsoAs, TempPathFor(path), /*written=*/false);
  };
  if (!WriteFlushed(tmp, contents, error, /*inPlace=*/true)) return plainFromHere();
  if (Exchange(tmp, path) != 0) {
    if (errno != ENOENT) return plainFromHere();
    // No previous file: a plain rename puts the new one in.
    spare.path.clear();
    return WriteAtomicPlain(path, contents, error, alsoAs, tmp, /*written=*/true);
  }
  // The new file is in place and the previous one under the spare's name:
  // written over in place (no flush: the folder's covers it) and swapped
  // with the second copy, whose older version becomes the next spare.
  if (!alsoAs.empty()) {
    std::string ignored;
    if (!WriteFlushed(tmp, contents, &ignored, /*inPlace=*/true, /*sync=*/false)) {
      ::unlink(tmp.c_str());
      spare.path.clear();
      spare.inPlaceFailed = true;
      PutSecondCopy(alsoAs, contents);
    } else if (Exchange(tmp, alsoAs) != 0) {
      // No second copy yet: this one takes the name. Any other failure
      // leaves the older copy there, whole.
      if (errno == ENOENT && ::rename(tmp.c_str(), alsoAs.c_str()) == 0) spare.path.clear();
    }
  }
  SyncFolder(ParentOf(path));
  return true;
}
}  // namespace

bool WriteAtomic(const std::string& path, const std::string& contents, std::string* error,
                 const std::string& alsoAs, Spare* spare) {
  if (spare && kCanExchange && !spare->inPlaceFailed && !g_mirror && g_faults.rename == 0) {
    return WriteAtomicExchanging(path, contents, error, alsoAs, *spare);
  }
  if (spare && !spare->path.empty()) {
    ::unlink(spare->path.c_str());
    spare->path.clear();
  }
  if (!CreateFolders(ParentOf(path), error)) return false;
  return WriteAtomicPlain(path, contents, error, alsoAs, TempPathFor(path), /*written=*/false);
}

bool WriteReplacing(const std::string& path, const std::string& contents, std::string* error,
                    const std::string* tmpName) {
  const std::string tmp = tmpName ? std::string() : TempPathFor(path);
  const std::string& name = tmpName ? *tmpName : tmp;
  if (PutCopy(path, contents, error, name)) return true;
  // A folder not made yet (nothing was saved in it so far): made, then once more.
  if (errno != ENOENT || !CreateFolders(ParentOf(path), error)) return false;
  return PutCopy(path, contents, error, name);
}

void RemoveTemporary(const std::string& path) { ::unlink(path.c_str()); }

// --- folders, names and the lock -----------------------------------------------------------------
std::string TempPathFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

bool SyncFolder(const std::string& folder) {
  Fd f;
  f.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f.fd < 0) return false;
  return Fsync(f.fd) == 0;
}

namespace {
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

bool CreateFolders(const std::string& folder, std::string* error) {
  if (folder.empty() || IsFolder(folder)) return true;
  // Each folder from the top down; one that is there already (made by
  // another process meanwhile, too) is fine.
  int err = 0;
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) err = errno;
    if (end == std::string::npos) break;
  }
  if (IsFolder(folder)) return true;
  if (err == 0) err = Exists(folder) ? ENOTDIR : ENOENT;
  if (error) *error = "cannot create " + folder + ": " + std::strerror(err);
  errno = err;
  return false;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir.get())) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  return names;
}

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::uint64_t FsyncCount() { return g_fsyncs.load(); }

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/fieldline";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/fieldline";
  return "fieldline-data";
}

FolderLock::FolderLock(const std::string& folder) : folder_(folder), path_(folder + "/save.lock") { Take(); }

void FolderLock::Take() {
  folderUnwritable_ = false;
  if (!CreateFolders(folder_)) {
    error_ = errno;
    folderUnwritable_ = true;
    return;
  }
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) {
    error_ = errno;
    // A folder or a link under the lock's name is not a lock we can take:
    // someone else's business, treated as held.
    folderUnwritable_ = error_ != EISDIR && error_ != ELOOP;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Held;
    error_ = 0;
  } else {
    error_ = errno;
    state_ = (errno == EWOULDBLOCK) ? State::Busy : State::Unavailable;
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::State FolderLock::Retry() {
  if (state_ == State::Unavailable) Take();
  return state_;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

ScopedMirror::ScopedMirror(Mirror& mirror) : previous_(g_mirror) { g_mirror = &mirror; }
ScopedMirror::~ScopedMirror() { g_mirror = previous_; }

ScopedFaults::ScopedFaults(Faults faults) : previous_(std::move(g_faults)) { g_faults = std::move(faults); }
ScopedFaults::~ScopedFaults() { g_faults = std::move(previous_); }

}  // namespace engine::files
