// Small value types of the engine: vectors, colours, rotations.
// World units are metres-like; angles in the API are degrees.
#pragma once

#include <cmath>

namespace cadence {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend bool operator==(Vec3, Vec3) = default;
  // Component-wise product (scales).
  friend Vec3 scaled(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// Positions closer than this (squared distance) count as the same place.
inline bool nearly_equal(Vec3 a, Vec3 b) { return dot(a - b, a - b) < 1e-10f; }
// A step from `from` towards `to` of at most `max_step`, landing exactly on `to` when it is closer than that.
inline Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  Vec3 d = to - from;
  float dist = length(d);
  if (dist <= max_step || dist == 0) return to;
  return from + d / dist * max_step;
}

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(Vec4, Vec4) = default;
};

// RGBA, each component 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

// Colours that differ by less than this (sum of squared component differences) count as equal.
inline bool nearly_equal(Color p, Color q) {
  float dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b, da = p.a - q.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// Unit quaternion rotation.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  // Rotation by Euler angles in degrees, applied Z first, then X, then Y.
  static Quat euler(Vec3 degrees);
  // Euler angles in degrees (each 0..360) of this rotation.
  Vec3 to_euler() const;

  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  friend Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.f;
    return v + t * q.w + cross(u, t);
  }
  Quat inverse() const { return {-x, -y, -z, w}; }
  friend bool operator==(Quat, Quat) = default;
};

}  // namespace cadence
