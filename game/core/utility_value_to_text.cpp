#include "game/core/utility_value_to_text.h"

#include <cmath>
#include <limits>

namespace {

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string UnitOf(int k) {
  const int unitCount = static_cast<int>(UtilityValueToText::Units.size());
  if (k < unitCount) return std::string(UtilityValueToText::Units[static_cast<std::size_t>(k)]);
  const int index = k - unitCount;
  // The largest finite double has k = 102, "dt": two letters never run past "z".
  return {static_cast<char>(UtilityValueToText::CharA + index / 26),
          static_cast<char>(UtilityValueToText::CharA + index % 26)};
}

}  // namespace

std::string UtilityValueToText::FormatNumber(double value) {
  if (std::isnan(value) || value < 1.0) return "0";
  if (std::isinf(value)) return "inf";

  // The power of 1000 below the value. The logarithm alone can land one off next to an exact
  // power (its last bit differs between C libraries), so settle k so that the scaled value
  // lies in [1, 1000).
  int k = static_cast<int>(std::log(value) / std::log(1000.0));
  while (k > 0 && value < std::pow(1000.0, k)) --k;
  while (value >= std::pow(1000.0, k + 1)) ++k;

  const double scaled = value / std::pow(1000.0, k);
  // Cut to hundredths, then round to tenths with halves up: what a "0.#" formatter does with
  // a two-decimal number. scaled < 1000, so the counts stay small.
  const auto hundredths = static_cast<std::int64_t>(std::floor(scaled * 100.0));
  const std::int64_t tenths = (hundredths + 5) / 10;

  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
  }
  text += UnitOf(k);
  return text;
}

std::string UtilityValueToText::SetCooldownVisual(double time, bool getZeroValue,
                                                  bool displayAllValue) {
  constexpr int kMax = std::numeric_limits<int>::max();
  int t = 0;
  if (time >= static_cast<double>(kMax))
    t = kMax;
  else if (time > 0.0)
    t = static_cast<int>(time);  // truncates toward zero; NaN and negatives stay 0

  const int days = t / 86400;
  const int hours = t / 3600 - 24 * days;
  const int minutes = t / 60 - 60 * (t / 3600);
  const int seconds = t - 86400 * days - 3600 * hours - 60 * minutes;

  const auto d = [](int n) { return std::to_string(n) + "d"; };
  const auto h = [](int n) { return std::to_string(n) + "h"; };
  const auto min = [](int n) { return std::to_string(n) + "min"; };
  const auto s = [](int n) { return std::to_string(n) + "s"; };

  if (displayAllValue) {
    if (t >= 86400) return d(days) + " " + h(hours) + " " + min(minutes) + " " + s(seconds);
    if (hours >= 1) return h(hours) + " " + min(minutes) + " " + s(seconds);
    if (minutes >= 1) return min(minutes) + " " + s(seconds);
    return s(seconds);
  }

  if (t >= 86400) return hours != 0 || getZeroValue ? d(days) + " " + h(hours) : d(days);
  if (hours >= 1) return minutes != 0 || getZeroValue ? h(hours) + " " + min(minutes) : h(hours);
  if (minutes >= 1)
    return seconds != 0 || getZeroValue ? min(minutes) + " " + s(seconds) : min(minutes);
  return s(seconds);
}

std::int64_t UtilityValueToText::SetNearLongOrder(std::int64_t value, bool orderThree) {
  const std::uint64_t keptLimit = orderThree ? 1000 : 100;
  // Work on the magnitude so that negatives truncate the same way; this also holds for the
  // smallest int64, whose magnitude has no positive int64.
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
  if (magnitude < keptLimit) return value;

  std::uint64_t cut = 1;
  while (magnitude / cut >= keptLimit) cut *= 10;
  const std::uint64_t kept = magnitude / cut * cut;
  return negative ? static_cast<std::int64_t>(std::uint64_t{0} - kept)
                  : static_cast<std::int64_t>(kept);
}

std::string UtilityValueToText::AddSpacesBetweenUpperLetter(std::string_view text,
                                                            bool preserveAcronyms) {
  bool blank = true;
  for (char c : text) blank = blank && IsAsciiSpace(c);
  if (blank) return {};

  std::string spaced;
  spaced.reserve(text.size() * 2);
  spaced += text[0];
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char previous = text[i - 1];
    if (IsAsciiUpper(text[i])) {
      const bool afterLowerOrOther = previous != ' ' && !IsAsciiUpper(previous);
      const bool endsAcronym = preserveAcronyms && IsAsciiUpper(previous) && i + 1 < text.size() &&
                               !IsAsciiUpper(text[i + 1]);
      if (afterLowerOrOther || endsAcronym) spaced += ' ';
    }
    spaced += text[i];
  }
  return spaced;
}
