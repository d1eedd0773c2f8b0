/*
 * Turns calendar dates into a single tick count and back, writes and reads them as text, and
 * supplies the current local time. Ticks hold wall time, so conversions to and from UTC add or
 * subtract offsetMinutes, while the calendar getters read ticks alone. Dates pass through day
 * counts: DaysFromCivil and CivilFromDays work from 1970, and kUnixEpochDays shifts to the tick
 * origin. DeviceClock returns either a fixed time or the system clock plus an accumulated shift.
 */
#include "engine/time/device_clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/world.h"

namespace engine {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
// Days from 0001-01-01 to 1970-01-01 (proleptic Gregorian).
constexpr std::int64_t kUnixEpochDays = 719'162;

// Days since 1970-01-01 for a civil date (proleptic Gregorian; era-based arithmetic).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end and January and February belong
  // to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080,
  // and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t y;
  unsigned m, d;
};

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of doe before dividing by 365: doe 135080 gives (135080 - 92 + 3 - 0)
  // / 365 = 369. The last term keeps the final day of the 400 years, doe 146096, in year 399
  // rather than 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

// Rounds toward minus infinity where C++ division rounds toward zero, so ticks before the origin
// fall on the previous day: FloorDiv(-1, 10) is -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

Civil CivilOf(std::int64_t ticks) { return CivilFromDays(FloorDiv(ticks, DateTime::kTicksPerDay) - kUnixEpochDays); }

std::int64_t TimeOfDayTicks(std::int64_t ticks) {
  return ticks - FloorDiv(ticks, DateTime::kTicksPerDay) * DateTime::kTicksPerDay;
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, int offset,
                             bool withOffset) {
  const std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixEpochDays;
  DateTime t;
  t.ticks = days * kTicksPerDay + (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
  t.offsetMinutes = offset;
  t.hasOffset = withOffset;
  return t;
}

DateTime DateTime::FromUnix(std::int64_t unixSeconds, std::int64_t fractionTicks, int offsetMinutes) {
  DateTime t;
  // Adding the offset turns the UTC instant into wall time: 0 seconds at offset 60 becomes
  // 1970-01-01T01:00:00.
  t.ticks = (unixSeconds + kUnixEpochDays * kSecondsPerDay + offsetMinutes * 60LL) * kTicksPerSecond + fractionTicks;
  t.offsetMinutes = offsetMinutes;
  t.hasOffset = true;
  return t;
}

int DateTime::Year() const { return static_cast<int>(CivilOf(ticks).y); }
int DateTime::Month() const { return static_cast<int>(CivilOf(ticks).m); }
int DateTime::Day() const { return static_cast<int>(CivilOf(ticks).d); }
int DateTime::Hour() const { return static_cast<int>(TimeOfDayTicks(ticks) / (3600 * kTicksPerSecond)); }
int DateTime::Minute() const { return static_cast<int>(TimeOfDayTicks(ticks) / (60 * kTicksPerSecond) % 60); }
int DateTime::Second() const { return static_cast<int>(TimeOfDayTicks(ticks) / kTicksPerSecond % 60); }

int DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  const std::int64_t days = FloorDiv(ticks, kTicksPerDay);
  // The second remainder keeps the result in 0 to 6 for negative days: -2 gives -1, then 6.
  return static_cast<int>(((days + 1) % 7 + 7) % 7);
}

DateTime DateTime::Date() const {
  DateTime t = *this;
  t.ticks = FloorDiv(ticks, kTicksPerDay) * kTicksPerDay;
  return t;
}

DateTime DateTime::AddTicks(std::int64_t t) const {
  DateTime r = *this;
  r.ticks += t;
  return r;
}

DateTime DateTime::AddSeconds(double seconds) const {
  return AddTicks(static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond))));
}

DateTime DateTime::AddDays(int days) const { return AddTicks(static_cast<std::int64_t>(days) * kTicksPerDay); }

DateTime DateTime::ToOffset(int minutes) const {
  DateTime r = *this;
  // Wall time moves by the difference of the offsets: 12:00 at offset 60 becomes 11:00 at offset
  // 0.
  r.ticks += static_cast<std::int64_t>(minutes - offsetMinutes) * 60 * kTicksPerSecond;
  r.offsetMinutes = minutes;
  r.hasOffset = true;
  return r;
}

std::int64_t DateTime::ToUnixSeconds() const {
  return FloorDiv(ticks, kTicksPerSecond) - kUnixEpochDays * kSecondsPerDay - offsetMinutes * 60LL;
}

