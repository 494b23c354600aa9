// Our save files against the .NET runtime's own BinaryFormatter, run under Mono: the runtime must
// rebuild real lists and dictionaries from our file, and we must read the file it writes back.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "formats/save_file.h"
#include "formats/save_json.h"
#include "save_fixtures.h"

namespace cadence::formats {
namespace {

namespace fs = std::filesystem;

bool on_path(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; gives its standard output, or fails the test.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << " failed";
  return out;
}

TEST(MonoInterop, TheRuntimeReadsOurFileAndWeReadItsFile) {
  if (!on_path("mcs") || !on_path("mono"))
    GTEST_SKIP() << "Mono is not installed (Debian packages mono-mcs and mono-runtime): the check of our save files "
                    "against the .NET runtime's BinaryFormatter did not run";

  const fs::path dir = fs::path(::testing::TempDir()) / ("cadence-mono-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string program = (dir / "Cadence.exe").string();
  const std::string source = std::string(CADENCE_TEST_DATA_DIR) + "/../mono/SaveInterop.cs";
  run("mcs -nologo -out:'" + program + "' '" + source + "' >&2");

  const std::vector<SaveFile> ours = testing::fixture_saves();
  write_saves_file(dir / "ours.gd", ours);
  const std::string json =
      run("mono '" + program + "' roundtrip '" + (dir / "ours.gd").string() + "' '" + (dir / "theirs.gd").string() + "'");

  // What the runtime rebuilt from our file, and the record it added itself.
  const std::vector<SaveFile> seen = saves_from_json(json, "the runtime's listing");
  ASSERT_EQ(seen.size(), ours.size() + 1);
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(seen[i], ours[i]) << "record " << i << " as the runtime read it";

  // Everything the runtime wrote, read by us.
  EXPECT_EQ(read_saves_file(dir / "theirs.gd"), seen);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cadence::formats
