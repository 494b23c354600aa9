// How the 3D and 2D worlds tell an object's components about one contact: each active, enabled component of the
// collider's object in turn, with both colliders re-checked before every call, since a callback may destroy
// either of them or the components still to be told.
#pragma once

#include <exception>
#include <vector>

#include "engine/engine.h"

namespace cadence {

// Calls `call(component, other)` on the components of the object carrying collider `self` (of type `C`), `other`
// being the collider it met, for as long as both exist. `what` names the callback when one throws (the frame goes
// on). `buffer` is the world's own list, reused from call to call so delivering allocates nothing once it has
// grown; a callback that delivers again stacks its list above this one.
template <class C, class F>
void tell_contact(Engine& engine, std::vector<Handle>& buffer, Handle self, Handle other, const char* what,
                  F&& call) {
  auto* me = static_cast<C*>(object_table::find(self));
  if (!me || !object_table::find(other)) return;
  const size_t first = buffer.size();
  for (const auto& c : me->game_object().components()) buffer.push_back(c->handle());
  const size_t end = buffer.size();
  for (size_t i = first; i < end; ++i) {  // by index: a nested delivery may grow the buffer
    auto* c = static_cast<Component*>(object_table::find(buffer[i]));
    auto* o = static_cast<C*>(object_table::find(other));
    if (!object_table::find(self) || !o) break;
    if (!c || !c->is_active_and_enabled()) continue;
    try {
      call(*c, *o);
    } catch (const std::exception& e) {
      engine.report(e, *c, what);
    }
  }
  buffer.resize(first);
}

}  // namespace cadence
