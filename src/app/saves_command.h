// `cadence saves`: look into the story save file and repair it, by way of JSON text.
// `dump FILE` prints the saves as JSON; `write FILE` replaces the file with the JSON on stdin.
#pragma once

#include <CLI/CLI.hpp>

namespace cadence::app {

void add_saves_command(CLI::App& app);

}  // namespace cadence::app
