// Everything of the user interface in one include, and the registration that lets scene files name its types.
#pragma once

#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/value_event.h"

namespace cadence {

// Registers the user-interface component types by name (the engine does this when it starts).
void register_ui_types();

}  // namespace cadence
