/*
 * Names a drawn element's scene fields and combines its alpha with its canvas groups' on each
 * call, storing nothing.
 */
#include "engine/ui/graphic.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"

namespace cadence {

void Graphic::reflect(Reflect<Graphic>& r) {
  r.name("Graphic").field("color", &Graphic::color).field("raycast_target", &Graphic::raycast_target);
}

float Graphic::shown_alpha() const { return color.a * CanvasGroup::effective(game_object()).alpha; }

}  // namespace cadence
