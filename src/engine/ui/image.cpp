/*
 * Works out how much room a sprite asks for and where it lands on screen. Sizes and placement all
 * go through active_sprite, so an override or state picture changes layout as well as looks, and a
 * missing sprite asks for no room.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/game_object.h"

namespace cadence {

void Image::reflect(Reflect<Image>& r) {
  r.name("Image")
      .base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("override_sprite", &Image::override_sprite)
      // "type" names the component in a scene file, so the image's kind goes by another name there.
      .field("image_type", &Image::type)
      .field("preserve_aspect", &Image::preserve_aspect)
      .field("fill_method", &Image::fill_method)
      .field("fill_origin", &Image::fill_origin)
      .field("fill_clockwise", &Image::fill_clockwise)
      .field("fill_amount", &Image::fill_amount_);
}

void Image::awake() {
  Graphic::awake();
  // Scene loading fills the field directly, past the clamp in set_fill_amount, so the range is
  // restored here.
  fill_amount_ = std::clamp(fill_amount_, 0.f, 1.f);
}

void Image::set_fill_amount(float amount) { fill_amount_ = std::clamp(amount, 0.f, 1.f); }

void Image::set_native_size() {
  const auto& s = active_sprite();
  if (!s) return;
  RectTransform& rt = rect_transform();
  // With both anchors at one point the parent's size adds nothing, and size_delta alone is the
  // size.
  rt.anchor_max = rt.anchor_min;
  rt.size_delta = s->size;
}

float Image::preferred_width() const {
  const auto& s = active_sprite();
  if (!s) return 0;
  if (type == ImageType::Sliced || type == ImageType::Tiled) return s->border.x + s->border.z;
  return s->size.x;
}

float Image::preferred_height() const {
  const auto& s = active_sprite();
  if (!s) return 0;
  if (type == ImageType::Sliced || type == ImageType::Tiled) return s->border.y + s->border.w;
  return s->size.y;
}

Rect Image::drawn_rect() const { return drawn_rect(rect_transform().frame()); }

Rect Image::drawn_rect(const RectFrame& f) const {
  Rect r = f.screen();
  const auto& s = active_sprite();
  bool keeps = preserve_aspect && (type == ImageType::Simple || type == ImageType::Filled);
  // The size checks also protect the divisions below; a degenerate sprite or rectangle gives back
  // the full rectangle.
  if (!keeps || !s || s->size.x <= 0 || s->size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float sprite_ratio = s->size.x / s->size.y, rect_ratio = r.width / r.height;
  Vec2 pivot = rect_transform().pivot;
  // The spare room is shared out by the pivot, so a left-pivoted image hugs the left edge.
  if (sprite_ratio > rect_ratio) {
    // A 200 by 100 sprite in a 100 by 100 rectangle gets height 50, and a pivot of 0.5 moves it up
    // by 25.
    float h = r.width / sprite_ratio;
    return {r.x, r.y + (r.height - h) * pivot.y, r.width, h};
  }
  float w = r.height * sprite_ratio;
  return {r.x + (r.width - w) * pivot.x, r.y, w, r.height};
}

}  // namespace cadence
