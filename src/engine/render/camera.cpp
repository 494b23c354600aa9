#include "engine/render/camera.h"

#include <algorithm>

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
  enable_order_ = ++g_enable_counter;
  registered().push_back(this);
}

void Camera::on_disable() { std::erase(registered(), this); }

Rect Camera::pixel_rect() const {
  const auto& app = engine().app();
  float w = static_cast<float>(app.screen_width), h = static_cast<float>(app.screen_height);
  // Fractions outside the screen are cut off, as a viewport can only draw on the screen.
  Rect r = viewport_rect.intersect({0, 0, 1, 1});
  return {r.x * w, r.y * h, r.width * w, r.height * h};
}

float Camera::aspect() const {
  Rect r = pixel_rect();
  return r.height > 0 ? r.width / r.height : 0;
}

void Camera::remove_image_filter(const Material* filter) {
  std::erase_if(image_filters, [filter](const auto& m) { return m.get() == filter; });
}

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : registered())
    if (c->game_object().compare_tag("MainCamera") && (!best || c->enable_order_ < best->enable_order_)) best = c;
  return best;
}

std::vector<Camera*> Camera::all() {
  auto out = registered();
  std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->enable_order_ < b->enable_order_;
  });
  return out;
}

}  // namespace cadence
