#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "game/analytics/analytics_services.h"
#include "game/analytics/tracked_datas.h"

namespace KT::Studio::Analytics {

class LocalPublisherService;

// The game's one door to the analytics services. It reports play time, idle
// periods, taps per minute, the frame rate between site purchases, tutorial
// steps and daily sessions, and keeps their counters in TrackedDatas. Design
// events raised before the publisher's service is ready wait in
// EventsBacklog, in order, and go out when it reports itself initialised.
class StudioAnalytics : public engine::Component {
 public:
  static constexpr const char* PlayerPrefKey = TrackedDatas::PlayerPrefKey;
  static constexpr float UpdateIntervalAverageFPS = 1.0f;
  static constexpr float IdleSecondsReported = 30.0f;
  static constexpr float IdleMinutesReported = 60.0f;
  // The record reaches the preferences at most this often (real seconds)
  // while playing, and at once on pause and quit.
  static constexpr double RecordWriteIntervalSeconds = 1.0;
  // The record reaches the preferences file with every save and at least
  // this often while it changes (unflushed: a killed game keeps its play time).
  static constexpr double RecordFileIntervalSeconds = 10.0;
  static constexpr std::array<int, 44> TotalValueEvents = {
      1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  15,   20,   25,   30,   35,
      40,  45,  50,  60,  70,  80,  90,  100, 125, 150, 175,  200,  250,  300,  350,
      400, 450, 500, 600, 700, 800, 900, 1000, 1500, 2000, 2500, 5000, 7500, 10000};

  // Design data: real seconds the local publisher stand-in takes to become
  // initialised. Read when the component is created; SetPublisherInitDelay
  // changes it afterwards.
  float publisherInitDelaySeconds = 1.0f;

  static StudioAnalytics* Instance() { return instance_; }

  void TrackDesignEvent(const std::string& eventName, float eventValue);
  void TrackOnboarding(const std::string& onboardingStepName, int onboardingStepOrder);
  void IncreaseRelevantTapCount();
  void TrackFieldBought(int fieldIndex);
  void TrackUpgradeProgression(const std::string& dioramaId, const std::string& type, int level);
  void TrackFarmCompleted(int index);
  void TrackDesignEventWithPlaytime(const std::string& designEvent);
  void TrackDesignEventWithPlaytimeWithControlTotalCount(const std::string& designEvent, int value);
  void TrackResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId);

  // The first milestone m of TotalValueEvents with lastTotalValue < m <= totalValue, or -1.
  static int GetTotalValueEvents(int lastTotalValue, int totalValue);

  static std::vector<std::pair<std::string, float>>& EventsBacklog() { return eventsBacklog_; }
  static const TrackedDatas& TrackedData() { return trackedDatas_; }

  // Replaces a service (e.g. with a real SDK); the local stand-ins are used
  // until then. A publisher that is already initialised flushes the backlog.
  void UsePublisherService(std::unique_ptr<IPublisherAnalyticsService> service);
  void UseProgressionService(std::unique_ptr<IProgressionService> service);
  // Changes the local publisher stand-in's start-up delay (0: ready at the next frame).
  void SetPublisherInitDelay(float seconds);

  // The frame rate measured over the last completed interval, and the running
  // mean of the per-frame samples since the last site was bought.
  float Fps() const { return fps_; }
  float AverageFpsLevel() const { return averageFpsLevel_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void SubscribePublisher();
  void OnCorbelInitialized();
  void FlushBacklog();
  void SendDesignEvent(const std::string& eventName, float eventValue);
  void UpdateFrameRate();
  void UpdateIdleTime(float dt);
  void UpdatePlayTime(float dt);
  // Writes the record into the preferences when it changed since the last
  // write; `now` skips the once-a-second limit.
  void SaveRecord(bool now);
  void RecordChanged() { recordDirty_ = true; }
  float WholeSecondsPlayed() const;
  static bool GameReady();

  static inline StudioAnalytics* instance_ = nullptr;
  static inline std::vector<std::pair<std::string, float>> eventsBacklog_;
  static inline TrackedDatas trackedDatas_;

  bool duplicate_ = false;
  std::unique_ptr<IPublisherAnalyticsService> publisher_;
  std::unique_ptr<IProgressionService> progression_;
  LocalPublisherService* localPublisher_ = nullptr;  // publisher_ while it is the stand-in
  engine::Subscription publisherInitialized_;
  bool started_ = false;

  int lastMaxPlayedInMinutes_ = 0;
  int lastMaxPlayedIn10S_ = 0;
  int lastMaxSessionPlayedInMinutes_ = 0;
  int lastMaxSessionPlayedIn10S_ = 0;
  float timeOutPlaytimeTracked_ = 0.0f;

  float elapsedAverageFPS_ = 0.0f;
  int framesDuringIntervalAverageFPS_ = 0;
  float fps_ = 0.0f;
  bool fpsMeasured_ = false;  // an interval has completed
  int quantityAverageFpsLevel_ = 0;
  float averageFpsLevel_ = 0.0f;

  bool recordDirty_ = true;     // changed since the last write (a new session is a change)
  double lastRecordWrite_ = 0.0;  // real time of that write
  double lastRecordFileWrite_ = 0.0;  // real time the preferences file last got the record
  bool recordWritten_ = false;
  std::string recordText_;  // reused: a warm buffer allocates nothing
  std::string eventName_;   // the play-time events' names, built in place
  // prefix + number, in eventName_ (valid until the next call).
  const std::string& EventName(std::string_view prefix, long long number);
};

}  // namespace KT::Studio::Analytics
