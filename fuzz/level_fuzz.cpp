// Fuzzes the level-map reader: any text reads or gives a FormatError, and a map it reads writes
// back and reads back equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/format_error.h"
#include "formats/level_map.h"

using namespace cadence::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LevelModel level;
  try {
    level = read_level(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  } catch (const FormatError&) {
    return 0;
  }
  if (!(read_level(write_level(level), "fuzz") == level)) std::abort();
  return 0;
}
