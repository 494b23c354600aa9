// Where a command's log lines go: every line to cadence.log in the data folder, and only warnings and errors to
// the terminal unless the player asked for everything (--verbose).
#pragma once

#include <filesystem>
#include <fstream>

#include "engine/log.h"

namespace cadence::app {

// Routes one engine's log for as long as it lives.
class GameLog {
 public:
  GameLog(Log& log, const std::filesystem::path& data_dir, bool verbose);
  ~GameLog();
  GameLog(const GameLog&) = delete;
  GameLog& operator=(const GameLog&) = delete;

 private:
  Log& log_;
  std::ofstream file_;
  int sink_ = 0;
};

}  // namespace cadence::app
