/*
 * Checks the stored time text in both directions, then the engine's replaceable clock. Parsing
 * gives a UTC time in whole seconds: 08:05:09+02:00 becomes 06:05:09, and a fraction of .750 is
 * dropped, not rounded up.
 */
#include "engine/wall_clock.h"

#include <gtest/gtest.h>

#include "test_engine.h"

namespace cadence {
namespace {

using namespace std::chrono;

TEST(WallClock, StoredFormRoundTripsAndReadsOffsets) {
  auto t = sys_days{2026y / December / 24} + hours{6} + minutes{5} + seconds{9};
  EXPECT_EQ(WallClock::iso_utc(t), "2026-12-24T06:05:09Z");
  EXPECT_EQ(WallClock::parse_iso_utc(WallClock::iso_utc(t)), t);
  EXPECT_EQ(WallClock::parse_iso_utc("2026-12-24T08:05:09+02:00"), t);
  EXPECT_EQ(WallClock::parse_iso_utc("2026-12-24T06:05:09.750Z"), t);
}

TEST(WallClock, RejectsWhatIsNotAStoredTime) {
  // 30 February and hour 24 have the right shape but name no stored time, and a string without Z
  // or an offset leaves its zone open.
  for (const char* bad : {"", "yesterday", "2026-12-24", "2026-12-24 06:05:09", "2026-12-24T06:05:09",
                          "2026-02-30T00:00:00Z", "2026-12-24T24:00:00Z", "2026-12-24T06:05:09Zjunk",
                          "12/24/2026 06:05:09", "2026-12-24T06:05:09+2:00", "-026-12-24T06:05:09Z"})
    EXPECT_FALSE(WallClock::parse_iso_utc(bad)) << bad;
}

TEST(WallClock, TheEngineClockIsInjectable) {
  testing::TestEngine e;
  auto t = sys_days{2030y / January / 1};
  e->wall_clock().set_fixed(t);
  EXPECT_EQ(e->wall_clock().now(), t);
  e.run(10);  // frames do not move the calendar
  EXPECT_EQ(e->wall_clock().now(), t);
  e->wall_clock().advance(hours{47});
  EXPECT_EQ(e->wall_clock().now(), t + hours{47});
  e->wall_clock().set_source(nullptr);
  EXPECT_GT(e->wall_clock().now(), t - years{10});
  // Only the length is compared, since the local text depends on the machine's time zone.
  EXPECT_EQ(WallClock::local_text(t).size(), std::string("2030-01-01 00:00:00").size());
}

}  // namespace
}  // namespace cadence
