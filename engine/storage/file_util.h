#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

// Reads a whole file; nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadAll(const std::string& path);
// Writes a whole file so that a crash never leaves it half written: a
// temporary file beside it is written, flushed to disk and renamed over it.
// Creates missing parent folders. Returns false (and sets `error`) on failure.
bool WriteAtomic(const std::string& path, const std::string& contents, std::string* error = nullptr);
// Renames a file over another one. False when it cannot.
bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr);
bool Exists(const std::string& path);
bool Remove(const std::string& path);

// Where the game keeps its files: $XDG_DATA_HOME/fieldline, else
// ~/.local/share/fieldline, else a folder in the working directory.
std::string DefaultDataDir();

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

}  // namespace engine::files
