// Reading and writing what the player owns in the live record: the nine characters' flags and the skin list,
// whose entry 5 × (c − 1) + k is palette k of character c.
#pragma once

#include <string>

#include "engine/game_object.h"
#include "player/user_data.h"

namespace cadence::shop {

// The flag of character `n` (1 to 9) in `record`; null for any other number.
bool* character_flag(player::UserData& record, int n);
// Whether character `n` (1 to 9) is owned in the live record; false for any other number.
bool character_owned(int n);

// The record's skin list read with its gaps in view: a record made before the skin table arrived has a short or
// empty list, and a missing entry reads as not owned. Each holder warns once, naming itself, however often it asks.
class SkinOwnership {
 public:
  bool owned(int position, const GameObject& who);

 private:
  bool warned_ = false;
};

// The skin list position of palette `palette` (0 to 4) of character `character` (1 to 9).
constexpr int skin_position(int character, int palette) {
  return player::kPalettesPerCharacter * (character - 1) + palette;
}

}  // namespace cadence::shop
