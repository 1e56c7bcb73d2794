#include "game/core/utility_value_to_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "game/core/rounding.h"

namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(UtilityValueToTextFormatNumber, ShortAmounts) {
  const double kInf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      // Below one, whatever the sign, reads 0.
      {-1e20, "0"},
      {-kInf, "0"},
      {-5, "0"},
      {0, "0"},
      {0.5, "0"},
      {0.99, "0"},
      {std::nan(""), "0"},
      {1, "1"},
      {5, "5"},
      {12.345, "12.3"},
      {999, "999"},
      // Cut to hundredths, then rounded to tenths: x.95 and up shows the next whole number,
      // and the unit never moves up because of it.
      {999.94, "999.9"},
      {999.95, "1000"},
      {999.99, "1000"},
      {1000, "1K"},
      {1234, "1.2K"},
      {1999, "2K"},
      {12345, "12.3K"},
      {999999, "1000K"},
      {1e6, "1M"},
      // One bit below an exact power of 1000 still belongs to the lower unit.
      {std::nextafter(1e6, 0.0), "1000K"},
      {std::nextafter(1e15, 0.0), "1000T"},
      {1234567, "1.2M"},
      {2.5e9, "2.5B"},
      {1.5e12, "1.5T"},
      {1e15, "1aa"},
      {2.5e15, "2.5aa"},
      {3.4e16, "34aa"},
      {1e18, "1ab"},
      {7.2e18, "7.2ab"},
      {1e90, "1az"},
      {1e93, "1ba"},
      {std::numeric_limits<double>::max(), "179.8dt"},
      {kInf, "inf"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(UtilityValueToText::FormatNumber(c.value), c.text) << "value " << c.value;
  }
}

// Every amount of money is drawn after the coin tag the text renderer knows.
TEST(UtilityValueToTextFormatNumber, MoneyIsTheCoinTagAndTheShortAmount) {
  EXPECT_STREQ(UtilityValueToText::MoneySprite, "<sprite name=\"Money\">");
  EXPECT_EQ(UtilityValueToText::FormatMoney(1234.0), "<sprite name=\"Money\">1.2K");
  EXPECT_EQ(UtilityValueToText::FormatMoney(0.5), "<sprite name=\"Money\">0");
}

struct DurationCase {
  double time;
  bool getZeroValue;
  bool displayAllValue;
  const char* text;
};

TEST(UtilityValueToTextSetCooldownVisual, Durations) {
  const DurationCase cases[] = {
      {0, false, false, "0s"},
      {45, false, false, "45s"},
      {59.9, false, false, "59s"},
      {60, false, false, "1min"},
      {60, true, false, "1min 0s"},
      {125, false, false, "2min 5s"},
      {3600, false, false, "1h"},
      {3600, true, false, "1h 0min"},
      {3725, false, false, "1h 2min"},
      {3725, false, true, "1h 2min 5s"},
      {3599, false, false, "59min 59s"},
      {86399, false, false, "23h 59min"},
      {86400, false, false, "1d"},
      {86400, true, false, "1d 0h"},
      {86400, false, true, "1d 0h 0min 0s"},
      {90061, false, false, "1d 1h"},
      {90061, false, true, "1d 1h 1min 1s"},
      {60, false, true, "1min 0s"},
      {45, true, true, "45s"},
      // A time already past reads as nothing left.
      {-90, false, false, "0s"},
      {-90, false, true, "0s"},
      {-0.5, true, false, "0s"},
      {std::nan(""), false, false, "0s"},
      // Past the int range the count stops at its largest value.
      {1e300, false, true, "24855d 3h 14min 7s"},
  };
  for (const DurationCase& c : cases) {
    EXPECT_EQ(UtilityValueToText::SetCooldownVisual(c.time, c.getZeroValue, c.displayAllValue),
              c.text)
        << "time " << c.time << " zero " << c.getZeroValue << " all " << c.displayAllValue;
  }
}

struct LeadingDigitsCase {
  std::int64_t value;
  bool orderThree;
  std::int64_t expected;
};

