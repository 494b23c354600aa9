#include "stage/state/judgement.h"

namespace cadence::stage {

Ref<Judgement> Judgement::instance;

void Judgement::reflect(Reflect<Judgement>& r) { r.name("Judgement").order(-100); }

void Judgement::awake() {
  Judgement* live = instance.get();
  if (!live) {
    instance = this;
  } else if (live != this) {
    engine().destroy_immediate(game_object());
  }
}

Routine pulse(StageFlag flag) {
  Ref<Judgement> state = Judgement::instance;
  if (!state) co_return;
  (*state).*flag = true;
  co_await end_of_frame();
  if (Judgement* j = state.get()) j->*flag = false;
}

Routine hold_real_seconds(StageFlag flag, double seconds) {
  Ref<Judgement> state = Judgement::instance;
  if (!state) co_return;
  (*state).*flag = true;
  co_await wait_real_seconds(seconds);
  if (Judgement* j = state.get()) j->*flag = false;
}

}  // namespace cadence::stage
