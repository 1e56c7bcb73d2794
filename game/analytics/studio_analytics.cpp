// Sections:
//   services and backlog
//   events
//   frame rate, idle time and play time
//   the record

#include "game/analytics/studio_analytics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/input/touch_source.h"
#include "engine/storage/preferences.h"
#include "engine/storage/save_store.h"
#include "engine/time/date_time.h"
#include "engine/time/time.h"
#include "game/analytics/local_analytics_services.h"
#include "game/core/game_manager.h"

namespace KT::Studio::Analytics {

namespace {
// Truncates toward zero to a 32-bit integer; out-of-range values saturate
// instead of overflowing.
int ToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<int>::max());
  return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

int WholeMinutes(double seconds) { return ToInt(seconds / 60.0); }
int WholeTens(double seconds) { return ToInt(seconds / 10.0); }

std::string FloatText(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

bool SameCalendarDay(const engine::DateTime& a, const engine::DateTime& b) {
  return a.Day() == b.Day() && a.Month() == b.Month() && a.Year() == b.Year();
}
}  // namespace

// --- services and backlog ------------------------------------------------------------------------

void StudioAnalytics::Awake() {
  if (instance_ && instance_ != this) {
    // One layer per run: a second one stays inert and leaves the record,
    // the backlog and the session count alone.
    duplicate_ = true;
    SetEnabled(false);
    return;
  }
  instance_ = this;
  eventsBacklog_.clear();  // a new run starts with nothing queued

  // The local stand-ins, unless a service was handed in already.
  // A game that does not own its data folder (another one holds it) writes
  // no event there either. The two stand-ins write one event file between them.
  engine::Engine& engine = engine::Engine::Current();
  const std::string dataDir = engine.Saves().SavingOff() ? std::string() : engine.DataDir();
  const auto events = std::make_shared<AnalyticsEventFile>(dataDir);
  if (!publisher_) {
    auto publisher = std::make_unique<LocalPublisherService>(events, publisherInitDelaySeconds);
    localPublisher_ = publisher.get();
    publisher_ = std::move(publisher);
  }
  if (!progression_) progression_ = std::make_unique<LocalProgressionService>(events);

  const engine::DateTime today = engine::Clock::Now();
  TrackedDatas::LoadStatus status = TrackedDatas::LoadStatus::Missing;
  trackedDatas_ = TrackedDatas::Load(&status);
  if (status == TrackedDatas::LoadStatus::Loaded) {
    // A loaded record is within its ranges (TrackedDatas::Parse): the
    // counts have room for one more.
    trackedDatas_.timeSessionPlayed = 0.0;
    trackedDatas_.totalSession = std::min(trackedDatas_.totalSession + 1, TrackedDatas::MaxCount);
    if (SameCalendarDay(trackedDatas_.lastDateConnection.DateTime(), today)) {
      trackedDatas_.totalDailySession = std::min(trackedDatas_.totalDailySession + 1, TrackedDatas::MaxCount);
    } else {
      trackedDatas_.totalDailySession = 0;
    }
  }
  // The next start compares its date with this one.
  trackedDatas_.lastDateConnection = SerializableDateTime(today);

  // Marks reached in earlier sessions are not reported again.
  lastMaxPlayedInMinutes_ = WholeMinutes(trackedDatas_.timePlayed);
  lastMaxPlayedIn10S_ = WholeTens(trackedDatas_.timePlayed);
  lastMaxSessionPlayedInMinutes_ = 0;
  lastMaxSessionPlayedIn10S_ = 0;
}

void StudioAnalytics::Start() {
  if (duplicate_) return;
  started_ = true;
  TrackDesignEvent("Miscellaneous:DailySessions:" + std::to_string(trackedDatas_.totalDailySession), 0.0f);
  SubscribePublisher();
}

void StudioAnalytics::OnDestroy() {
  publisherInitialized_.Reset();
  if (instance_ == this) instance_ = nullptr;
}

void StudioAnalytics::UsePublisherService(std::unique_ptr<IPublisherAnalyticsService> service) {
  if (duplicate_ || !service) return;
  publisherInitialized_.Reset();
  publisher_ = std::move(service);
  localPublisher_ = dynamic_cast<LocalPublisherService*>(publisher_.get());
  if (started_) SubscribePublisher();
}

void StudioAnalytics::UseProgressionService(std::unique_ptr<IProgressionService> service) {
  if (duplicate_ || !service) return;
  progression_ = std::move(service);
}

void StudioAnalytics::SetPublisherInitDelay(float seconds) {
  publisherInitDelaySeconds = seconds;
  if (localPublisher_) localPublisher_->SetInitDelay(seconds);
}

void StudioAnalytics::SubscribePublisher() {
  publisherInitialized_ = publisher_->Initialized().Subscribe([this] { OnCorbelInitialized(); });
  // A service that became ready before we listened would never flush the
  // queue: flush it now.
  if (publisher_->IsInitialized()) FlushBacklog();
}

void StudioAnalytics::OnCorbelInitialized() { FlushBacklog(); }

void StudioAnalytics::FlushBacklog() {
  // Swapped out first: an event raised while flushing goes behind these.
  std::vector<std::pair<std::string, float>> queued;
  queued.swap(eventsBacklog_);
  for (const auto& [name, value] : queued) {
    engine::Log::Info("EVENT: tracking event from backlog: " + name + ", " + FloatText(value));
    SendDesignEvent(name, value);
  }
}

// --- events --------------------------------------------------------------------------------------

void StudioAnalytics::SendDesignEvent(const std::string& eventName, float eventValue) {
  publisher_->TrackDesignEvent(eventName, DesignEventDimensions{}, eventValue);
}

void StudioAnalytics::TrackDesignEvent(const std::string& eventName, float eventValue) {
  if (publisher_ && publisher_->IsInitialized()) {
    // Ready but not yet notified: the queued events still go first.
    if (!eventsBacklog_.empty()) FlushBacklog();
    SendDesignEvent(eventName, eventValue);
  } else {
    eventsBacklog_.emplace_back(eventName, eventValue);
  }
}

float StudioAnalytics::WholeSecondsPlayed() const {
  return static_cast<float>(ToInt(std::floor(trackedDatas_.timePlayed)));
}

void StudioAnalytics::TrackOnboarding(const std::string& onboardingStepName, int onboardingStepOrder) {
  auto& done = trackedDatas_.listForOnboardingTrackedIndex;
  if (std::find(done.begin(), done.end(), onboardingStepOrder) != done.end()) return;
  // Only the orders a stored record may hold are kept (and so reported once).
  if (onboardingStepOrder >= 0 && onboardingStepOrder <= TrackedDatas::MaxOnboardingOrder) {
    done.push_back(onboardingStepOrder);
    RecordChanged();
  }
  const float seconds = WholeSecondsPlayed();
  TrackDesignEvent("Onboarding:V0_1:" + std::to_string(onboardingStepOrder) + "_" + onboardingStepName, seconds);
  if (onboardingStepOrder == 0 && progression_) {
    progression_->AddProgressionEvent(ProgressionStatus::Start, "Level_1", static_cast<int>(seconds));
  }
}

void StudioAnalytics::IncreaseRelevantTapCount() {
  if (trackedDatas_.currentTapCount < TrackedDatas::MaxCount) {
    trackedDatas_.currentTapCount += 1;
    RecordChanged();
  }
}

void StudioAnalytics::TrackFieldBought(int fieldIndex) {
  const std::string index = std::to_string(fieldIndex);
  TrackDesignEvent("Field:Field_" + index + ":Bought", WholeSecondsPlayed());
  TrackDesignEvent("Miscellaneous:AverageFPS:Field:" + index, averageFpsLevel_);
  quantityAverageFpsLevel_ = 0;
  averageFpsLevel_ = 0.0f;
}

void StudioAnalytics::TrackUpgradeProgression(const std::string& dioramaId, const std::string& type, int level) {
  if (!trackedDatas_.firstTimeUpgradeBought) {
    trackedDatas_.firstTimeUpgradeBought = true;
    RecordChanged();
    TrackDesignEvent("Upgrade:FirstTimeBought", WholeSecondsPlayed());
  }
  TrackDesignEvent("Upgrade:_" + dioramaId + ":" + type + ":" + std::to_string(level), WholeSecondsPlayed());
}

void StudioAnalytics::TrackFarmCompleted(int index) {
  TrackDesignEvent("Farm:Completed:" + std::to_string(index), WholeSecondsPlayed());
}

void StudioAnalytics::TrackDesignEventWithPlaytime(const std::string& designEvent) {
  TrackDesignEvent(designEvent, WholeSecondsPlayed());
}

void StudioAnalytics::TrackDesignEventWithPlaytimeWithControlTotalCount(const std::string& designEvent, int value) {
  if (value == std::numeric_limits<int>::min()) return;  // value - 1 would overflow; no milestone is negative
  if (GetTotalValueEvents(value - 1, value) != -1) TrackDesignEventWithPlaytime(designEvent);
}

void StudioAnalytics::TrackResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                         const std::string& itemType, const std::string& itemId) {
  if (publisher_) publisher_->TrackResourceEvent(flowType, currency, std::fabs(amount), itemType, itemId);
}

