// The whole game headless: starts at build index 0 and runs every scene the flow reaches on the 60 fps clock with
// scripted input, a bot for the stages and one for the stories, and prints each scene load, each button press that
// ran and, traced, every log line.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/engine.h"
#include "engine/input_script.h"

namespace cadence::app {

struct FlowOptions {
  InputScript input;
  bool trace = false;      // print every log line as well
  int max_frames = -1;     // stop after this many frames; below 0: when the script ends
  // Who plays the stages ("perfect", "sloppy" or "none"); any but "none" also advances story lines once shown
  // and takes the first answer of a choice.
  std::string bot = "perfect";
  uint32_t seed = 1;       // the sloppy bot's mistakes
  // Real seconds to wait before a frame for backend answers still on their way; answers then land in the same
  // frame however fast the network is.
  double network_wait_seconds = 20;
};

// How the run ended.
struct FlowResult {
  int frames = 0;
  bool quit = false;      // the game (or the script) quit
  std::string error;      // why the run could not start
};

// Runs the flow in `engine` (freshly made on the game's content), writing one line per event to `out`:
// "<frame> scene <index> <name>", "<frame> click <object path>", and with trace "<frame> log [level] text".
FlowResult run_flow(Engine& engine, const FlowOptions& options, std::ostream& out);

}  // namespace cadence::app
