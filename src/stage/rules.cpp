/*
 * Turns positions, heights and percentages into verdicts, points, ranks and display text by
 * comparing them with fixed bounds. The functions keep no state between calls. The result screen
 * ranks the raw percentage with rank_index, and passes it through round_rate and then rate_text
 * for display.
 */
#include "stage/rules.h"

#include <cfenv>
#include <cmath>

#include <fmt/format.h>

namespace cadence::stage {

// With b = 0.5, Cool is [-5.3, -3.3] and Good reaches out to -6.5 and -2.5, both excluded. The
// bonus moves the inner and outer bounds alike, so Cool widens while each Good band keeps its
// width.
Verdict judge_band(float x, float b) {
  if (x >= -4.8f - b && x <= -3.8f + b) return Verdict::Cool;
  if (x > -6.f - b && x < -4.8f - b) return Verdict::Good;
  if (x > -3.8f + b && x < -3.f + b) return Verdict::Good;
  return Verdict::Bad;
}

int verdict_points(Verdict v) { return v == Verdict::Cool ? 100 : v == Verdict::Good ? 50 : 10; }

const char* verdict_log(Verdict v) {
  return v == Verdict::Cool ? "thiscool" : v == Verdict::Good ? "thisgood" : "thisbad";
}

// A height on a shared bound goes to the band nearer the best one: 4.93 earns 400, 5.4 earns 300.
std::optional<CameraVerdict> camera_verdict(float h) {
  if (h >= 4.5f && h <= 4.93f) return CameraVerdict{&Judgement::CameraPerpect, "CameraPerpect", 400};
  if (h > 4.93f && h <= 5.4f) return CameraVerdict{&Judgement::CameraLittleUp, "CameraLittleUp", 300};
  if (h > 5.4f && h <= 5.9f) return CameraVerdict{&Judgement::CameraUp, "CameraUp", 200};
  if (h > 5.9f && h <= 6.5f) return CameraVerdict{&Judgement::CameraTooUp, "CameraTooUp", 100};
  if (h >= 4.2f && h < 4.5f) return CameraVerdict{&Judgement::CameraLittleDown, "CameraLittleDown", 300};
  if (h >= 3.7f && h < 4.2f) return CameraVerdict{&Judgement::CameraDown, "CameraDown", 200};
  if (h >= 3.f && h < 3.7f) return CameraVerdict{&Judgement::CameraTooDown, "CameraTooDown", 100};
  if (h > -1.f && h < 3.f) return CameraVerdict{&Judgement::CameraFail, "CameraFail", 0};
  // Above 6.5 the flag is still CameraTooUp, but the 100 points drop to 0.
  if (h > 6.5f && h < 16.5f) return CameraVerdict{&Judgement::CameraTooUp, "CameraTooUp", 0};
  return std::nullopt;
}

int rank_index(float p) {
  if (p >= 95) return 0;
  if (p >= 90) return 1;
  if (p >= 80) return 2;
  if (p >= 75) return 3;
  if (p >= 65) return 4;
  if (p >= 60) return 5;
  // Written out rather than left as the fallback, because NaN fails every comparison and must
  // reach the -1.
  if (p < 60) return 6;
  return -1;  // not a number
}

const char* rank_name(int index) {
  static const char* names[] = {"S", "A", "B", "C", "D", "E", "F"};
  return index >= 0 && index < 7 ? names[index] : "";
}

float round_rate(float percentage) {
  // Ties go to the even neighbour: 72.5 tenths is 7.2, 77.5 is 7.8.
  float tenths = percentage * 10.f;
  return static_cast<float>(std::nearbyint(tenths)) * 0.1f;
}

std::string rate_text(float rate) { return fmt::format("{:.7g}", rate); }

}  // namespace cadence::stage
