/*
 * Converts points between world, view and screen space, and tracks the enabled cameras.
 * view_to_ndc() gives projection_matrix(), world_to_screen() and screen_to_world() the same x and
 * y scale, so drawn pictures and converted points agree. pixel_rect() supplies the viewport for
 * the aspect and the pixel conversions. on_enable() and on_disable() maintain the shared list that
 * main() and all() read.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace cadence {

namespace {
// Enabled cameras, so finding the main one does not walk every object.
std::vector<Camera*>& registered() {
  static std::vector<Camera*> list;
  return list;
}
uint64_t g_enable_counter = 0;
}  // namespace

void Camera::reflect(Reflect<Camera>& r) {
  r.name("Camera")
      .field("viewport_rect", &Camera::viewport_rect)
      .field("clear_flags", &Camera::clear_flags)
      .field("background_color", &Camera::background_color)
      .field("depth", &Camera::depth)
      .field("orthographic", &Camera::orthographic)
      .field("orthographic_size", &Camera::orthographic_size)
      .field("field_of_view", &Camera::field_of_view)
      .field("near_clip", &Camera::near_clip)
      .field("far_clip", &Camera::far_clip)
      .field("clear_screen_first", &Camera::clear_screen_first)
      .field("screen_clear_color", &Camera::screen_clear_color);
}

void Camera::on_enable() {
  // Enabling again gives a higher number, so the camera then ranks behind those that stayed
  // enabled.
  enable_order_ = ++g_enable_counter;
  registered().push_back(this);
}

// The list holds raw pointers, so a camera has to leave it before it is destroyed.
void Camera::on_disable() { std::erase(registered(), this); }

Rect Camera::pixel_rect() const {
  const auto& app = engine().app();
  float w = static_cast<float>(app.screen_width), h = static_cast<float>(app.screen_height);
  // Fractions outside the screen are cut off, as a viewport can only draw on the screen.
  Rect r = viewport_rect.intersect({0, 0, 1, 1});
  // A viewport from x -0.25 with width 1 is cut to 0 and 0.75: 600 pixels on a screen 800 wide.
  return {r.x * w, r.y * h, r.width * w, r.height * h};
}

float Camera::aspect() const {
  Rect r = pixel_rect();
  return r.height > 0 ? r.width / r.height : 0;
}

namespace {
// The scale from view space to normalised device coordinates: for a perspective camera at unit depth.
Vec2 view_to_ndc(const Camera& c) {
  // An empty viewport has aspect 0; using 1 instead avoids dividing by zero below.
  float a = c.aspect() > 0 ? c.aspect() : 1;
  if (c.orthographic) {
    float h = c.orthographic_size > 0 ? c.orthographic_size : 1;
    // With size 5 and aspect 2 this is (0.1, 0.2), so a point 10 units right or 5 up lies on the
    // edge.
    return {1 / (h * a), 1 / h};
  }
  constexpr float deg = 3.14159265358979f / 180;
  // The clamp keeps the half angle away from 0 and 90 degrees, where the scale would be infinite
  // or vanish. At 90 degrees f is 1.
  float f = 1 / std::tan(std::clamp(c.field_of_view, 1.f, 179.f) * deg * 0.5f);
  return {f / a, f};
}
}  // namespace

Mat4 Camera::view_matrix() const {
  const Transform& t = game_object().transform();
  Quat inv = t.rotation().inverse();
  Vec3 pos = t.position();
  Mat4 v;
  // The columns are the world axes seen from the camera. The translation is rotated too, because
  // moving comes before turning in the inverse.
  Vec3 ex = inv * Vec3{1, 0, 0}, ey = inv * Vec3{0, 1, 0}, ez = inv * Vec3{0, 0, 1};
  Vec3 o = inv * (-pos);
  for (int r = 0; r < 3; ++r) {
    float col0[3] = {ex.x, ex.y, ex.z}, col1[3] = {ey.x, ey.y, ey.z}, col2[3] = {ez.x, ez.y, ez.z}, tr[3] = {o.x, o.y, o.z};
    v.at(r, 0) = col0[r];
    v.at(r, 1) = col1[r];
    v.at(r, 2) = col2[r];
    v.at(r, 3) = tr[r];
  }
  return v;
}

Mat4 Camera::projection_matrix() const {
  Vec2 s = view_to_ndc(*this);
  // Keeps f - n above zero, as both projections divide by it.
  float n = near_clip, f = far_clip > near_clip ? far_clip : near_clip + 1;
  Mat4 p;
  p.at(0, 0) = s.x;
  p.at(1, 1) = s.y;
  if (orthographic) {
    p.at(2, 2) = 2 / (f - n);
    p.at(2, 3) = -(f + n) / (f - n);
  } else {
    // w takes the depth, so x and y shrink with distance.
    p.at(2, 2) = (f + n) / (f - n);
    // At z = n the row gives -n and at z = f it gives f; divided by w = z, these become -1 and 1.
    p.at(2, 3) = -2 * f * n / (f - n);
    p.at(3, 2) = 1;
    p.at(3, 3) = 0;
  }
  return p;
}

Vec3 Camera::world_to_screen(Vec3 world) const {
  const Transform& t = game_object().transform();
  Vec3 v = t.rotation().inverse() * (world - t.position());
  Vec2 s = view_to_ndc(*this);
  // Behind a perspective camera the negative depth mirrors x and y, so check the returned z before
  // using them. Depth 0 gives the viewport's centre.
  float depth = orthographic ? 1 : v.z;
  float nx = depth != 0 ? v.x * s.x / depth : 0, ny = depth != 0 ? v.y * s.y / depth : 0;
  Rect r = pixel_rect();
  return {r.x + (nx + 1) * 0.5f * r.width, r.y + (ny + 1) * 0.5f * r.height, v.z};
}

Vec3 Camera::screen_to_world(Vec3 screen) const {
  Rect r = pixel_rect();
  float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
  float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
  Vec2 s = view_to_ndc(*this);
  // Undoes the division in world_to_screen(). For a perspective camera, z = 0 gives the camera's
  // own position whatever the pixel.
  float depth = orthographic ? 1 : screen.z;
  Vec3 v{nx * depth / s.x, ny * depth / s.y, screen.z};
  const Transform& t = game_object().transform();
  return t.position() + t.rotation() * v;
}

void Camera::remove_image_filter(const Material* filter) {
  // Matches by address and removes every entry holding this filter, not just the first.
  std::erase_if(image_filters, [filter](const auto& m) { return m.get() == filter; });
}

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : registered())
    if (c->game_object().compare_tag("MainCamera") && (!best || c->enable_order_ < best->enable_order_)) best = c;
  return best;
}

std::vector<Camera*> Camera::all() {
  // Sorts a copy, leaving the shared list in enabling order.
  auto out = registered();
  std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->enable_order_ < b->enable_order_;
  });
  return out;
}

}  // namespace cadence
