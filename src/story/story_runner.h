// One story, headless: loads the story scene with the chosen story number, plays it on the 60 fps clock with a
// bot (or recorded input), and records what the log shows, each choice offered and taken, and the final stats.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/input_script.h"

namespace cadence::story {

struct StoryRunOptions {
  int story = 201;
  // advance: presses Submit once a line is fully shown; autoplay: lets autoplay advance; none: presses nothing.
  std::string bot = "advance";
  // The answers, in order: the index among the buttons a choice shows (top first). Past the list: 0.
  std::vector<int> choices;
  // A game language ("Korean"); also the story tables' language when they have it. Empty: as stored.
  std::string language;
  std::optional<InputScript> input;
  std::string scene = "Story";
  // After the log has shown this many lines (counted from 1), save through the pause menu's save button and go
  // on; 0: never.
  int save_at_line = 0;
  // Start by loading the save at this place of the save list (0: the oldest); -1: play from the start.
  int load_slot = -1;
  int max_frames = 60 * 60 * 60;
  // Seconds of play with nothing happening (no new node, line or choice) before the run counts as stalled.
  double stall_seconds = 20;
};

struct StoryRunResult {
  enum class End { Finished, Stalled, Error };
  End end = End::Error;
  std::vector<std::string> log;  // the log's lines, as it records them
  struct Choice {
    std::string banner;
    std::vector<std::string> offered;  // shown buttons, top first; disabled ones end in " (disabled)"
    int taken = -1;
  };
  std::vector<Choice> choices;
  std::vector<std::string> stats;  // "name = value" per stat, then "items: ..."
  // The log lines and the choices, in the order they happened, as the text output prints them.
  std::vector<std::string> transcript;
  std::string stalled_at;          // the path of the node nothing could advance
  std::string next_scene;          // the scene the story ended by switching to, if it did
  int saved_slot = -1;             // the save list place of the save --save-at made
  int loaded_slot = -1;            // the save the run started from
  // What the stage showed (actors, pictures, music), one line each time it changed.
  std::vector<std::string> staging;
  std::string error;
  int frames = 0;

  nlohmann::ordered_json to_json() const;
  std::string to_text() const;
};

// What the stage shows now, in one line: the actors on it (side, picture, mirrored), the two picture slots and
// the music playing.
std::string stage_line();

// Plays one story in `engine`, which must be freshly made on the game's content.
StoryRunResult run_story(Engine& engine, const StoryRunOptions& options);

}  // namespace cadence::story
