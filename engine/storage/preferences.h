#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Key-value text preferences. Values live in memory (setting one every frame
// costs no disk write) and reach the file on Flush: with every save, every
// few seconds while the play-time record changes, and when the application
// pauses or quits. A flush of unchanged preferences costs nothing, and one
// without its own fsync allocates nothing once the text has grown. A damaged file (or one larger than
// MaxFileBytes, deeper than the JSON limit, or not a regular file) reads as empty.
class Preferences {
 public:
  static constexpr std::size_t MaxFileBytes = 1024 * 1024;

  explicit Preferences(std::string path);  // no file when the path is empty

  bool HasKey(const std::string& key) const;
  std::optional<std::string> GetString(const std::string& key) const;
  // Copies into the value already stored under the key, reusing its storage:
  // a record rewritten every second costs no allocation.
  void SetString(const std::string& key, std::string_view value);
  void DeleteKey(const std::string& key);
  // Reads the text of a preferences file (a shallow JSON object; keys with
  // a text value are kept); false when it is not one.
  static bool Parse(std::string_view text, std::map<std::string, std::string>& values);

  // Writes the file when something changed since the last flush: flushed
  // to disk (`durable`, two fsyncs) or only renamed into place (no fsync).
  bool Flush(bool durable = true);

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, std::string> values_;
  std::string text_;     // the file's text, rewritten into the same storage
  std::string tmpPath_;  // the temporary name of unflushed writes, made once
  bool dirty_ = false;
  bool warned_ = false;
};

}  // namespace engine
