// `cadence demo`: opens the engine demo's scene and runs it until it quits.
#include <iostream>

#include "app/commands.h"
#include "app/game_log.h"
#include "app/demo.h"
#include "engine/driver.h"
#include "engine/input_script.h"

namespace cadence::app {

void add_demo_command(CLI::App& app, const GlobalOptions& options) {
  // Shared ownership, because the callback runs during parsing, after this function has returned,
  // and CLI11 keeps references to these fields until then. `options` is captured by reference, so
  // the caller's object must live that long too.
  struct PlayOptions {
    std::filesystem::path script;
    // 36,000 frames, ten minutes at 60 per second.
    int frames = 60 * 60 * 10;
    bool realtime = false;
  };
  auto play_options = std::make_shared<PlayOptions>();
  auto* play = app.add_subcommand("demo", "The engine demo: a metronome and a bouncing marker, headless");
  play->add_option("--input", play_options->script, "Scripted input: one \"<frame> press|release|tap KEY\" per line")
      ->check(CLI::ExistingFile);
  play->add_option("--frames", play_options->frames, "Stop after this many frames at 60 per second")
      ->check(CLI::PositiveNumber);
  play->add_flag("--realtime", play_options->realtime, "Step the game on the wall clock instead");
  play->callback([&options, play_options] {
    InputScript script;
    if (!play_options->script.empty()) {
      try {
        script = InputScript::load(play_options->script);
      } catch (const std::exception& e) {
        fail(e.what());
      }
    }
    Engine engine(options.engine_config());
    GameLog log(engine.log(), engine.config().data_dir, options.verbose);
    // The demo is the build list's scene "Demo" (the stage comes first, for `cadence play`).
    int index = engine.scenes().build_index_of("Demo");
    // A negative index means the scene is not listed. fail() never returns, so the index is valid
    // when build_file uses it below.
    if (index < 0) fail("the build list names no scene \"Demo\"");
    std::string error;
    if (!engine.scenes().open(engine.config().content_dir / engine.scenes().build_file(index), LoadMode::Single, &error))
      fail(error);
    if (play_options->realtime) {
      // This driver takes seconds, not frames: --frames 90 becomes 1.5 seconds.
      RealtimeDriver(engine).run(play_options->frames / 60.0);
    } else {
      HeadlessDriver(engine, &script).run(play_options->frames);
    }
  });
}

}  // namespace cadence::app
