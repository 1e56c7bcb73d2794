/*
 * Turns the analytics record into JSON text and back, and moves that text in and out of the
 * engine's preferences. Load fetches the text and hands it to Parse, which reads each key through
 * the Read overload picked by the field's type and takes the record whole or not at all. WriteJson
 * builds the text by hand, so its key names must stay the same as those in Parse: an absent key is
 * no error there and would quietly leave the default. Ranges are checked on reading only, so a
 * value written past its limit makes the next Load drop the entire record.
 */
#include "game/analytics/tracked_datas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/storage/bounded_json.h"
#include "engine/storage/preferences.h"
#include "engine/time/date_time.h"

namespace KT::Studio::Analytics {

namespace {
using json = nlohmann::ordered_json;

// Empty text counts as blank too, so Load reports it as Missing instead of Damaged.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// Each reader leaves `out` unchanged when the key is absent and fails when
// the value has the wrong type.
bool Read(const json& j, const char* key, double& out) {
  const auto it = j.find(key);
  if (it == j.end()) return true;
  // Integers must pass as well: AppendNumber writes 5.0 as "5", which parses back as an integer.
  if (!it->is_number()) return false;
  const double v = it->get<double>();
  // Written as a negated range so that NaN, which fails both comparisons, is refused.
  if (!(v >= 0.0 && v <= TrackedDatas::MaxSeconds)) return false;
  out = v;
  return true;
}

// A whole number within [lo, hi].
bool ReadInt(const json& v, int& out, int lo, int hi) {
  if (!v.is_number_integer()) return false;
  // Compared as unsigned before narrowing, which needs hi to be non-negative. With hi = 63,
  // 4294967297 is refused here; cast first, it would typically become 1 and pass.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) return false;
    out = static_cast<int>(u);
    return out >= lo;
  }
  const auto s = v.get<std::int64_t>();
  if (s < lo || s > hi) return false;
  out = static_cast<int>(s);
  return true;
}

// A count: 0 to MaxCount.
bool Read(const json& j, const char* key, int& out) {
  const auto it = j.find(key);
  return it == j.end() || ReadInt(*it, out, 0, TrackedDatas::MaxCount);
}

bool Read(const json& j, const char* key, bool& out) {
  const auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

bool Read(const json& j, const char* key, SerializableDateTime& out) {
  const auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_object()) return false;
  const auto ticks = it->find("longTimeTicks");
  // An object without the key counts as never written and keeps the default, like an absent date.
  if (ticks == it->end()) return true;
  // 0 (never written) or a date of years 1 to 9999.
  static const std::int64_t kLatest = engine::DateTime::FromCivil(10000, 1, 1).ticks - 1;
  if (!ticks->is_number_integer()) return false;
  if (ticks->is_number_unsigned() && ticks->get<std::uint64_t>() > static_cast<std::uint64_t>(kLatest)) {
    return false;
  }
  const auto t = ticks->get<std::int64_t>();
  if (t < 0 || t > kLatest) return false;
  out.longTimeTicks = t;
  return true;
}

bool Read(const json& j, const char* key, std::vector<int>& out) {
  const auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_array()) return false;
  // Each of the tutorial's orders at most once.
  if (it->size() > static_cast<std::size_t>(TrackedDatas::MaxOnboardingOrder) + 1) return false;
  // Collected aside so that a bad entry late in the array leaves `out` untouched: [3,5,3] fails at
  // its third entry.
  std::vector<int> list;
  for (const auto& e : *it) {
    int v = 0;
    if (!ReadInt(e, v, 0, TrackedDatas::MaxOnboardingOrder)) return false;
    if (std::find(list.begin(), list.end(), v) != list.end()) return false;
    list.push_back(v);
  }
  out = std::move(list);
  return true;
}

// to_chars ignores the locale and gives the shortest text that reads back as the same double, so
// saved seconds do not drift. 32 characters hold any double or 64-bit integer in that form.
template <class T>
void AppendNumber(std::string& out, T value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}
}  // namespace

bool TrackedDatas::Parse(std::string_view text, TrackedDatas& out) {
  const json j = engine::ParseJson(text);
  // find() on a non-object reports each key as absent, so without this check "[]" would pass as a
  // record of defaults.
  if (!j.is_object()) return false;
  TrackedDatas d;
  // The chain stops at the first bad value. `out` is replaced only after all reads succeed, and
  // "{}" is a valid record of defaults.
  const bool ok = Read(j, "timePlayed", d.timePlayed) && Read(j, "timeSessionPlayed", d.timeSessionPlayed) &&
                  Read(j, "lastGridTilesReachedTrackedEvent", d.lastGridTilesReachedTrackedEvent) &&
                  Read(j, "lastDateConnection", d.lastDateConnection) && Read(j, "totalSession", d.totalSession) &&
                  Read(j, "totalDailySession", d.totalDailySession) &&
                  Read(j, "firstTimeUpgradeBought", d.firstTimeUpgradeBought) &&
                  Read(j, "currentTapCount", d.currentTapCount) &&
                  Read(j, "listForOnboardingTrackedIndex", d.listForOnboardingTrackedIndex);
  if (!ok) return false;
  out = std::move(d);
  return true;
}

// Missing and Damaged both return defaults; only the status tells them apart, and
// StudioAnalytics::Awake raises the session counts for Loaded alone.
TrackedDatas TrackedDatas::Load(LoadStatus* status) {
  LoadStatus result = LoadStatus::Missing;
  TrackedDatas d;
  const auto text = engine::Engine::Current().Prefs().GetString(PlayerPrefKey);
  if (text && !IsBlank(*text)) {
    if (Parse(*text, d)) {
      result = LoadStatus::Loaded;
    } else {
      engine::Log::Warning(std::string("Analytics record under ") + PlayerPrefKey +
                           " is unreadable or out of range; starting a new one");
      d = TrackedDatas{};
      result = LoadStatus::Damaged;
    }
  }
  if (status) *status = result;
  return d;
}

void TrackedDatas::WriteJson(std::string& out) const {
  out.clear();
  out += "{\"timePlayed\":";
  AppendNumber(out, timePlayed);
  out += ",\"timeSessionPlayed\":";
  AppendNumber(out, timeSessionPlayed);
  out += ",\"lastGridTilesReachedTrackedEvent\":";
  AppendNumber(out, lastGridTilesReachedTrackedEvent);
  out += ",\"lastDateConnection\":{\"longTimeTicks\":";
  AppendNumber(out, lastDateConnection.longTimeTicks);
  out += "},\"totalSession\":";
  AppendNumber(out, totalSession);
  out += ",\"totalDailySession\":";
  AppendNumber(out, totalDailySession);
  out += ",\"firstTimeUpgradeBought\":";
  out += firstTimeUpgradeBought ? "true" : "false";
  out += ",\"currentTapCount\":";
  AppendNumber(out, currentTapCount);
  out += ",\"listForOnboardingTrackedIndex\":[";
  for (std::size_t i = 0; i < listForOnboardingTrackedIndex.size(); ++i) {
    // The comma goes before each entry but the first, so an empty list gives "[]".
    if (i != 0) out += ',';
    AppendNumber(out, listForOnboardingTrackedIndex[i]);
  }
  out += "]}";
}

// Uses a buffer of its own and gives it away; StudioAnalytics::SaveRecord calls WriteJson directly
// to keep reusing one.
void TrackedDatas::Save() const {
  std::string text;
  WriteJson(text);
  engine::Engine::Current().Prefs().SetString(PlayerPrefKey, std::move(text));
}

}  // namespace KT::Studio::Analytics
