/*
 * Turns analytics calls into JSON objects, one per line, appended to a local file. The publisher
 * and progression services build the fields and hand them to the event file, which adds the time,
 * opens the file at the first write and starts a new one when the size limit would be passed.
 * Design events without dimensions take a shorter path that builds the same text by hand. The
 * first failure to open, rename or write stops the recording for the life of that event file
 * object.
 */
#include "game/analytics/local_analytics_services.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/log.h"
#include "engine/storage/file_util.h"
#include "engine/time/date_time.h"
#include "engine/time/time.h"

namespace KT::Studio::Analytics {

namespace {
std::string IsoText(const engine::DateTime& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", d.Year(), d.Month(), d.Day(), d.Hour(),
                d.Minute(), d.Second());
  return text;
}

// A float as the double its shortest text reads as, so 45.016666f is written
// as 45.016666 and not as 45.01666641235352.
double Readable(float value) {
  // The size passed on the next line holds back one byte, since to_chars writes no terminator and
  // strtod needs one.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

// Dimensions that are not set leave no key at all, whereas a missing score is written as null.
void AddDimensions(nlohmann::ordered_json& line, const DesignEventDimensions& d) {
  const std::optional<std::string>* all[] = {&d.custom01, &d.custom02, &d.custom03, &d.custom04, &d.custom05};
  for (int i = 0; i < 5; ++i) {
    if (*all[i]) line["custom0" + std::to_string(i + 1)] = **all[i];
  }
}
}  // namespace

const char* ToString(ResourceFlowType type) {
  switch (type) {
    case ResourceFlowType::Undefined:
      return "Undefined";
    case ResourceFlowType::Source:
      return "Source";
    case ResourceFlowType::Sink:
      return "Sink";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer.
  return "Undefined";
}

const char* ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Undefined:
      return "Undefined";
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  return "Undefined";
}

// An empty data folder leaves the path empty, which both write methods take as "record nothing".
AnalyticsEventFile::AnalyticsEventFile(std::string dataDir)
    : path_(dataDir.empty() ? std::string() : dataDir + "/" + FileName) {}

AnalyticsEventFile::~AnalyticsEventFile() { Close(); }

void AnalyticsEventFile::Close() {
  if (out_) std::fclose(out_);
  out_ = nullptr;
}

// Warns once, then sets the flag that makes later writes return before they build any text.
void AnalyticsEventFile::Fail(const std::string& why) {
  if (!failed_) engine::Log::Warning("Cannot write analytics events to " + path_ + ": " + why);
  failed_ = true;
  Close();
}

bool AnalyticsEventFile::Open() {
  engine::files::CreateFolders(engine::files::ParentFolder(path_));  // a new data folder may not exist yet
  out_ = std::fopen(path_.c_str(), "ab");
  if (!out_) {
    Fail("cannot open the file");
    return false;
  }
  // Append mode keeps what earlier runs wrote, so the count towards the limit starts from the size
  // on disk. If stat fails it starts from 0, and the file may outgrow the limit.
  struct stat st {};
  size_ = ::stat(path_.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return true;
}

void AnalyticsEventFile::Write(nlohmann::ordered_json line) {
  if (path_.empty() || failed_) return;
  const engine::DateTime now = engine::Clock::Now();
  line["ticks"] = now.ticks;
  line["time"] = IsoText(now);
  // Indent -1 keeps the object on one line, and line breaks inside strings are escaped. Invalid
  // UTF-8 is replaced instead of making dump throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  Append(text);
}

void AnalyticsEventFile::WriteDesign(std::string_view name, std::optional<float> score) {
  if (path_.empty() || failed_) return;
  // Plain printable ASCII needs no escape but for quotes and backslashes;
  // whole values print as the JSON writer prints them ("45.0").
  bool plain = true;
  // Holds whether char is signed or not: bytes from 0x80 up are either negative or above 0x7f, and
  // both fail the test.
  for (const char c : name) plain = plain && c >= 0x20 && c < 0x7f;
  const double value = score ? Readable(*score) : 0.0;
  // 45 qualifies and is written as 45.0; 0.5, negative values, minus zero, NaN and infinities go
  // through the JSON writer. The bound also keeps the cast to long long below in range.
  const bool whole = !score || (value == std::trunc(value) && std::fabs(value) < 1e15 && !std::signbit(value));
  if (!plain || !whole) {
    nlohmann::ordered_json line;
    line["service"] = "publisher";
    line["kind"] = "design";
    line["name"] = std::string(name);
    if (score) {
      line["value"] = value;
    } else {
      line["value"] = nullptr;
    }
    Write(std::move(line));
    return;
  }
  const engine::DateTime now = engine::Clock::Now();
  char number[32];
  // Keys must stay in the order the ordered JSON object gives them: service, kind, name, value,
  // ticks, time. Assigning to the member reuses its storage from one event to the next.
  line_.assign(R"({"service":"publisher","kind":"design","name":")");
  for (const char c : name) {
    if (c == '"' || c == '\\') line_ += '\\';
    line_ += c;
  }
  line_ += R"(","value":)";
  if (score) {
    line_.append(number, std::to_chars(number, number + sizeof number, static_cast<long long>(value)).ptr);
    line_ += ".0";
  } else {
    line_ += "null";
  }
  line_ += R"(,"ticks":)";
  // to_chars returns the end of the digits, so the buffer needs no terminator here; snprintf below
  // does write one.
  line_.append(number, std::to_chars(number, number + sizeof number, now.ticks).ptr);
  std::snprintf(number, sizeof number, "%04d-%02d-%02dT%02d:%02d:%02d", now.Year(), now.Month(), now.Day(),
                now.Hour(), now.Minute(), now.Second());
  line_ += R"(,"time":")";
  line_ += number;
  line_ += "\"}\n";
  Append(line_);
}

