#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/component.h"

namespace KT::Studio::Analytics {

// The game's one door to the analytics services. Design events raised before
// the publisher's service is ready wait in EventsBacklog, in order.
class StudioAnalytics : public engine::Component {
 public:
  static StudioAnalytics* Instance() { return instance_; }

  void TrackDesignEvent(const std::string& eventName, float eventValue);

  static std::vector<std::pair<std::string, float>>& EventsBacklog() { return eventsBacklog_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline StudioAnalytics* instance_ = nullptr;
  static inline std::vector<std::pair<std::string, float>> eventsBacklog_;
};

}  // namespace KT::Studio::Analytics
