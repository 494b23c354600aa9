/*
 * Checks that Quat::euler takes degrees, that to_euler returns the same angles, and that
 * multiplying a vector rotates it.
 */
#include <gtest/gtest.h>

#include "engine/math.h"

using namespace cadence;

TEST(Math, EulerRoundTripsAndRotates) {
  struct Case { Vec3 euler; Vec3 in; Vec3 out; };
  // The last row mixes all three axes for the round trip; its zero vector stays zero.
  const Case cases[] = {
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      {{30, 45, 60}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Quat q = Quat::euler(c.euler);
    Vec3 back = q.to_euler();
    EXPECT_NEAR(back.x, c.euler.x, 1e-3);
    EXPECT_NEAR(back.y, c.euler.y, 1e-3);
    EXPECT_NEAR(back.z, c.euler.z, 1e-3);
    Vec3 r = q * c.in;
    EXPECT_NEAR(r.x, c.out.x, 1e-5);
    EXPECT_NEAR(r.y, c.out.y, 1e-5);
    EXPECT_NEAR(r.z, c.out.z, 1e-5);
  }
}
