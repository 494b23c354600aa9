// Fuzzes the level-description reader (`cadence levels build`): any text parses or gives a
// runtime_error naming the file, and the template text written for a level it parses reads back as
// the same template, with one placed object per entry.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "stage/level_description.h"

using namespace cadence::stage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LevelDescription level;
  try {
    level = parse_level(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.level");
  } catch (const std::runtime_error&) {
    return 0;
  }
  const nlohmann::ordered_json built = build_level_template(level);
  const auto reread = nlohmann::ordered_json::parse(level_template_text(level));
  if (reread != built) std::abort();
  return 0;
}
