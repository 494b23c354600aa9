/*
 * Keeps a shared list of the enabled sprite renderers and works out their corners in the world.
 * The list holds raw pointers, so on_disable must run before a renderer is destroyed.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/game_object.h"

namespace cadence {

namespace {
std::vector<SpriteRenderer*>& registered() {
  static std::vector<SpriteRenderer*> list;
  return list;
}
uint64_t g_enable_counter = 0;
}  // namespace

void SpriteRenderer::reflect(Reflect<SpriteRenderer>& r) {
  r.name("SpriteRenderer")
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("flip_x", &SpriteRenderer::flip_x)
      .field("flip_y", &SpriteRenderer::flip_y)
      .field("sorting_order", &SpriteRenderer::sorting_order);
}

void SpriteRenderer::on_enable() {
  // Grows with each enabling, so a renderer switched off and on again gets a later number than
  // those left on.
  enable_order_ = ++g_enable_counter;
  registered().push_back(this);
}

void SpriteRenderer::on_disable() { std::erase(registered(), this); }

const std::vector<SpriteRenderer*>& SpriteRenderer::enabled_renderers() { return registered(); }

bool SpriteRenderer::world_corners(Vec3 out[4]) const {
  if (!sprite) return false;
  Vec2 size = sprite->world_size();
  Vec2 pivot = sprite->pivot;
  // The pivot is a fraction of the size: width 2 with pivot.x 0.25 spans -0.5 to 1.5, and flip_x
  // turns that into 0.5 to -1.5.
  float x0 = -pivot.x * size.x, x1 = (1 - pivot.x) * size.x;
  float y0 = -pivot.y * size.y, y1 = (1 - pivot.y) * size.y;
  // Mirroring moves each corner, with its part of the picture, to the other side of the pivot.
  if (flip_x) x0 = -x0, x1 = -x1;
  if (flip_y) y0 = -y0, y1 = -y1;
  const Transform& t = game_object().transform();
  Vec3 pos = t.position(), scale = t.lossy_scale();
  Quat rot = t.rotation();
  const Vec3 local[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  // Scaling comes before rotation, so it acts along the sprite's own axes.
  for (int i = 0; i < 4; ++i) out[i] = pos + rot * scaled(local[i], scale);
  return true;
}

}  // namespace cadence
