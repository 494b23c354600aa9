// Builds small user interfaces in code for the tests: a canvas, boxes placed by their lower-left corner, buttons.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/ui/ui.h"

namespace cadence::testing {

// A root canvas (measured in screen pixels unless given a reference resolution) with an event system.
inline GameObject& make_canvas(std::string name = "Canvas", int sort_order = 0) {
  GameObject& o = engine().create_object(std::move(name));
  o.add_component<Canvas>().sort_order = sort_order;
  if (!EventSystem::current()) engine().create_object("EventSystem").add_component<EventSystem>();
  return o;
}

// An element covering `r` of its parent's rectangle, measured from the parent's lower-left corner.
inline GameObject& make_box(GameObject& parent, std::string name, Rect r) {
  GameObject& o = engine().create_object(std::move(name), &parent);
  auto& rt = o.add_component<RectTransform>();
  rt.anchor_min = rt.anchor_max = {0, 0};
  rt.pivot = {0, 0};
  rt.anchored_position = {r.x, r.y};
  rt.size_delta = {r.width, r.height};
  return o;
}

// A button with an image to hit, counting its clicks in `clicks`.
inline Button& make_button(GameObject& parent, std::string name, Rect r, int& clicks) {
  GameObject& o = make_box(parent, std::move(name), r);
  o.add_component<Image>();
  auto& b = o.add_component<Button>();
  b.on_click.add_listener([&clicks] { ++clicks; });
  return b;
}

}  // namespace cadence::testing
