#include "engine/random.h"

#include <algorithm>
#include <cmath>

namespace cadence {

namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::seed(std::uint32_t seed) {
  // splitmix64 spreads even neighbouring seeds over the whole state, as xoshiro needs.
  std::uint64_t x = seed;
  std::uint64_t a = splitmix64(x), b = splitmix64(x);
  s_ = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
        static_cast<std::uint32_t>(b >> 32)};
  if (s_ == State{}) s_[0] = 1;  // cannot happen for splitmix64 output, kept as a guard
}

bool Random::set_state(const State& state) {
  if (state == State{}) return false;
  s_ = state;
  return true;
}

std::uint32_t Random::next_u32() {
  const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  // Lemire's multiply-and-reject: no modulo bias, and it rarely needs a second draw.
  std::uint64_t m = static_cast<std::uint64_t>(next_u32()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(next_u32()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float Random::value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 lets both 0 and 1 come up.
  return static_cast<float>(next_u32() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) {
  if (std::isnan(min) || std::isnan(max)) return min;
  const float t = value();
  const float lo = std::min(min, max), hi = std::max(min, max);
  if (t == 0.f) return min;
  if (t == 1.f) return max;
  // Rounding in the blend can step just past an end; keep the result inside.
  return std::clamp(min + (max - min) * t, lo, hi);
}

}  // namespace cadence
