// The engine's seedable random numbers: xoshiro128** seeded through splitmix64, written out
// here so that one seed gives the same rolls on every compiler and platform.
#pragma once

#include <array>
#include <cstdint>

namespace cadence {

// A small, fast generator for game rolls (not for secrets). Copying it copies its position.
class Random {
 public:
  // The generator's whole position; never all zero.
  using State = std::array<std::uint32_t, 4>;

  // Starts from `seed`, as seed() does.
  explicit Random(std::uint32_t seed = 0) { this->seed(seed); }

  // Restarts the sequence belonging to `seed`.
  void seed(std::uint32_t seed);
  // The next raw 32 bits.
  std::uint32_t next_u32();
  // A whole number from min up to but not including max, every one equally likely; min when
  // max <= min.
  int range(int min, int max);
  // A decimal from min to max, both ends included (the order of the two does not matter).
  float range(float min, float max);
  // A decimal from 0 to 1, both ends included.
  float value();

  // The current position, to save and resume a sequence.
  State state() const { return s_; }
  // Resumes from a saved position; refuses (returns false, keeps its position) an all-zero
  // state, from which the generator would only ever give zeros.
  bool set_state(const State& state);

 private:
  State s_{};
};

}  // namespace cadence
