// The browser build's stand-in for the floating-point std::to_chars must
// write exactly what the library's does: the game's texts depend on it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "apps/web/compat/shortest_float.h"

namespace {

// The reference text. Without a format or precision, std::to_chars writes the shortest digits that
// read back as the same value. It adds no terminating zero, so the string must end at r.ptr.
template <class F>
std::string Library(F value) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

// 9 and 17 are the significant digits that are enough to tell any float or double from its
// neighbours; the size of F picks between them.
template <class F>
std::string StandIn(F value) {
  char text[64];
  const auto r = fieldline_web::ShortestToChars(text, text + sizeof text, value, sizeof(F) == 4 ? 9 : 17);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(text, r.ptr);
}

TEST(ShortestFloat, WritesWhatTheLibraryWrites) {
  const std::vector<double> values = {0.0,    -0.0,   1.0,     3.06,    3.3,   3.7199999999999998, 0.1,  1e-7,
                                      123456, 1.5e20, 1e21,    1e22,    -2.5,  0.000123,           1e16, 9007199254740993.0,
                                      1e300,  5e-324, 2.25e-5, 12345.678};
  for (double v : values) {
    EXPECT_EQ(StandIn(v), Library(v)) << v;
    const float f = static_cast<float>(v);
    // Narrowing turns 1e300 into infinity and 5e-324 into zero, and those are skipped. Both true
    // zeros stay in, as -0.0 equals 0.0.
    if (std::isfinite(f) && (f != 0.0f || v == 0.0)) {
      EXPECT_EQ(StandIn(f), Library(f)) << f;
    }
  }
  // The fixed seed makes a failure repeatable. Exponents from -30 to 30 keep each value within the
  // normal range of float too, so the cast below needs no guard.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 2000; ++i) {
    const double v = mantissa(random) * std::pow(10.0, exponent(random));
    ASSERT_EQ(StandIn(v), Library(v)) << v;
    ASSERT_EQ(StandIn(static_cast<float>(v)), Library(static_cast<float>(v))) << v;
  }
}

TEST(ShortestFloat, NamesTheSpecialValuesAndRefusesAShortBuffer) {
  EXPECT_EQ(StandIn(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(StandIn(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(StandIn(std::numeric_limits<double>::quiet_NaN()), "nan");
  char text[3];
  const auto r = fieldline_web::ShortestToChars(text, text + sizeof text, 3.14159, 17);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
}

}  // namespace