int StudioAnalytics::GetTotalValueEvents(int lastTotalValue, int totalValue) {
  for (const int m : TotalValueEvents) {
    if (lastTotalValue < m && m <= totalValue) return m;
  }
  return -1;
}

bool StudioAnalytics::GameReady() {
  const GameManager* game = GameManager::Instance();
  return game && game->IsInitialized();
}

// --- frame rate, idle time and play time ---------------------------------------------------------

void StudioAnalytics::Update() {
  if (publisher_) publisher_->Poll();
  UpdateFrameRate();
  // Play time counts only once the game has loaded.
  if (!GameReady()) return;
  const float dt = engine::Time::DeltaTime();
  UpdateIdleTime(dt);
  UpdatePlayTime(dt);
  SaveRecord(/*now=*/false);
}

void StudioAnalytics::UpdateFrameRate() {
  // Real frame time: the rate does not change with the game's time scale.
  elapsedAverageFPS_ += engine::Time::UnscaledDeltaTime();
  framesDuringIntervalAverageFPS_ += 1;
  if (elapsedAverageFPS_ >= UpdateIntervalAverageFPS) {
    fps_ = static_cast<float>(framesDuringIntervalAverageFPS_) / elapsedAverageFPS_;
    fpsMeasured_ = true;
    elapsedAverageFPS_ = 0.0f;
    framesDuringIntervalAverageFPS_ = 0;
  }
  // Until a first interval completes there is no rate to sample; counting
  // zeros would drag the mean of the first site down.
  if (!fpsMeasured_) return;
  quantityAverageFpsLevel_ += 1;
  averageFpsLevel_ += (fps_ - averageFpsLevel_) / static_cast<float>(quantityAverageFpsLevel_);
}

