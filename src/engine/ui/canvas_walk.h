// The one walk over a canvas's elements that drawing and touch hit testing share, so what is drawn is what is
// touched: active objects in drawing order (an object before its children, children in order), each with its
// frame, the combined canvas groups above it and the clip of the masks and scroll views around it.
#pragma once

#include <optional>

#include "engine/game_object.h"
#include "engine/rect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace cadence {

struct CanvasVisit {
  GameObject& object;
  const RectFrame& frame;
  const CanvasGroup::State& groups;
  const std::optional<Rect>& clip;  // screen pixels; nothing outside it shows or takes touches
};

namespace detail {
template <class Visit>
void walk_canvas_tree(GameObject& o, const RectFrame& parent, CanvasGroup::State groups, std::optional<Rect> clip,
                      Visit& visit) {
  if (!o.active_in_hierarchy()) return;
  RectFrame f = child_frame(parent, o);
  // One look at the components (no lists made): this walk runs for every element every frame.
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) {
      groups = g->combine(groups);
    } else if (dynamic_cast<RectMask2D*>(c.get())) {
      Rect mine = f.screen();
      clip = clip ? clip->intersect(mine) : mine;
    } else if (auto* s = dynamic_cast<ScrollRect*>(c.get())) {
      // A scroll view shows its content only inside its viewport.
      Rect view = s->viewport ? s->viewport->world_rect() : f.screen();
      clip = clip ? clip->intersect(view) : view;
    }
  }
  visit(CanvasVisit{o, f, groups, clip});
  for (size_t i = 0; i < o.child_count(); ++i) walk_canvas_tree(*o.child(i), f, groups, clip, visit);
}
}  // namespace detail

// Walks one root canvas.
template <class Visit>
void walk_canvas(Canvas& root, Visit&& visit) {
  GameObject& o = root.game_object();
  CanvasGroup::State above = o.parent() ? CanvasGroup::effective(*o.parent()) : CanvasGroup::State{};
  detail::walk_canvas_tree(o, root.frame(), above, std::nullopt, visit);
}

}  // namespace cadence
