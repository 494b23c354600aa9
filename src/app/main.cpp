// The game binary: every command players and tools use.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/commands.h"
#include "app/embedded_backend.h"
#include "app/game_types.h"
#include "app/saves_command.h"
#include "online/network.h"

namespace cadence::app {

// An empty content_dir falls back to the folder built in as CADENCE_CONTENT_DIR. The seed is
// passed on unchanged, so a 0 is still visible to commands that swap in a seed of their own when
// none was given.
EngineConfig GlobalOptions::engine_config() const {
  return EngineConfig{content_dir.empty() ? std::filesystem::path(CADENCE_CONTENT_DIR) : content_dir,
                      resolve_data_dir(data_dir), seed};
}

// Throws instead of exiting, so an Engine or GameLog on the caller's stack is still destroyed on
// the way out. CLI11_PARSE in main catches the error and returns its code, 1, without printing
// anything more.
void fail(const std::string& message) {
  std::cerr << "cadence: " << message << "\n";
  throw CLI::RuntimeError(1);
}

}  // namespace cadence::app

int main(int argc, char** argv) {
  using namespace cadence::app;
  register_game_types();
  cadence::online::Network::set_backend_provider(&EmbeddedBackendProvider::shared());
  CLI::App app{"Cadence, a rhythm-action runner"};
  app.require_subcommand(1);
  // The command callbacks keep a reference to this object, so it must live until parsing is over.
  GlobalOptions options;
  app.add_option("--data-dir", options.data_dir,
                 "Where the game keeps the player's data (default: $CADENCE_DATA_DIR, else "
                 "$XDG_DATA_HOME/cadence, else ~/.local/share/cadence)");
  app.add_option("--content", options.content_dir, "The game's content folder")->check(CLI::ExistingDirectory);
  app.add_option("--seed", options.seed, "Seed for the game's random numbers (0: from the device)");
  app.add_flag("--verbose", options.verbose,
               "Show every log line on the terminal (otherwise the commands that run the game show warnings and "
               "errors, and keep every line in cadence.log in the data folder)");
  add_demo_command(app, options);
  add_levels_command(app, options);
  add_map_command(app, options);
  add_stage_command(app, options);
  add_window_commands(app, options);
  add_story_command(app, options);
  add_online_command(app, options);
  add_calibrate_command(app, options);
  add_saves_command(app);
  // The chosen command runs inside this macro, once the global options have been read. A CLI11
  // error returns from main here with its own exit code.
  CLI11_PARSE(app, argc, argv);
  return 0;
}
