// A sprite drawn in a rectangle: plain, nine-sliced, tiled or filled (progress bars), optionally keeping the
// sprite's aspect. The desktop front-end draws what it holds.
#pragma once

#include "engine/rect.h"
#include "engine/resources.h"
#include "engine/ui/graphic.h"

namespace cadence {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
 public:
  static void reflect(Reflect<Image>& r);

  Resource<Sprite> sprite;
  // Shown instead of `sprite` while set (reskins swap it without losing the scene's sprite).
  Resource<Sprite> override_sprite;
  ImageType type = ImageType::Simple;
  // Fit the sprite inside the rectangle without stretching it (simple and filled images).
  bool preserve_aspect = false;
  FillMethod fill_method = FillMethod::Horizontal;
  // Which edge or corner a fill starts from: left or bottom (0) and right or top (1) for straight fills; the
  // corner lower left, upper left, upper right, lower right (0–3) for a quarter turn; the edge bottom, left, top,
  // right for a half turn (round the edge's middle) and bottom, right, top, left for a whole one (round the centre).
  int fill_origin = 0;
  bool fill_clockwise = true;

  // The shown part of a filled image, 0 to 1.
  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount);

  // Shown instead of `sprite` by the widget this image shows, for its state (a pressed button's own picture); not
  // scene data. A reskin's override wins, as the state's picture belongs to the scene's sprite.
  Resource<Sprite> state_sprite;

  // The sprite on show: the override when set, else the state's picture when set, else the sprite.
  const Resource<Sprite>& active_sprite() const {
    return override_sprite ? override_sprite : state_sprite ? state_sprite : sprite;
  }
  // Sizes the rectangle to the sprite's own size (the anchors close to a point so the size is exact).
  void set_native_size();
  // What the image asks a layout for: the sprite's size, or for sliced and tiled images its borders.
  float preferred_width() const;
  float preferred_height() const;
  // Where the sprite lands on screen, after keeping its aspect when asked; the second form with the element's
  // frame already worked out (the drawing walk has it).
  Rect drawn_rect() const;
  Rect drawn_rect(const RectFrame& frame) const;

  void awake() override;

 private:
  float fill_amount_ = 1;
};

}  // namespace cadence
