#include "app/game_log.h"

#include <cstdio>

namespace cadence::app {

GameLog::GameLog(Log& log, const std::filesystem::path& data_dir, bool verbose) : log_(log) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  // A folder that cannot be written loses the file, not the warnings: those still reach the terminal.
  file_.open(data_dir / "cadence.log", std::ios::trunc);
  log_.set_stderr_silenced(true);
  sink_ = log_.add_sink([this, verbose](const LogEntry& e) {
    std::string line = format_log_line(e);
    if (file_) file_ << line << std::flush;
    if (verbose || e.level != LogLevel::Info) std::fwrite(line.data(), 1, line.size(), stderr);
  });
}

GameLog::~GameLog() {
  log_.remove_sink(sink_);
  log_.set_stderr_silenced(false);
}

}  // namespace cadence::app
