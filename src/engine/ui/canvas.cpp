/*
 * Works out how canvases fit the screen and how nested canvas groups combine. Canvases enter a
 * shared list while enabled, from which root_canvases() picks and sorts the outermost ones. size()
 * and frame() both build on scale_factor(), so they agree for a given screen size. Group state is
 * not cached: effective() rebuilds it from the object and its ancestors on each call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace cadence {

namespace {
// Enabled root canvases; they register themselves, so a touch does not have to walk every object.
std::vector<Canvas*>& registered() {
  static std::vector<Canvas*> list;
  return list;
}
uint64_t g_enable_counter = 0;
}  // namespace

void Canvas::reflect(Reflect<Canvas>& r) {
  r.name("Canvas")
      .field("reference_resolution", &Canvas::reference_resolution)
      .field("match_width_or_height", &Canvas::match_width_or_height)
      .field("screen_match_mode", &Canvas::screen_match_mode)
      .field("sort_order", &Canvas::sort_order);
}

void Canvas::awake() { ensure_rect_transform(game_object()); }

void Canvas::on_enable() {
  enable_order_ = ++g_enable_counter;
  registered().push_back(this);
}

// The list holds plain pointers, so a canvas has to leave it before it is destroyed.
void Canvas::on_disable() { std::erase(registered(), this); }

float Canvas::scale_factor() const {
  if (reference_resolution.x <= 0 || reference_resolution.y <= 0) return 1;
  const auto& app = engine().app();
  float w = static_cast<float>(app.screen_width) / reference_resolution.x;
  float h = static_cast<float>(app.screen_height) / reference_resolution.y;
  // Keeps log2() below and the division in size() away from zero.
  if (w <= 0 || h <= 0) return 1;
  if (screen_match_mode == ScreenMatchMode::Expand) return std::min(w, h);
  // Blending in log space keeps a 2× wider and 2× shorter screen balanced at a match of 0.5.
  float m = std::clamp(match_width_or_height, 0.f, 1.f);
  // For w = 2 and h = 0.5 the logs 1 and -1 average to 0, a factor of 1; a plain average would
  // give 1.25.
  return std::exp2(std::lerp(std::log2(w), std::log2(h), m));
}

Vec2 Canvas::size() const {
  const auto& app = engine().app();
  float s = scale_factor();
  return {static_cast<float>(app.screen_width) / s, static_cast<float>(app.screen_height) / s};
}

bool Canvas::is_root() const {
  for (GameObject* p = game_object().parent(); p; p = p->parent())
    if (p->get_component<Canvas>()) return false;
  return true;
}

RectFrame Canvas::frame() const {
  Vec2 s = size();
  float f = scale_factor();
  return {{0, 0}, {f, f}, {0, 0, s.x, s.y}};
}

// Does not stop at the first hit: the last canvas found on the way up is the outermost. Null when
// there is none.
Canvas* Canvas::root_of(const GameObject& object) {
  Canvas* found = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    if (Canvas* c = o->get_component<Canvas>()) found = c;
  return found;
}

std::vector<Canvas*> Canvas::root_canvases() {
  std::vector<Canvas*> out;
  // Nested canvases are in the list too, so roots are picked out anew on each call.
  for (Canvas* c : registered())
    if (c->is_root()) out.push_back(c);
  // Between equal sort orders, the canvas enabled last comes last.
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sort_order != b->sort_order ? a->sort_order < b->sort_order : a->enable_order_ < b->enable_order_;
  });
  return out;
}

void CanvasGroup::reflect(Reflect<CanvasGroup>& r) {
  r.name("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha_)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocks_raycasts", &CanvasGroup::blocks_raycasts)
      .field("ignore_parent_groups", &CanvasGroup::ignore_parent_groups);
}

// The reflected field can be filled without passing through set_alpha(), so its range is enforced
// here.
void CanvasGroup::awake() { alpha_ = std::clamp(alpha_, 0.f, 1.f); }

void CanvasGroup::set_alpha(float a) { alpha_ = std::clamp(a, 0.f, 1.f); }

CanvasGroup::State CanvasGroup::combine(const State& above) const {
  State s = ignore_parent_groups ? State{} : above;
  // Alphas multiply: 0.5 inside a group at 0.5 gives 0.25.
  s.alpha *= alpha_;
  s.interactable = s.interactable && interactable;
  s.blocks_raycasts = s.blocks_raycasts && blocks_raycasts;
  return s;
}

CanvasGroup::State CanvasGroup::effective(const GameObject& object) {
  // Walk up, collecting groups nearest first, then combine from the top of the chain down.
  std::vector<const CanvasGroup*> chain;
  for (const GameObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (auto* g : o->get_components<CanvasGroup>()) {
      if (!g->enabled()) continue;
      chain.push_back(g);
      // Ends the walk only after this object, so its remaining groups are still collected.
      if (g->ignore_parent_groups) stop = true;
    }
    if (stop) break;
  }
  State s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = (*it)->combine(s);
  return s;
}

void RectMask2D::awake() { ensure_rect_transform(game_object()); }

}  // namespace cadence
