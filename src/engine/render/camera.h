// A camera: which part of the screen it draws into, what it clears to, how it projects, and the full-screen
// image filters its picture goes through. The desktop front-end draws from these; headless runs only keep them.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/rect.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/render/matrix.h"

namespace cadence {

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
 public:
  static void reflect(Reflect<Camera>& r);

  // The part of the screen drawn into, as fractions of it ((0, 0, 1, 1) is the whole screen).
  Rect viewport_rect{0, 0, 1, 1};
  CameraClear clear_flags = CameraClear::SolidColor;
  Color background_color{0.19f, 0.3f, 0.47f, 1};
  // Cameras draw from the lowest depth up; the higher one's picture lies on top.
  float depth = 0;
  bool orthographic = false;
  // Half the height of the view in world units, for an orthographic camera.
  float orthographic_size = 5;
  // Vertical field of view in degrees, for a perspective camera.
  float field_of_view = 60;
  float near_clip = 0.3f;
  float far_clip = 1000;
  // Clears the whole screen (colour and depth) before this camera draws, so the parts outside a narrowed
  // viewport stay that colour instead of keeping old frames.
  bool clear_screen_first = false;
  Color screen_clear_color{0, 0, 0, 1};
  // Filters the picture passes through, in order, on its way to the screen. Shared, so the component that
  // drives a filter keeps changing its values while the camera holds it.
  std::vector<std::shared_ptr<Material>> image_filters;

  // The viewport in screen pixels, for the current screen size.
  Rect pixel_rect() const;
  // Width over height of the viewport on screen.
  float aspect() const;
  // A camera looks along its own +z with +y up (x right): the view matrix takes world points into that space,
  // the projection takes them on to clip space (depth -1 at the near plane, 1 at the far one).
  Mat4 view_matrix() const;
  Mat4 projection_matrix() const;
  // A world point to screen pixels (from the lower-left corner, y up); z is its depth along the view in world
  // units, negative behind the camera.
  Vec3 world_to_screen(Vec3 world) const;
  // The world point at screen pixel (x, y) and depth z in front of the camera.
  Vec3 screen_to_world(Vec3 screen) const;
  void add_image_filter(std::shared_ptr<Material> filter) { image_filters.push_back(std::move(filter)); }
  void remove_image_filter(const Material* filter);

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  // Every enabled camera, in drawing order (by depth, then the order they were enabled).
  static std::vector<Camera*> all();

  void on_enable() override;
  void on_disable() override;

 private:
  uint64_t enable_order_ = 0;
};

}  // namespace cadence
