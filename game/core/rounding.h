#pragma once

#include <algorithm>
#include <cmath>

// Decimal rounding used by every price, rate and reward of the game.
//
// The value is multiplied by 10^decimals in double arithmetic, rounded to the nearest whole
// number with exact halves going to the even neighbour, and divided back. The multiplication is
// done on the double as it stands, so a product that lands exactly on a half is a tie even when
// the decimal literal was not: 2.675 * 100 is 267.5 in doubles, so RoundHalfEven(2.675, 2) is
// 2.68, while 1.005 * 100 is 100.49999999999999 and RoundHalfEven(1.005, 2) is 1.
//
// Values of magnitude 1e16 or more (already whole numbers in a double) as well as NaN and the
// infinities are returned unchanged. decimals is clamped to 0..15, the digits a double carries.
// A result of zero is always +0, so no text ever shows "-0".
inline double RoundHalfEven(double value, int decimals) {
  if (!(std::fabs(value) < 1e16)) return value;

  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double power = kPowersOfTen[std::clamp(decimals, 0, 15)];
  const double scaled = value * power;

  // std::round takes halves away from zero; the fraction test is exact, so only true ties
  // are sent to the even neighbour.
  double rounded = std::round(scaled);
  if (std::fabs(scaled - std::trunc(scaled)) == 0.5) rounded = 2.0 * std::round(scaled * 0.5);

  return rounded / power + 0.0;
}
