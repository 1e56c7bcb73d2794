#pragma once
#include <optional>
#include <string>

#include "engine/event/event.h"

// The two outside analytics services the game reports to, each behind one
// small interface so that a real SDK can replace the local stand-ins.
namespace KT::Studio::Analytics {

enum class ResourceFlowType { Undefined = 0, Source = 1, Sink = 2 };

// Extra text dimensions a design event may carry; the game leaves them empty.
struct DesignEventDimensions {
  std::optional<std::string> custom01;
  std::optional<std::string> custom02;
  std::optional<std::string> custom03;
  std::optional<std::string> custom04;
  std::optional<std::string> custom05;
};

// The publisher's analytics and advertising service.
class IPublisherAnalyticsService {
 public:
  virtual ~IPublisherAnalyticsService() = default;

  virtual bool IsInitialized() const = 0;
  // Raised once, when the service becomes initialised.
  virtual engine::Event<>& Initialized() = 0;

  virtual void TrackDesignEvent(const std::string& eventName, const DesignEventDimensions& dimensions,
                                std::optional<float> score) = 0;
  virtual void TrackResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                  const std::string& itemType, const std::string& itemId) = 0;

  // Called once per frame by the game; a service with its own clock ignores it.
  virtual void Poll() {}
};

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

// The progression service: where the player stands in the game's levels.
class IProgressionService {
 public:
  virtual ~IProgressionService() = default;
  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression01, int score) = 0;
};

}  // namespace KT::Studio::Analytics
