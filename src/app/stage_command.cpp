// `cadence stage`: plays one stage headless with a bot or a recorded input and prints what the result screen shows.
#include <iostream>

#include "app/commands.h"
#include "app/game_log.h"
#include "formats/atomic_file.h"
#include "online/sign_in.h"
#include "stage/runner.h"

namespace cadence::app {

namespace {

struct StageOptions {
  stage::RunOptions run;
  std::filesystem::path record, replay;
  bool json = false;
  bool online = false;
};

int play_stage(const GlobalOptions& options, const StageOptions& s) {
  stage::RunOptions run = s.run;
  if (!s.replay.empty()) {
    try {
      run.replay = InputScript::load(s.replay);
    } catch (const std::exception& e) {
      std::cerr << "cadence: " << e.what() << "\n";
      return 1;
    }
  }
  EngineConfig config = options.engine_config();
  if (config.random_seed == 0) config.random_seed = run.seed;
  Engine engine(config);
  GameLog log(engine.log(), engine.config().data_dir, options.verbose);
  if (s.online) {
    // Signed in on frames of no length: the stage's clock has not started, so the run (a replay in particular)
    // plays exactly as it does offline. Offline the game still plays; the song end's save and upload then fail
    // quietly.
    std::string why;
    run.record_saved = online::sign_in_and_wait(engine, &why, 15, 0);
    if (!run.record_saved) std::cerr << "cadence: not signed in (" << why << "); playing offline\n";
  }
  stage::RunResult result = stage::run_stage(engine, run);
  // The song end's save and score upload are on their way; let them land before the engine goes.
  if (s.online) online::settle_requests(engine);
  if (!result.error.empty()) {
    std::cerr << "cadence: " << result.error << "\n";
    return 2;
  }
  if (s.json)
    std::cout << result.to_json().dump(2) << "\n";
  else
    std::cout << result.to_text();
  // The result stands whatever becomes of the recording; a failed write is reported after it.
  if (!s.record.empty()) {
    std::string error;
    if (!write_file_atomic(s.record, result.input.text(), &error)) {
      std::cerr << "cadence: the run's input was not recorded: " << error << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

void add_stage_command(CLI::App& app, const GlobalOptions& options) {
  auto s = std::make_shared<StageOptions>();
  auto* cmd = app.add_subcommand("stage", "Play one stage headless and print the result screen");
  cmd->add_option("--stage", s->run.stage, "Stage number (the song selection's ChooseStage)");
  cmd->add_option("--character", s->run.character,
                  "Character: 0 = Chara_1, 1 = Chara_2, ... (default: the record's own; signed in, an owned one)");
  cmd->add_option("--skin", s->run.skin, "Palette 0 to 4 (default: the record's own; signed in, one the player owns)")
      ->check(CLI::Range(0, 4));
  cmd->add_option("--bot", s->run.bot, "Who plays: perfect, sloppy or none")
      ->check(CLI::IsMember({"perfect", "sloppy", "none"}));
  cmd->add_option("--seed", s->run.seed, "Seed of the sloppy bot's mistakes");
  cmd->add_option("--record", s->record, "Write the run's input (frame and key per line) to this file");
  cmd->add_option("--replay", s->replay, "Play the input of a recorded run instead of a bot")->check(CLI::ExistingFile);
  cmd->add_option("--scene", s->run.scene,
                  "The stage scene to play (default Stage; Mapping: a mapping run, each press charted into "
                  "charts/Mapped.level in the data folder)");
  cmd->add_flag("--json", s->json, "Print the result as JSON");
  cmd->add_flag("--online", s->online,
                "Sign in first, as the title does, so the run's score is stored in the record and ranked (offline, the "
                "run is played all the same)");
  cmd->callback([&options, s] {
    int code = play_stage(options, *s);
    if (code != 0) throw CLI::RuntimeError(code);
  });
}

}  // namespace cadence::app
