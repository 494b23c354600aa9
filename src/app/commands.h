// The `cadence` subcommands: each adds itself to the command line and runs when chosen.
// Options every command shares (data folder, content folder) live in GlobalOptions.
#pragma once

#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/engine.h"

namespace cadence::app {

struct GlobalOptions {
  std::filesystem::path data_dir;     // empty: the default data folder
  std::filesystem::path content_dir;  // empty: the content folder the game was built with
  unsigned seed = 0;                  // 0: seeded from the device
  bool verbose = false;               // every log line on the terminal, not only warnings and errors

  // The engine configuration these options name.
  EngineConfig engine_config() const;
};

// Stops the command with a message on stderr and exit code 1 (CLI11 itself prints nothing for a RuntimeError).
[[noreturn]] void fail(const std::string& message);

void add_demo_command(CLI::App& app, const GlobalOptions& options);
void add_levels_command(CLI::App& app, const GlobalOptions& options);
void add_map_command(CLI::App& app, const GlobalOptions& options);
void add_stage_command(CLI::App& app, const GlobalOptions& options);
// `cadence play` and `cadence shot`: the window, and one frame drawn headless into a PNG.
void add_window_commands(CLI::App& app, const GlobalOptions& options);
// `cadence story ...` and `cadence stories build`.
void add_story_command(CLI::App& app, const GlobalOptions& options);
// `cadence online ...` and the --backend option every command shares.
void add_online_command(CLI::App& app, const GlobalOptions& options);
// `cadence calibrate`: the audio offset from taps on a click track.
void add_calibrate_command(CLI::App& app, const GlobalOptions& options);

}  // namespace cadence::app
