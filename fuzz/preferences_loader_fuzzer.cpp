// Feeds a preferences file to its loader, then the analytics record it may
// hold to the record's reader: neither crashes, recurses without bound or
// overflows, and what they keep writes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/storage/preferences.h"
#include "game/analytics/tracked_datas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> values;
  if (!engine::Preferences::Parse(text, values)) return 0;
  const auto it = values.find(KT::Studio::Analytics::TrackedDatas::PlayerPrefKey);
  if (it == values.end()) return 0;
  KT::Studio::Analytics::TrackedDatas record;
  if (!KT::Studio::Analytics::TrackedDatas::Parse(it->second, record)) return 0;
  std::string written;
  record.WriteJson(written);
  KT::Studio::Analytics::TrackedDatas again;
  if (!KT::Studio::Analytics::TrackedDatas::Parse(written, again)) std::abort();
  return 0;
}
