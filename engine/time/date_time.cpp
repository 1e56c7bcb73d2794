/*
 * Converts between calendar dates and signed 100-nanosecond ticks, and reads the current time in
 * that form. Building a date turns year, month and day into a day number and adds the time of day;
 * the getters floor the ticks back to a day number and run the inverse. Clock asks the current
 * engine's wall clock when there is one, otherwise the device's. Local time goes through the C
 * library's time zone rules, while device UTC goes straight from the system clock to ticks.
 */
#include "engine/time/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/app/engine.h"

namespace engine {

namespace {
// Days from 0001-01-01 to the given proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Years start in March here, so a leap day comes last in its year: 1970-01-01 becomes day 306 of
  // year 1969.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t daysSince1970 = era * 146097 + doe - 719468;
  return daysSince1970 + 719162;  // 0001-01-01 to 1970-01-01
}

struct Civil {
  int y, m, d;
};

Civil CivilFromDays(std::int64_t daysSince0001) {
  std::int64_t z = daysSince0001 - 719162 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Leap days come out before the division by 365: day 1460 is 29 February ending year 3, where
  // 1460 / 365 alone would give 4.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp + (mp < 10 ? 3 : -9);
  return Civil{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr std::int64_t kTicksPerDay = DateTime::TicksPerSecond * 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Plain division truncates toward zero, which would put tick -1 on day 0; flooring gives day -1
  // and keeps the time of day non-negative.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t days = DaysFromCivil(year, month, day);
  return DateTime{days * kTicksPerDay +
                  (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * TicksPerSecond};
}

DateTime DateTime::FromUnixLocal(double unixSeconds) {
  // Floored so that the fraction is never negative, even before 1970: -0.25 splits into second -1
  // and 0.75.
  const std::time_t whole = static_cast<std::time_t>(std::floor(unixSeconds));
  std::tm local{};
  localtime_r(&whole, &local);
  const double frac = unixSeconds - static_cast<double>(whole);
  DateTime t = FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec);
  t.ticks += static_cast<std::int64_t>(frac * static_cast<double>(TicksPerSecond));
  return t;
}

int DateTime::Year() const { return CivilFromDays(FloorDiv(ticks, kTicksPerDay)).y; }
int DateTime::Month() const { return CivilFromDays(FloorDiv(ticks, kTicksPerDay)).m; }
int DateTime::Day() const { return CivilFromDays(FloorDiv(ticks, kTicksPerDay)).d; }
int DateTime::Hour() const {
  return static_cast<int>((ticks - FloorDiv(ticks, kTicksPerDay) * kTicksPerDay) / (TicksPerSecond * 3600));
}
int DateTime::Minute() const {
  return static_cast<int>((ticks - FloorDiv(ticks, kTicksPerDay) * kTicksPerDay) / (TicksPerSecond * 60) % 60);
}
int DateTime::Second() const {
  return static_cast<int>((ticks - FloorDiv(ticks, kTicksPerDay) * kTicksPerDay) / TicksPerSecond % 60);
}

DateTime SystemWallClock::Now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double seconds = std::chrono::duration<double>(now).count();
  return DateTime::FromUnixLocal(seconds);
}

DateTime SystemWallClock::UtcNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Stays in integers, where the double used by Now() resolves only about a quarter of a
  // microsecond at present-day values.
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(now);
  return DateTime{DateTime::UnixEpochTicks + ticks.count()};
}

DateTime Clock::UtcNow() {
  if (Engine::HasCurrent()) return Engine::Current().WallClockSource().UtcNow();
  return SystemWallClock().UtcNow();
}

DateTime Clock::Now() {
  if (Engine::HasCurrent()) return Engine::Current().WallClockSource().Now();
  return SystemWallClock().Now();  // outside a running engine: the device clock
}

}  // namespace engine
