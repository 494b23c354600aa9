/*
 * Converts the story save file to JSON text and back. Dumping reads the file into records and
 * prints them on standard output; writing takes JSON from standard input, turns it into records
 * and replaces the file. The two forms match, so a dump can be edited and fed back. No engine is
 * started, and format errors end the command with a message and exit code 1.
 */
#include "app/saves_command.h"

#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "formats/format_error.h"
#include "formats/save_file.h"
#include "app/commands.h"
#include "formats/save_json.h"

namespace cadence::app {

namespace {

[[noreturn]] void fail_saves(const std::string& message) { fail("saves: " + message); }

}  // namespace

void add_saves_command(CLI::App& app) {
  auto* saves = app.add_subcommand("saves", "Inspect and repair the story save file (saved_games.gd)");
  saves->require_subcommand(1);

  auto dump_path = std::make_shared<std::string>();
  auto* dump = saves->add_subcommand("dump", "Print the saves in FILE as JSON");
  dump->add_option("FILE", *dump_path, "The save file")->required();
  dump->callback([dump_path] {
    try {
      std::cout << formats::saves_to_json(formats::read_saves_file(*dump_path));
    } catch (const formats::FormatError& e) {
      fail_saves(e.what());
    }
  });

  auto write_path = std::make_shared<std::string>();
  auto* write = saves->add_subcommand("write", "Replace FILE with the saves given as JSON on standard input");
  write->add_option("FILE", *write_path, "The save file")->required();
  write->callback([write_path] {
    const std::string json{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (std::cin.bad()) fail_saves("cannot read standard input");
    try {
      // The whole input is converted before the file is touched, so JSON that is refused leaves
      // the old saves in place.
      const auto records = formats::saves_from_json(json, "standard input");
      formats::write_saves_file(*write_path, records);
      // Reported on stderr, which leaves standard output to the JSON that `dump` prints.
      std::cerr << "cadence saves: wrote " << records.size() << " saves to " << *write_path << "\n";
    } catch (const formats::FormatError& e) {
      fail_saves(e.what());
    }
  });
}

}  // namespace cadence::app
