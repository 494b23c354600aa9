// The base of everything a canvas draws (images, texts): a colour, and whether touches can hit it.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/ui/rect_transform.h"

namespace cadence {

class Graphic : public Component {
 public:
  static void reflect(Reflect<Graphic>& r);

  Color color{};
  // Laid over `color` when drawn, by the widget this graphic shows (pressed, highlighted, disabled); not scene
  // data, so code that sets `color` and code that reads it never see a widget's state.
  Color state_tint{};
  // Whether touches on this element's rectangle hit it (and so stop at it).
  bool raycast_target = true;

  void set_alpha(float a) { color.a = a; }
  // The element's rectangle (made when missing).
  RectTransform& rect_transform() const { return ensure_rect_transform(game_object()); }
  // The opacity the front-end draws with: the colour's alpha times the canvas groups' alpha.
  float shown_alpha() const;

  void awake() override { ensure_rect_transform(game_object()); }

 protected:
  Graphic() = default;
};

}  // namespace cadence
