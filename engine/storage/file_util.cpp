#include "engine/storage/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine::files {

namespace fs = std::filesystem;

namespace {
Mirror* g_mirror = nullptr;
}  // namespace

ScopedMirror::ScopedMirror(Mirror& mirror) : previous_(g_mirror) { g_mirror = &mirror; }
ScopedMirror::~ScopedMirror() { g_mirror = previous_; }

std::optional<std::string> ReadAll(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;  // a folder, or a read error
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

bool WriteAtomic(const std::string& path, const std::string& contents, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + " " + path + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  const fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create");
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = saved;
      return fail("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot flush");
  }
  ::close(fd);
  if (g_mirror && !g_mirror->Write(path, contents)) {
    ::unlink(tmp.c_str());
    errno = ENOSPC;
    return fail("cannot keep a copy of");
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot replace");
  }
  return true;
}

bool Rename(const std::string& from, const std::string& to, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + " " + from + " to " + to + ": " + std::strerror(errno);
    return false;
  };
  if (!Exists(from)) {
    errno = ENOENT;
    return fail("cannot rename");
  }
  if (g_mirror && !g_mirror->Rename(from, to)) {
    errno = ENOSPC;
    return fail("cannot keep a copy of the rename of");
  }
  if (::rename(from.c_str(), to.c_str()) != 0) return fail("cannot rename");
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Remove(const std::string& path) {
  std::error_code ec;
  const bool removed = fs::remove(path, ec);
  if (!ec && g_mirror) g_mirror->Remove(path);  // gone from disk: gone from the copy too
  return removed;
}

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/fieldline";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/fieldline";
  return "fieldline-data";
}

}  // namespace engine::files
