// One story save as the game makes and resumes it: capturing where the story stands (scene, conversation and
// node, play time, log, stats, items, the staging to rebuild), and the load that brings a story scene back there.
#pragma once

#include <string>

#include "engine/engine.h"
#include "formats/save_file.h"

namespace cadence::story {

class SaveFile : public formats::SaveFile {
 public:
  SaveFile() = default;
  explicit SaveFile(formats::SaveFile record) : formats::SaveFile(std::move(record)) {}

  // Captures the running story into this record and adds it to the save file. False, after an error line, when
  // nothing was saved: no conversation is running, a load is under way, or the file could not be written.
  bool Save();
  // The load routine; the caller runs it on a component of its own (start_routine(save.Load())). The record is
  // copied into the routine, so the list it came from may change while it runs.
  Routine Load() const { return load(*this); }
  static Routine load(formats::SaveFile save);

  // Why `save` cannot be resumed against its scene's data (the scene is not in the build list, its scene file
  // has no conversation at the saved path, the node index is outside that conversation), or empty if it can.
  static std::string check(const formats::SaveFile& save);
  // True from the moment a load starts until its scene is the active one and its conversation goes on.
  static bool load_in_progress();
  // Forgets any load under way (a fresh story process: tests, the story command).
  static void forget_loads();
  // True once every node the last load replayed has finished (a replayed fade plays again, from its start).
  static bool staging_settled();
};

// "01:30": played seconds as whole hours and the minutes past them.
std::string played_time_text(float seconds);
// "2026-12-24 07:15": the short date and time of a save's stamp.
std::string saved_time_text(const formats::SaveTime& time);

}  // namespace cadence::story
