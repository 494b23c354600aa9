// One stage run, headless: loads the stage scene with the chosen stage, character and skin, plays it on the
// deterministic clock at 60 frames a second with a bot or a recorded input, and reads what the result shows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/input_script.h"

namespace cadence::stage {

// What to play: the choices the song selection and the character screens would have made, and who plays.
struct RunOptions {
  int stage = 0;
  // The character (0 = Chara_1) and palette to play; unset, the record's own choice plays and stays as it was.
  std::optional<int> character;
  std::optional<int> skin;
  // The song end saves the record (the run is signed in): a character or palette given above that the record
  // does not own is refused, since it would be saved into the record.
  bool record_saved = false;
  std::string bot = "perfect";             // ignored when replaying
  uint32_t seed = 1;                       // the sloppy bot's timing errors
  std::optional<InputScript> replay;       // the input of an earlier run
  std::string scene = "Stage";             // the stage scene's name in the build list
  int max_frames = 60 * 60 * 10;
  // The real seconds of each frame, asked before it runs; 1/60 when empty. A sound output's clock plays the run on
  // its samples this way.
  std::function<double()> frame_length;
};

// How a run ended and what its result screen showed.
struct RunResult {
  enum class End { Clear, GameOver, Stopped };
  End end = End::Stopped;
  bool paused = false;  // stopped with the stage pause up (a pause never resumed)
  int frames = 0;
  double seconds = 0;  // real seconds of the run when it ended
  // What the result panel shows (the clear screen), as text.
  std::string score, cool, good, bad, miss, combo, rate, rank;
  std::string title;
  InputScript input;  // every input the run played (the bot's keys, or the replayed events), for --record
  std::string error;  // why the run could not start

  nlohmann::ordered_json to_json() const;
  std::string to_text() const;
};

// Plays one run in `engine`, which must be freshly made on the game's content.
RunResult run_stage(Engine& engine, const RunOptions& options);

}  // namespace cadence::stage
