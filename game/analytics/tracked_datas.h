#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/save/save_container.h"

namespace KT::Studio::Analytics {

// The analytics counters kept across sessions, stored as JSON text under
// PlayerPrefKey in the engine's preferences.
struct TrackedDatas {
  static constexpr const char* PlayerPrefKey = "Studio.TrackedDatas";

  // What a stored record may hold; anything else is a damaged record. The
  // counts stop at MaxCount (far below the largest int, so adding one at
  // start never overflows), the seconds at about 317 years, and the tutorial
  // orders are small numbers, each listed once.
  static constexpr int MaxCount = 1'000'000'000;
  static constexpr double MaxSeconds = 1e10;
  static constexpr int MaxOnboardingOrder = 63;

  // Seconds, held as doubles: a float sum stops growing by 1/60 s once it
  // passes about 145 hours of play.
  double timePlayed = 0.0;
  double timeSessionPlayed = 0.0;
  int lastGridTilesReachedTrackedEvent = 0;
  SerializableDateTime lastDateConnection;
  int totalSession = 0;
  int totalDailySession = 0;
  bool firstTimeUpgradeBought = false;
  int currentTapCount = 0;
  std::vector<int> listForOnboardingTrackedIndex;

  enum class LoadStatus { Missing, Loaded, Damaged };

  // The stored record; a new one when none is stored (Missing) or the text
  // is not a readable record or holds a value out of range (Damaged, with a
  // warning in the log).
  static TrackedDatas Load(LoadStatus* status = nullptr);
  // Reads a record from JSON text; false when the text is not one or a value
  // is out of range (a negative count, a date outside years 1 to 9999 …).
  static bool Parse(std::string_view text, TrackedDatas& out);

  // Writes the record under PlayerPrefKey.
  void Save() const;
  // The JSON text of the record, keys in field order, into `out` (cleared
  // first; its capacity is reused, so a warm buffer allocates nothing).
  void WriteJson(std::string& out) const;
};

}  // namespace KT::Studio::Analytics
