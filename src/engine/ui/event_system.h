// The event system: turns pointer presses into presses, clicks and drags on the top-most user-interface element
// under the pointer, and keeps the selected object (keyboard and pad focus). One per scene, as scene data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/input.h"
#include "engine/reflect.h"
#include "engine/ui/graphic.h"

namespace cadence {

class Selectable;

// What a pointer event tells the element it reaches. Positions are screen pixels from the lower-left corner.
struct PointerEvent {
  Vec2 position;
  Vec2 delta;                // movement since the previous drag event
  Ref<GameObject> pressed;   // the element the pointer went down on
};

// Implemented by components that react to the pointer; pointer_events() says which calls they want.
class PointerHandler {
 public:
  enum : unsigned { Down = 1, Up = 2, Click = 4, Drag = 8 };
  virtual ~PointerHandler() = default;
  virtual unsigned pointer_events() const = 0;
  virtual void on_pointer_down(const PointerEvent&) {}
  // Sent to the element that took the press, wherever the pointer is let go.
  virtual void on_pointer_up(const PointerEvent&) {}
  virtual void on_pointer_click(const PointerEvent&) {}
  virtual void on_begin_drag(const PointerEvent&) {}
  virtual void on_drag(const PointerEvent&) {}
  virtual void on_end_drag(const PointerEvent&) {}
};

// Scene-data calls on the pointer's press, release and click over this element (hold-to-repeat buttons, the
// stage's touch buttons).
class EventTrigger : public Component, public PointerHandler {
 public:
  static void reflect(Reflect<EventTrigger>& r);
  // Scene data names them "on_pointer_down", "on_pointer_up" and "on_pointer_click".
  Event pointer_down;
  Event pointer_up;
  Event pointer_click;

  unsigned pointer_events() const override { return Down | Up | Click; }
  void on_pointer_down(const PointerEvent&) override { pointer_down.invoke(); }
  void on_pointer_up(const PointerEvent&) override { pointer_up.invoke(); }
  void on_pointer_click(const PointerEvent&) override { pointer_click.invoke(); }
};

class EventSystem : public Component {
 public:
  static void reflect(Reflect<EventSystem>& r);

  // Selected when the event system starts.
  Ref<GameObject> first_selected;
  // How far (in pixels) the pointer must move while held before it drags instead of tapping.
  float drag_threshold = 10;
  // The input button that clicks the selected button (keyboard and pad), and the two that move the selection.
  std::string submit_button = "Submit";
  std::string navigate_up_button = "Up";
  std::string navigate_down_button = "Down";

  // The event system that handles input: the first enabled one.
  static EventSystem* current();

  GameObject* current_selected() const { return selected_.get(); }
  // Moves the selection (null clears it); the old selection is told first, then the new one.
  void set_selected(GameObject* object);

  // Every element a touch at `screen` would hit, top-most first: graphics that are raycast targets, on active
  // objects of enabled canvases, inside their masks, with no canvas group above them that lets touches through.
  std::vector<Graphic*> raycast_all(Vec2 screen) const;
  Graphic* raycast(Vec2 screen) const;

  // The pointer's steps, as the frame loop feeds them from Input (tests may call them directly).
  void press(Vec2 screen);
  void move(Vec2 screen);
  void release(Vec2 screen);
  // A whole tap at one point at once: press and release.
  void click_at(Vec2 screen);
  // Clicks an element directly, without hit testing: the nearest widget at or above it that takes clicks gets
  // it (and is selected). False when nothing there takes clicks.
  bool click(GameObject& object);
  // The same for the active object with this name or "/"-path; false (with a warning) when none is found.
  bool click(std::string_view name_or_path);
  // Typed text for the focused input field (the desktop window forwards its text input here).
  void type_text(std::string_view text);
  // Clicks the selected button, if it takes clicks now; true when it did.
  bool submit();
  // Whether Submit went to the selection in this frame: the game must not act on the same press again.
  bool submit_used_this_frame() const;
  // Whether the keyboard belongs to the interface now: a focused input field, or a selected button that a
  // Submit would click.
  bool keyboard_taken() const;
  // Moves the selection to the nearest active, interactable selectable above (dy > 0) or below (dy < 0).
  void navigate(int dy);

  // What the widgets show: the selectable under the pointer (a mouse resting over the window, or a held press)
  // as of this frame's update, and the one the held press went down on. Null when there is none.
  Selectable* selectable_under_pointer() const;
  Selectable* pressed_selectable() const;
  // Whether the selection was last moved by the navigation keys: only then does it light up, so a player on the
  // keyboard sees what Submit will press, while a selection made by a tap or by code shows nothing.
  bool selected_by_navigation() const { return navigated_ && selected_; }

  void start() override;
  void update() override;
  void on_enable() override;
  void on_disable() override;

 private:
  void dispatch(GameObject* target, unsigned kind, const PointerEvent& e);
  void find_pointer_over(const Input& in);

  Ref<GameObject> selected_;
  Ref<GameObject> down_target_, click_target_, drag_target_, pressed_;
  Ref<GameObject> over_;  // the object of the selectable under the pointer
  Vec2 press_position_, last_position_, pointer_at_;
  int64_t submit_frame_ = -1;
  bool pressing_ = false, dragging_ = false, navigated_ = false;
};

// The nearest object from `from` upwards with an active, enabled component that handles `kind`; null if none.
GameObject* pointer_handler_object(GameObject* from, unsigned kind);

}  // namespace cadence
