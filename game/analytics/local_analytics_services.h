#pragma once
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/analytics/analytics_services.h"

namespace KT::Studio::Analytics {

// Appends one JSON object per line to analytics.jsonl in the data folder.
// Without a data folder nothing is written; a file that cannot be written is
// reported once in the log and then ignored.
class AnalyticsEventFile {
 public:
  static constexpr const char* FileName = "analytics.jsonl";

  explicit AnalyticsEventFile(std::string dataDir);

  // Adds the wall-clock time ("ticks" and ISO "time") and writes the line.
  void Write(nlohmann::ordered_json line);
  const std::string& Path() const { return path_; }

 private:
  void Fail(const std::string& why);

  std::string path_;  // empty: no file
  std::ofstream out_;
  bool failed_ = false;
};

// Stand-in for the publisher's service: writes its events to the event file
// and reports itself initialised once `initDelaySeconds` of real time have
// passed since it was created, as the real service does after its start-up.
class LocalPublisherService : public IPublisherAnalyticsService {
 public:
  static constexpr float DefaultInitDelaySeconds = 1.0f;

  LocalPublisherService(std::string dataDir, float initDelaySeconds);

  void SetInitDelay(float seconds) { initDelaySeconds_ = seconds; }

  bool IsInitialized() const override { return initialized_; }
  engine::Event<>& Initialized() override { return initializedEvent_; }
  void TrackDesignEvent(const std::string& eventName, const DesignEventDimensions& dimensions,
                        std::optional<float> score) override;
  void TrackResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId) override;
  void Poll() override;

 private:
  AnalyticsEventFile file_;
  double createdAt_;  // real time since start-up
  float initDelaySeconds_;
  bool initialized_ = false;
  engine::Event<> initializedEvent_;
};

// Stand-in for the game-analytics service.
class LocalGameAnalyticsService : public IGameAnalyticsService {
 public:
  explicit LocalGameAnalyticsService(std::string dataDir) : file_(std::move(dataDir)) {}
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression01, int score) override;

 private:
  AnalyticsEventFile file_;
};

const char* ToString(ResourceFlowType type);
const char* ToString(ProgressionStatus status);

}  // namespace KT::Studio::Analytics
