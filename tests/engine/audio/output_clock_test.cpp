// The game's clock taken from a sound output: locked to the frames it takes, on the wall clock when it does not run.
#include <gtest/gtest.h>

#include <random>

#include "engine/audio/output_clock.h"

using namespace cadence;

namespace {
constexpr int kRate = 48000, kBlock = 512;
}

TEST(OutputClock, FollowsTheFramesTakenNotTheWallClock) {
  // The card's crystal runs 0.2 % fast against the wall clock and its requests come up to 2 ms early or late; the
  // game asks for the time about 60 times a second, unevenly.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(-0.002, 0.002), frame(0.012, 0.021);
  OutputClock clock(kRate, 0.25);
  const double period = kBlock / (kRate * 1.002);
  int64_t taken = 0;
  double next_request = 0.01, wall = 0, previous = -1;
  double low = 1e9, high = -1e9, base_low = 1e9, base_high = -1e9;
  clock.now(0);
  while (wall < 120) {
    wall += frame(rng);
    while (next_request <= wall) {
      clock.on_request(taken, kBlock, next_request + jitter(rng));
      taken += kBlock;
      next_request += period;
    }
    const double t = clock.now(wall);
    ASSERT_GE(t, previous);  // never backwards
    previous = t;
    // Against the frames the card has been given: within one block of them, the whole way.
    const double lead = t - double(taken - kBlock) / kRate;
    low = std::min(low, lead);
    high = std::max(high, lead);
    EXPECT_TRUE(clock.locked());
    // The frame it stands for is the same count: time and frame keep one fixed difference.
    const double base = t - double(clock.frame()) / kRate;
    base_low = std::min(base_low, base);
    base_high = std::max(base_high, base);
  }
  EXPECT_LT(base_high - base_low, 1.0 / kRate);
  EXPECT_LT(high - low, double(kBlock) / kRate + 0.0045);
  // 120 s of wall time are 120.24 s of the card's samples, and the game's clock went with the card.
  EXPECT_NEAR(previous, 120 * 1.002, 0.02);
}

TEST(OutputClock, TheWallClockRunsWhileTheOutputDoesNotAndTakingOverDoesNotJump) {
  OutputClock clock(kRate, 0.25);
  EXPECT_DOUBLE_EQ(clock.now(10.0), 0);  // the game's time starts at 0 whatever the wall says
  EXPECT_DOUBLE_EQ(clock.now(10.5), 0.5);
  EXPECT_FALSE(clock.locked());
  // The output starts: its first request takes over from where the wall clock stood.
  clock.on_request(0, kBlock, 10.6);
  EXPECT_NEAR(clock.now(10.6), 0.6, 1e-9);
  EXPECT_TRUE(clock.locked());
  EXPECT_EQ(clock.frame(), 0);
  // Between requests it moves through the block it was given, and no further.
  EXPECT_NEAR(clock.now(10.6 + 0.005), 0.605, 1e-9);
  EXPECT_NEAR(clock.now(10.6 + 0.2), 0.6 + double(kBlock) / kRate, 1e-9);
  EXPECT_EQ(clock.frame(), kBlock);
  // Stalled for longer than the limit: back on the wall clock, from where it stood.
  const double stalled = clock.now(10.6 + 0.3);
  EXPECT_NEAR(stalled, 0.6 + double(kBlock) / kRate + 0.1, 1e-9);
  EXPECT_FALSE(clock.locked());
  EXPECT_NEAR(clock.now(10.6 + 0.4), stalled + 0.1, 1e-9);
  // And it comes back without a jump, counting on from the card's frames.
  clock.on_request(kBlock, kBlock, 11.1);
  const double back = clock.now(11.1);
  EXPECT_NEAR(back, stalled + 0.2, 1e-9);
  EXPECT_EQ(clock.frame(), kBlock);
  clock.on_request(2 * kBlock, kBlock, 11.1 + double(kBlock) / kRate);
  EXPECT_NEAR(clock.now(11.1 + double(kBlock) / kRate), back + double(kBlock) / kRate, 1e-9);
  EXPECT_EQ(clock.frame(), 2 * kBlock);
}
