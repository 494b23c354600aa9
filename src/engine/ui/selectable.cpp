#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"

namespace cadence {

void Selectable::reflect(Reflect<Selectable>& r) {
  r.name("Selectable")
      .field("interactable", &Selectable::interactable)
      .field("disabled_tint", &Selectable::disabled_tint);
}

bool Selectable::is_interactable() const {
  return interactable && is_active_and_enabled() && CanvasGroup::effective(game_object()).interactable;
}

void Selectable::select() {
  if (EventSystem* es = EventSystem::current()) es->set_selected(&game_object());
}

void Button::reflect(Reflect<Button>& r) { r.name("Button").base<Selectable>().field("on_click", &Button::on_click); }

void Button::click() {
  if (!is_interactable()) return;
  if (auto& seen = engine().hooks.button_clicked) seen(game_object());
  engine().audio().board().pressed(game_object());  // every button ticks, whatever scene it is in
  on_click.invoke();
}

// --- Toggle

void Toggle::reflect(Reflect<Toggle>& r) {
  r.name("Toggle")
      .base<Selectable>()
      .field("is_on", &Toggle::is_on_)
      .field("graphic", &Toggle::graphic)
      .field("on_value_changed", &Toggle::on_value_changed);
}

void Toggle::awake() {
  Selectable::awake();
  show_state();
}

void Toggle::show_state() {
  if (Graphic* g = graphic.get()) g->set_enabled(is_on_);
}

void Toggle::set_is_on(bool on) {
  if (on == is_on_) return;
  is_on_ = on;
  show_state();
  on_value_changed.invoke(on);
}

void Toggle::set_is_on_without_notify(bool on) {
  is_on_ = on;
  show_state();
}

void Toggle::on_pointer_click(const PointerEvent&) {
  if (!is_interactable()) return;
  engine().audio().board().pressed(game_object());
  set_is_on(!is_on_);
}

// --- Slider

void Slider::reflect(Reflect<Slider>& r) {
  r.name("Slider")
      .base<Selectable>()
      .field("min_value", &Slider::min_)
      .field("max_value", &Slider::max_)
      .field("whole_numbers", &Slider::whole_)
      .field("value", &Slider::value_)
      .field("direction", &Slider::direction)
      .field("fill_rect", &Slider::fill_rect)
      .field("handle_rect", &Slider::handle_rect)
      .field("on_value_changed", &Slider::on_value_changed);
}

void Slider::awake() {
  Selectable::awake();
  // Scene data sets the fields in any order; the value takes the range once they are all in.
  value_ = clamp_value(value_);
  show_value();
}

float Slider::clamp_value(float v) const {
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::nearbyint(v);  // the default rounding mode sends halves to the even neighbour
  return v;
}

void Slider::set(float v, bool notify) {
  float c = clamp_value(v);
  if (c == value_) return;
  value_ = c;
  show_value();
  if (notify) on_value_changed.invoke(value_);
}

void Slider::set_value(float v) { set(v, true); }
void Slider::set_value_without_notify(float v) { set(v, false); }

void Slider::set_min_value(float v) {
  min_ = v;
  set(value_, true);
  show_value();
}

void Slider::set_max_value(float v) {
  max_ = v;
  set(value_, true);
  show_value();
}

void Slider::set_whole_numbers(bool on) {
  whole_ = on;
  set(value_, true);
}

float Slider::normalized_value() const {
  if (max_ == min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

void Slider::set_normalized_value(float t) { set_value(std::lerp(min_, max_, std::clamp(t, 0.f, 1.f))); }

void Slider::show_value() {
  float t = normalized_value();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  auto set_axis = [axis](Vec2& v, float x) { (axis ? v.y : v.x) = x; };
  if (RectTransform* fill = fill_rect.get()) {
    set_axis(fill->anchor_min, reversed ? 1 - t : 0);
    set_axis(fill->anchor_max, reversed ? 1 : t);
  }
  if (RectTransform* handle = handle_rect.get()) {
    set_axis(handle->anchor_min, reversed ? 1 - t : t);
    set_axis(handle->anchor_max, reversed ? 1 - t : t);
  }
}

void Slider::follow_pointer(Vec2 screen) {
  if (!is_interactable()) return;
  // The track is the fill's parent when there is one (the handle travels inside it), else the slider itself.
  GameObject* track = &game_object();
  if (RectTransform* fill = fill_rect.get(); fill && fill->game_object().parent()) track = fill->game_object().parent();
  Rect r = frame_of(*track).screen();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  float extent = vertical ? r.height : r.width;
  if (extent <= 0) return;
  float t = vertical ? (screen.y - r.y) / r.height : (screen.x - r.x) / r.width;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  set_normalized_value(t);
}

void Slider::on_pointer_down(const PointerEvent& e) { follow_pointer(e.position); }
void Slider::on_drag(const PointerEvent& e) { follow_pointer(e.position); }

}  // namespace cadence
