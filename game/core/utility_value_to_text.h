#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The game's number and duration texts: every label, counter and popup that shows an amount or
// a remaining time goes through these helpers, so they are the game's one number style.
class UtilityValueToText {
 public:
  UtilityValueToText() = delete;

  // Unit letters of the first five powers of 1000; above them two lowercase letters are
  // counted from CharA (aa, ab, ... az, ba, ...).
  static constexpr std::array<std::string_view, 5> Units{"", "K", "M", "B", "T"};
  static constexpr int CharA = 97;

  // The inline coin that stands before every amount of money ("<sprite name=\"Money\">1.2K").
  static constexpr const char* MoneySprite = "<sprite name=\"Money\">";

  // Short amount: 1234 -> "1.2K", 2.5e15 -> "2.5aa". Cut to two decimals, then shown with at
  // most one (rounded), so 999.95 or more of a unit reads as 1000 of that unit.
  // Anything below 1 (negatives and NaN included) reads "0"; +infinity reads "inf".
  static std::string FormatNumber(double value);
  // The coin and the short amount: MoneySprite + FormatNumber(value).
  static std::string FormatMoney(double value) { return MoneySprite + FormatNumber(value); }

  // Duration in seconds, truncated to whole seconds: "45s", "2min 5s", "1h 2min", "1d 1h".
  // The short form shows the two largest units and drops the second when it is 0 unless
  // getZeroValue; displayAllValue shows every unit from the largest one down to seconds.
  // A negative or NaN time reads as 0 seconds; times past the int range are clamped to it.
  static std::string SetCooldownVisual(double time, bool getZeroValue, bool displayAllValue);

  // Keeps the two leading decimal digits (three with orderThree) and zeroes the rest, by
  // truncation toward zero: 1234 -> 1200, -98765 -> -98000. Values with no more digits than
  // that are returned unchanged.
  static std::int64_t SetNearLongOrder(std::int64_t value, bool orderThree);

  // "FarmerSpeed" -> "Farmer Speed". With preserveAcronyms a run of capitals stays together
  // and is split before its last letter when that letter starts a word: "HTMLPage" ->
  // "HTML Page" (without it, "HTMLPage" stays as it is). Letters are ASCII; an empty or
  // all-white-space text gives "".
  static std::string AddSpacesBetweenUpperLetter(std::string_view text, bool preserveAcronyms);
};
