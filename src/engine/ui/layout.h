// Automatic layout: LayoutElement (the sizes an element asks for), VerticalLayoutGroup (stacks its children top to
// bottom), GridLayoutGroup (cells in rows), ContentSizeFitter (an element sized to its content, so lists grow
// inside scroll views) and LayoutRebuilder (lays a subtree out at once instead of late in the frame).
#pragma once

#include "engine/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace cadence {

// Sizes an element asks its layout group for; -1 leaves a size to the element's own content (its image or text).
class LayoutElement : public Component {
 public:
  static void reflect(Reflect<LayoutElement>& r);
  // Left out of its group's layout altogether.
  bool ignore_layout = false;
  float min_width = -1, min_height = -1;
  float preferred_width = -1, preferred_height = -1;
  // Share of the spare room it takes (relative to the others).
  float flexible_width = -1, flexible_height = -1;
};

// Stacks the active children from the top, with padding and spacing. Lays out every frame after the frame's own
// changes (late), or at once through LayoutRebuilder.
class VerticalLayoutGroup : public Component {
 public:
  static void reflect(Reflect<VerticalLayoutGroup>& r);

  float padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
  float spacing = 0;
  // Where children sit when they leave room (across, and along when nothing takes the spare height).
  TextAnchor child_alignment = TextAnchor::UpperLeft;
  // Sets the children's widths (to the full inner width) / heights (to their minimum, preferred and flexible).
  bool child_control_width = true;
  bool child_control_height = true;
  // Children share spare height even without a flexible size of their own.
  bool child_force_expand_height = false;

  // Places the children now.
  void rebuild();
  void awake() override { ensure_rect_transform(game_object()); }
  void late_update() override { rebuild(); }
};

// Places the active children in cells of one size, row by row from the upper-left corner: as many per row as fit
// the width, or exactly `constraint_count` when it is above 0.
class GridLayoutGroup : public Component {
 public:
  static void reflect(Reflect<GridLayoutGroup>& r);

  float padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
  Vec2 cell_size{100, 100};
  Vec2 spacing{};
  int constraint_count = 0;

  // Cells per row for the current width.
  int columns() const;
  void rebuild();
  void awake() override { ensure_rect_transform(game_object()); }
  void late_update() override { rebuild(); }
};

// Keeps its rectangle at the shape of `size` (a full-screen picture's own, 1920 × 1080) while covering its parent,
// centred: a background fills a 4:3 screen or a long phone screen, cropped at the edges, never stretched out of
// shape and never leaving bands.
class CoverParent : public Component {
 public:
  static void reflect(Reflect<CoverParent>& r);
  Vec2 size{1920, 1080};
  void start() override { update(); }
  void update() override;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own rectangle to what its content asks for (its text, image or layout group), along the axes asked.
// It grows from its pivot: a list pinned at its top (pivot y 1) grows downwards.
class ContentSizeFitter : public Component {
 public:
  static void reflect(Reflect<ContentSizeFitter>& r);
  FitMode horizontal_fit = FitMode::Unconstrained;
  FitMode vertical_fit = FitMode::Unconstrained;

  void fit();
  void awake() override { ensure_rect_transform(game_object()); }
  void late_update() override { fit(); }
};

// The sizes an object asks a layout for along one axis (0: width, 1: height), from its LayoutElement, else its
// image, text or own layout group.
float layout_min_size(const GameObject& object, int axis);
float layout_preferred_size(const GameObject& object, int axis);
float layout_flexible_size(const GameObject& object, int axis);

class LayoutRebuilder {
 public:
  // Lays out the groups in `rect`'s subtree now, outer groups before the ones inside them.
  static void force_rebuild_layout_immediate(RectTransform& rect);
};

}  // namespace cadence
