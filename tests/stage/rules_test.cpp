// The scoring rules at their edges: hit-window bands, finale heights, ranks and the shown rate.
#include <gtest/gtest.h>

#include <cmath>

#include "stage/rules.h"

using namespace cadence::stage;

TEST(Rules, HitWindowBandsAtTheirEdges) {
  struct Case {
    float x, bonus;
    Verdict want;
  };
  // Without a bonus, Cool covers -4.8 to -3.8 with both ends included, and Good fills the rest
  // between -6 and -3, whose ends are already Bad. A bonus pushes each edge outwards by its own
  // amount: with 0.5, Cool covers -5.3 to -3.3 and Bad begins at -6.5 and -2.5.
  const Case cases[] = {
      {-4.8f, 0, Verdict::Cool},   {-3.8f, 0, Verdict::Cool},  {-4.81f, 0, Verdict::Good}, {-3.79f, 0, Verdict::Good},
      {-6.f, 0, Verdict::Bad},     {-3.f, 0, Verdict::Bad},    {-5.99f, 0, Verdict::Good}, {-3.01f, 0, Verdict::Good},
      {0.f, 0, Verdict::Bad},      {-5.3f, 0.5f, Verdict::Cool}, {-3.3f, 0.5f, Verdict::Cool},
      {-5.31f, 0.5f, Verdict::Good}, {-6.49f, 0.5f, Verdict::Good}, {-6.5f, 0.5f, Verdict::Bad},
      {-3.29f, 0.5f, Verdict::Good}, {-2.51f, 0.5f, Verdict::Good}, {-2.5f, 0.5f, Verdict::Bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x=" << c.x << " b=" << c.bonus);
    EXPECT_EQ(judge_band(c.x, c.bonus), c.want);
  }
  EXPECT_EQ(verdict_points(Verdict::Cool), 100);
  EXPECT_EQ(verdict_points(Verdict::Good), 50);
  EXPECT_EQ(verdict_points(Verdict::Bad), 10);
}

TEST(Rules, FinaleHeightVerdicts) {
  struct Case {
    float h;
    const char* log;  // null: no verdict
    int points;
  };
  // A log name does not imply points: CameraTooUp gives 100 at 6.5 but 0 at 6.6. From 16.5 upwards
  // and from -1 downwards the table expects no verdict at all, which differs from a verdict worth
  // 0.
  const Case cases[] = {
      {4.5f, "CameraPerpect", 400},   {4.93f, "CameraPerpect", 400}, {4.94f, "CameraLittleUp", 300},
      {4.49f, "CameraLittleDown", 300}, {5.4f, "CameraLittleUp", 300}, {5.9f, "CameraUp", 200},
      {6.5f, "CameraTooUp", 100},     {6.6f, "CameraTooUp", 0},      {16.4f, "CameraTooUp", 0},
      {16.5f, nullptr, 0},            {4.2f, "CameraLittleDown", 300}, {3.7f, "CameraDown", 200},
      {3.f, "CameraTooDown", 100},    {2.99f, "CameraFail", 0},      {2.5f, "CameraFail", 0},
      {-0.99f, "CameraFail", 0},      {-1.f, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "h=" << c.h);
    auto v = camera_verdict(c.h);
    if (!c.log) {
      EXPECT_FALSE(v);
      continue;
    }
    ASSERT_TRUE(v);
    EXPECT_STREQ(v->log, c.log);
    EXPECT_EQ(v->points, c.points);
  }
}

TEST(Rules, RankAndRate) {
  // 950 of 1000 is 95 percent, which already ranks S, while 94.9 stays at A.
  EXPECT_STREQ(rank_name(rank_index(950.f / 1000.f * 100.f)), "S");
  EXPECT_STREQ(rank_name(rank_index(949.f / 1000.f * 100.f)), "A");
  EXPECT_STREQ(rank_name(rank_index(120.f)), "S");
  EXPECT_STREQ(rank_name(rank_index(59.99f)), "F");
  EXPECT_STREQ(rank_name(rank_index(60.f)), "E");
  // Zero divided by zero gives NaN, which fits no rank, hence the index -1.
  EXPECT_EQ(rank_index(std::nanf("")), -1);
  // 7.25 and 7.75 are exact in binary, so they are true ties and show rounding to the even digit:
  // down to 7.2, up to 7.8.
  EXPECT_EQ(rate_text(round_rate(7.25f)), "7.2");
  EXPECT_EQ(rate_text(round_rate(7.75f)), "7.8");
  EXPECT_EQ(rate_text(round_rate(95.f)), "95");
  EXPECT_EQ(rate_text(round_rate(94.9f)), "94.9");
}
