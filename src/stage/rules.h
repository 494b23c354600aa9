// The stage's scoring rules as plain functions: the hit-window bands, the finale height verdicts, the rank and the
// shown percentage. The components apply them; tests and tools can ask them directly.
#pragma once

#include <optional>
#include <string>

#include "stage/state/judgement.h"

namespace cadence::stage {

enum class Verdict { Cool, Good, Bad };

// The verdict for an obstacle judged at world x, with the hit windows widened by `bonus` on each side:
// Cool in [-4.8 - b, -3.8 + b]; Good in (-6 - b, -4.8 - b) and (-3.8 + b, -3 + b); Bad anywhere else.
Verdict judge_band(float x, float bonus);
// Points, combo step and log line of a verdict.
int verdict_points(Verdict v);
const char* verdict_log(Verdict v);

// The finale's height verdict for h = the player's height + 2.5; none for h at or below -1 or from 16.5 up.
struct CameraVerdict {
  StageFlag flag;
  const char* log;
  int points;
};
std::optional<CameraVerdict> camera_verdict(float h);
// Every finale verdict flag, in the order the photo tests them.
inline constexpr StageFlag camera_flags[] = {
    &Judgement::CameraPerpect, &Judgement::CameraLittleUp,   &Judgement::CameraUp,     &Judgement::CameraTooUp,
    &Judgement::CameraLittleDown, &Judgement::CameraDown, &Judgement::CameraTooDown, &Judgement::CameraFail};

// The rank mark for a score percentage: 0 (S) to 6 (F); -1 when the percentage is not a number.
int rank_index(float percentage);
// "S" ... "F", or "" for -1.
const char* rank_name(int index);
// The percentage rounded to one decimal, halves to even, as the result screen computes it.
float round_rate(float percentage);
// The rate as the result screen shows it: up to seven significant digits, no trailing zeros ("7.2", "95").
std::string rate_text(float rate);

}  // namespace cadence::stage
