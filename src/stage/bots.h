// Players for headless runs: they look at the scene as a player would (where the obstacles stand, how high the
// character is) and choose which of C, Z, X to press in the coming frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace cadence::stage {

// A player for a headless run: looks at the scene each frame and picks the keys to tap.
class StageBot {
 public:
  virtual ~StageBot() = default;
  // Fills `keys` (cleared first) with the keys to tap in the frame about to run.
  virtual void plan(Engine& engine, std::vector<Key>& keys) = 0;
};

// "perfect": every action at the centre of the Cool band, every wall and the finale jumped;
// "sloppy": the same aim with seeded timing errors and skipped obstacles; "none": presses nothing.
// Null for an unknown kind.
std::unique_ptr<StageBot> make_bot(std::string_view kind, uint32_t seed);

}  // namespace cadence::stage
