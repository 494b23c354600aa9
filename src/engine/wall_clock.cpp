/*
 * Keeps a clock that can be frozen or moved by hand, and converts time points to text and back.
 * Freezing and advancing both install a source that returns the stored fixed time, which later
 * reads then see. The conversions are static and leave that source alone; the stored form is UTC
 * in whole seconds, read back strictly from left to right.
 */
#include "engine/wall_clock.h"

#include <charconv>
#include <ctime>

namespace cadence {

using namespace std::chrono;

void WallClock::set_fixed(TimePoint t) {
  fixed_ = t;
  source_ = [this] { return *fixed_; };
}

// now() is read first, from whichever source is in place, so advancing a running clock also stops
// it at the new time.
void WallClock::advance(seconds by) { set_fixed(now() + by); }

std::string WallClock::local_text(TimePoint t) {
  std::time_t tt = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string WallClock::iso_utc(TimePoint t) {
  // floor rounds towards the past, so one second before 1970 gives 1969-12-31 at 23:59:59, not a
  // negative time of day.
  auto secs = floor<seconds>(t);
  auto day = floor<days>(secs);
  year_month_day ymd{day};
  hh_mm_ss hms{secs - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

namespace {

// Reads exactly `width` digits at `pos`.
bool digits(std::string_view s, size_t& pos, size_t width, int& out) {
  if (pos + width > s.size()) return false;
  for (size_t i = pos; i < pos + width; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  std::from_chars(s.data() + pos, s.data() + pos + width, out);
  pos += width;
  return true;
}

bool expect(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<WallClock::TimePoint> WallClock::parse_iso_utc(std::string_view s) {
  size_t pos = 0;
  int y, mo, d, h, mi, se;
  if (!digits(s, pos, 4, y) || !expect(s, pos, '-') || !digits(s, pos, 2, mo) || !expect(s, pos, '-') ||
      !digits(s, pos, 2, d) || !expect(s, pos, 'T') || !digits(s, pos, 2, h) || !expect(s, pos, ':') ||
      !digits(s, pos, 2, mi) || !expect(s, pos, ':') || !digits(s, pos, 2, se))
    return std::nullopt;
  if (pos < s.size() && s[pos] == '.') {
    // A fraction needs at least one digit, but its value is dropped: "07:15:00.9Z" reads as
    // 07:15:00.
    ++pos;
    size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    if (pos == start) return std::nullopt;
  }
  int offset_minutes = 0;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int sign = s[pos] == '-' ? -1 : 1;
    ++pos;
    int oh, om;
    if (!digits(s, pos, 2, oh) || !expect(s, pos, ':') || !digits(s, pos, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offset_minutes = sign * (oh * 60 + om);
  } else if (!expect(s, pos, 'Z')) {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;
  // Subtracting the offset gives UTC: 07:15 at +01:00 becomes 06:15, and 00:30 at +01:00 falls on
  // the previous day.
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{se} - minutes{offset_minutes};
}

}  // namespace cadence
