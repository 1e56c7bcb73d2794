#include "engine/storage/save_store.h"

#include "engine/app/log.h"
#include "engine/storage/file_util.h"

namespace engine {

SaveStore::SaveStore(std::string directory)
    : defaultPath_(directory.empty() ? std::string() : directory + "/save.json") {}

std::optional<nlohmann::json> SaveStore::ReadDocument() const {
  if (defaultPath_.empty()) return std::nullopt;
  const auto text = files::ReadAll(defaultPath_);
  if (!text) return std::nullopt;
  auto doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  return doc;
}

bool SaveStore::KeyExists(const std::string& key) const {
  if (defaultPath_.empty() || !files::Exists(defaultPath_)) return false;
  const auto doc = ReadDocument();
  // A file that cannot be read may still hold the key: say it exists so the
  // caller tries to load it and takes its recovery path.
  if (!doc) return true;
  return doc->contains(key);
}

std::optional<nlohmann::json> SaveStore::Load(const std::string& key) const {
  const auto doc = ReadDocument();
  if (!doc) return std::nullopt;
  const auto it = doc->find(key);
  if (it == doc->end()) return std::nullopt;
  return *it;
}

bool SaveStore::Save(const std::string& key, const nlohmann::json& value) {
  if (defaultPath_.empty()) return false;
  // Keep the other keys of a readable file; an unreadable one is replaced.
  nlohmann::json doc = ReadDocument().value_or(nlohmann::json::object());
  doc[key] = value;
  return Write(doc);
}

bool SaveStore::Write(const nlohmann::json& doc) {
  std::string error;
  lastWriteOk_ = files::WriteAtomic(defaultPath_, doc.dump(), &error);
  if (!lastWriteOk_) ReportWriteFailure(error);
  return lastWriteOk_;
}

void SaveStore::ReportWriteFailure(const std::string& error) {
  // Once per run: a full or read-only disk would otherwise log on every save.
  if (!warned_) Log::Error("Cannot write the saved game: " + error);
  warned_ = true;
}

bool SaveStore::CreateBackup() {
  if (defaultPath_.empty() || !lastWriteOk_) return false;
  const auto text = files::ReadAll(defaultPath_);
  if (!text) return false;
  std::string error;
  if (!files::WriteAtomic(BackupFilePath(), *text, &error)) {
    ReportWriteFailure(error);
    return false;
  }
  return true;
}

bool SaveStore::RestoreBackup(const std::string& path) {
  if (path.empty()) return false;
  const auto text = files::ReadAll(path + ".bak");
  if (!text) return false;
  std::string error;
  if (!files::WriteAtomic(path, *text, &error)) {
    ReportWriteFailure(error);
    return false;
  }
  return true;
}

bool SaveStore::DeleteKey(const std::string& key) {
  auto doc = ReadDocument();
  if (!doc || !doc->contains(key)) return false;
  doc->erase(key);
  return Write(*doc);
}

}  // namespace engine