TEST(UtilityValueToTextSetNearLongOrder, KeepsLeadingDigits) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const LeadingDigitsCase cases[] = {
      {1234, false, 1200},
      {1234, true, 1230},
      {987654, false, 980000},
      {99, false, 99},
      {100, false, 100},
      {999, false, 990},
      {999, true, 999},
      {0, false, 0},
      // Negatives truncate toward zero like positives.
      {-99, false, -99},
      {-1234, false, -1200},
      {-987654, true, -987000},
      // Two digits stay two digits up to the top of the range.
      {1234567890123456789, false, 1200000000000000000},
      {kMax, false, 9200000000000000000},
      {kMax, true, 9220000000000000000},
      {kMin, false, -9200000000000000000},
  };
  for (const LeadingDigitsCase& c : cases) {
    EXPECT_EQ(UtilityValueToText::SetNearLongOrder(c.value, c.orderThree), c.expected)
        << "value " << c.value << " orderThree " << c.orderThree;
  }
}

struct SpacingCase {
  const char* text;
  bool preserveAcronyms;
  const char* spaced;
};

TEST(UtilityValueToTextAddSpacesBetweenUpperLetter, SplitsCapitalisedWords) {
  const SpacingCase cases[] = {
      {"", false, ""},
      {" \t\n", true, ""},
      {"FarmerSpeed", false, "Farmer Speed"},
      {"TruckLoadingSpeed", true, "Truck Loading Speed"},
      {"farmerSpeed", false, "farmer Speed"},
      {"Hello World", false, "Hello World"},
      {"HTMLPage", true, "HTML Page"},
      {"HTMLPage", false, "HTMLPage"},
      {"MyHTML", true, "My HTML"},
      {"A", true, "A"},
      {"Level2Up", false, "Level2 Up"},
  };
  for (const SpacingCase& c : cases) {
    EXPECT_EQ(UtilityValueToText::AddSpacesBetweenUpperLetter(c.text, c.preserveAcronyms), c.spaced)
        << "text '" << c.text << "' preserveAcronyms " << c.preserveAcronyms;
  }
}

struct RoundingCase {
  double value;
  int decimals;
  double expected;
};

TEST(RoundHalfEven, DecimalRoundingOfTheDoubleProduct) {
  const RoundingCase cases[] = {
      {2.5, 0, 2},
      {3.5, 0, 4},
      {-2.5, 0, -2},
      {0.4, 0, 0},
      {0.125, 2, 0.12},
      {0.375, 2, 0.38},
      {2.25, 1, 2.2},
      {13.31, 1, 13.3},
      {100 * 1.16 * 1.16, 1, 134.6},
      // Ties are judged on the product in doubles: 1.665 * 100 is 166.5 (to even, 166) and
      // 2.675 * 100 is 267.5 (to even, 268); 1.005 * 100 falls just below the half.
      {1.665, 2, 1.66},
      {2.675, 2, 2.68},
      {1.005, 2, 1.0},
      {2.345, 2, 2.35},
      // Offline reward examples: rate * seconds / 15.
      {1.5 * 3600 / 15, 2, 360},
      {0.25 * 100 / 15, 2, 1.67},
      {0.3 * 1 / 15, 2, 0.02},
      {-0.25 * 100 / 15, 2, -1.67},
      // Out-of-range decimal counts are clamped to 0..15.
      {1.6, -3, 2},
      {0.1234567890123456, 40, 0.123456789012346},
  };
  for (const RoundingCase& c : cases) {
    EXPECT_DOUBLE_EQ(RoundHalfEven(c.value, c.decimals), c.expected)
        << "value " << c.value << " decimals " << c.decimals;
  }
}

TEST(RoundHalfEven, LeavesHugeAndNonFiniteValuesAlone) {
  const double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(RoundHalfEven(1.2345678901234567e20, 2), 1.2345678901234567e20);
  EXPECT_EQ(RoundHalfEven(-3e16, 0), -3e16);
  EXPECT_EQ(RoundHalfEven(kInf, 2), kInf);
  EXPECT_EQ(RoundHalfEven(-kInf, 2), -kInf);
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""), 2)));
  // The largest doubles that still carry a half are rounded like any other.
  EXPECT_EQ(RoundHalfEven(4503599627370495.5, 0), 4503599627370496.0);
  EXPECT_EQ(RoundHalfEven(4503599627370494.5, 0), 4503599627370494.0);
}

TEST(RoundHalfEven, ZeroResultIsPositive) {
  EXPECT_FALSE(std::signbit(RoundHalfEven(-0.4, 0)));
  EXPECT_FALSE(std::signbit(RoundHalfEven(-0.001, 2)));
}

}  // namespace
