// The game binary: every command players and tools use.
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"Cadence, a rhythm-action runner"};
  app.require_subcommand(1);
  auto* play = app.add_subcommand("play", "Play the game");
  play->callback([] {});
  CLI11_PARSE(app, argc, argv);
  return 0;
}
