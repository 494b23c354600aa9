// `cadence map NAME STEP...`: the map tool without its design scene. The steps run in order on one tool:
// "load", "place KIND...", "clear", "save", "show". Maps live in the data folder's maps/ as NAME.json.
#include <iostream>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/game_log.h"
#include "stage/map_tool.h"

namespace cadence::app {

namespace {

// Returns 0 when every step ran, 1 at the first step that is unknown or fails, and 2 when the
// content has no map tool. A failing step ends the run: later steps are not tried, and a save made
// by an earlier one stays on disk.
int run_map(const GlobalOptions& options, const std::string& name, const std::vector<std::string>& steps) {
  Engine engine(options.engine_config());
  GameLog log(engine.log(), engine.config().data_dir, options.verbose);
  auto t = engine.resources().load<Template>("MapTool/Tool");
  GameObject* made = t ? engine.instantiate(*t) : nullptr;
  stage::MapTool* tool = made ? made->get_component<stage::MapTool>() : nullptr;
  if (!tool) {
    std::cerr << "cadence: the content has no map tool (resources/MapTool/Tool)\n";
    return 2;
  }
  tool->_fileName = name;
  // True from a "place" until the next step that does not look like a number. In "place 14 15
  // save", "place" sets it, 14 and 15 each create a block, and "save" clears it and then saves.
  bool placing = false;
  for (const std::string& step : steps) {
    // A leading minus counts as a number too, so "-1" after "place" is handled as a kind and not
    // as an unknown step. The cast is needed because isdigit is undefined for negative char
    // values.
    if (placing && !step.empty() && (std::isdigit(static_cast<unsigned char>(step[0])) || step[0] == '-')) {
      int kind = 0;
      try {
        size_t used = 0;
        kind = std::stoi(step, &used);
        // stoi stops at the first character it cannot use: "14x" gives 14 with used = 2 against a
        // size of 3. Throwing here sends such text to the same message as an overflow or a lone
        // "-".
        if (used != step.size()) throw std::invalid_argument(step);
      } catch (const std::exception&) {
        std::cerr << "cadence: \"" << step << "\" is not a block kind\n";
        return 1;
      }
      // Whether the tool accepted the kind is judged by the block list having grown, so the size
      // is taken before the call.
      const size_t before = tool->_level.blockList.size();
      tool->ButtonCreateBlock(kind);
      if (tool->_level.blockList.size() == before) return 1;  // refused, and logged
      continue;
    }
    placing = false;
    if (step == "place") {
      placing = true;
    } else if (step == "clear") {
      tool->ButtonClear();
    } else if (step == "save") {
      if (!tool->save()) return 1;
    } else if (step == "load") {
      if (!tool->load()) return 1;
    } else if (step == "show") {
      // The printed position comes from the block's place in the list, nine apart: the first three
      // blocks show 0, 9 and 18.
      for (size_t i = 0; i < tool->_level.blockList.size(); ++i)
        std::cout << fmt::format("{} {}\n", 9 * i, formats::block_type_name(tool->_level.blockList[i].type));
    } else {
      std::cerr << "cadence: unknown map step \"" << step << "\" (load, place KIND..., clear, save, show)\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

void add_map_command(CLI::App& app, const GlobalOptions& options) {
  auto* map = app.add_subcommand("map", "The map tool: lay out blocks one beat apart, save and load map files");
  // Static because CLI11 fills these in while parsing, after this function has returned.
  static std::string name;
  static std::vector<std::string> steps;
  map->add_option("name", name, "The map's name (maps/NAME.json in the data folder)")->required();
  map->add_option("steps", steps, "Steps in order: load, place KIND..., clear, save, show")->required();
  map->footer(
      "Block kinds: 0 DK, 1 DS1, 2 DS2, 3 DSK, 4 GR, 5 KI, 6 PO1, 7 PO2, 8 PO3, 9 PO4, 10 SK, 11 SN, 12 HA, "
      "13 DH, 14 MStart, 15 Empty, 16 End, 17 SN1.\nExample: cadence map Two place 14 15 save show");
  map->callback([&options] {
    // A callback returns nothing, so a nonzero code travels to main as an exception and becomes
    // the exit status.
    int code = run_map(options, name, steps);
    if (code != 0) throw CLI::RuntimeError(code);
  });
}

}  // namespace cadence::app
