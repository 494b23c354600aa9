// Ease curves for tweens: how a tween's progress (0 to 1 in time) maps to progress in value.
#pragma once

namespace cadence {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  OutBack,
};

// The eased progress at time fraction `t` (clamped to 0..1); every curve starts at 0 and ends at 1.
float evaluate(Ease ease, float t);

}  // namespace cadence
