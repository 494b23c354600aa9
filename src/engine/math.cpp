#include "engine/math.h"

#include <algorithm>
#include <numbers>

namespace cadence {

namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.f;

float wrap_degrees(float d) {
  d = std::fmod(d, 360.f);
  if (d < 0) d += 360.f;
  // Values a hair under 360 come from rounding; show them as 0.
  return d > 359.9999f ? 0.f : d;
}
}  // namespace

Quat Quat::euler(Vec3 e) {
  auto axis = [](float deg, Vec3 a) {
    float h = deg * kDeg * 0.5f, s = std::sin(h);
    return Quat{a.x * s, a.y * s, a.z * s, std::cos(h)};
  };
  return axis(e.y, {0, 1, 0}) * axis(e.x, {1, 0, 0}) * axis(e.z, {0, 0, 1});
}

Vec3 Quat::to_euler() const {
  // Inverse of euler(): R = Ry * Rx * Rz. Worked in double: asin near the poles loses
  // most of its precision in float.
  double qx = x, qy = y, qz = z, qw = w;
  double sx = std::clamp(2.0 * (qw * qx - qy * qz), -1.0, 1.0);
  double ex = std::asin(sx), ey, ez;
  if (std::fabs(sx) < 0.999999) {
    ey = std::atan2(2.0 * (qx * qz + qw * qy), 1.0 - 2.0 * (qx * qx + qy * qy));
    ez = std::atan2(2.0 * (qx * qy + qw * qz), 1.0 - 2.0 * (qx * qx + qz * qz));
  } else {  // gimbal lock: x is straight up or down, put all the turn into y
    ex = std::copysign(std::numbers::pi / 2, sx);
    ey = std::atan2(-2.0 * (qx * qz - qw * qy), 1.0 - 2.0 * (qy * qy + qz * qz));
    ez = 0.0;
  }
  auto deg = [](double r) { return wrap_degrees(static_cast<float>(r * 180.0 / std::numbers::pi)); };
  return {deg(ex), deg(ey), deg(ez)};
}

}  // namespace cadence
