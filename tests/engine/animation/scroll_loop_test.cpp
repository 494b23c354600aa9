// A scrolling background layer: its place follows the pass of the animator above it and stops with it.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/animation/scroll_loop.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

TEST(ScrollLoop, SlidesOneDistancePerPassOfTheParentsAnimatorAndStopsWithIt) {
  TestEngine e;
  std::string error;
  auto c = AnimatorController::from_json(
      nlohmann::json::parse(R"({"states": [{"name": "scroll", "length": 2, "loop": true}]})"), "bg.controller.json",
      error);
  ASSERT_TRUE(c) << error;
  GameObject& layer = e->create_object("Layer");
  Animator& anim = layer.add_component<Animator>();
  anim.set_controller(Resource<AnimatorController>(c, "Animators/bg"));
  GameObject& tiles = e->create_object("Tiles");
  ASSERT_TRUE(tiles.set_parent(&layer));
  tiles.transform().set_local_position({3, 1, 5});
  tiles.add_component<ScrollLoop>().distance = 8;

  // Where the layer must stand for the animator's pass: 8 units to the left per pass, from x = 3.
  auto expected = [&] {
    const float t = anim.current_state().normalized_time;
    return 3 - (t - std::floor(t)) * 8;
  };
  e.run(31);  // half a pass of 2 s, one frame to enter
  EXPECT_NEAR(anim.current_state().normalized_time, 0.25f, 0.01f);
  EXPECT_NEAR(tiles.transform().local_position().x, expected(), 1e-4);
  EXPECT_NEAR(tiles.transform().local_position().x, 1, 0.1);
  EXPECT_FLOAT_EQ(tiles.transform().local_position().y, 1);
  EXPECT_FLOAT_EQ(tiles.transform().local_position().z, 5);
  e.run(100);  // past the end of the first pass: back near the start, and on again
  EXPECT_GT(anim.current_state().normalized_time, 1);
  EXPECT_NEAR(tiles.transform().local_position().x, expected(), 1e-4);
  anim.set_enabled(false);  // a halted run freezes the background
  const float frozen = tiles.transform().local_position().x;
  e.run(30);
  EXPECT_FLOAT_EQ(tiles.transform().local_position().x, frozen);
  anim.set_enabled(true);
  e.run(30);
  EXPECT_NEAR(tiles.transform().local_position().x, expected(), 1e-4) << "it follows again";
  EXPECT_NE(tiles.transform().local_position().x, frozen);
}
