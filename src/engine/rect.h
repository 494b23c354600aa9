// An axis-aligned rectangle (x, y of its lower-left corner, width, height): screen areas, camera viewports and
// user-interface layout.
#pragma once

#include <algorithm>

#include "engine/game_object.h"  // the field readers need GameObject whole
#include "engine/math.h"
#include "engine/reflect.h"

namespace cadence {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect from_min_max(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside, so a tap on the border of two touching buttons lands on one of them.
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // The common part of two rectangles; empty (zero size) when they do not meet.
  Rect intersect(const Rect& o) const {
    Vec2 lo{std::max(x, o.x), std::max(y, o.y)};
    Vec2 hi{std::min(x + width, o.x + o.width), std::min(y + height, o.y + o.height)};
    if (hi.x < lo.x || hi.y < lo.y) return {lo.x, lo.y, 0, 0};
    return from_min_max(lo, hi);
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Written as [x, y, width, height].
template <>
struct FieldCodec<Rect> {
  static std::string read(Rect& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace cadence
