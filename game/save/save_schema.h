#pragma once
#include <cstddef>
#include <cstdint>

#include "game/save/save_records.h"

// The ranges of what this version has, applied field by field when a stored
// game is read (SaveContainerFromJson): a value outside its range reads as
// the nearest end of it (noted in the log), so the game never plays a value
// its code cannot handle, and a readable farm is never refused for one.
namespace save_schema {

struct IntRange {
  std::int64_t min;
  std::int64_t max;
};

// Levels: 1 up to the highest level of their upgrade line.
inline constexpr IntRange SiteLevel{1, 800};      // crop fields and timed-resource buildings
inline constexpr IntRange BarnLevel{1, 2400};
inline constexpr IntRange MarketLevel{1, 2400};
// Counts: 0 up to what a site has.
inline constexpr IntRange RecipesAutomatized{0, SavedTimedResourceField::SlotCount};
inline constexpr IntRange PlotsUnlocked{0, 64};
// The tutorial's step: any step from the last one on reads as finished.
inline constexpr IntRange OnBoardingStep{0, 2'147'483'647};
inline constexpr IntRange SecondsAway{0, 2'147'483'647};  // of an offline reward not yet collected
inline constexpr std::size_t MaxFarms = 64;
inline constexpr std::size_t MaxSitesPerFarm = 256;
// Any farm index is kept as it is: one past the farms this version has is a
// farm of a newer version, which loads no farm (and is never saved over).
inline constexpr IntRange FarmIndex{-2'147'483'647 - 1, 2'147'483'647};
inline constexpr std::size_t MaxVersionLength = 64;
// Money and loads: finite and never negative.
inline constexpr double MinAmount = 0.0;
// Dates: within the years 1 to 9999 (0001-01-01 is tick 0).
inline constexpr IntRange DateTicks{0, 3'155'378'975'999'999'999};

}  // namespace save_schema
