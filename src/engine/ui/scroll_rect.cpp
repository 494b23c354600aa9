/*
 * Moves a content rectangle under a viewport by dragging, gliding or setting a normalized
 * position. Drag events shift the content at once and add up their movement; late_update turns
 * that sum into a speed while the drag lasts, and spends the speed as a glide afterwards. Bounds
 * are measured in screen pixels while anchored positions are in the parent's units, so
 * move_content converts between them and skips locked axes.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace cadence {

void ScrollRect::reflect(Reflect<ScrollRect>& r) {
  r.name("ScrollRect")
      .field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("movement_type", &ScrollRect::movement_type)
      .field("inertia", &ScrollRect::inertia)
      .field("deceleration_rate", &ScrollRect::deceleration_rate)
      .field("velocity", &ScrollRect::velocity);
}

namespace {
// Screen pixels per content unit (the scale of the frame the content is placed in).
Vec2 parent_scale(const RectTransform& rt) {
  // anchored_position is in the parent's units, so the content's own scale plays no part.
  GameObject* p = rt.game_object().parent();
  return p ? frame_of(*p).scale : Vec2{1, 1};
}
}  // namespace

Rect ScrollRect::view_rect() const {
  if (RectTransform* v = viewport.get()) return v->world_rect();
  return ensure_rect_transform(game_object()).world_rect();
}

void ScrollRect::move_content(Vec2 offset) {
  RectTransform* c = content.get();
  if (!c) return;
  Vec2 s = parent_scale(*c);
  if (horizontal && s.x != 0) c->anchored_position.x += offset.x / s.x;
  if (vertical && s.y != 0) c->anchored_position.y += offset.y / s.y;
}

Vec2 ScrollRect::clamp_offset() const {
  RectTransform* c = content.get();
  if (!c || movement_type != MovementType::Clamped) return {};
  Rect cr = c->world_rect(), vr = view_rect();
  auto axis = [](float cmin, float csize, float vmin, float vsize) {
    // Larger content must cover the view; smaller content must stay inside it.
    float lo = csize >= vsize ? vmin + vsize - csize : vmin;
    // For content 500 wide in a view from 0 to 200, the left edge may lie from -300 to 0: at 40
    // the offset is -40. Content 100 wide may lie from 0 to 100. Choosing the ends by size keeps
    // lo at or below hi, as std::clamp requires.
    float hi = csize >= vsize ? vmin : vmin + vsize - csize;
    return std::clamp(cmin, lo, hi) - cmin;
  };
  return {axis(cr.x, cr.width, vr.x, vr.width), axis(cr.y, cr.height, vr.y, vr.height)};
}

Vec2 ScrollRect::normalized_position() const {
  RectTransform* c = content.get();
  if (!c) return {};
  Rect cr = c->world_rect(), vr = view_rect();
  auto axis = [](float cmin, float csize, float vmin, float vsize) {
    float room = csize - vsize;
    // With 500 over 200 the room is 300, so a left edge at -150 gives 0.5. Equal sizes leave no
    // room and give 0.
    return room == 0 ? 0.f : (vmin - cmin) / room;
  };
  return {axis(cr.x, cr.width, vr.x, vr.width), axis(cr.y, cr.height, vr.y, vr.height)};
}

void ScrollRect::set_normalized_position(Vec2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  Rect cr = c->world_rect(), vr = view_rect();
  // Solves normalized_position for the content's edge: 0.5 of a room of 300 puts it 150 before the
  // view's.
  Vec2 target{vr.x - p.x * (cr.width - vr.width), vr.y - p.y * (cr.height - vr.height)};
  move_content({target.x - cr.x, target.y - cr.y});
}

void ScrollRect::on_begin_drag(const PointerEvent&) {
  dragging_ = true;
  velocity = {};
}

void ScrollRect::on_drag(const PointerEvent& e) {
  if (!dragging_ || !content) return;
  move_content(e.delta);
  Vec2 s = parent_scale(*content);
  // Several drag events may arrive in one frame, so they are summed until late_update divides by
  // the frame's time.
  drag_moved_ = drag_moved_ + Vec2{s.x != 0 ? e.delta.x / s.x : 0, s.y != 0 ? e.delta.y / s.y : 0};
  move_content(clamp_offset());
}

void ScrollRect::late_update() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = engine().time().unscaled_delta();
  if (dragging_) {
    // The speed follows the drag smoothly, so the glide on release matches the finger's last moves.
    if (dt > 0) {
      Vec2 now{drag_moved_.x / dt, drag_moved_.y / dt};
      // A frame of 0.02 s closes a fifth of the gap to the current speed; from 0.1 s on it closes
      // all of it. A finger held still feeds in zeros, so the glide dies down before release.
      float k = std::min(dt * 10, 1.f);
      velocity = velocity + (now - velocity) * k;
    }
    drag_moved_ = {};
    return;
  }
  if (!horizontal) velocity.x = 0;
  if (!vertical) velocity.y = 0;
  if (inertia && (velocity.x != 0 || velocity.y != 0) && dt > 0) {
    c->anchored_position = c->anchored_position + velocity * dt;
    // A power of the frame time makes the slowdown independent of frame rate: two half-second
    // steps keep as much as one full second.
    float keep = std::pow(deceleration_rate, dt);
    velocity = velocity * keep;
    if (std::abs(velocity.x) < 1) velocity.x = 0;
    if (std::abs(velocity.y) < 1) velocity.y = 0;
  } else if (!inertia) {
    velocity = {};
  }
  // Runs without a glide too, so content that was resized or moved by other code comes back into
  // bounds. An axis that had to be corrected has hit its edge and stops.
  Vec2 back = clamp_offset();
  if (back.x != 0) velocity.x = 0;
  if (back.y != 0) velocity.y = 0;
  move_content(back);
}

}  // namespace cadence
