/*
 * Drives the look and input of buttons, toggles and sliders. A selectable takes its colours from
 * the content folder's style when constructed; each late_update then asks the event system which
 * state it is in and fades the graphic's tint towards that state's colour, or swaps its sprite.
 * The widgets add their own values on top: a change is stored, then shown, then announced to
 * listeners, and the variants without notify leave out the last step. User input goes through
 * is_interactable first, while setters called from code do not.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace cadence {

// --- The look of a state

bool SelectableStyle::read(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return false;
  const auto block = j.is_object() ? j.find("selectable") : j.end();
  if (!j.is_object() || block == j.end() || !block->is_object()) {
    error = file.string() + ": expected an object with a \"selectable\" object";
    return false;
  }
  // The field codecs want a load context, but colours and numbers need nothing resolved, so this
  // one ignores such requests and throws if resources are asked for.
  struct Null : LoadContext {
    void resolve_later(std::string, std::function<std::string(GameObject&)>) override {}
    Resources& resources() override { throw std::logic_error("the selectable look names no resources"); }
  } ctx;
  // Every good field is kept; each bad one is named and keeps its neutral value.
  std::string errors;
  for (const auto& [key, value] : block->items()) {
    std::string err;
    if (key == "normal_color") err = FieldCodec<Color>::read(normal_color, value, ctx);
    else if (key == "highlighted_color") err = FieldCodec<Color>::read(highlighted_color, value, ctx);
    else if (key == "pressed_color") err = FieldCodec<Color>::read(pressed_color, value, ctx);
    else if (key == "disabled_color") err = FieldCodec<Color>::read(disabled_color, value, ctx);
    else if (key == "fade_duration") {
      // Read into a local first, so a refused duration leaves the old one in place. The negated
      // test also turns away NaN, which fails any comparison.
      float f = 0;
      err = FieldCodec<float>::read(f, value, ctx);
      if (err.empty() && !(f >= 0)) err = "must be 0 or more seconds";
      if (err.empty()) fade_duration = f;
    } else err = "unknown key (the selectable look has normal_color, highlighted_color, pressed_color, disabled_color, fade_duration)";
    if (!err.empty()) errors += (errors.empty() ? "" : "; ") + file.string() + ": selectable." + key + ": " + err;
  }
  error = errors;
  return errors.empty();
}

namespace {
// Read once per content folder (tests run engines on several).
const SelectableStyle& content_style() {
  static const SelectableStyle neutral;
  // Widgets can be constructed before there is an engine, and so before there is a content folder
  // to read from.
  if (!Engine::exists()) return neutral;
  static std::map<std::filesystem::path, SelectableStyle> styles;
  const std::filesystem::path dir = engine().config().content_dir;
  auto it = styles.find(dir);
  if (it == styles.end()) {
    SelectableStyle style;
    const auto file = dir / "ui.json";
    std::string error;
    // A missing file is no error and gives the neutral look. A faulty one is logged once, because
    // the result is cached with whatever fields were good.
    if (std::filesystem::exists(file) && !style.read(file, error)) engine().log().error(error);
    // Map entries stay where they are when others are added, so references handed out earlier
    // remain valid.
    it = styles.emplace(dir, style).first;
  }
  return it->second;
}

Color mix(Color a, Color b, float t) {
  return {std::lerp(a.r, b.r, t), std::lerp(a.g, b.g, t), std::lerp(a.b, b.b, t), std::lerp(a.a, b.a, t)};
}
}  // namespace

Selectable::Selectable() {
  // Copied in the constructor, so values given to the fields later, such as a scene's, override
  // the shared style.
  const SelectableStyle& s = content_style();
  normal_color = s.normal_color;
  highlighted_color = s.highlighted_color;
  pressed_color = s.pressed_color;
  disabled_color = s.disabled_color;
  fade_duration = s.fade_duration;
}

void Selectable::reflect(Reflect<Selectable>& r) {
  r.name("Selectable")
      .field("interactable", &Selectable::interactable)
      .field("disabled_tint", &Selectable::disabled_tint)
      .field("target_graphic", &Selectable::target_graphic)
      .field("normal_color", &Selectable::normal_color)
      .field("highlighted_color", &Selectable::highlighted_color)
      .field("pressed_color", &Selectable::pressed_color)
      .field("disabled_color", &Selectable::disabled_color)
      .field("fade_duration", &Selectable::fade_duration)
      .field("highlighted_sprite", &Selectable::highlighted_sprite)
      .field("pressed_sprite", &Selectable::pressed_sprite)
      .field("disabled_sprite", &Selectable::disabled_sprite);
}

SelectionState Selectable::current_state() const {
  // Comes first, so a widget switched off while held shows as disabled rather than pressed.
  if (!is_interactable()) return SelectionState::Disabled;
  const EventSystem* es = EventSystem::current();
  if (!es) return SelectionState::Normal;
  // Compares objects rather than components, so selectables that share an object light up
  // together.
  auto is_me = [this](const Selectable* s) { return s && &s->game_object() == &game_object(); };
  const Selectable* pressed = es->pressed_selectable();
  const bool over = is_me(es->selectable_under_pointer());
  // Held and slid off, it shows at rest: letting go there will not click it.
  if (is_me(pressed)) return over ? SelectionState::Pressed : SelectionState::Normal;
  // While another widget is held, the pointer passing over this one lights nothing.
  if (over && !pressed) return SelectionState::Highlighted;
  // Being selected lights the widget only when navigation put the selection there; otherwise it
  // looks at rest until the pointer is over it.
  const GameObject* chosen = es->current_selected();
  return es->selected_by_navigation() && chosen == &game_object() ? SelectionState::Highlighted : SelectionState::Normal;
}

Graphic* Selectable::default_state_graphic() const { return game_object().get_component<Graphic>(); }

// An assigned target wins; without one the virtual default decides, which lets a slider offer its
// handle.
Graphic* Selectable::state_graphic() const {
  if (Graphic* g = target_graphic.get()) return g;
  return default_state_graphic();
}

// The state is worked out afresh here rather than kept from events, so nothing has to be told when
// a press ends or a canvas group changes.
void Selectable::late_update() { show_state(current_state()); }

void Selectable::on_disable() {
  Graphic* g = state_graphic();
  if (!g) return;
  // The tint and sprite live on the graphic, which may belong to another object and stay visible,
  // so they are taken off here.
  g->state_tint = Color{};
  if (auto* image = dynamic_cast<Image*>(g)) image->state_sprite = {};
}

void Selectable::show_state(SelectionState state) {
  Graphic* g = state_graphic();
  if (!g) return;
  const Resource<Sprite>* swap = state == SelectionState::Highlighted ? &highlighted_sprite
                                 : state == SelectionState::Pressed   ? &pressed_sprite
                                 : state == SelectionState::Disabled  ? &disabled_sprite
                                                                      : nullptr;
  const bool swapped = swap && *swap;
  // Written in each state, with an empty sprite when there is none to swap in, so the sprite of
  // the state before does not linger.
  if (auto* image = dynamic_cast<Image*>(g)) image->state_sprite = swapped ? *swap : Resource<Sprite>{};
  // A widget whose scene dims it and its contents with disabled_tint is not dimmed a second time.
  const bool tinted_off = state == SelectionState::Disabled && !(disabled_tint == Color{});
  // A swapped sprite already shows the state, so it gets the normal colour and is not tinted on
  // top.
  const Color target = swapped || tinted_off || state == SelectionState::Normal ? normal_color
                       : state == SelectionState::Highlighted     ? highlighted_color
                       : state == SelectionState::Pressed         ? pressed_color
                                                                  : disabled_color;
  // A press shows at once so that a short tap is seen. A duration of 0 must come this way as well,
  // since the fade below divides by it. Setting all three colours lets the next fade start from
  // here.
  if (snap_ || state == SelectionState::Pressed || !(fade_duration > 0)) {
    shown_ = from_ = to_ = target;
    fade_elapsed_ = fade_duration;
    snap_ = false;
  } else {
    // Compares colours, not states, so moving between two states that look the same does not
    // restart a fade.
    if (!(target == to_)) {
      // Starts from the colour on screen, not the old target, so a change of state halfway through
      // does not jump.
      from_ = shown_;
      to_ = target;
      fade_elapsed_ = 0;
    }
    // Real seconds: the pause menu's buttons answer with the game's clock stopped.
    fade_elapsed_ += engine().time().unscaled_delta();
    // With a duration of 0.1 s and frames of 0.02 s the first step shows a fifth of the way. The
    // limit of 1 holds the target once the time is up.
    shown_ = mix(from_, to_, std::min(1.f, fade_elapsed_ / fade_duration));
  }
  g->state_tint = shown_;
}

bool Selectable::is_interactable() const {
  // The widget's own switch, its object's active state and the canvas groups must all agree.
  // Clicks, slider dragging and the disabled look rest on this one test.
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
  // The listeners run last: they may change or remove the widget, and nothing here uses it
  // afterwards.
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
  // The graphic is matched to the loaded value without telling listeners, as nothing has changed
  // for them.
  show_state();
}

// Shows whether the toggle is on; the overload that takes a state, in Selectable, handles the tint
// and is separate from this.
void Toggle::show_state() {
  if (Graphic* g = graphic.get()) g->set_enabled(is_on_);
}

void Toggle::set_is_on(bool on) {
  // Setting the value it already has is silent, so two controls that set each other from their
  // listeners come to rest.
  if (on == is_on_) return;
  is_on_ = on;
  // The value and the graphic are up to date before listeners run, so one that reads the toggle,
  // or sets it again, works from the new value.
  show_state();
  on_value_changed.invoke(on);
}

// For bringing the toggle in line with a stored setting, where a notification would report the
// setting back to its source.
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
  // The range may run backwards, with min above max, but std::clamp needs its bounds in order. A
  // slider from 10 to 0 still accepts 0 to 10.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::nearbyint(v);  // the default rounding mode sends halves to the even neighbour
  return v;
}

void Slider::set(float v, bool notify) {
  float c = clamp_value(v);
  // The comparison comes after clamping, so pulling on past the end of the track sends no repeated
  // notifications: at 1 in a range of 0 to 1, asking for 1.4 gives 1 again and returns.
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
  // set returns early when the value still fits, yet its place on the track has moved: 5 in 0 to
  // 10 stands at 0.5, but in 4 to 10 at about 0.17.
  show_value();
}

void Slider::set_max_value(float v) {
  max_ = v;
  set(value_, true);
  // Needed for the same reason as with the minimum: raising the maximum from 10 to 20 moves an
  // unchanged 5 from 0.5 to 0.25.
  show_value();
}

void Slider::set_whole_numbers(bool on) {
  // The range stays as it was, so the fill and handle need redrawing only if rounding changes the
  // value, and set does that itself.
  whole_ = on;
  set(value_, true);
}

float Slider::normalized_value() const {
  if (max_ == min_) return 0;
  // A backwards range works too, as both differences turn negative: 7 in 10 to 0 gives -3 / -10,
  // or 0.3. An empty range has returned 0 above, before the division.
  return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

// Goes through set_value, so rounding and notification apply: 0.34 of a whole-number range 0 to 10
// is 3.4 and becomes 3.
void Slider::set_normalized_value(float t) { set_value(std::lerp(min_, max_, std::clamp(t, 0.f, 1.f))); }

void Slider::show_value() {
  float t = normalized_value();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  // Writes the sliding axis alone; the anchors across the track keep what the scene gave them.
  auto set_axis = [axis](Vec2& v, float x) { (axis ? v.y : v.x) = x; };
  if (RectTransform* fill = fill_rect.get()) {
    // At 0.3 the fill's anchors span 0 to 0.3, or 0.7 to 1 when reversed. Working through anchors
    // keeps the proportion when the track is resized.
    set_axis(fill->anchor_min, reversed ? 1 - t : 0);
    set_axis(fill->anchor_max, reversed ? 1 : t);
  }
  if (RectTransform* handle = handle_rect.get()) {
    // Both anchors sit at one point, so the handle moves along the track without being stretched
    // by it.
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
  // A track with no length, perhaps not laid out yet, has no position to read and would divide by
  // zero.
  if (extent <= 0) return;
  // For a track 200 pixels wide starting at 100, a pointer at 150 gives 0.25, or 0.75 from right
  // to left. Positions beyond the ends are limited by set_normalized_value.
  float t = vertical ? (screen.y - r.y) / r.height : (screen.x - r.x) / r.width;
  // Has to reverse for the same directions as show_value, or the handle would run away from the
  // pointer.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  set_normalized_value(t);
}

Graphic* Slider::default_state_graphic() const {
  // The handle takes the highlight and press tints when it has a graphic; otherwise the slider's
  // own graphic does.
  if (RectTransform* handle = handle_rect.get())
    if (Graphic* g = handle->game_object().get_component<Graphic>()) return g;
  return Selectable::default_state_graphic();
}

// A press alone already moves the value to the pointer, wherever on the slider it lands; dragging
// carries on from there.
void Slider::on_pointer_down(const PointerEvent& e) { follow_pointer(e.position); }
void Slider::on_drag(const PointerEvent& e) { follow_pointer(e.position); }

}  // namespace cadence
