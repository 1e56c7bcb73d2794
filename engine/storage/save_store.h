#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/memory/small_function.h"
#include "engine/storage/file_util.h"

namespace engine {

// A key-value save-file store: one JSON document of keys in a default file
// (`save.json`), with a backup copy (`save.json.bak`) that holds the same
// save, written after it. Beside the keys the document holds a checksum of
// each key's value, so damage is found on load.
//
// Loading reads the newest copy that is whole and valid, in memory, and
// changes no file. The store remembers what it found: a copy that could not
// be read or was damaged is never written over by a game that did not come
// from a readable copy, and a damaged file is moved aside (`.damaged`, the
// latest only) rather than lost. Saving writes the default file (a
// temporary file, flushed, put into place) and then the backup with the same
// text, and flushes the folder: two fsyncs, no copy, nothing re-read. The
// document is kept as text, key by key with each key's checksum, so a save
// serialises and checksums only the value that changed, into buffers kept
// from one save to the next; the temporary file of one save is the next
// one's, written over in place (see files::WriteAtomic).
//
// One process saves in a data folder at a time (an advisory lock); a second
// one reads but never writes.
class SaveStore {
 public:
  enum class Access {
    ReadWrite,  // takes the folder's lock; saves
    ReadOnly,   // no lock, never writes (a tool reading a save)
  };
  explicit SaveStore(std::string directory, Access access = Access::ReadWrite);  // no files at all when empty
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  const std::string& DefaultFilePath() const { return defaultPath_; }
  const std::string& BackupFilePath() const { return backupPath_; }

  // What one file turned out to be.
  enum class FileState {
    Unknown,     // not looked at
    Missing,     // no file
    Good,        // a whole document with a matching checksum
    Damaged,     // not a regular file, too large, too deep, not JSON, checksum wrong, value refused
    Unreadable,  // there, but it cannot be read (permissions, I/O error)
  };
  enum class Source { None, Default, Backup };

  struct CopyReport {
    FileState state = FileState::Unknown;
    bool hasKey = false;           // the document holds the key
    bool checksumMissing = false;  // the key's value has no checksum beside it
    std::string problem;           // why the copy was refused
  };

  // Checks a stored value; false, with the reason, when it is not acceptable.
  using Validator = SmallFunction<bool(const nlohmann::ordered_json& value, std::string* why)>;

  struct LoadResult {
    Source source = Source::None;
    nlohmann::ordered_json value;  // the key's value in the source
    CopyReport defaultCopy;
    CopyReport backupCopy;
    bool checksumMissing = false;  // of the source
  };

  // Loads `key` from the default file, else from the backup, taking the
  // first copy that reads, whose checksum matches (or that has none) and
  // that `validate` accepts. Writes nothing; remembers what it found for
  // the saves that follow (and drops saving altogether when a copy exists
  // that cannot be read and nothing was loaded).
  LoadResult Load(const std::string& key, const Validator& validate = {});

  // Stores a value under `key` and writes the default file. False when
  // nothing was written (saving is off, or the disk refused).
  bool Save(const std::string& key, const nlohmann::ordered_json& value);
  // The same with the value already as text: exactly what dump() makes of
  // the value (the checksum is of these bytes, and a reader checks it
  // against its own dump of what it parsed).
  bool SaveText(const std::string& key, std::string_view valueText);
  bool DeleteKey(const std::string& key);

  // Saving is off for this run (another process holds the folder, or a
  // save is there that cannot be read); the reason says which.
  bool SavingOff() const { return !savingOffReason_.empty(); }
  const std::string& SavingOffReason() const { return savingOffReason_; }

  // What keeps the game from being saved now, for the player to be told:
  // None once a save has gone through (or nothing was tried yet).
  enum class Problem {
    None,
    OtherGame,    // another game holds the folder (or its lock cannot be taken): this one writes nothing
    Unreadable,   // a saved game is there that cannot be read: it is not replaced
    DiskFull,     // the disk or the storage is full
    NotWritable,  // the folder or the storage cannot be written (read-only, permissions, switched off)
    Failed,       // the last save failed for another reason
  };
  Problem CurrentProblem() const { return problem_; }
  // The problem an errno value of a failed write stands for.
  static Problem ProblemOf(int error);

  // A whole document of its own in the data folder beside the save, holding
  // one key (the farm an import replaced, say): written durably with its
  // checksum, read back as a copy of the save is read. Nothing is written
  // while saving is off.
  bool WriteSideFile(const std::string& name, const std::string& key, std::string_view valueText);
  std::optional<nlohmann::ordered_json> ReadSideFile(const std::string& name, const std::string& key,
                                                     const Validator& validate = {}) const;
  bool HasSideFile(const std::string& name) const;
  std::string SideFilePath(const std::string& name) const { return directory_ + "/" + name; }

  FileState DefaultState() const { return defaultState_; }
  FileState BackupState() const { return backupState_; }
  // The document text of the last successful save.
  const std::string& LastSavedText() const { return lastSavedText_; }

  // The name of the checksum table beside the keys in the document.
  static constexpr const char* ChecksumsKey = "checksums";
  // Document text for `doc` with the checksum table (its own copy in
  // `doc` is ignored). Keys keep their order.
  static std::string Serialize(const nlohmann::ordered_json& doc);
  // Reads a document text as Load reads a copy; the value of `key` in `value`.
  static CopyReport ReadDocument(const std::string& text, const std::string& key, const Validator& validate,
                                 nlohmann::ordered_json* doc, nlohmann::ordered_json* value);

 private:
  CopyReport ReadCopy(const std::string& path, const std::string& key, const Validator& validate,
                      nlohmann::ordered_json* doc, nlohmann::ordered_json* value) const;
  bool Write();
  void RemoveStaleTemporaries();
  bool MoveAside(const std::string& path);
  void KeepSmallKeys(nlohmann::ordered_json doc);
  void ReportWriteFailure(const std::string& error, int err);
  void TurnSavingOff(std::string reason, Problem problem);
  // A lock that could not be made in a folder that could not be written:
  // taken at a later save once the folder can be written again.
  bool RetryLock();

  // One key of the document: its name as JSON text, its value's text and
  // the checksum of that text.
  struct Entry {
    std::string key;
    std::string keyText;
    std::string valueText;
    std::string checksum;
  };
  Entry& EntryFor(const std::string& key);
  static void AppendDocument(std::string& out, const std::vector<Entry>& entries);

  std::string directory_;
  std::string defaultPath_;
  std::string backupPath_;
  std::unique_ptr<files::FolderLock> lock_;
  std::vector<Entry> doc_;
  std::string text_;  // the document being written
  std::string lastSavedText_;
  files::Spare spare_;  // the temporary file the next save writes over
  FileState defaultState_ = FileState::Unknown;
  FileState backupState_ = FileState::Unknown;
  bool fromReadableCopy_ = false;  // the game in memory came from a good copy
  std::string savingOffReason_;
  Problem problem_ = Problem::None;
  bool lockRetryable_ = false;
  bool warned_ = false;
};

}  // namespace engine