void StudioAnalytics::UpdateIdleTime(float dt) {
  if (engine::Engine::Current().Touch().ActiveCount() > 0) {
    if (timeOutPlaytimeTracked_ > IdleSecondsReported) {
      TrackDesignEvent("Playtime:V0_6:Timeout:AverageInSeconds", timeOutPlaytimeTracked_);
      if (timeOutPlaytimeTracked_ > IdleMinutesReported) {
        TrackDesignEvent("Playtime:V0_6:Timeout:AverageInMinutes",
                         static_cast<float>(WholeMinutes(timeOutPlaytimeTracked_)));
      }
    }
    timeOutPlaytimeTracked_ = 0.0f;
  }
  timeOutPlaytimeTracked_ += dt;
}

void StudioAnalytics::UpdatePlayTime(float dt) {
  TrackedDatas& d = trackedDatas_;
  if (dt > 0.0f) RecordChanged();
  // Held at the most a stored record may hold.
  d.timePlayed = std::min(d.timePlayed + static_cast<double>(dt), TrackedDatas::MaxSeconds);
  const int minutes = WholeMinutes(d.timePlayed);
  if (minutes > lastMaxPlayedInMinutes_) {
    TrackDesignEvent(EventName("Playtime:TimePlayed:InMinutes:", minutes), 0.0f);
    TrackDesignEvent(EventName("Miscellaneous:RelevantClickPerMinute:", d.currentTapCount), 0.0f);
    lastMaxPlayedInMinutes_ = minutes;
    d.currentTapCount = 0;
  }
  const int tens = WholeTens(d.timePlayed);
  if (tens > lastMaxPlayedIn10S_) {
    TrackDesignEvent(EventName("Playtime:TimePlayed:InSeconds:", static_cast<long long>(tens) * 10), 0.0f);
    lastMaxPlayedIn10S_ = tens;
  }

  d.timeSessionPlayed = std::min(d.timeSessionPlayed + static_cast<double>(dt), TrackedDatas::MaxSeconds);
  const int sessionMinutes = WholeMinutes(d.timeSessionPlayed);
  if (sessionMinutes > lastMaxSessionPlayedInMinutes_) {
    TrackDesignEvent(EventName("Playtime:TimeSessionPlayed:InMinutes:", sessionMinutes), 0.0f);
    lastMaxSessionPlayedInMinutes_ = sessionMinutes;
  }
  const int sessionTens = WholeTens(d.timeSessionPlayed);
  if (sessionTens > lastMaxSessionPlayedIn10S_) {
    TrackDesignEvent(EventName("Playtime:TimeSessionPlayed:InSeconds:", static_cast<long long>(sessionTens) * 10), 0.0f);
    lastMaxSessionPlayedIn10S_ = sessionTens;
  }
}

const std::string& StudioAnalytics::EventName(std::string_view prefix, long long number) {
  eventName_.assign(prefix);
  char digits[24];
  eventName_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  return eventName_;
}

// --- the record ----------------------------------------------------------------------------------

void StudioAnalytics::SaveRecord(bool now) {
  if (!recordDirty_) return;
  const double real = engine::Time::RealtimeSinceStartup();
  // The first write of a run goes at once, then at most one a second.
  if (!now && recordWritten_ && real - lastRecordWrite_ < RecordWriteIntervalSeconds) return;
  trackedDatas_.WriteJson(recordText_);
  static const std::string key = PlayerPrefKey;  // built once, not each write
  engine::Engine& engine = engine::Engine::Current();
  engine.Prefs().SetString(key, recordText_);
  recordDirty_ = false;
  recordWritten_ = true;
  lastRecordWrite_ = real;
  // Saves carry the record to the file too; between them it goes every few
  // seconds, without an fsync: a game killed mid-session keeps its play time.
  if (!now && real - lastRecordFileWrite_ >= RecordFileIntervalSeconds) {
    engine.FlushPreferences(/*durable=*/false);
    lastRecordFileWrite_ = real;
  }
}

void StudioAnalytics::OnApplicationPause(bool paused) {
  // Changes made after this frame's update still reach the file the engine
  // writes now.
  if (paused && !duplicate_ && GameReady()) SaveRecord(/*now=*/true);
}

void StudioAnalytics::OnApplicationQuit() {
  if (!duplicate_ && GameReady()) SaveRecord(/*now=*/true);
}

}  // namespace KT::Studio::Analytics
