// `cadence story`: plays one story headless and prints its transcript (the log's lines, the choices offered and
// taken) and the final stats. `cadence stories build`: compiles the story scripts into their templates and rows.
#include <iostream>
#include <sstream>

#include "app/commands.h"
#include "app/game_log.h"
#include "story/scene_manager.h"
#include "story/story_runner.h"
#include "story/story_script.h"

namespace cadence::app {

namespace {

// The choices and the input path are kept as typed; play_story turns them into values on its own
// copy of `run`.
struct StoryCommandOptions {
  story::StoryRunOptions run;
  std::string choices;
  std::filesystem::path input;
  bool json = false;
};

// Returns 0 when the story finished, 1 for a bad choice list or input file, 2 when the run reports
// an error and 3 when the story stalled. Bad arguments are found before an engine is made.
int play_story(const GlobalOptions& options, StoryCommandOptions& s) {
  story::StoryRunOptions run = s.run;
  std::stringstream list(s.choices);
  // "0,2,1" adds 0, 2 and 1 in that order. An empty list yields no items and so no choices, while
  // an empty item between two commas, as in "0,,1", makes stoi throw and ends the command.
  for (std::string item; std::getline(list, item, ',');) {
    try {
      run.choices.push_back(std::stoi(item));
    } catch (const std::exception&) {
      std::cerr << "cadence: --choices is a list of numbers (0,2,1), not \"" << s.choices << "\"\n";
      return 1;
    }
  }
  if (!s.input.empty()) {
    try {
      run.input = InputScript::load(s.input);
    } catch (const std::exception& e) {
      std::cerr << "cadence: " << e.what() << "\n";
      return 1;
    }
  }
  story::register_story_types();  // before the engine starts, which checks every module's registrations
  Engine engine(options.engine_config());
  GameLog log(engine.log(), engine.config().data_dir, options.verbose);
  story::StoryRunResult result = story::run_story(engine, run);
  // Printed before the ending is looked at, so a story that failed or stalled still shows its
  // result, with the reason following on stderr.
  if (s.json)
    std::cout << result.to_json().dump(2) << "\n";
  else
    std::cout << result.to_text();
  if (result.end == story::StoryRunResult::End::Finished) return 0;
  if (result.end == story::StoryRunResult::End::Error) {
    std::cerr << "cadence: " << result.error << "\n";
    return 2;
  }
  std::cerr << "cadence: the story stalled at " << result.stalled_at << "\n";
  return 3;
}

}  // namespace

void add_story_command(CLI::App& app, const GlobalOptions& options) {
  // Shared because parsing fills the fields after this function has returned; the callback's copy
  // keeps them alive.
  auto s = std::make_shared<StoryCommandOptions>();
  auto* cmd = app.add_subcommand("story", "Play one story headless and print its transcript and final stats");
  cmd->add_option("--story", s->run.story, "Story number (the story selection's ChooseStory): 0-12, 101-103, 201-203");
  cmd->add_option("--bot", s->run.bot, "Who plays: advance (presses on every shown line), autoplay or none")
      ->check(CLI::IsMember({"advance", "autoplay", "none"}));
  cmd->add_option("--choices", s->choices, "The answers, in order, as the index among the shown buttons: 0,2,1");
  cmd->add_option("--language", s->run.language, "A game language (Korean, English, Japanese, ...)");
  cmd->add_option("--input", s->input, "Play a scripted input instead of a bot")->check(CLI::ExistingFile);
  cmd->add_option("--save-at", s->run.save_at_line,
                  "After the log shows line LINE (from 1), save through the pause menu's save button, then go on")
      ->check(CLI::PositiveNumber);
  cmd->add_option("--load", s->run.load_slot,
                  "Start by loading the save at place SLOT of the save list (0: the oldest); the transcript is what "
                  "follows the saved log")
      ->check(CLI::NonNegativeNumber);
  cmd->add_flag("--json", s->json, "Print the transcript as JSON");
  cmd->callback([&options, s] {
    int code = play_story(options, *s);
    if (code != 0) throw CLI::RuntimeError(code);
  });

  auto* stories = app.add_subcommand("stories", "Story scripts and the templates made from them");
  stories->require_subcommand(1);
  auto* build = stories->add_subcommand(
      "build", "Compile content/stories/*.story into content/resources/Stories/ and the game's text table");
  // Needs only the content folder from the global options, so no engine is started.
  build->callback([&options] {
    auto content = options.engine_config().content_dir;
    // Building and writing are separate steps: the result holds the output, and nothing is written
    // until it is known to have no errors.
    story::script::BuildResult result = story::script::build(content);
    // Every warning and error is printed before the command gives up, so one run shows all the
    // problems in the scripts. Warnings alone do not stop the write.
    for (const auto& w : result.warnings) std::cerr << "warning: " << w << "\n";
    for (const auto& e : result.errors) std::cerr << "error: " << e << "\n";
    if (!result.ok()) fail("the stories have errors; nothing was written");
    std::string error;
    // `fail` throws, so the "wrote" lines below appear only after the write has succeeded.
    if (!story::script::write(content, result, error)) fail(error);
    for (const auto& [path, text] : result.files) std::cout << "wrote " << path << "\n";
  });
}

}  // namespace cadence::app
