#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/time/date_time.h"
#include "game/save/save_records.h"

// The whole saved game: one tree of plain records.
class SaveContainer {
 public:
  struct Settings {
    bool isVibrationsOn = true;
    bool isSoundsOn = true;
  };

  struct Progression {
    Progression();  // stamps savedDateTime with the local clock
    double money = 10.0;
    int currentFarmIndex = 0;
    int onBoardingStep = 0;
    bool surveyShown = false;
    engine::DateTime savedDateTime;  // local wall clock
    // The same moment as a UTC instant, which the time away is measured by
    // (a time zone change moves the local date, not this). An optional key:
    // a save without it (an older version's) measures by the local date.
    std::optional<engine::DateTime> savedDateTimeUtc;
    std::vector<SavedFarm> farmsData;
    // The offline reward shown and not yet collected: a save while its popup
    // is open moves savedDateTime on, so the reward itself is kept until
    // the player collects it (an optional key, written only while set).
    struct PendingOfflineReward {
      double amount = 0.0;
      int secondsAway = 0;
    };
    std::optional<PendingOfflineReward> pendingOfflineReward;
  };

  std::string appVersion;
  bool isGdprAccepted = true;
  bool listenToGdprEvent = true;
  bool isFirstLaunch = true;
  Settings settings;
  Progression progression;
};

// A date passed through JSON as its ticks: {"longTimeTicks": n}.
struct SerializableDateTime {
  SerializableDateTime() = default;
  explicit SerializableDateTime(engine::DateTime date) : longTimeTicks(date.ticks) {}
  engine::DateTime DateTime() const { return engine::DateTime::FromTicks(longTimeTicks); }
  std::int64_t longTimeTicks = 0;
};

// Stored data that cannot be read as the record it should be.
class SaveFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// JSON form of the record tree: fields under their own names, in record
// order; dates as integer ticks; empty recipe slots as null. Reading rejects
// what cannot be read as the records (SaveFormatError: wrong types, numbers
// that are not finite) and gives absent fields their defaults; a value of
// the right type outside what this version has (money below 0, a level past
// the top one) reads as the nearest value it has, each such change noted in
// `adjustedValues` (the first few) for the load's log.
nlohmann::ordered_json ToJson(const SaveContainer& container);
SaveContainer SaveContainerFromJson(const nlohmann::ordered_json& json, std::vector<std::string>* adjustedValues = nullptr);
// The text of ToJson(container).dump(), byte for byte, appended to `out`
// without building the JSON tree: what every save writes (and checksums).
void AppendJsonText(const SaveContainer& container, std::string& out);

nlohmann::ordered_json ToJson(const SerializableDateTime& date);
SerializableDateTime SerializableDateTimeFromJson(const nlohmann::ordered_json& json);
