// Sections:
//   helpers
//   opening the store
//   loading
//   the document as text
//   saving

#include "engine/storage/save_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/app/log.h"
#include "engine/storage/bounded_json.h"
#include "engine/storage/checksum.h"

namespace engine {

using nlohmann::ordered_json;

// --- helpers -------------------------------------------------------------------------------------
namespace {
// Keys of the document other than the one loaded are kept (and written
// back) only when they are this small and shallow.
constexpr std::size_t MaxOtherKeyBytes = 16 * 1024;
constexpr int MaxOtherKeyDepth = 8;

// The value's text as it is written and checksummed. A value holding text
// that is not UTF-8 cannot be written: it reads as damaged.
bool DumpValue(const ordered_json& value, std::string& out) {
  try {
    out = value.dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

const char* Describe(files::ReadStatus s) {
  switch (s) {
    case files::ReadStatus::NotRegular: return "not a regular file";
    case files::ReadStatus::TooLarge: return "larger than 4 MB";
    default: return "unreadable";
  }
}
}  // namespace

// --- opening the store ---------------------------------------------------------------------------
SaveStore::SaveStore(std::string directory, Access access)
    : directory_(std::move(directory)),
      defaultPath_(directory_.empty() ? std::string() : directory_ + "/save.json"),
      backupPath_(defaultPath_ + ".bak") {
  if (directory_.empty()) return;
  if (access == Access::ReadOnly) {
    savingOffReason_ = "the store was opened to read only";
    return;
  }
#ifndef __EMSCRIPTEN__
  // The browser has no file locks (flock there always succeeds): no lock
  // file is made; the page keeps one tab per farm itself.
  lock_ = std::make_unique<files::FolderLock>(directory_);
#endif
  if (lock_ && lock_->GetState() != files::FolderLock::State::Held) {
    if (lock_->GetState() == files::FolderLock::State::Unavailable && lock_->FolderUnwritable()) {
      // No lock file can be made in a folder that cannot be written: no
      // save could be written either. Tried again at each save.
      lockRetryable_ = true;
      const Problem why = ProblemOf(lock_->Error()) == Problem::DiskFull ? Problem::DiskFull : Problem::NotWritable;
      TurnSavingOff("the saved game cannot be written in the data folder " + directory_ + " (" +
                        std::strerror(lock_->Error()) + "); this run plays without saving until it can",
                    why);
    } else {
      // Held by another game, or a lock that cannot be taken (a folder
      // named save.lock, a file system without locks): another game may
      // be writing here, so this one writes nothing.
      TurnSavingOff("another game is running on the data folder " + directory_ + "; this one plays without saving",
                    Problem::OtherGame);
    }
    return;
  }
  RemoveStaleTemporaries();
}

bool SaveStore::RetryLock() {
  if (!lockRetryable_ || !lock_) return false;
  switch (lock_->Retry()) {
    case files::FolderLock::State::Held:
      break;
    case files::FolderLock::State::Busy:
      lockRetryable_ = false;
      savingOffReason_ = "another game is running on the data folder " + directory_ + "; this one plays without saving";
      problem_ = Problem::OtherGame;
      return false;
    case files::FolderLock::State::Unavailable:
      return false;
  }
  lockRetryable_ = false;
  savingOffReason_.clear();
  problem_ = Problem::None;
  Log::Info("Saving is on again: the data folder " + directory_ + " can be written");
  RemoveStaleTemporaries();
  return true;
}

SaveStore::Problem SaveStore::ProblemOf(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Problem::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return Problem::NotWritable;
    case EBUSY:
      return Problem::OtherGame;
    default:
      return Problem::Failed;
  }
}

void SaveStore::RemoveStaleTemporaries() {
  // Temporary files of a run that was killed mid-save: no other process
  // writes here while the lock is held.
  for (const std::string& name : files::FolderEntries(directory_)) {
    for (const char* prefix : {"save.json.tmp.", "preferences.json.tmp."}) {
      if (name.rfind(prefix, 0) == 0) files::Remove(directory_ + "/" + name);
    }
  }
}

SaveStore::~SaveStore() {
  // The last save's temporary file holds only an old copy.
  if (!spare_.path.empty()) files::RemoveTemporary(spare_.path);
}

void SaveStore::TurnSavingOff(std::string reason, Problem problem) {
  if (!SavingOff()) Log::Error("Saving is off: " + reason);
  savingOffReason_ = std::move(reason);
  problem_ = problem;
}

// --- loading -------------------------------------------------------------------------------------
SaveStore::CopyReport SaveStore::ReadDocument(const std::string& text, const std::string& key,
                                              const Validator& validate, ordered_json* docOut,
                                              ordered_json* valueOut) {
  CopyReport r;
  std::string why;
  auto doc = ParseBoundedJson(text, &why);
  if (!doc || !doc->is_object()) {
    r.state = FileState::Damaged;
    r.problem = doc ? "not a JSON object" : why;
    return r;
  }
  r.state = FileState::Good;
  const auto sums = doc->find(ChecksumsKey);
  if (sums != doc->end() && !sums->is_object()) {
    r.state = FileState::Damaged;
    r.problem = "its checksum table is damaged";
    return r;
  }
  const auto it = doc->find(key);
  if (it != doc->end()) {
    r.hasKey = true;
    std::string dumped;
    if (!DumpValue(*it, dumped)) {
      r.state = FileState::Damaged;
      r.problem = "it holds text that is not UTF-8";
      return r;
    }
    const bool hasSum = sums != doc->end() && sums->contains(key);
    if (hasSum) {
      const auto& sum = (*sums)[key];
      if (!sum.is_string() || sum.get<std::string>() != Crc32Hex(dumped)) {
        r.state = FileState::Damaged;
        r.problem = "its checksum does not match";
        return r;
      }
    } else {
      r.checksumMissing = true;
    }
    if (validate && !validate(*it, &why)) {
      r.state = FileState::Damaged;
      r.problem = why;
      return r;
    }
    if (valueOut) *valueOut = *it;
  }
  if (docOut) *docOut = std::move(*doc);
  return r;
}

SaveStore::CopyReport SaveStore::ReadCopy(const std::string& path, const std::string& key,
                                          const Validator& validate, ordered_json* doc,
                                          ordered_json* value) const {
  files::ReadResult read = files::ReadRegular(path);
  CopyReport r;
  switch (read.status) {
    case files::ReadStatus::Ok:
      r = ReadDocument(read.text, key, validate, doc, value);
      break;
    case files::ReadStatus::Missing:
      r.state = FileState::Missing;
      return r;
    case files::ReadStatus::Unreadable:
      r.state = FileState::Unreadable;
      r.problem = std::strerror(read.error);
      break;
    case files::ReadStatus::NotRegular:
    case files::ReadStatus::TooLarge:
      r.state = FileState::Damaged;
      r.problem = Describe(read.status);
      break;
  }
  if (r.state != FileState::Good) Log::Warning("Save file " + path + " refused: " + r.problem);
  return r;
}

SaveStore::LoadResult SaveStore::Load(const std::string& key, const Validator& validate) {
  LoadResult result;
  if (defaultPath_.empty()) return result;
  ordered_json doc;
  ordered_json defaultDoc;
  result.defaultCopy = ReadCopy(defaultPath_, key, validate, &defaultDoc, &result.value);
  defaultState_ = result.defaultCopy.state;
  if (result.defaultCopy.state == FileState::Good && result.defaultCopy.hasKey) {
    result.source = Source::Default;
    result.checksumMissing = result.defaultCopy.checksumMissing;
    doc = std::move(defaultDoc);
  } else {
    result.backupCopy = ReadCopy(BackupFilePath(), key, validate, &doc, &result.value);
    backupState_ = result.backupCopy.state;
    if (result.backupCopy.state == FileState::Good && result.backupCopy.hasKey) {
      result.source = Source::Backup;
      result.checksumMissing = result.backupCopy.checksumMissing;
    } else {
      result.value = nullptr;
      // Nothing to load: the other keys of a readable default file are kept.
      doc = result.defaultCopy.state == FileState::Good ? std::move(defaultDoc) : ordered_json::object();
    }
  }
  fromReadableCopy_ = result.source != Source::None;
  if (result.checksumMissing) {
    Log::Warning("The saved game has no checksum (edited by hand?); it loads as it is");
  }
  KeepSmallKeys(std::move(doc));
  if (result.source == Source::None &&
      (result.defaultCopy.state == FileState::Unreadable || result.backupCopy.state == FileState::Unreadable)) {
    lockRetryable_ = false;
    TurnSavingOff("a saved game is there but cannot be read; this run plays without saving so it is not replaced",
                  Problem::Unreadable);
  }
  return result;
}

// --- the document as text ------------------------------------------------------------------------
void SaveStore::KeepSmallKeys(ordered_json doc) {
  doc_.clear();
  if (!doc.is_object()) return;
  for (auto& [k, v] : doc.items()) {
    if (k == ChecksumsKey) continue;
    std::string text;
    if (JsonValueDepth(v, MaxOtherKeyDepth + 1) > MaxOtherKeyDepth || !DumpValue(v, text) ||
        text.size() > MaxOtherKeyBytes) {
      Log::Warning("Save file key '" + k + "' is too large or too deep to keep; dropped");
      continue;
    }
    Entry& e = EntryFor(k);
    e.valueText = std::move(text);
    e.checksum = Crc32Hex(e.valueText);
  }
}

SaveStore::Entry& SaveStore::EntryFor(const std::string& key) {
  for (Entry& e : doc_) {
    if (e.key == key) return e;
  }
  Entry& e = doc_.emplace_back();
  e.key = key;
  e.keyText = ordered_json(key).dump();
  return e;
}

// The document: each key and its value text, then the table of their
// checksums, as one JSON object (what Serialize has always written).
void SaveStore::AppendDocument(std::string& out, const std::vector<Entry>& entries) {
  out += '{';
  for (const Entry& e : entries) {
    out += e.keyText;
    out += ':';
    out += e.valueText;
    out += ',';
  }
  out += '"';
  out += ChecksumsKey;
  out += "\":{";
  bool first = true;
  for (const Entry& e : entries) {
    if (!first) out += ',';
    first = false;
    out += e.keyText;
    out += ":\"";
    out += e.checksum;
    out += '"';
  }
  out += "}}";
}

std::string SaveStore::Serialize(const ordered_json& doc) {
  std::vector<Entry> entries;
  for (const auto& [k, v] : doc.items()) {
    if (k == ChecksumsKey) continue;
    Entry e;
    if (!DumpValue(v, e.valueText)) continue;
    e.keyText = ordered_json(k).dump();
    e.checksum = Crc32Hex(e.valueText);
    entries.push_back(std::move(e));
  }
  std::string out;
  AppendDocument(out, entries);
  return out;
}

// --- saving --------------------------------------------------------------------------------------
bool SaveStore::Save(const std::string& key, const ordered_json& value) {
  if (defaultPath_.empty() || (SavingOff() && !RetryLock())) return false;
  std::string text;
  // A value that cannot be written is not stored: the file keeps the last good one.
  if (!DumpValue(value, text)) return false;
  return SaveText(key, text);
}

bool SaveStore::SaveText(const std::string& key, std::string_view valueText) {
  if (defaultPath_.empty() || (SavingOff() && !RetryLock())) return false;
#ifndef NDEBUG
  // The reader's checksum is of its own dump of the parsed value: a writer
  // whose text differs from that would make every save read as damaged.
  const auto parsed = ParseJson(valueText);
  if (parsed.is_discarded() || parsed.dump() != valueText) {
    Log::Error("SaveText: the value of '" + key + "' is not the text dump() makes of it");
    std::abort();
  }
#endif
  Entry& e = EntryFor(key);
  e.valueText.assign(valueText);
  e.checksum = Crc32Hex(e.valueText);
  return Write();
}

bool SaveStore::DeleteKey(const std::string& key) {
  if (defaultPath_.empty() || SavingOff()) return false;
  const auto it = std::find_if(doc_.begin(), doc_.end(), [&](const Entry& e) { return e.key == key; });
  if (it == doc_.end()) return false;
  doc_.erase(it);
  return Write();
}

bool SaveStore::MoveAside(const std::string& path) {
  // One damaged copy per file, the latest: it replaces the one before, so
  // damaged copies never pile up (in the browser they would eat the quota).
  const std::string aside = path + ".damaged";
  std::string error;
  // Made room for first: a rename does not put a folder over a file.
  if (files::Exists(aside)) files::Remove(aside);
  if (!files::Rename(path, aside, &error, /*syncFolder=*/false)) {
    Log::Warning("Cannot move the damaged save file aside: " + error);
    return false;
  }
  Log::Warning("Damaged save file " + path + " kept as " + aside);
  // The numbered copies earlier versions kept go with it.
  const std::string numbered = files::FileName(aside) + "-";
  for (const std::string& name : files::FolderEntries(directory_)) {
    if (name.rfind(numbered, 0) == 0) files::Remove(directory_ + "/" + name);
  }
  return true;
}

bool SaveStore::Write() {
  std::string error;
  if (defaultState_ == FileState::Unknown) {
    // Never loaded (a tool writing a save): look at what is there first.
    defaultState_ = ReadCopy(defaultPath_, "", {}, nullptr, nullptr).state;
  }
  const auto bad = [](FileState s) { return s == FileState::Damaged || s == FileState::Unreadable; };
  // A damaged file is moved aside rather than written over; when it cannot
  // be, only a game that came from a readable copy replaces it.
  if (bad(defaultState_)) {
    if (MoveAside(defaultPath_)) {
      defaultState_ = FileState::Missing;
    } else if (!fromReadableCopy_) {
      ReportWriteFailure("the damaged save file " + defaultPath_ + " cannot be moved aside", errno);
      return false;
    }
  }
  bool writeBackup = true;
  if (bad(backupState_)) {
    if (MoveAside(backupPath_)) {
      backupState_ = FileState::Missing;
    } else if (!fromReadableCopy_) {
      writeBackup = false;
    }
  }
  text_.clear();
  AppendDocument(text_, doc_);
  // The default file, then the backup with the same save: a damaged default
  // file then costs nothing.
  static const std::string kNoBackup;
  if (!files::WriteAtomic(defaultPath_, text_, &error, writeBackup ? backupPath_ : kNoBackup, &spare_)) {
    ReportWriteFailure(error, errno);
    return false;
  }
  if (problem_ != Problem::None) Log::Info("The saved game is written again");
  problem_ = Problem::None;
  warned_ = false;  // a later failure is logged again
  if (writeBackup) backupState_ = FileState::Good;
  defaultState_ = FileState::Good;
  lastSavedText_.swap(text_);  // both buffers kept for the next saves
  return true;
}

bool SaveStore::WriteSideFile(const std::string& name, const std::string& key, std::string_view valueText) {
  if (directory_.empty() || (SavingOff() && !RetryLock())) return false;
  std::vector<Entry> entries(1);
  entries[0].key = key;
  entries[0].keyText = ordered_json(key).dump();
  entries[0].valueText.assign(valueText);
  entries[0].checksum = Crc32Hex(entries[0].valueText);
  std::string text;
  AppendDocument(text, entries);
  std::string error;
  if (!files::WriteAtomic(SideFilePath(name), text, &error)) {
    Log::Error("Cannot write " + SideFilePath(name) + ": " + error);
    return false;
  }
  return true;
}

std::optional<ordered_json> SaveStore::ReadSideFile(const std::string& name, const std::string& key,
                                                    const Validator& validate) const {
  if (directory_.empty()) return std::nullopt;
  ordered_json value;
  const CopyReport r = ReadCopy(SideFilePath(name), key, validate, nullptr, &value);
  if (r.state != FileState::Good || !r.hasKey) return std::nullopt;
  return value;
}

bool SaveStore::HasSideFile(const std::string& name) const {
  return !directory_.empty() && files::Exists(SideFilePath(name));
}

void SaveStore::ReportWriteFailure(const std::string& error, int err) {
  // Once until a save goes through again: a full or read-only disk would
  // otherwise log on every save.
  if (!warned_) Log::Error("Cannot write the saved game: " + error);
  warned_ = true;
  problem_ = ProblemOf(err);
}

}  // namespace engine
