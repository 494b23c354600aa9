/*
 * Turns a clamped time fraction into eased progress with one closed formula per curve, keeping no
 * state, so any moment can be evaluated again and gives the same value.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cadence {

float evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return 0.5f * (1 - std::cos(t * pi));
    case Ease::OutBack: {
      // Overshoots by about 10 % before settling.
      constexpr float s = 1.70158f;
      float u = t - 1;
      // At t = 0, u is -1 and the bracket is -(s + 1) + s = -1, giving 0; at t = 1, u is 0, giving
      // 1.
      return 1 + u * u * ((s + 1) * u + s);
    }
  }
  return t;
}

}  // namespace cadence
