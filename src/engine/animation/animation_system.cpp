/*
 * Keeps an unordered array of pointers to the registered animators and hands them their time step
 * on advance(); an animator's slot_ is its index there, or -1 while it is unregistered.
 */
#include "engine/animation/animation_system.h"

#include "engine/animation/animator.h"
#include "engine/engine.h"

namespace cadence {

AnimationSystem::AnimationSystem(Engine&) {}

void AnimationSystem::add(Animator& a) {
  if (a.slot_ >= 0) return;
  a.slot_ = static_cast<int32_t>(animators_.size());
  animators_.push_back(&a);
}

void AnimationSystem::remove(Animator& a) {
  if (a.slot_ < 0) return;
  const auto slot = static_cast<size_t>(a.slot_);
  // The last entry fills the gap, so nothing else has to move. `a` may itself be that entry, which
  // is why its slot_ is set to -1 last.
  animators_[slot] = animators_.back();
  animators_[slot]->slot_ = static_cast<int32_t>(slot);
  animators_.pop_back();
  a.slot_ = -1;
}

void AnimationSystem::advance(float scaled, float real) {
  // By handle: a behaviour may destroy, disable or create animators while the pass runs.
  pass_.clear();
  for (Animator* a : animators_) pass_.push_back(a->handle());
  for (Handle h : pass_) {
    auto* a = static_cast<Animator*>(object_table::find(h));
    if (!a || !a->is_active_and_enabled()) continue;
    a->advance(a->update_mode == AnimatorUpdateMode::UnscaledTime ? real : scaled);
  }
}

}  // namespace cadence
