// Widgets the player operates: the Selectable base (interactable, focus, the look of its state) and Button,
// Toggle and Slider.
#pragma once

#include <filesystem>
#include <string>

#include "engine/event.h"
#include "engine/resources.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/value_event.h"

namespace cadence {

// What a widget shows: at rest, under a resting mouse (or chosen with the navigation keys), held down, or not
// interactable.
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// The look every selectable starts with, from the content's ui.json; white tints and no fade when the file is
// missing, so a widget then draws exactly as its graphic.
struct SelectableStyle {
  Color normal_color{}, highlighted_color{}, pressed_color{}, disabled_color{};
  float fade_duration = 0;
  // Reads the "selectable" block of `file`; false with `error` naming the file and the field.
  bool read(const std::filesystem::path& file, std::string& error);
};

class Selectable : public Component {
 public:
  static void reflect(Reflect<Selectable>& r);

  // Off: the widget ignores touches and clicks, and is drawn with the disabled colour or picture; besides, it and
  // the pictures and words under it are drawn multiplied by `disabled_tint` (white, no change, unless scene data
  // dims it), so a button that does nothing can look so.
  bool interactable = true;
  Color disabled_tint{1, 1, 1, 1};

  // The graphic that shows the state; unset, the graphic on the widget's own object (a slider's handle).
  Ref<Graphic> target_graphic;
  // Laid over the target graphic's own colour in each state.
  Color normal_color{}, highlighted_color{}, pressed_color{}, disabled_color{};
  // Seconds a change of colour takes; a press shows at once, whatever this says, so a tap answers on its frame.
  float fade_duration = 0;
  // Pictures the target image swaps to in a state (a pressed button drawn pushed in); a state without one keeps
  // the image's sprite and takes its colour instead.
  Resource<Sprite> highlighted_sprite, pressed_sprite, disabled_sprite;

  // The state the widget shows now, from the event system's pointer and its own interactable.
  SelectionState current_state() const;
  // The graphic that shows it: target_graphic, else the default one (null when there is none).
  Graphic* state_graphic() const;

  // Whether it reacts now: interactable, active and enabled, and no canvas group above switches it off.
  bool is_interactable() const;
  // Makes it the event system's selected object (keyboard and pad focus).
  void select();
  RectTransform& rect_transform() const { return ensure_rect_transform(game_object()); }

  // The event system tells the widget when it gains and loses the selection.
  virtual void on_select() {}
  virtual void on_deselect() {}

  void awake() override { ensure_rect_transform(game_object()); }
  void on_enable() override { snap_ = true; }
  // A switched-off widget leaves its graphic as the scene drew it (not stuck in the state it was in).
  void on_disable() override;
  void late_update() override;

 protected:
  // Starts with the content's look (scene data may then set any field).
  Selectable();
  // The graphic that shows the state when target_graphic is unset.
  virtual Graphic* default_state_graphic() const;

 private:
  void show_state(SelectionState state);
  Color shown_{}, from_{}, to_{};
  float fade_elapsed_ = 0;
  bool snap_ = true;
};

// A push button: a click runs on_click, its scene-data calls first and then the listeners added at run time.
class Button : public Selectable, public PointerHandler {
 public:
  static void reflect(Reflect<Button>& r);

  Event on_click;

  // What a tap does: runs on_click if the button is interactable.
  void click();

  unsigned pointer_events() const override { return Click; }
  void on_pointer_click(const PointerEvent&) override { click(); }
};

// An on/off switch; a click flips it. `graphic` (the check mark) is shown while it is on.
class Toggle : public Selectable, public PointerHandler {
 public:
  static void reflect(Reflect<Toggle>& r);

  Ref<Graphic> graphic;
  ValueEvent<bool> on_value_changed;

  bool is_on() const { return is_on_; }
  // Changing the state runs on_value_changed once; setting the same state runs nothing.
  void set_is_on(bool on);
  void set_is_on_without_notify(bool on);

  unsigned pointer_events() const override { return Click; }
  void on_pointer_click(const PointerEvent&) override;
  void awake() override;

 private:
  void show_state();
  bool is_on_ = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between min_value and max_value, set by code or by pressing and dragging along the slider.
// `fill_rect` is stretched up to the value and `handle_rect` placed at it.
class Slider : public Selectable, public PointerHandler {
 public:
  static void reflect(Reflect<Slider>& r);

  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fill_rect;
  Ref<RectTransform> handle_rect;
  ValueEvent<float> on_value_changed;

  float min_value() const { return min_; }
  float max_value() const { return max_; }
  bool whole_numbers() const { return whole_; }
  // The range and rounding apply to the current value at once (telling listeners if that changes it).
  void set_min_value(float v);
  void set_max_value(float v);
  void set_whole_numbers(bool on);

  float value() const { return value_; }
  // Clamped to the range and, with whole numbers, rounded (halves to even); listeners hear of real changes only.
  void set_value(float v);
  void set_value_without_notify(float v);
  // The value as a fraction of the range, 0 to 1.
  float normalized_value() const;
  void set_normalized_value(float t);

  unsigned pointer_events() const override { return Down | Drag; }
  void on_pointer_down(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
  void awake() override;

 protected:
  // The handle shows the state: it is what the player grabs.
  Graphic* default_state_graphic() const override;

 private:
  float clamp_value(float v) const;
  void set(float v, bool notify);
  void follow_pointer(Vec2 screen);
  void show_value();
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace cadence
