#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/analytics/analytics_services.h"

namespace KT::Studio::Analytics {

// Appends one JSON object per line to analytics.jsonl in the data folder.
// Once the file would pass MaxBytes it becomes analytics.jsonl.1 (replacing
// the one before) and a new file begins, so the log never holds more than
// two files' worth. Without a data folder nothing is written; a file that
// cannot be written is reported once in the log and then ignored.
class AnalyticsEventFile {
 public:
  static constexpr const char* FileName = "analytics.jsonl";
  static constexpr const char* OldFileSuffix = ".1";
  static constexpr std::uint64_t MaxBytes = 1 << 20;

  explicit AnalyticsEventFile(std::string dataDir);
  ~AnalyticsEventFile();
  AnalyticsEventFile(const AnalyticsEventFile&) = delete;
  AnalyticsEventFile& operator=(const AnalyticsEventFile&) = delete;

  // Adds the wall-clock time ("ticks" and ISO "time") and writes the line.
  void Write(nlohmann::ordered_json line);
  // The same line as Write gives for a design event without dimensions,
  // written straight into a reused buffer: the play-time events every ten
  // seconds cost no allocation. Names or values the short form does not
  // cover go through Write.
  void WriteDesign(std::string_view name, std::optional<float> score);
  const std::string& Path() const { return path_; }

 private:
  bool Open();
  void Close();
  void Append(std::string_view text);
  void Fail(const std::string& why);

  std::string path_;  // empty: no file
  std::FILE* out_ = nullptr;
  std::uint64_t size_ = 0;  // bytes in the current file
  std::string line_;        // WriteDesign's buffer
  bool failed_ = false;
};

// Stand-in for the publisher's service: writes its events to the event file
// and reports itself initialised once `initDelaySeconds` of real time have
// passed since it was created, as the real service does after its start-up.
class LocalPublisherService : public IPublisherAnalyticsService {
 public:
  static constexpr float DefaultInitDelaySeconds = 1.0f;

  LocalPublisherService(std::shared_ptr<AnalyticsEventFile> file, float initDelaySeconds);
  LocalPublisherService(std::string dataDir, float initDelaySeconds)
      : LocalPublisherService(std::make_shared<AnalyticsEventFile>(std::move(dataDir)), initDelaySeconds) {}

  void SetInitDelay(float seconds) { initDelaySeconds_ = seconds; }

  bool IsInitialized() const override { return initialized_; }
  engine::Event<>& Initialized() override { return initializedEvent_; }
  void TrackDesignEvent(const std::string& eventName, const DesignEventDimensions& dimensions,
                        std::optional<float> score) override;
  void TrackResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId) override;
  void Poll() override;

 private:
  std::shared_ptr<AnalyticsEventFile> file_;  // shared with the progression stand-in
  double createdAt_;  // real time since start-up
  float initDelaySeconds_;
  bool initialized_ = false;
  engine::Event<> initializedEvent_;
};

// Stand-in for the progression service: writes its events to the event file.
class LocalProgressionService : public IProgressionService {
 public:
  explicit LocalProgressionService(std::shared_ptr<AnalyticsEventFile> file) : file_(std::move(file)) {}
  explicit LocalProgressionService(std::string dataDir)
      : LocalProgressionService(std::make_shared<AnalyticsEventFile>(std::move(dataDir))) {}
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression01, int score) override;

 private:
  std::shared_ptr<AnalyticsEventFile> file_;
};

const char* ToString(ResourceFlowType type);
const char* ToString(ProgressionStatus status);

}  // namespace KT::Studio::Analytics
