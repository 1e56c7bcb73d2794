#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// A key-value save-file store: one JSON document of keys in a default file,
// plus a backup copy of that file. Every write replaces the file atomically,
// and the backup is refreshed only from a default file that was written whole.
class SaveStore {
 public:
  explicit SaveStore(std::string directory);  // no files at all when empty

  const std::string& DefaultFilePath() const { return defaultPath_; }
  std::string BackupFilePath() const { return defaultPath_ + ".bak"; }

  bool KeyExists(const std::string& key) const;
  // The value stored under `key`; nullopt when the file or the key cannot be read.
  std::optional<nlohmann::json> Load(const std::string& key) const;
  // Stores a value under `key` and writes the default file. False on failure.
  bool Save(const std::string& key, const nlohmann::json& value);
  // Copies the default file over the backup copy. False when there is nothing
  // whole to copy or the copy cannot be written.
  bool CreateBackup();
  // Replaces the default file at `path` by its backup copy; true when a backup existed.
  bool RestoreBackup(const std::string& path);
  bool DeleteKey(const std::string& key);

 private:
  std::optional<nlohmann::json> ReadDocument() const;
  bool Write(const nlohmann::json& doc);
  void ReportWriteFailure(const std::string& error);

  std::string defaultPath_;
  bool lastWriteOk_ = false;
  bool warned_ = false;
};

}  // namespace engine
