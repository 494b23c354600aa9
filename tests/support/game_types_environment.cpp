// Every game test binary knows every module's component types before its first test, as the game binary does.
#include <gtest/gtest.h>

#include "app/game_types.h"

namespace {

class GameTypes : public ::testing::Environment {
 public:
  void SetUp() override { cadence::app::register_game_types(); }
};

[[maybe_unused]] ::testing::Environment* const game_types = ::testing::AddGlobalTestEnvironment(new GameTypes);

}  // namespace
