/*
 * Adds the engine's own component types to one module of the global type registry, with one call
 * per type. It only fills the registry and creates no components. A new engine component type
 * needs its own line here even when a related one is listed, as Collider and BoxCollider each have
 * theirs.
 */
#include "engine/types.h"

#include "engine/animation/animator.h"
#include "engine/animation/scroll_loop.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui.h"

namespace cadence {

void register_engine_types() {
  // The calls below all go through this one module object, so the types share its module name.
  auto m = TypeRegistry::global().module("engine");
  // User interface
  m.add<RectTransform>();
  m.add<Canvas>();
  m.add<CanvasGroup>();
  m.add<RectMask2D>();
  m.add<Graphic>();
  m.add<Image>();
  m.add<Text>();
  m.add<Selectable>();
  m.add<Button>();
  m.add<Toggle>();
  m.add<Slider>();
  m.add<Dropdown>();
  m.add<DropdownItem>();
  m.add<DropdownBlocker>();
  m.add<InputField>();
  m.add<ScrollRect>();
  m.add<LayoutElement>();
  m.add<VerticalLayoutGroup>();
  m.add<GridLayoutGroup>();
  m.add<ContentSizeFitter>();
  m.add<CoverParent>();
  m.add<EventSystem>();
  m.add<EventTrigger>();
  // Drawing, sound, animation
  m.add<Camera>();
  m.add<SpriteRenderer>();
  m.add<AudioSource>();
  m.add<Animator>();
  m.add<ScrollLoop>();
  // Physics
  m.add<Rigidbody>();
  m.add<Collider>();
  m.add<BoxCollider>();
  m.add<Collider2D>();
  m.add<BoxCollider2D>();
}

}  // namespace cadence
