// The calendar clock: what time it is in the world, as opposed to the engine clock's frames. Anything that
// compares against a stored date (the shop's pop-up pause, the story saves' timestamps) reads it here, so a
// test can set or advance it instead of waiting.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cadence {

class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // Now, from the system clock unless a test set its own source.
  TimePoint now() const { return source_ ? source_() : std::chrono::system_clock::now(); }
  // Replaces the source (null: back to the system clock).
  void set_source(std::function<TimePoint()> source) { source_ = std::move(source); }
  // A clock standing still at `t` until set or advanced again.
  void set_fixed(TimePoint t);
  void advance(std::chrono::seconds by);

  // The local calendar date and time of `t` ("2026-12-24 07:15:00"), for what the player reads.
  static std::string local_text(TimePoint t);
  // "2026-12-24T06:15:00Z": the stored form, the same wherever the player travels.
  static std::string iso_utc(TimePoint t);
  // Reads the stored form back: "YYYY-MM-DDThh:mm:ssZ" (a fraction of a second and an offset "+hh:mm" are
  // accepted too). Null for anything else, including impossible dates.
  static std::optional<TimePoint> parse_iso_utc(std::string_view text);

 private:
  std::function<TimePoint()> source_;
  std::optional<TimePoint> fixed_;
};

}  // namespace cadence
