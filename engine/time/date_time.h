#pragma once
#include <cstdint>
#include <memory>

namespace engine {

// A date of the local wall clock as 100-nanosecond ticks since 0001-01-01.
struct DateTime {
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

  std::int64_t ticks = 0;

  static DateTime FromTicks(std::int64_t t) { return DateTime{t}; }
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // Local wall-clock date for a count of seconds since the Unix epoch (UTC).
  static DateTime FromUnixLocal(double unixSeconds);

  int Year() const;
  int Month() const;
  int Day() const;  // day of the month, 1 to 31
  int Hour() const;
  int Minute() const;
  int Second() const;

  DateTime AddSeconds(double s) const {
    return DateTime{ticks + static_cast<std::int64_t>(s * static_cast<double>(TicksPerSecond))};
  }
  // Seconds from `earlier` to this date (negative when this date is earlier).
  double SecondsSince(const DateTime& earlier) const {
    return static_cast<double>(ticks - earlier.ticks) / static_cast<double>(TicksPerSecond);
  }
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Source of "now" on the local wall clock. The game reads it through Clock.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual DateTime Now() = 0;
};

// The device's clock, in local time.
class SystemWallClock : public WallClock {
 public:
  DateTime Now() override;
};

// A clock that moves only when told: tests and the headless driver.
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(DateTime start) : now_(start) {}
  DateTime Now() override { return now_; }
  void Set(DateTime t) { now_ = t; }
  void Advance(double seconds) { now_ = now_.AddSeconds(seconds); }

 private:
  DateTime now_;
};

class Clock {
 public:
  static DateTime Now();
};

}  // namespace engine
