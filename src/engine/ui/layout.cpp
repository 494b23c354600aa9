/*
 * Measures and places elements in two directions. Wanted sizes are gathered from the bottom up:
 * layout_preferred_size asks an object's content, which asks its children in turn. Placement runs
 * from the top down in rebuild_tree: an object fits itself, positions its children, then the walk
 * enters each child. Throughout, axis 0 is width and axis 1 is height, and a negative
 * LayoutElement value means unset. CoverParent stands apart and resizes its element on each
 * update.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <vector>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace cadence {

void LayoutElement::reflect(Reflect<LayoutElement>& r) {
  r.name("LayoutElement")
      .field("ignore_layout", &LayoutElement::ignore_layout)
      .field("min_width", &LayoutElement::min_width)
      .field("min_height", &LayoutElement::min_height)
      .field("preferred_width", &LayoutElement::preferred_width)
      .field("preferred_height", &LayoutElement::preferred_height)
      .field("flexible_width", &LayoutElement::flexible_width)
      .field("flexible_height", &LayoutElement::flexible_height);
}

void VerticalLayoutGroup::reflect(Reflect<VerticalLayoutGroup>& r) {
  r.name("VerticalLayoutGroup")
      .field("padding_left", &VerticalLayoutGroup::padding_left)
      .field("padding_right", &VerticalLayoutGroup::padding_right)
      .field("padding_top", &VerticalLayoutGroup::padding_top)
      .field("padding_bottom", &VerticalLayoutGroup::padding_bottom)
      .field("spacing", &VerticalLayoutGroup::spacing)
      .field("child_alignment", &VerticalLayoutGroup::child_alignment)
      .field("child_control_width", &VerticalLayoutGroup::child_control_width)
      .field("child_control_height", &VerticalLayoutGroup::child_control_height)
      .field("child_force_expand_height", &VerticalLayoutGroup::child_force_expand_height);
}

void GridLayoutGroup::reflect(Reflect<GridLayoutGroup>& r) {
  r.name("GridLayoutGroup")
      .field("padding_left", &GridLayoutGroup::padding_left)
      .field("padding_right", &GridLayoutGroup::padding_right)
      .field("padding_top", &GridLayoutGroup::padding_top)
      .field("padding_bottom", &GridLayoutGroup::padding_bottom)
      .field("cell_size", &GridLayoutGroup::cell_size)
      .field("spacing", &GridLayoutGroup::spacing)
      .field("constraint_count", &GridLayoutGroup::constraint_count);
}

void ContentSizeFitter::reflect(Reflect<ContentSizeFitter>& r) {
  r.name("ContentSizeFitter")
      .field("horizontal_fit", &ContentSizeFitter::horizontal_fit)
      .field("vertical_fit", &ContentSizeFitter::vertical_fit);
}

namespace {
const LayoutElement* element_of(const GameObject& o) {
  // Only the first enabled LayoutElement counts; further ones on the same object are ignored.
  for (auto* e : o.get_components<LayoutElement>())
    if (e->enabled()) return e;
  return nullptr;
}

const VerticalLayoutGroup* group_of(const GameObject& o) {
  for (auto* g : o.get_components<VerticalLayoutGroup>())
    if (g->enabled()) return g;
  return nullptr;
}

const GridLayoutGroup* grid_of(const GameObject& o) {
  for (auto* g : o.get_components<GridLayoutGroup>())
    if (g->enabled()) return g;
  return nullptr;
}

// The children a group places: active, with a rectangle, not ignoring layout.
std::vector<GameObject*> laid_out_children(const GameObject& o) {
  std::vector<GameObject*> out;
  for (size_t i = 0; i < o.child_count(); ++i) {
    GameObject* c = o.child(i);
    // Just the child's own active flag is tested, so a group under an inactive parent can still be
    // measured.
    if (!c->active_self() || !c->get_component<RectTransform>()) continue;
    if (const LayoutElement* e = element_of(*c); e && e->ignore_layout) continue;
    out.push_back(c);
  }
  return out;
}

// What the object's own content asks for, when no LayoutElement says otherwise.
float content_preferred(const GameObject& o, int axis) {
  // Images, texts and groups on one object share its rectangle, so the largest request wins and
  // they are not added up.
  float best = 0;
  for (auto* img : o.get_components<Image>())
    if (img->enabled()) best = std::max(best, axis ? img->preferred_height() : img->preferred_width());
  for (auto* t : o.get_components<Text>())
    if (t->enabled()) best = std::max(best, axis ? t->preferred_height() : t->preferred_width());
  if (const VerticalLayoutGroup* g = group_of(o)) {
    auto kids = laid_out_children(o);
    float sum = 0;
    for (GameObject* c : kids) {
      float p = layout_preferred_size(*c, axis);
      // Stacked children add their heights, while the widest alone decides the width. Heights 30
      // and 50 with spacing 10 and padding 5 above and below ask for 100.
      sum = axis ? sum + p : std::max(sum, p);
    }
    // The empty check matters because size() - 1 would wrap round to a huge unsigned number.
    if (axis && !kids.empty()) sum += g->spacing * static_cast<float>(kids.size() - 1);
    sum += axis ? g->padding_top + g->padding_bottom : g->padding_left + g->padding_right;
    best = std::max(best, sum);
  }
  if (const GridLayoutGroup* g = grid_of(o)) {
    size_t n = laid_out_children(o).size();
    size_t columns = static_cast<size_t>(g->columns());
    // The division below relies on columns() being at least 1. Seven children in three columns
    // make three rows; two children ask for the width of two cells only. Without a fixed count the
    // columns come from the current width, so the preferred width depends on it too.
    size_t count = axis ? (n + columns - 1) / columns : std::min(n, columns);
    float cell = axis ? g->cell_size.y : g->cell_size.x;
    float gap = axis ? g->spacing.y : g->spacing.x;
    float sum = count ? cell * static_cast<float>(count) + gap * static_cast<float>(count - 1) : 0;
    sum += axis ? g->padding_top + g->padding_bottom : g->padding_left + g->padding_right;
    best = std::max(best, sum);
  }
  return best;
}
}  // namespace

float layout_min_size(const GameObject& o, int axis) {
  const LayoutElement* e = element_of(o);
  float v = e ? (axis ? e->min_height : e->min_width) : -1;
  // No element and an unset value both mean no minimum.
  return v >= 0 ? v : 0;
}

float layout_preferred_size(const GameObject& o, int axis) {
  const LayoutElement* e = element_of(o);
  float v = e ? (axis ? e->preferred_height : e->preferred_width) : -1;
  // An explicit 0 counts as set and replaces the content's request; the minimum still applies
  // afterwards.
  float p = v >= 0 ? v : content_preferred(o, axis);
  return std::max(p, layout_min_size(o, axis));
}

float layout_flexible_size(const GameObject& o, int axis) {
  const LayoutElement* e = element_of(o);
  float v = e ? (axis ? e->flexible_height : e->flexible_width) : -1;
  // The result is a weight for sharing spare room, not a length; 0 takes no share.
  return v >= 0 ? v : 0;
}

void VerticalLayoutGroup::rebuild() {
  GameObject& self = game_object();
  Rect inner = ensure_rect_transform(self).rect();
  // The y axis points up, so the bottom padding moves the origin and the top padding only shortens
  // the height.
  inner = {inner.x + padding_left, inner.y + padding_bottom, inner.width - padding_left - padding_right,
           inner.height - padding_top - padding_bottom};
  auto kids = laid_out_children(self);
  if (kids.empty()) return;

  const size_t n = kids.size();
  std::vector<float> heights(n), mins(n), flex(n);
  float total_min = 0, total_pref = 0, total_flex = 0;
  for (size_t i = 0; i < n; ++i) {
    auto* rt = kids[i]->get_component<RectTransform>();
    if (child_control_height) {
      mins[i] = layout_min_size(*kids[i], 1);
      heights[i] = layout_preferred_size(*kids[i], 1);
      flex[i] = layout_flexible_size(*kids[i], 1);
      // Forced expansion gives each child a weight of at least 1, so a larger weight of its own
      // still earns a larger share.
      if (child_force_expand_height) flex[i] = std::max(flex[i], 1.f);
    } else {
      // Uncontrolled heights are read from the rectangles as they are, and the sharing step below
      // leaves them alone.
      heights[i] = mins[i] = rt->size().y;
    }
    total_min += mins[i];
    total_pref += heights[i];
    total_flex += flex[i];
  }
  const float gaps = spacing * static_cast<float>(n - 1);
  const float room = inner.height - gaps;
  if (child_control_height) {
    // Requiring the preferred total to exceed the minimum total keeps the divisor below from being
    // zero.
    if (room < total_pref && total_pref > total_min) {
      // Short of room: every child gives up the same share of what lies between its minimum and preferred size.
      float t = std::clamp((room - total_min) / (total_pref - total_min), 0.f, 1.f);
      // With minimums 20 and 20, preferred heights 60 and 100 and room for 100, t is 0.5 and the
      // heights become 40 and 60. With less room than the minimums t stays 0, and the children run
      // past the bottom.
      for (size_t i = 0; i < n; ++i) heights[i] = std::lerp(mins[i], heights[i], t);
    } else if (room > total_pref && total_flex > 0) {
      // Preferred heights 60 and 100 in a room of 200 leave 40 spare; weights 1 and 3 turn them
      // into 70 and 130.
      for (size_t i = 0; i < n; ++i) heights[i] += (room - total_pref) * flex[i] / total_flex;
    }
  }
  // Summed afresh because sharing may have changed the heights.
  float used = gaps;
  for (float h : heights) used += h;

  // The value 5, for example, gives column 2 and row 1: right, middle.
  const int column = static_cast<int>(child_alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(child_alignment) / 3;     // 0 upper, 1 middle, 2 lower
  float top = inner.y + inner.height;
  // The row takes none, half or all of the spare height off the top. Content taller than the
  // padded area starts at its top whatever the alignment.
  if (used < inner.height) top -= (inner.height - used) * 0.5f * static_cast<float>(row);
  for (size_t i = 0; i < n; ++i) {
    auto* rt = kids[i]->get_component<RectTransform>();
    float w = child_control_width ? inner.width : rt->size().x;
    float left = inner.x + (inner.width - w) * 0.5f * static_cast<float>(column);
    // Anchored at the parent's lower-left corner, so positions are plain offsets in the parent's rectangle.
    Rect parent = ensure_rect_transform(self).rect();
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->size_delta = {w, heights[i]};
    // The anchored position is that of the pivot, not of the corner, so the pivot's share of the
    // size is added. A left edge 10 inside the parent, width 80 and pivot 0.5 give x = 50.
    rt->anchored_position = {left - parent.x + rt->pivot.x * w, top - heights[i] - parent.y + rt->pivot.y * heights[i]};
    top -= heights[i] + spacing;
  }
}

int GridLayoutGroup::columns() const {
  if (constraint_count > 0) return constraint_count;
  float inner = ensure_rect_transform(game_object()).rect().width - padding_left - padding_right;
  // N columns need only N - 1 gaps, so one gap is added to the width before dividing. An inner
  // width of 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small lower bound keeps
  // the divisor above zero.
  int fit = static_cast<int>((inner + spacing.x) / std::max(cell_size.x + spacing.x, 1e-3f));
  // A grid narrower than one cell still gets one column, which the divisions by this count rely
  // on.
  return std::max(fit, 1);
}

void GridLayoutGroup::rebuild() {
  GameObject& self = game_object();
  Rect parent = ensure_rect_transform(self).rect();
  const int per_row = columns();
  int i = 0;
  for (GameObject* c : laid_out_children(self)) {
    auto* rt = c->get_component<RectTransform>();
    // Cells fill from the upper left, row by row: with three columns, child 4 goes to column 1,
    // row 1.
    int column = i % per_row, row = i / per_row;
    float left = parent.x + padding_left + static_cast<float>(column) * (cell_size.x + spacing.x);
    float top = parent.y + parent.height - padding_top - static_cast<float>(row) * (cell_size.y + spacing.y);
    rt->anchor_min = rt->anchor_max = {0, 0};
    // Each child takes the cell's size, whatever its own LayoutElement asks for.
    rt->size_delta = cell_size;
    rt->anchored_position = {left - parent.x + rt->pivot.x * cell_size.x,
                             top - cell_size.y - parent.y + rt->pivot.y * cell_size.y};
    ++i;
  }
}

void ContentSizeFitter::fit() {
  RectTransform& rt = ensure_rect_transform(game_object());
  Vec2 size = rt.size();
  auto wanted = [this](FitMode mode, int axis, float now) {
    if (mode == FitMode::MinSize) return layout_min_size(game_object(), axis);
    if (mode == FitMode::PreferredSize) return layout_preferred_size(game_object(), axis);
    return now;
  };
  // Both axes are measured against the rectangle as it stands, before either is changed.
  Vec2 fitted{wanted(horizontal_fit, 0, size.x), wanted(vertical_fit, 1, size.y)};
  if (fitted.x != size.x || fitted.y != size.y) rt.set_size(fitted);
}

namespace {
// Parents must come before children, since a child's groups read the rectangle its parent has just
// assigned. Where an object has both kinds of group, the vertical one runs last and its placement
// stands.
void rebuild_tree(GameObject& o) {
  // The element takes its size first, then lays its children out inside it.
  for (auto* f : o.get_components<ContentSizeFitter>())
    if (f->enabled()) f->fit();
  for (auto* g : o.get_components<GridLayoutGroup>())
    if (g->enabled()) g->rebuild();
  for (auto* g : o.get_components<VerticalLayoutGroup>())
    if (g->enabled()) g->rebuild();
  // The walk enters every child, including inactive ones and those that ignore layout, so groups
  // nested in them are laid out too.
  for (size_t i = 0; i < o.child_count(); ++i) rebuild_tree(*o.child(i));
}
}  // namespace

// Work starts at this element and goes down; its ancestors are not measured again.
void LayoutRebuilder::force_rebuild_layout_immediate(RectTransform& rect) { rebuild_tree(rect.game_object()); }

void CoverParent::reflect(Reflect<CoverParent>& r) { r.name("CoverParent").field("size", &CoverParent::size); }

void CoverParent::update() {
  GameObject* parent = game_object().parent();
  if (!parent || size.x <= 0 || size.y <= 0) return;
  const Vec2 room = frame_of(*parent).local.size();
  // The larger ratio covers the parent on both axes and lets the other overhang. A size of 200 by
  // 100 in a room of 400 by 300 scales by 3 to 600 by 300.
  const float scale = std::max(room.x / size.x, room.y / size.y);
  RectTransform& rt = ensure_rect_transform(game_object());
  // Centred anchors and pivot split the overhang evenly between opposite sides.
  rt.anchor_min = rt.anchor_max = rt.pivot = {0.5f, 0.5f};
  rt.anchored_position = {0, 0};
  rt.size_delta = {size.x * scale, size.y * scale};
}

void Canvas::force_update_canvases() {
  // Starting from the roots is enough, as the walk reaches canvases nested below them.
  for (Canvas* c : root_canvases()) rebuild_tree(c->game_object());
}

}  // namespace cadence
