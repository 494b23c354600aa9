// Cameras: the main camera, viewports on the screen, and the gray image filter the game-over screen drives.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

TEST(Camera, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  TestEngine e;
  auto& side = e->create_object("Side").add_component<Camera>();
  // An enabled camera without the tag is not taken as a fallback.
  EXPECT_EQ(Camera::main(), nullptr);
  auto& first = e->create_object("First");
  first.tag = "MainCamera";
  auto& cam = first.add_component<Camera>();
  auto& second = e->create_object("Second");
  second.tag = "MainCamera";
  auto& other = second.add_component<Camera>();
  EXPECT_EQ(Camera::main(), &cam);
  // The object keeps its tag; the disabled component alone makes the lookup pass on to the second
  // camera.
  cam.set_enabled(false);
  EXPECT_EQ(Camera::main(), &other);
  e->destroy_immediate(second);
  EXPECT_EQ(Camera::main(), nullptr);
  side.depth = -1;
  // The disabled and the destroyed camera are both left out, while the untagged one is listed.
  EXPECT_EQ(Camera::all(), (std::vector<Camera*>{&side}));
}

TEST(Camera, TheViewportFollowsTheScreenSize) {
  TestEngine e;
  auto& cam = e->create_object("Camera").add_component<Camera>();
  // A 4:3 picture centred on a 16:9 screen: bands of one eighth either side.
  cam.viewport_rect = {0.125f, 0, 0.75f, 1};
  // On 1920 × 1080, x is 0.125 * 1920 = 240 and the width 0.75 * 1920 = 1440; the aspect is the
  // viewport's, 1440 / 1080.
  Rect r = cam.pixel_rect();
  EXPECT_FLOAT_EQ(r.x, 240);
  EXPECT_FLOAT_EQ(r.width, 1440);
  EXPECT_FLOAT_EQ(cam.aspect(), 4.f / 3.f);
  // Resizing after the camera exists shows the rectangle follows the current size: 0.75 * 768 =
  // 576.
  e->app().screen_width = 1024;
  e->app().screen_height = 768;
  cam.viewport_rect = {0, 0.125f, 1, 0.75f};
  EXPECT_FLOAT_EQ(cam.pixel_rect().height, 576);
}

TEST(Camera, TheGrayFilterTakesItsValueFromTheShaderDescription) {
  TestEngine e;
  auto& cam = e->create_object("Camera").add_component<Camera>();
  auto shader = Shader::find("Custom/Grayscale");
  ASSERT_TRUE(shader);
  auto filter = std::make_shared<Material>(shader);
  EXPECT_EQ(filter->shader_name(), "Custom/Grayscale");
  EXPECT_TRUE(filter->has_property("_Grayscale"));
  // Read before any set_float, so this is the shader's default.
  EXPECT_EQ(filter->get_float("_Grayscale"), 0);
  cam.add_image_filter(filter);
  // Set after adding: the camera shares the material rather than copying it, so later changes
  // reach it.
  filter->set_float("_Grayscale", 0.6f);
  ASSERT_EQ(cam.image_filters.size(), 1u);
  EXPECT_FLOAT_EQ(cam.image_filters[0]->get_float("_Grayscale"), 0.6f);
  cam.remove_image_filter(filter.get());
  EXPECT_TRUE(cam.image_filters.empty());

  // An unknown name gives an empty result and logs one error.
  EXPECT_FALSE(Shader::find("Custom/Sepia"));
  EXPECT_EQ(e.log().count(LogLevel::Error), 1);
}

}  // namespace
