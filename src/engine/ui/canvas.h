// The surfaces user-interface elements live on: Canvas (a screen-space layer scaled from a reference
// resolution), CanvasGroup (fades and switches off touches for a whole subtree) and RectMask2D (clips a subtree).
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/ui/rect_transform.h"

namespace cadence {

// A screen-space layer of user interface. A canvas with no canvas above it is a root: it covers the whole screen
// and its elements are laid out in canvas units, scaled to the screen from the reference resolution. A canvas
// inside another is laid out as an ordinary element of the outer one.
// How a root canvas scales: following the width, the height or a blend of them (match_width_or_height), or
// expanding so the whole reference resolution always stays on the screen (the smaller of the two scales), for
// screens laid out to the edges that must read on 4:3 and on long phones alike.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class Canvas : public Component {
 public:
  static void reflect(Reflect<Canvas>& r);

  // The screen size the layout was made for; zero means elements are measured in screen pixels.
  Vec2 reference_resolution{};
  // Which side of the reference the scale follows: 0 the width, 1 the height, between them a blend.
  float match_width_or_height = 0;
  ScreenMatchMode screen_match_mode = ScreenMatchMode::MatchWidthOrHeight;
  // Root canvases with a higher order are drawn above (and take touches before) lower ones.
  int sort_order = 0;

  // Screen pixels per canvas unit, for the current screen size.
  float scale_factor() const;
  // The canvas's size in canvas units (the screen divided by the scale factor).
  Vec2 size() const;
  // True when no canvas lies above this one.
  bool is_root() const;
  // The frame of a root canvas: the whole screen, in canvas units, from the lower-left corner.
  RectFrame frame() const;
  // The root canvas this object is drawn on (its own or an ancestor's), or null.
  static Canvas* root_of(const GameObject& object);
  // The enabled root canvases, bottom-most first (by sort order, then by the order they were enabled).
  static std::vector<Canvas*> root_canvases();
  // Lays out every layout group of every canvas now, instead of late in the frame.
  static void force_update_canvases();

  void awake() override;
  void on_enable() override;
  void on_disable() override;

 private:
  uint64_t enable_order_ = 0;
};

// Opacity and touch handling for a subtree. Nested groups combine: alpha multiplies, interactable and
// blocks_raycasts must hold in every group up to the first that ignores its parents.
class CanvasGroup : public Component {
 public:
  static void reflect(Reflect<CanvasGroup>& r);

  float alpha() const { return alpha_; }
  void set_alpha(float a);
  // Whether selectables below react to touches.
  bool interactable = true;
  // Whether elements below can be hit by touches at all; off lets touches fall through to what lies beneath.
  bool blocks_raycasts = true;
  // Starts a fresh chain: groups above this one do not count.
  bool ignore_parent_groups = false;

  // The combined state the groups give an object (its own and its ancestors' enabled groups).
  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;
  };
  static State effective(const GameObject& object);
  // This group's own part, for walking a tree top-down: `above` combined with this group.
  State combine(const State& above) const;

  void awake() override;

 private:
  float alpha_ = 1;
};

// Clips the elements below it to its rectangle: outside it they are not drawn and cannot be touched.
class RectMask2D : public Component {
 public:
  static void reflect(Reflect<RectMask2D>& r) { r.name("RectMask2D"); }
  void awake() override;
};

}  // namespace cadence
