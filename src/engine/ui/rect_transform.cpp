/*
 * Works out where user-interface rectangles land on screen. frame() climbs to the nearest ancestor
 * with a rectangle or a root canvas, gets that one's frame the same way, and frame_in places the
 * anchors, pivot and size inside it. The setters run the same arithmetic backwards to find the
 * fields to store. A root canvas supplies its own frame and ends the climb; with neither above,
 * the parent is the whole screen in pixels.
 */
#include "engine/ui/rect_transform.h"

#include "engine/engine.h"
#include "engine/ui/canvas.h"

namespace cadence {

Vec2 RectFrame::to_local(Vec2 p) const {
  // A zero scale squashes the axis to a point and has no inverse, so that axis gives 0 instead of
  // dividing by zero.
  return {scale.x != 0 ? (p.x - origin.x) / scale.x : 0.f, scale.y != 0 ? (p.y - origin.y) / scale.y : 0.f};
}

Rect RectFrame::screen() const {
  Vec2 a = to_screen(local.min()), b = to_screen(local.max());
  return Rect::from_min_max({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

void RectTransform::reflect(Reflect<RectTransform>& r) {
  r.name("RectTransform")
      .field("anchor_min", &RectTransform::anchor_min)
      .field("anchor_max", &RectTransform::anchor_max)
      .field("pivot", &RectTransform::pivot)
      .field("anchored_position", &RectTransform::anchored_position)
      .field("size_delta", &RectTransform::size_delta);
}

namespace {
// The anchor box inside the parent's local rectangle.
void anchor_box(const RectTransform& rt, const Rect& parent, Vec2& lo, Vec2& hi) {
  lo = {parent.x + rt.anchor_min.x * parent.width, parent.y + rt.anchor_min.y * parent.height};
  hi = {parent.x + rt.anchor_max.x * parent.width, parent.y + rt.anchor_max.y * parent.height};
}

RectFrame whole_screen() {
  const auto& app = engine().app();
  return {{0, 0}, {1, 1}, {0, 0, static_cast<float>(app.screen_width), static_cast<float>(app.screen_height)}};
}

// The frame children of `o` are placed in, without `o`'s own rectangle.
RectFrame parent_frame_of(const GameObject& o) {
  for (GameObject* p = o.parent(); p; p = p->parent()) {
    // The canvas is tested before the rectangle: an object can carry both, and a root canvas's own
    // frame wins.
    if (Canvas* c = p->get_component<Canvas>(); c && c->is_root()) return c->frame();
    if (auto* rt = p->get_component<RectTransform>()) return rt->frame();
  }
  return whole_screen();
}
}  // namespace

RectFrame RectTransform::frame_in(const RectFrame& parent) const {
  Vec2 lo, hi;
  anchor_box(*this, parent.local, lo, hi);
  Vec2 box = hi - lo;
  // Say the parent runs from -100 to 100, the anchors are 0 and 1, size_delta is -20 and the pivot
  // 0.5: the box is 200 wide, the size 180, the reference 0, and local runs from -90 to 90.
  Vec2 size = box + size_delta;
  Vec2 reference{lo.x + box.x * pivot.x, lo.y + box.y * pivot.y};
  Vec3 s = transform().local_scale();
  RectFrame f;
  f.origin = parent.to_screen(reference + anchored_position);
  // The element's own scale acts around its pivot: it changes the units inside, not where the
  // pivot lands.
  f.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
  f.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return f;
}

RectFrame RectTransform::frame() const {
  if (Canvas* c = game_object().get_component<Canvas>(); c && c->is_root()) return c->frame();
  return frame_in(parent_frame_of(game_object()));
}

RectTransform* RectTransform::parent_rect() const {
  for (GameObject* p = game_object().parent(); p; p = p->parent())
    if (auto* rt = p->get_component<RectTransform>()) return rt;
  return nullptr;
}

void RectTransform::set_size(Vec2 size) {
  Vec2 lo, hi;
  anchor_box(*this, parent_frame_of(game_object()).local, lo, hi);
  // frame_in adds size_delta to the anchor box, so the box comes off here: 180 wanted in a box of
  // 200 stores -20.
  size_delta = size - (hi - lo);
}

void RectTransform::stretch_to_parent() {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  anchored_position = {};
  size_delta = {};
}

void RectTransform::set_position(Vec2 screen) {
  RectFrame parent = parent_frame_of(game_object());
  Vec2 lo, hi;
  anchor_box(*this, parent.local, lo, hi);
  Vec2 box = hi - lo;
  Vec2 reference{lo.x + box.x * pivot.x, lo.y + box.y * pivot.y};
  anchored_position = parent.to_local(screen) - reference;
}

RectFrame frame_of(const GameObject& object) {
  if (Canvas* c = object.get_component<Canvas>(); c && c->is_root()) return c->frame();
  if (auto* rt = object.get_component<RectTransform>()) return rt->frame();
  return parent_frame_of(object);
}

// Takes the parent's frame ready-made, so a walk down the tree need not climb back up for an
// object.
RectFrame child_frame(const RectFrame& parent, const GameObject& object) {
  if (Canvas* c = object.get_component<Canvas>(); c && c->is_root()) return c->frame();
  if (auto* rt = object.get_component<RectTransform>()) return rt->frame_in(parent);
  return parent;
}

Vec3 ui_local_position(const GameObject& object) {
  Vec3 p = object.transform().local_position();
  if (auto* rt = object.get_component<RectTransform>()) return {rt->anchored_position.x, rt->anchored_position.y, p.z};
  return p;
}

void set_ui_local_position(GameObject& object, Vec3 position) {
  auto* rt = object.get_component<RectTransform>();
  if (!rt) {
    object.transform().set_local_position(position);
    return;
  }
  if (rt->anchor_min != Vec2{0.5f, 0.5f} || rt->anchor_max != Vec2{0.5f, 0.5f}) {
    // The size depends on the anchors, so it is read before they move; with both at one point the
    // box is empty and size_delta is the whole size.
    Vec2 size = rt->size();
    rt->anchor_min = rt->anchor_max = {0.5f, 0.5f};
    rt->size_delta = size;
  }
  rt->pivot = {0.5f, 0.5f};
  rt->anchored_position = {position.x, position.y};
  Vec3 p = object.transform().local_position();
  object.transform().set_local_position({p.x, p.y, position.z});
}

RectTransform& ensure_rect_transform(GameObject& object) {
  if (auto* rt = object.get_component<RectTransform>()) return *rt;
  return object.add_component<RectTransform>();
}

}  // namespace cadence
