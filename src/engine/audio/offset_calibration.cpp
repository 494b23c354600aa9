#include "engine/audio/offset_calibration.h"

#include <algorithm>
#include <cmath>

namespace cadence {

namespace {
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

void OffsetCalibration::tap(double seconds) {
  if (period_ <= 0 || seconds < 0) return;
  const double d = seconds - std::round(seconds / period_) * period_;
  // A tap a quarter period or more from every click is a stray, not an answer to one.
  if (std::abs(d) >= period_ / 4) return;
  differences_.push_back(d);
}

std::optional<OffsetCalibration::Result> OffsetCalibration::result(int min_taps) const {
  if (differences_.empty() || taps() < std::max(min_taps, 1)) return std::nullopt;
  const double offset = median(differences_);
  std::vector<double> distance;
  for (double d : differences_) distance.push_back(std::abs(d - offset));
  return Result{offset, median(distance), taps()};
}

}  // namespace cadence
