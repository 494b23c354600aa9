// The story script: writers write a story as plain lines (one spoken line per line, directives for stats,
// items, branches, choices and waits) in content/stories/*.story, and `cadence stories build` turns the scripts
// into the conversation templates the story scene instantiates, the rows of the game's text table that the
// lines are read from, and the story's dialogue table for choices. Row numbers are kept in a lock file, so
// adding a line renumbers nothing. The syntax is described in docs/stories.md.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cadence::story::script {

// Rows of the game's text table the stories own start here; the rows below belong to the rest of the game.
inline constexpr int first_story_row = 100000;

struct BuildResult {
  // Every file the build writes, by path relative to the content folder, with its full text.
  std::map<std::string, std::string> files;
  // "<file>:<line>: <what>" for each problem; any error means nothing may be written.
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  bool ok() const { return errors.empty(); }
};

// Compiles every content/stories/*.story against the content folder as it is (the lock file, the text table,
// the item templates). Reads files, writes nothing.
BuildResult build(const std::filesystem::path& content_dir);

// Writes the result's files into the content folder, each atomically. False (and `error`) when one fails.
bool write(const std::filesystem::path& content_dir, const BuildResult& result, std::string& error);

}  // namespace cadence::story::script