std::string FormatDateTime(const DateTime& v) {
  const Civil c = CivilOf(v.ticks);
  const std::int64_t tod = TimeOfDayTicks(v.ticks);
  const int h = static_cast<int>(tod / (3600 * DateTime::kTicksPerSecond));
  const int mi = static_cast<int>(tod / (60 * DateTime::kTicksPerSecond) % 60);
  const int s = static_cast<int>(tod / DateTime::kTicksPerSecond % 60);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(c.y), c.m, c.d, h, mi, s);
  std::string out = buf;
  std::int64_t frac = tod % DateTime::kTicksPerSecond;
  if (frac != 0) {
    char f[16];
    // Padding to seven digits keeps the leading zeros that give the fraction its value: 500 ticks
    // become 0000500, then 00005 once the trailing zeros go.
    std::snprintf(f, sizeof f, "%07lld", static_cast<long long>(frac));
    std::string digits = f;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  if (v.hasOffset) {
    const int off = v.offsetMinutes;
    // The sign is written apart, as -30 / 60 is 0 and would lose it: -30 prints as -00:30.
    const int a = off < 0 ? -off : off;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", off < 0 ? '-' : '+', a / 60, a % 60);
    out += buf;
  }
  return out;
}

// Reads left to right with i as the shared cursor. The digits and expect helpers move it only when
// they succeed, so after a failed expect the next alternative is tried at the same place.
std::optional<DateTime> ParseDateTime(std::string_view s) {
  size_t i = 0;
  auto digits = [&](int n, int* out) {
    if (i + static_cast<size_t>(n) > s.size()) return false;
    int v = 0;
    for (int k = 0; k < n; ++k) {
      const char ch = s[i + static_cast<size_t>(k)];
      if (ch < '0' || ch > '9') return false;
      v = v * 10 + (ch - '0');
    }
    i += static_cast<size_t>(n);
    *out = v;
    return true;
  };
  auto expect = [&](char ch) {
    if (i < s.size() && s[i] == ch) {
      ++i;
      return true;
    }
    return false;
  };
  int y, mo, d, h, mi, se;
  if (!digits(4, &y) || !expect('-') || !digits(2, &mo) || !expect('-') || !digits(2, &d)) return std::nullopt;
  if (!(expect('T') || expect(' ')) || !digits(2, &h) || !expect(':') || !digits(2, &mi) || !expect(':') ||
      !digits(2, &se))
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59) return std::nullopt;
  // The round trip exposes days the month lacks: 2026-02-30 comes back as March 2, so the days
  // differ.
  const Civil check = CivilFromDays(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)));
  if (check.d != static_cast<unsigned>(d)) return std::nullopt;  // e.g. Feb 30
  std::int64_t frac = 0;
  if (expect('.')) {
    int n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      if (n < 7) frac = frac * 10 + (s[i] - '0');
      ++n;
      ++i;
    }
    if (n == 0) return std::nullopt;
    // Scales a short fraction to ticks: ".5" gives 5, then six zeros make 5000000. Digits past the
    // seventh were consumed but dropped.
    for (int k = n; k < 7; ++k) frac *= 10;
  }
  int offset = 0;
  bool hasOffset = false;
  if (expect('Z')) {
    hasOffset = true;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    const bool neg = s[i] == '-';
    ++i;
    int oh, om;
    if (!digits(2, &oh) || !expect(':') || !digits(2, &om) || oh > 14 || om > 59) return std::nullopt;
    offset = (oh * 60 + om) * (neg ? -1 : 1);
    hasOffset = true;
  }
  if (i != s.size()) return std::nullopt;
  DateTime t = DateTime::FromCivil(y, mo, d, h, mi, se, offset, hasOffset);
  t.ticks += frac;
  return t;
}

DeviceClock* DeviceClock::Current() {
  World* w = World::Current();
  return w ? &w->deviceClock() : nullptr;
}

int DeviceClock::SystemOffsetMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC, with daylight saving time included when it is in force.
  return static_cast<int>(local.tm_gmtoff / 60);
}

DateTime DeviceClock::Now() const {
  if (fixed_) return *fixed_;
  using namespace std::chrono;
  const auto now = system_clock::now().time_since_epoch();
  const std::int64_t ticks100ns = duration_cast<nanoseconds>(now).count() / 100;
  const DateTime real = DateTime::FromUnix(
      FloorDiv(ticks100ns, DateTime::kTicksPerSecond),
      ticks100ns - FloorDiv(ticks100ns, DateTime::kTicksPerSecond) * DateTime::kTicksPerSecond, SystemOffsetMinutes());
  return real.AddSeconds(shiftSeconds_);
}

void DeviceClock::Set(const DateTime& fixed) {
  fixed_ = fixed;
  // Only the offset is filled in; ticks stay as given, so the wall time set is the one Now
  // returns.
  if (!fixed_->hasOffset) {
    fixed_->hasOffset = true;
    fixed_->offsetMinutes = SystemOffsetMinutes();
  }
}

void DeviceClock::Advance(double seconds) {
  if (fixed_) {
    *fixed_ = fixed_->AddSeconds(seconds);
  } else {
    shiftSeconds_ += seconds;
  }
}

void DeviceClock::UseReal() {
  fixed_.reset();
  shiftSeconds_ = 0;
}

}  // namespace engine
