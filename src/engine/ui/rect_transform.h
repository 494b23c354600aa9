// The rectangle of a user-interface element: size, anchors, pivot and anchored position, placed inside the
// rectangle of its parent. It sits beside the object's Transform, which adds only its scale (tweens punch it).
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/rect.h"
#include "engine/reflect.h"

namespace cadence {

// How an element's own units map onto the screen: screen = origin + scale × local. Screen space is in pixels with
// the origin at the lower-left corner and y going up.
struct RectFrame {
  Vec2 origin;       // screen position of the local origin (the element's pivot)
  Vec2 scale{1, 1};  // screen pixels per local unit
  Rect local;        // the element's rectangle in its own units

  Vec2 to_screen(Vec2 p) const { return {origin.x + scale.x * p.x, origin.y + scale.y * p.y}; }
  Vec2 to_local(Vec2 p) const;
  // The rectangle on screen (a negative scale mirrors it, the result still has a positive size).
  Rect screen() const;
};

class RectTransform : public Component {
 public:
  static void reflect(Reflect<RectTransform>& r);

  // Corners of the anchor box, as fractions of the parent's rectangle ((0, 0) lower left, (1, 1) upper right).
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  // The point of this rectangle that anchored_position places, as a fraction of its size.
  Vec2 pivot{0.5f, 0.5f};
  // Where the pivot sits relative to the anchor box's reference point (the box point at the pivot's fraction).
  Vec2 anchored_position{};
  // Size beyond the anchor box: with both anchors at one point this is simply the size.
  Vec2 size_delta{100, 100};

  // The rectangle in its own units, relative to its pivot.
  Rect rect() const { return frame().local; }
  Vec2 size() const { return rect().size(); }
  // Sets the size the rectangle comes out at under its current anchors.
  void set_size(Vec2 size);
  // Stretches over the whole parent rectangle (anchors at the corners, no offsets).
  void stretch_to_parent();
  // The rectangle on screen, in pixels.
  Rect world_rect() const { return frame().screen(); }
  // The pivot's position on screen; setting it moves anchored_position.
  Vec2 position() const { return frame().origin; }
  void set_position(Vec2 screen);

  // This element's frame, computed from the parents' rectangles and the canvas.
  RectFrame frame() const;
  // The frame of a child placed under a parent whose frame is `parent`.
  RectFrame frame_in(const RectFrame& parent) const;
  // The nearest ancestor's rectangle, or null at the top of a canvas.
  RectTransform* parent_rect() const;
};

// The frame an object's children are laid out in: its own rectangle, its canvas for a root canvas, or the frame
// of the nearest ancestor with one (plain objects in between are see-through). The whole screen at the top.
RectFrame frame_of(const GameObject& object);
// The frame `object` gets when its parent's frame is `parent` (the traversal of the event system uses it).
RectFrame child_frame(const RectFrame& parent, const GameObject& object);
// The "local position" of an element inside its parent, as the story staging places actors and pictures: the
// anchored position of a rectangle whose anchors and pivot sit at the middle, so (0, 0) is the parent's centre and
// x, y are in the parent's units; z is the transform's. An object without a rectangle uses its transform. Mirroring
// is the transform's scale (a negative x flips the drawing), not the rectangle.
Vec3 ui_local_position(const GameObject& object);
// Places the element there, centring its anchors and pivot first (its size is kept).
void set_ui_local_position(GameObject& object, Vec3 position);

// The object's rectangle, added if it has none (widgets call this when they wake).
RectTransform& ensure_rect_transform(GameObject& object);

}  // namespace cadence
