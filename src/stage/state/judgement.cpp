/*
 * Publishes the scene's stage state through one shared instance and raises its flags for a limited
 * time.
 */
#include "stage/state/judgement.h"

namespace cadence::stage {

void Judgement::reflect(Reflect<Judgement>& r) { r.name("Judgement").order(-100); }

void Judgement::awake() { instance.claim(*this, SecondInstance::DestroyNow); }

Routine pulse(StageFlag flag) {
  Ref<Judgement> state = Judgement::instance.ref();
  if (!state) co_return;
  (*state).*flag = true;
  co_await end_of_frame();
  // The stage can be destroyed during the wait, so the reference is resolved again before the
  // write.
  if (Judgement* j = state.get()) j->*flag = false;
}

Routine hold_real_seconds(StageFlag flag, double seconds) {
  Ref<Judgement> state = Judgement::instance.ref();
  if (!state) co_return;
  (*state).*flag = true;
  co_await wait_real_seconds(seconds);
  if (Judgement* j = state.get()) j->*flag = false;
}

}  // namespace cadence::stage
