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

// Source of "now" on the wall clock, as the local date and as the UTC
// instant (the same ticks counted in UTC). The game reads it through Clock.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual DateTime Now() = 0;
  // A clock that knows no time zone reads as UTC.
  virtual DateTime UtcNow() { return Now(); }
};

// The device's clock: local time, and UTC whatever the time zone.
class SystemWallClock : public WallClock {
 public:
  DateTime Now() override;
  DateTime UtcNow() override;
};

// A clock that moves only when told: tests and the headless driver. Its
// local date stands `utcOffset` seconds ahead of UTC (0 by default).
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(DateTime start) : now_(start) {}
  DateTime Now() override { return now_; }
  DateTime UtcNow() override { return now_.AddSeconds(-utcOffset_); }
  void Set(DateTime t) { now_ = t; }
  void Advance(double seconds) { now_ = now_.AddSeconds(seconds); }
  // A move to another time zone: the local date changes, the instant does not.
  void SetUtcOffset(double seconds) {
    now_ = UtcNow().AddSeconds(seconds);
    utcOffset_ = seconds;
  }

 private:
  DateTime now_;
  double utcOffset_ = 0.0;
};

class Clock {
 public:
  static DateTime Now();
  static DateTime UtcNow();
};

}  // namespace engine
