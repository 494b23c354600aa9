// A scroll view: the player drags `content` inside `viewport`; let go, it glides on and slows down.
#pragma once

#include "engine/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace cadence {

enum class MovementType { Unrestricted, Clamped };

class ScrollRect : public Component, public PointerHandler {
 public:
  static void reflect(Reflect<ScrollRect>& r);

  Ref<RectTransform> content;
  // The visible window; the scroll view's own rectangle when unset.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  // Clamped keeps the content covering the viewport (or inside it, when it is smaller).
  MovementType movement_type = MovementType::Clamped;
  bool inertia = true;
  // The share of its speed a glide keeps after one second.
  float deceleration_rate = 0.135f;
  // Content speed in its parent's units per second; the glide after a drag, zeroed to stop it.
  Vec2 velocity{};

  // Where the view stands over the content, 0 to 1 on each axis (0: left / bottom edge).
  Vec2 normalized_position() const;
  void set_normalized_position(Vec2 p);
  float horizontal_normalized_position() const { return normalized_position().x; }
  float vertical_normalized_position() const { return normalized_position().y; }
  void set_horizontal_normalized_position(float x) { set_normalized_position({x, normalized_position().y}); }
  void set_vertical_normalized_position(float y) { set_normalized_position({normalized_position().x, y}); }
  bool dragging() const { return dragging_; }
  // Stops a glide at once.
  void stop_movement() { velocity = {}; }

  unsigned pointer_events() const override { return Drag; }
  void on_begin_drag(const PointerEvent&) override;
  void on_drag(const PointerEvent& e) override;
  void on_end_drag(const PointerEvent&) override { dragging_ = false; }
  void awake() override { ensure_rect_transform(game_object()); }
  void on_disable() override { dragging_ = false; }
  // Glides after the frame's own movements, on real time (a paused game still scrolls its menus).
  void late_update() override;

 private:
  Rect view_rect() const;
  // Moves the content by a screen-space offset, along the allowed axes only.
  void move_content(Vec2 screen_offset);
  // The screen-space offset that brings the content back inside its bounds.
  Vec2 clamp_offset() const;
  bool dragging_ = false;
  Vec2 drag_moved_{};  // content units moved by drags since the last late_update
};

}  // namespace cadence
