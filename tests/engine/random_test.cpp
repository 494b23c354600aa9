#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "engine/random.h"

using namespace cadence;

namespace {

// The multiplicative inverse of an odd number modulo 2^32 (Newton's iteration).
std::uint32_t inverse(std::uint32_t x) {
  std::uint32_t inv = x;
  for (int i = 0; i < 5; ++i) inv *= 2 - x * inv;
  return inv;
}

// A state whose next output is exactly `out`: xoshiro128**'s output depends on the second word
// alone, so undo its scrambler (*5, rotate 7, *9) for that word.
Random::State state_giving(std::uint32_t out) {
  std::uint32_t r = out * inverse(9);
  r = (r >> 7) | (r << 25);
  return {1, r * inverse(5), 1, 1};
}

}  // namespace

TEST(Random, FollowsTheXoshiro128StarStarSteps) {
  // Worked by hand from the published algorithm, starting from {1, 2, 3, 4}.
  Random r;
  ASSERT_TRUE(r.set_state({1, 2, 3, 4}));
  EXPECT_EQ(r.next_u32(), 11520u);
  EXPECT_EQ(r.next_u32(), 0u);
  EXPECT_EQ(r.next_u32(), 5927040u);
  EXPECT_EQ(r.state(), (Random::State{25179138, 12295, 540162, 2107404}));
}

TEST(Random, SeedsThroughSplitmix64) {
  // splitmix64 from 0 gives 0xe220a8397b1dcdaf then 0x6e789e6aa1b965f4, low word first.
  EXPECT_EQ(Random(0).state(), (Random::State{0x7b1dcdaf, 0xe220a839, 0xa1b965f4, 0x6e789e6a}));
}

TEST(Random, SameSeedSameSequenceAndStateResumes) {
  Random a(1234), b(1234), c(1235);
  std::vector<std::uint32_t> from_a, from_b, from_c;
  for (int i = 0; i < 64; ++i) {
    from_a.push_back(a.next_u32());
    from_b.push_back(b.next_u32());
    from_c.push_back(c.next_u32());
  }
  EXPECT_EQ(from_a, from_b);
  EXPECT_NE(from_a, from_c);

  Random::State saved = a.state();
  std::vector<int> first, again;
  for (int i = 0; i < 32; ++i) first.push_back(a.range(0, 100));
  Random d(99);
  ASSERT_TRUE(d.set_state(saved));
  for (int i = 0; i < 32; ++i) again.push_back(d.range(0, 100));
  EXPECT_EQ(first, again);

  a.seed(1234);
  EXPECT_EQ(a.next_u32(), from_a[0]);
  EXPECT_FALSE(a.set_state({0, 0, 0, 0}));
  EXPECT_NE(a.state(), (Random::State{0, 0, 0, 0}));
}

TEST(Random, WholeNumbersCoverTheRangeAndNeverTheUpperBound) {
  struct Case { int min, max; };
  const Case cases[] = {{0, 1}, {0, 2}, {1, 4}, {-3, 2}, {0, 20}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
  Random r(7);
  for (auto c : cases) {
    std::map<int, int> seen;
    for (int i = 0; i < 4000; ++i) {
      int v = r.range(c.min, c.max);
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LT(v, c.max) << c.min << ".." << c.max;
      ++seen[v];
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min)) << c.min << ".." << c.max;
  }
  for (int i = 0; i < 1000; ++i) {
    int v = r.range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
}

TEST(Random, EmptyOrReversedWholeRangeGivesMin) {
  Random r(3);
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  EXPECT_EQ(r.range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(Random, WholeNumbersAreEvenlySpread) {
  // 10 buckets over 100000 rolls: each should hold 10000, give or take well under 3%.
  Random r(42);
  int counts[10] = {};
  for (int i = 0; i < 100000; ++i) ++counts[r.range(0, 10)];
  for (int n : counts) EXPECT_NEAR(n, 10000, 300);
}

TEST(Random, DecimalsStayInsideTheirRange) {
  struct Case { float min, max; };
  const Case cases[] = {{0.f, 1.f}, {1.9f, 3.7f}, {-5.f, -4.999f}, {3.7f, 1.9f}, {-1e30f, 1e30f}, {100.f, 100.0001f}};
  Random r(11);
  for (auto c : cases) {
    float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    for (int i = 0; i < 5000; ++i) {
      float v = r.range(c.min, c.max);
      ASSERT_GE(v, lo) << c.min << ".." << c.max;
      ASSERT_LE(v, hi) << c.min << ".." << c.max;
    }
  }
  EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
  double sum = 0;
  for (int i = 0; i < 100000; ++i) sum += r.value();
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(Random, DecimalsReachBothEnds) {
  struct Case { std::uint32_t out; float value; };
  // The top 24 bits decide: all ones is 1, all zeros is 0, the low 8 bits do not matter.
  const Case cases[] = {{0xffffffffu, 1.f}, {0xffffff00u, 1.f}, {0x000000ffu, 0.f}, {0u, 0.f}};
  for (auto c : cases) {
    Random r;
    ASSERT_TRUE(r.set_state(state_giving(c.out)));
    Random copy = r;
    ASSERT_EQ(copy.next_u32(), c.out);
    EXPECT_EQ(r.value(), c.value) << std::hex << c.out;
    ASSERT_TRUE(r.set_state(state_giving(c.out)));
    EXPECT_EQ(r.range(1.9f, 3.7f), c.value == 1.f ? 3.7f : 1.9f);
  }
}
