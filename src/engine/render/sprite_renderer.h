// Draws a sprite in the world at its object's place: tinted, optionally mirrored, in a sorting order.
// Animation clips may swap its sprite frame by frame.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/resources.h"

namespace cadence {

class SpriteRenderer : public Component {
 public:
  static void reflect(Reflect<SpriteRenderer>& r);

  Resource<Sprite> sprite;
  // Multiplies the sprite's own colour.
  Color color{};
  // Mirrors the picture about the pivot.
  bool flip_x = false;
  bool flip_y = false;
  // Higher orders are drawn over lower ones; within one order the farther sprite is drawn first.
  int sorting_order = 0;

  // The world positions of the picture's four corners (its lower left, lower right, upper right and upper left,
  // which a flip moves to the other side); false without a sprite.
  bool world_corners(Vec3 out[4]) const;

  void on_enable() override;
  void on_disable() override;

  // The enabled renderers on active objects, in the order they were enabled.
  static const std::vector<SpriteRenderer*>& enabled_renderers();
  // When this renderer was last enabled (ties in the draw order go to the earlier one).
  uint64_t enable_order() const { return enable_order_; }

 private:
  uint64_t enable_order_ = 0;
};

}  // namespace cadence
