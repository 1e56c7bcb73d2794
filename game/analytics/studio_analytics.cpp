#include "game/analytics/studio_analytics.h"

namespace KT::Studio::Analytics {

void StudioAnalytics::Awake() {
  instance_ = this;
  eventsBacklog_.clear();  // a new run starts with nothing queued
}

void StudioAnalytics::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void StudioAnalytics::TrackDesignEvent(const std::string& eventName, float eventValue) {
  // No service is connected yet: every event waits in the backlog.
  eventsBacklog_.emplace_back(eventName, eventValue);
}

}  // namespace KT::Studio::Analytics
