// Sections:
//   helpers and flushed writes
//   reading
//   renames and removes
//   atomic writes
//   folders, names and the lock

#include "engine/storage/file_util.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine::files {

namespace fs = std::filesystem;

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
bool WriteFlushed(const std::string& path, const std::string& contents, std::string* error, bool inPlace = false) {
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
  if (inPlace && ::ftruncate(f.fd, static_cast<off_t>(contents.size())) != 0) return undo("cannot write");
  if (Fsync(f.fd) != 0) return undo("cannot flush");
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
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}
#else
constexpr bool kCanExchange = false;
int Exchange(const std::string&, const std::string&) {
  errno = ENOSYS;
  return -1;
}
#endif
// Cleared when a folder's file system refuses the exchange.
bool g_exchangeWorks = kCanExchange;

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
    return Fail(error, "cannot keep a copy of the rename of", from + " to " + to, ENOSPC);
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
bool WriteAtomicPlain(const std::string& path, const std::string& contents, std::string* error,
                      const std::string& keepPreviousAs, const std::string& tmp, bool written) {
  if (!written && !WriteFlushed(tmp, contents, error)) return false;
  // The previous file keeps its new name even if the final rename fails:
  // the folder then holds the backup and no default file, which loads.
  if (!keepPreviousAs.empty() && Exists(path) && !Rename(path, keepPreviousAs, error, /*syncFolder=*/false)) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  if (g_mirror && !g_mirror->Write(path, contents)) {
    ::unlink(tmp.c_str());
    return Fail(error, "cannot keep a copy of", path, ENOSPC);
  }
  if (!RenameOnDisk(tmp, path, error, /*syncFolder=*/true)) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  return true;
}

bool WriteAtomicExchanging(const std::string& path, const std::string& contents, std::string* error,
                           const std::string& keepPreviousAs, std::string& spare) {
  if (spare.empty()) spare = TempPathFor(path);
  const std::string& tmp = spare;
  if (!WriteFlushed(tmp, contents, error, /*inPlace=*/true)) {  // nothing else changed
    ::unlink(tmp.c_str());
    spare.clear();
    return false;
  }
  if (Exchange(tmp, path) != 0) {
    const int err = errno;
    if (err != ENOENT && err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) {
      ::unlink(tmp.c_str());
      spare.clear();
      return Fail(error, "cannot rename", tmp + " to " + path, err);
    }
    // No previous file (a plain rename puts the new one in), or a file
    // system without the exchange (the plain way from here on).
    if (err != ENOENT) g_exchangeWorks = false;
    const std::string taken = std::move(spare);
    spare.clear();
    return WriteAtomicPlain(path, contents, error, keepPreviousAs, taken, /*written=*/true);
  }
  // The new file is in place; the previous one is under the spare's name.
  if (!keepPreviousAs.empty() && Exchange(tmp, keepPreviousAs) != 0) {
    // No kept file yet: the previous one takes the name. Any other failure
    // leaves the older kept file where it is, which is still a whole copy.
    if (errno == ENOENT && ::rename(tmp.c_str(), keepPreviousAs.c_str()) == 0) spare.clear();
  }
  SyncFolder(ParentOf(path));
  return true;
}
}  // namespace

bool WriteAtomic(const std::string& path, const std::string& contents, std::string* error,
                 const std::string& keepPreviousAs, std::string* spare) {
  if (spare && g_exchangeWorks && !g_mirror && g_faults.rename == 0) {
    return WriteAtomicExchanging(path, contents, error, keepPreviousAs, *spare);
  }
  if (spare && !spare->empty()) {
    ::unlink(spare->c_str());
    spare->clear();
  }
  if (!CreateFolders(ParentOf(path), error)) return false;
  return WriteAtomicPlain(path, contents, error, keepPreviousAs, TempPathFor(path), /*written=*/false);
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

bool CreateFolders(const std::string& folder, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  if (ec) {
    if (error) *error = "cannot create " + folder + ": " + ec.message();
    return false;
  }
  return true;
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

FolderLock::FolderLock(const std::string& folder) : path_(folder + "/save.lock") {
  if (!CreateFolders(folder)) return;
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Held;
  } else {
    state_ = (errno == EWOULDBLOCK) ? State::Busy : State::Unavailable;
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

ScopedMirror::ScopedMirror(Mirror& mirror) : previous_(g_mirror) { g_mirror = &mirror; }
ScopedMirror::~ScopedMirror() { g_mirror = previous_; }

ScopedFaults::ScopedFaults(Faults faults) : previous_(std::move(g_faults)) { g_faults = std::move(faults); }
ScopedFaults::~ScopedFaults() { g_faults = std::move(previous_); }

}  // namespace engine::files
