// `cadence levels build`: turns the level descriptions in content/levels/ into the stage templates the game loads
// (content/resources/Stages/<name>.json). The templates are committed; run this after editing a description.
#include <filesystem>
#include <iostream>

#include "app/commands.h"
#include "engine/resources.h"
#include "formats/atomic_file.h"
#include "stage/level_description.h"

namespace cadence::app {

void add_levels_command(CLI::App& app, const GlobalOptions& options) {
  auto* levels = app.add_subcommand("levels", "Level descriptions and the stage templates made from them");
  levels->require_subcommand(1);
  auto* build = levels->add_subcommand("build", "Rebuild content/resources/Stages/ from content/levels/*.level");
  build->callback([&options] {
    auto content = options.engine_config().content_dir;
    int built = 0;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(content / "levels", ec))
      if (entry.path().extension() == ".level") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::string error;
      auto text = read_file(file, &error);
      if (!text) fail(error);
      try {
        auto level = stage::parse_level(*text, file.string());
        auto out = content / "resources" / "Stages" / (level.name + ".json");
        if (!write_file_atomic(out, stage::level_template_text(level), &error))
          fail(error);
        // Until the songs are recorded, each is described by its length (a little past the end marker). A click
        // track already in the description (its sound is content) is kept and set to the level's tempo: the level
        // scrolls at bpm / speed under the run's time scale, so its beats come at bpm per real minute.
        auto song = content / "resources" / "Songs" / (level.name + ".clip.json");
        nlohmann::json clip = nlohmann::json::object();
        if (std::filesystem::exists(song)) {
          nlohmann::json old;
          std::string read_error;
          if (!read_json_file(song, old, read_error)) fail(read_error);
          if (!old.is_object()) fail(song.string() + ": expected an object");
          clip = old;
        }
        clip["length"] = level.song_seconds_or_measured() + 2;
        if (clip.contains("clicks") && clip["clicks"].is_object()) clip["clicks"]["bpm"] = level.bpm;
        if (!write_file_atomic(song, clip.dump() + "\n", &error)) fail(error);
        std::cout << file.filename().string() << " -> " << out.string() << " (" << level.total_score()
                  << " points)\n";
        ++built;
      } catch (const std::runtime_error& e) {
        fail(e.what());
      }
    }
    if (built == 0) fail("no .level files in " + (content / "levels").string());
  });
}

}  // namespace cadence::app
