/*
 * Turns the frame's input into pointer gestures, clicks and selection changes on canvas elements.
 * update() feeds press(), move() and release(), which share the gesture's state: press() hit-tests
 * once and fixes the receivers, and the later steps talk to those same objects wherever the
 * pointer goes. Hit testing walks the canvases exactly as drawing does and reverses the order.
 * Handlers may change or destroy objects at any step, so receivers are kept as references or
 * handles and looked up again before each call.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <optional>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

namespace cadence {

void report_listener_failure(const std::exception& e) {
  engine().log().error(std::string("an event listener failed: ") + e.what());
}

void EventTrigger::reflect(Reflect<EventTrigger>& r) {
  r.name("EventTrigger")
      .field("on_pointer_down", &EventTrigger::pointer_down)
      .field("on_pointer_up", &EventTrigger::pointer_up)
      .field("on_pointer_click", &EventTrigger::pointer_click);
}

namespace {
// The enabled event systems in the order they were enabled; the front one is current, and when it
// is disabled the next takes over.
std::vector<EventSystem*>& systems() {
  static std::vector<EventSystem*> list;
  return list;
}

// Calls the handlers on the target itself; finding the right ancestor is left to
// pointer_handler_object(). Each handle is looked up again just before its call, so if the first
// of three handlers destroys the second, the third is still called. An exception is reported for
// its component and does not stop the others.
template <class Call>
void dispatch_to(GameObject* target, unsigned kind, Call&& call) {
  if (!target) return;
  // Handles first: a handler may destroy the others (or the object).
  std::vector<Handle> handlers;
  for (const auto& c : target->components())
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->pointer_events() & kind) && c->is_active_and_enabled())
      handlers.push_back(c->handle());
  for (Handle h : handlers) {
    auto* c = static_cast<Component*>(object_table::find(h));
    if (!c || !c->is_active_and_enabled()) continue;
    try {
      call(*dynamic_cast<PointerHandler*>(c));
    } catch (const std::exception& e) {
      engine().report(e, *c, "pointer event");
    }
  }
}
}  // namespace

// Climbs from the element that was hit, so a press on a label inside a button reaches the button.
// An object whose handlers are disabled or want other kinds is passed over.
GameObject* pointer_handler_object(GameObject* from, unsigned kind) {
  for (GameObject* o = from; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->pointer_events() & kind) && c->is_active_and_enabled())
        return o;
  return nullptr;
}

void EventSystem::reflect(Reflect<EventSystem>& r) {
  // Early in the frame, so a tap reaches the widgets before the game's own update reads what they did.
  r.name("EventSystem")
      .order(-1000)
      .field("first_selected", &EventSystem::first_selected)
      .field("drag_threshold", &EventSystem::drag_threshold)
      .field("submit_button", &EventSystem::submit_button)
      .field("navigate_up_button", &EventSystem::navigate_up_button)
      .field("navigate_down_button", &EventSystem::navigate_down_button);
}

EventSystem* EventSystem::current() { return systems().empty() ? nullptr : systems().front(); }

void EventSystem::on_enable() { systems().push_back(this); }

void EventSystem::on_disable() {
  std::erase(systems(), this);
  // Clearing the flag is enough to drop a gesture: move() and release() return early without it,
  // and the next press() assigns every target afresh.
  pressing_ = dragging_ = false;
  over_ = nullptr;
}

void EventSystem::start() {
  if (first_selected) set_selected(first_selected.get());
}

void EventSystem::set_selected(GameObject* object) {
  // Cleared even when the selection stays the same, so tapping an object that was reached by the
  // keys puts out its navigation highlight.
  navigated_ = false;
  GameObject* old = selected_.get();
  if (old == object) return;
  selected_ = object;
  if (old)
    for (auto* s : old->get_components<Selectable>()) s->on_deselect();
  // on_deselect() may itself have moved the selection; that inner call has then told the newer
  // object, and this one must not be told as well.
  if (object && selected_.get() == object)
    for (auto* s : object->get_components<Selectable>()) s->on_select();
}

std::vector<Graphic*> EventSystem::raycast_all(Vec2 screen) const {
  std::vector<Graphic*> out;
  auto canvases = Canvas::root_canvases();
  // Top-most first: the last canvas drawn, and within one the reverse of the drawing order.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    // Marks where this canvas's hits begin, so that only they are reversed: a parent and then its
    // child are collected as parent, child and come out as child, parent, behind the hits of the
    // canvases above.
    size_t first = out.size();
    walk_canvas(**it, [&](const CanvasVisit& v) {
      // Returning skips this element alone. The walk still visits its children, which may reach
      // outside its frame or belong to a group that ignores its parents.
      if (!v.groups.blocks_raycasts || (v.clip && !v.clip->contains(screen)) || !v.frame.screen().contains(screen))
        return;
      // Components of one object are walked backwards too, so reversing keeps their order.
      const auto& comps = v.object.components();
      for (auto c = comps.rbegin(); c != comps.rend(); ++c)
        if (auto* g = dynamic_cast<Graphic*>(c->get()); g && g->raycast_target && g->is_active_and_enabled())
          out.push_back(g);
    });
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
  }
  return out;
}

Graphic* EventSystem::raycast(Vec2 screen) const {
  auto all = raycast_all(screen);
  return all.empty() ? nullptr : all.front();
}

void EventSystem::dispatch(GameObject* target, unsigned kind, const PointerEvent& e) {
  dispatch_to(target, kind, [&](PointerHandler& h) {
    switch (kind) {
      case PointerHandler::Down: h.on_pointer_down(e); break;
      case PointerHandler::Up: h.on_pointer_up(e); break;
      case PointerHandler::Click: h.on_pointer_click(e); break;
      default: break;
    }
  });
}

void EventSystem::press(Vec2 screen) {
  // A second press without a release ends the first gesture at the new point, so its receivers
  // still get their Up.
  if (pressing_) release(screen);
  pressing_ = true;
  dragging_ = false;
  press_position_ = last_position_ = pointer_at_ = screen;
  Graphic* g = raycast(screen);
  GameObject* hit = g ? &g->game_object() : nullptr;
  pressed_ = hit;
  Selectable* sel = hit ? hit->get_component_in_parent<Selectable>() : nullptr;
  // Work out every receiver before telling any of them: a handler may change the tree.
  GameObject* down = hit ? pointer_handler_object(hit, PointerHandler::Down) : nullptr;
  GameObject* drag = hit ? pointer_handler_object(hit, PointerHandler::Drag) : nullptr;
  GameObject* click = hit ? pointer_handler_object(hit, PointerHandler::Click) : nullptr;
  down_target_ = down;
  drag_target_ = drag;
  // A tap is a click at once, so touch buttons answer on the beat. Under something that drags (a scroll view)
  // the click waits for the release instead, and a swipe over a page's buttons presses none of them.
  click_target_ = drag ? click : nullptr;
  // Held as a reference because the selection change and the Down handlers run first and may
  // destroy the object; the dispatch then finds null and does nothing.
  Ref<GameObject> click_now = drag ? nullptr : click;
  // Pressing empty space, or something that is not interactable, clears the selection.
  set_selected(sel && sel->is_interactable() ? &sel->game_object() : nullptr);
  PointerEvent e{screen, {}, pressed_};
  dispatch(down_target_.get(), PointerHandler::Down, e);
  dispatch(click_now.get(), PointerHandler::Click, e);
}

void EventSystem::move(Vec2 screen) {
  if (!pressing_ || !drag_target_) return;
  if (!dragging_) {
    Vec2 d = screen - press_position_;
    // Compares squares to spare a root. With a threshold of 10, a move of (6, 7) gives 85 and is
    // still a tap, while (6, 8) gives 100 and starts the drag.
    if (d.x * d.x + d.y * d.y < drag_threshold * drag_threshold) return;
    dragging_ = true;
    // Once a drag has begun the waiting click is dropped for good, even if the pointer returns to
    // where it started.
    click_target_ = nullptr;
    // The first drag's delta counts from the press, so the distance spent reaching the threshold
    // is not lost: the (6, 8) move above is delivered whole.
    last_position_ = press_position_;
    PointerEvent begin{press_position_, {}, pressed_};
    dispatch_to(drag_target_.get(), PointerHandler::Drag, [&](PointerHandler& h) { h.on_begin_drag(begin); });
  }
  if (screen == last_position_) return;
  PointerEvent e{screen, screen - last_position_, pressed_};
  last_position_ = screen;
  dispatch_to(drag_target_.get(), PointerHandler::Drag, [&](PointerHandler& h) { h.on_drag(e); });
}

void EventSystem::release(Vec2 screen) {
  if (!pressing_) return;
  // Delivers the last stretch of movement first. A swipe whose whole distance arrives with the
  // release thus still becomes a drag and not a click.
  move(screen);
  pressing_ = false;
  PointerEvent e{screen, {}, pressed_};
  if (dragging_) dispatch_to(drag_target_.get(), PointerHandler::Drag, [&](PointerHandler& h) { h.on_end_drag(e); });
  dispatch(down_target_.get(), PointerHandler::Up, e);
  if (click_target_ && !dragging_) {
    // A held click counts only if the pointer is let go over the same widget.
    Graphic* g = raycast(screen);
    GameObject* now = g ? pointer_handler_object(&g->game_object(), PointerHandler::Click) : nullptr;
    if (now == click_target_.get()) dispatch(now, PointerHandler::Click, e);
  }
  dragging_ = false;
  down_target_ = drag_target_ = click_target_ = pressed_ = nullptr;
}

void EventSystem::click_at(Vec2 screen) {
  press(screen);
  release(screen);
}

// Sends Click alone, with no Down or Up, and reports the centre of the object's frame as the
// position. The selection follows the same rule as in press().
bool EventSystem::click(GameObject& object) {
  GameObject* target = pointer_handler_object(&object, PointerHandler::Click);
  if (!target) return false;
  Selectable* sel = object.get_component_in_parent<Selectable>();
  set_selected(sel && sel->is_interactable() ? &sel->game_object() : nullptr);
  Rect r = frame_of(object).screen();
  dispatch(target, PointerHandler::Click, {r.center(), {}, &object});
  return true;
}

bool EventSystem::click(std::string_view name_or_path) {
  GameObject* o = engine().find(name_or_path);
  if (!o) {
    engine().log().warning("no active element '" + std::string(name_or_path) + "' to click");
    return false;
  }
  if (!click(*o)) {
    engine().log().warning("'" + std::string(name_or_path) + "' takes no clicks", o->path());
    return false;
  }
  return true;
}

void EventSystem::type_text(std::string_view text) {
  if (GameObject* s = selected_.get())
    if (auto* field = s->get_component<InputField>()) field->type_text(text);
}

void EventSystem::update() {
  // Only the current system consumes input; with several enabled, each tap would otherwise be
  // handled more than once.
  if (current() != this) return;
  Input& in = engine().input();
  for (const auto& name : in.object_clicks()) click(name);
  // Several presses in one frame are each played out, as press() releases the one before. A tap
  // that goes down and up within a frame is completed by the release below.
  for (Vec2 p : in.pointer_presses()) press(p);
  if (pressing_ && in.pointer_held()) move(in.pointer_position());
  if (pressing_ && in.pointer_up()) release(in.pointer_position());
  if (in.button_down(submit_button)) submit();
  if (in.button_down(navigate_up_button)) navigate(1);
  if (in.button_down(navigate_down_button)) navigate(-1);
  // Comes last, so it sees the tree as this frame's clicks and keys have left it.
  find_pointer_over(in);
}

void EventSystem::find_pointer_over(const Input& in) {
  // A press made by calling press() directly is not held as far as Input knows; pointer_at_ then
  // keeps the point given to press().
  if (in.pointer_held() || in.pointer_hovering()) pointer_at_ = in.pointer_position();
  over_ = nullptr;
  // Only a resting mouse or a held press is over anything: a touch that has lifted is nowhere.
  if (!pressing_ && !in.pointer_hovering()) return;
  // Only the top-most graphic counts, so a panel lying over a button hides the button from the
  // pointer.
  Graphic* g = raycast(pointer_at_);
  Selectable* s = g ? g->game_object().get_component_in_parent<Selectable>() : nullptr;
  if (s) over_ = &s->game_object();
}

Selectable* EventSystem::selectable_under_pointer() const {
  GameObject* o = over_.get();
  return o ? o->get_component<Selectable>() : nullptr;
}

Selectable* EventSystem::pressed_selectable() const {
  GameObject* o = pressing_ ? pressed_.get() : nullptr;
  return o ? o->get_component_in_parent<Selectable>() : nullptr;
}

bool EventSystem::submit() {
  GameObject* s = selected_.get();
  if (!s || !s->active_in_hierarchy()) return false;
  auto* b = s->get_component<Button>();
  if (!b || !b->is_interactable()) return false;
  // Recorded before the click, so that code run by the click already sees submit_used_this_frame()
  // as true.
  submit_frame_ = engine().time().frame_count();
  b->click();
  return true;
}

bool EventSystem::submit_used_this_frame() const { return submit_frame_ == engine().time().frame_count(); }

bool EventSystem::keyboard_taken() const {
  GameObject* s = selected_.get();
  if (!s || !s->active_in_hierarchy()) return false;
  if (auto* field = s->get_component<InputField>(); field && field->is_focused()) return true;
  auto* b = s->get_component<Button>();
  // The same conditions as in submit(); the two must change together, or the game would lose a key
  // that clicks nothing or act on one that does.
  return b && b->is_interactable();
}

void EventSystem::navigate(int dy) {
  GameObject* from = selected_.get();
  if (!from || !from->active_in_hierarchy()) {
    // Nothing selected yet: the first key selects the top-most (or bottom-most) choice.
    from = nullptr;
  }
  float from_y = from ? frame_of(*from).origin.y : (dy > 0 ? -1e9f : 1e9f);
  GameObject* best = nullptr;
  float best_distance = 0;
  for (Selectable* s : engine().find_objects_of_type<Selectable>()) {
    GameObject& o = s->game_object();
    if (&o == from || !s->is_interactable()) continue;
    // Distance along the wanted direction, by height alone. From y 200 with others at 100, 300 and
    // 450, going up gives -100, 100 and 250, so 300 is chosen; anything level with the start gives
    // 0 and is skipped.
    float d = (frame_of(o).origin.y - from_y) * static_cast<float>(dy > 0 ? 1 : -1);
    if (d <= 0) continue;
    if (!best || d < best_distance) {
      best = &o;
      best_distance = d;
    }
  }
  // There is no wrapping: at the end of the line the selection stays where it is.
  if (!best) return;
  set_selected(best);
  // Set after set_selected(), which clears it, and only if no select or deselect handler has moved
  // the selection elsewhere.
  navigated_ = selected_.get() == best;
}

}  // namespace cadence
