/*
 * Loads a JSON object of strings into a map once, at construction, and from then on answers
 * lookups and edits from memory. Flush writes the whole map back as text, built by hand in a
 * reused buffer, and passes it to the file helpers, with or without fsync. A dirty flag links the
 * two halves: Flush skips the disk while it is down, and lowers it only after a successful write.
 */
#include "engine/storage/preferences.h"

#include <nlohmann/json.hpp>

#include "engine/app/log.h"
#include "engine/storage/bounded_json.h"
#include "engine/storage/file_util.h"

namespace engine {

Preferences::Preferences(std::string path) : path_(std::move(path)) {
  // With no path the object works in memory alone, and Flush reports success without writing.
  if (path_.empty()) return;
  // Only a small regular file is read (a FIFO or a device is never opened
  // for blocking reads) and only a shallow document parsed.
  const files::ReadResult read = files::ReadRegular(path_, MaxFileBytes);
  if (read.status == files::ReadStatus::Missing) return;
  if (read.status != files::ReadStatus::Ok || !Parse(read.text, values_)) {
    // The dirty flag stays down here, so the damaged file remains on disk until a later change is
    // flushed over it.
    values_.clear();
    Log::Warning("Preferences file " + path_ + " is damaged; starting with empty preferences");
  }
}

bool Preferences::Parse(std::string_view text, std::map<std::string, std::string>& values) {
  const auto doc = ParseBoundedJson(text);
  if (!doc || !doc->is_object()) return false;
  for (const auto& [key, value] : doc->items()) {
    // Numbers, nested objects and other non-text values are skipped, so the next written flush
    // drops them from the file.
    if (value.is_string()) values[key] = value.get<std::string>();
  }
  return true;
}

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::optional<std::string> Preferences::GetString(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Preferences::SetString(const std::string& key, std::string_view value) {
  auto& slot = values_[key];
  if (slot == value) return;
  slot.assign(value);
  dirty_ = true;
}

void Preferences::DeleteKey(const std::string& key) {
  if (values_.erase(key) != 0) dirty_ = true;
}

namespace {
// A JSON string: quotes, backslashes and control characters escaped; other
// bytes as they are (the values are the game's own UTF-8 text).
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the control
    // character test below.
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}
}  // namespace

bool Preferences::Flush(bool durable) {
  if (!dirty_ || path_.empty()) return true;
  text_.clear();
  text_ += '{';
  bool first = true;
  for (const auto& [key, value] : values_) {
    text_ += first ? "\n  " : ",\n  ";
    first = false;
    AppendJsonString(text_, key);
    text_ += ": ";
    AppendJsonString(text_, value);
  }
  // An empty map gives "{}" on one line.
  text_ += first ? "}" : "\n}";
  std::string error;
  bool written = false;
  if (durable) {
    written = files::WriteAtomic(path_, text_, &error);
  } else {
    // A successful rename frees this name, so the next unflushed write can use it again.
    if (tmpPath_.empty()) tmpPath_ = files::TempPathFor(path_);
    written = files::WriteReplacing(path_, text_, &error, &tmpPath_);
  }
  if (!written) {
    if (!warned_) Log::Error("Cannot write preferences: " + error);
    warned_ = true;
    // The dirty flag is still up, so the next Flush tries again, logging nothing more until a
    // write succeeds.
    return false;
  }
  warned_ = false;
  dirty_ = false;
  return true;
}

}  // namespace engine
