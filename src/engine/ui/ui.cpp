/*
 * Enters the user interface's component types in the one global type registry; a new widget type
 * needs its own line in this list, or this call leaves it out.
 */
#include "engine/ui/ui.h"

namespace cadence {

void register_ui_types() {
  auto& r = TypeRegistry::global();
  r.ensure<RectTransform>();
  r.ensure<Canvas>();
  r.ensure<CanvasGroup>();
  r.ensure<RectMask2D>();
  r.ensure<Image>();
  r.ensure<Text>();
  r.ensure<Button>();
  r.ensure<Toggle>();
  r.ensure<Slider>();
  r.ensure<Dropdown>();
  r.ensure<InputField>();
  r.ensure<ScrollRect>();
  r.ensure<LayoutElement>();
  r.ensure<VerticalLayoutGroup>();
  r.ensure<GridLayoutGroup>();
  r.ensure<ContentSizeFitter>();
  r.ensure<EventSystem>();
  r.ensure<EventTrigger>();
}

}  // namespace cadence
