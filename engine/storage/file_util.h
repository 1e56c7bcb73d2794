#pragma once
#include <optional>
#include <string>

namespace engine::files {

// Reads a whole file; nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadAll(const std::string& path);
// Writes a whole file so that a crash never leaves it half written: a
// temporary file beside it is written, flushed to disk and renamed over it.
// Creates missing parent folders. Returns false (and sets `error`) on failure.
bool WriteAtomic(const std::string& path, const std::string& contents, std::string* error = nullptr);
bool Exists(const std::string& path);
bool Remove(const std::string& path);

// Where the game keeps its files: $XDG_DATA_HOME/fieldline, else
// ~/.local/share/fieldline, else a folder in the working directory.
std::string DefaultDataDir();

}  // namespace engine::files
