/*
 * Converts the ticks of a save, units of 100 ns counted from 0001-01-01, to and from calendar
 * text, and makes them from a system clock moment. Text conversion treats ticks as plain wall time
 * and leaves the clock kind to the caller; only save_time_local looks up a zone offset. Both
 * directions go through whole days since 1970-01-01 and integer arithmetic, so no tick is lost.
 */
#include "formats/save_file.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace cadence::formats {

namespace {

constexpr std::int64_t ticks_per_second = 10'000'000;
constexpr std::int64_t ticks_per_day = 86'400 * ticks_per_second;
constexpr std::int64_t unix_epoch_ticks = 621'355'968'000'000'000;  // 1970-01-01 in ticks
// Divides exactly, giving 719,162 days.
constexpr std::int64_t unix_epoch_days = unix_epoch_ticks / ticks_per_day;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0: 1 March gives 0 and 1 April gives (153 + 2) / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years hold 146,097 days, and 719,468 days separate 0000-03-01 from 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. On the last day of a cycle, 146,096 becomes
  // 145,999, which gives year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

SaveTime save_time_local(std::chrono::system_clock::time_point moment) {
  const auto since_epoch = moment.time_since_epoch();
  const auto ticks =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, ticks_per_second>>>(since_epoch).count();
  // The offset in force at that moment, not now: a save stamped in summer reads as summer time.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Adding the offset makes the ticks wall time: two hours east of UTC adds 72,000,000,000.
  return {unix_epoch_ticks + ticks + static_cast<std::int64_t>(local.tm_gmtoff) * ticks_per_second, DateTimeKind::Local};
}

// Expects ticks of zero or more, because division and remainder round toward zero. Zero gives
// 0001-01-01T00:00:00.0000000.
std::string format_save_ticks(std::int64_t ticks) {
  std::int64_t year;
  unsigned month, day;
  civil_from_days(ticks / ticks_per_day - unix_epoch_days, year, month, day);
  const std::int64_t in_day = ticks % ticks_per_day;
  const std::int64_t seconds = in_day / ticks_per_second;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}", year, month, day, seconds / 3600, seconds / 60 % 60,
                     seconds % 60, in_day % ticks_per_second);
}

// Writes ticks only when it returns true. Four year digits keep the result within the year 9999.
bool parse_save_ticks(std::string_view text, std::int64_t& ticks) {
  // yyyy-MM-ddTHH:mm:ss[.f{1,7}]
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    if (at + n > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int year, month, day, hour, minute, second;
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return false;
  if (!digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || !digits(11, 2, hour) ||
      !digits(14, 2, minute) || !digits(17, 2, second))
    return false;
  std::int64_t fraction = 0;
  if (text.size() > 19) {
    const std::size_t n = text.size() - 20;
    if (text[19] != '.' || n < 1 || n > 7) return false;
    int part;
    if (!digits(20, n, part)) return false;
    fraction = part;
    // Scales a short fraction up to seven digits: ".5" becomes 5,000,000 ticks, half a second.
    for (std::size_t i = n; i < 7; ++i) fraction *= 10;
  }
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table allows 29 February, so ordinary years are refused separately.
  if (day > month_days[month - 1] || (month == 2 && day == 29 && !leap)) return false;
  const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + unix_epoch_days;
  ticks = days * ticks_per_day + (hour * 3600 + minute * 60 + second) * ticks_per_second + fraction;
  return true;
}

}  // namespace cadence::formats
