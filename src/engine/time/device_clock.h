#pragma once
// The device's local date-time with its UTC offset, and the one formatter and
// parser for the ISO 8601 texts the save and the automation scripts use. The World
// owns one DeviceClock; it reads the real clock, or a fixed time that tests and
// scripts set and advance. Everything that asks "what day is it" goes through it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Local wall time in 100 ns ticks since 0001-01-01T00:00:00, plus the UTC offset it
// was taken at. DateTime{} is the unset value and formats without an offset.
struct DateTime {
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerDay = 86'400LL * kTicksPerSecond;

  std::int64_t ticks = 0;
  int offsetMinutes = 0;
  bool hasOffset = false;

  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int offsetMinutes = 0, bool hasOffset = true);
  // Local date-time of a UTC instant (Unix seconds + 100 ns fraction) at an offset.
  static DateTime FromUnix(std::int64_t unixSeconds, std::int64_t fractionTicks, int offsetMinutes);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  std::int64_t FractionTicks() const { return ticks % kTicksPerSecond; }
  int DayOfWeek() const;  // 0 = Sunday
  DateTime Date() const;  // midnight of the same local day, same offset
  DateTime AddSeconds(double seconds) const;
  DateTime AddDays(int days) const;
  DateTime AddTicks(std::int64_t t) const;
  // Same instant at another UTC offset.
  DateTime ToOffset(int minutes) const;
  // The UTC instant as Unix seconds (ignores hasOffset: treats the value as at offsetMinutes).
  std::int64_t ToUnixSeconds() const;
  double SecondsSince(const DateTime& earlier) const {
    return static_cast<double>(ticks - earlier.ticks) / kTicksPerSecond;
  }

  // Local wall-time comparisons, as a device compares its own dates.
  auto operator<=>(const DateTime& o) const { return ticks <=> o.ticks; }
  bool operator==(const DateTime& o) const { return ticks == o.ticks; }
};

// "2026-12-24T00:00:00+01:00", "2026-12-23T10:15:30.5+01:00" (fraction of up to seven
// digits, trailing zeros dropped), and "0001-01-01T00:00:00" for a value without offset.
std::string FormatDateTime(const DateTime& value);
// Accepts those forms, "Z" for UTC, and a missing offset. nullopt on anything else.
std::optional<DateTime> ParseDateTime(std::string_view text);

class DeviceClock {
 public:
  static DeviceClock* Current();

  DateTime Now() const;
  void Set(const DateTime& fixed);  // stops following the real clock
  void Advance(double seconds);     // moves a fixed clock, or shifts the real one
  void UseReal();
  bool isFixed() const { return fixed_.has_value(); }
  // UTC offset of the real clock (the system's local zone), in minutes.
  static int SystemOffsetMinutes();

 private:
  std::optional<DateTime> fixed_;
  double shiftSeconds_ = 0;
};

}  // namespace engine