void AnalyticsEventFile::Append(std::string_view text) {
  if (!out_ && !Open()) return;
  // An empty file is never rotated, so a line longer than the whole limit is still written, alone
  // at the start of a file.
  if (size_ > 0 && size_ + text.size() > MaxBytes) {
    // Full: the current file becomes the old one, and a new one begins.
    Close();
    // On POSIX systems rename replaces an older file of that name, so at most the current file and
    // one old one remain.
    if (std::rename(path_.c_str(), (path_ + OldFileSuffix).c_str()) != 0) {
      return Fail("cannot keep the full file as " + path_ + OldFileSuffix + ": " + std::strerror(errno));
    }
    if (!Open()) return;
  }
  // Events are rare: each line is flushed, so it is kept even if the game dies.
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
    return Fail("write failed");
  }
  size_ += text.size();
}

LocalPublisherService::LocalPublisherService(std::shared_ptr<AnalyticsEventFile> file, float initDelaySeconds)
    : file_(std::move(file)),
      createdAt_(engine::Time::RealtimeSinceStartup()),
      initDelaySeconds_(initDelaySeconds) {}

// Initialisation happens only here, at the first call after the delay has passed. The flag is set
// before the event is raised, so a listener that polls again returns at once. The tracking methods
// do not look at the flag and write before initialisation too.
void LocalPublisherService::Poll() {
  if (initialized_) return;
  if (engine::Time::RealtimeSinceStartup() - createdAt_ < static_cast<double>(initDelaySeconds_)) return;
  initialized_ = true;
  initializedEvent_.Invoke();
}

void LocalPublisherService::TrackDesignEvent(const std::string& eventName, const DesignEventDimensions& dimensions,
                                             std::optional<float> score) {
  if (!dimensions.custom01 && !dimensions.custom02 && !dimensions.custom03 && !dimensions.custom04 &&
      !dimensions.custom05) {
    file_->WriteDesign(eventName, score);
    return;
  }
  nlohmann::ordered_json line;
  line["service"] = "publisher";
  line["kind"] = "design";
  line["name"] = eventName;
  if (score) {
    line["value"] = Readable(*score);
  } else {
    line["value"] = nullptr;
  }
  AddDimensions(line, dimensions);
  file_->Write(std::move(line));
}

void LocalPublisherService::TrackResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                               const std::string& itemType, const std::string& itemId) {
  nlohmann::ordered_json line;
  line["service"] = "publisher";
  line["kind"] = "resource";
  line["name"] = currency;
  // The amount keeps the sign it was given; the direction of the flow is told by flowType alone.
  line["value"] = Readable(amount);
  line["flowType"] = ToString(flowType);
  line["itemType"] = itemType;
  line["itemId"] = itemId;
  file_->Write(std::move(line));
}

void LocalProgressionService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                                    int score) {
  nlohmann::ordered_json line;
  line["service"] = "progression";
  line["kind"] = "progression";
  line["name"] = progression01;
  line["value"] = score;
  line["status"] = ToString(status);
  file_->Write(std::move(line));
}

}  // namespace KT::Studio::Analytics
