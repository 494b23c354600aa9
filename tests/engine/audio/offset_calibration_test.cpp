// The audio offset measured from taps on a click track.
#include <gtest/gtest.h>

#include <random>

#include "engine/audio/offset_calibration.h"

using cadence::OffsetCalibration;

TEST(OffsetCalibration, TheMedianOfTheTapsAgainstTheirNearestClick) {
  struct Case {
    const char* what;
    double late;       // how late every tap is, seconds
    double jitter;     // up to this much either way
    int strays;        // taps half-way between clicks
    int outliers;      // taps 0.12 s late (a missed beat answered late), too few to move the median
    double expect;
  } cases[] = {{"steady and late", 0.052, 0, 0, 0, 0.052},
               {"early", -0.031, 0, 0, 0, -0.031},
               {"jittery", 0.040, 0.015, 0, 0, 0.040},
               {"with strays and outliers", 0.020, 0.005, 4, 3, 0.020}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-c.jitter, c.jitter);
    OffsetCalibration cal(0.6);
    for (int beat = 1; beat <= 24; ++beat) cal.tap(beat * 0.6 + c.late + (c.jitter > 0 ? jitter(rng) : 0));
    for (int i = 0; i < c.strays; ++i) cal.tap(3.3 + i * 0.6);
    for (int i = 0; i < c.outliers; ++i) cal.tap(5 * 0.6 + 0.12);
    auto r = cal.result(8);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->taps, 24 + c.outliers);  // strays do not count
    EXPECT_NEAR(r->offset, c.expect, c.jitter / 2 + 1e-9);
    EXPECT_LE(r->spread, c.jitter + 1e-9);
  }
}

TEST(OffsetCalibration, TooFewTapsMeasureNothing) {
  OffsetCalibration cal(0.5);
  EXPECT_FALSE(cal.result(1));
  for (int beat = 0; beat < 7; ++beat) cal.tap(beat * 0.5 + 0.01);
  cal.tap(1.25);  // a stray
  EXPECT_FALSE(cal.result(8));
  cal.tap(4.01);
  ASSERT_TRUE(cal.result(8));
  EXPECT_NEAR(cal.result(8)->offset, 0.01, 1e-9);
}
