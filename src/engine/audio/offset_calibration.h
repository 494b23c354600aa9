// Measures the player's audio offset from taps on a click track: each tap is compared with the nearest click, and
// the median of the differences is how late the player hears (and answers) the clicks. A tap a quarter period or
// more from every click says nothing about the offset and is left out.
#pragma once

#include <optional>
#include <vector>

namespace cadence {

class OffsetCalibration {
 public:
  // Clicks at every `period` seconds of the track, the first at 0.
  explicit OffsetCalibration(double period) : period_(period) {}

  // A tap at `seconds` into the click track.
  void tap(double seconds);

  struct Result {
    double offset;  // seconds the taps come after the clicks (before when below 0)
    double spread;  // median distance of the taps from that offset: how steady they were
    int taps;       // the taps that counted
  };
  // The measurement, once at least `min_taps` taps counted; none before.
  std::optional<Result> result(int min_taps) const;
  int taps() const { return static_cast<int>(differences_.size()); }

 private:
  double period_;
  std::vector<double> differences_;
};

}  // namespace cadence
