// Fuzzes the save-file reader with untrusted bytes: it reads them or gives a FormatError, and
// whatever it reads writes back and reads back unchanged, and its JSON form reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/format_error.h"
#include "formats/save_file.h"
#include "formats/save_json.h"

using namespace cadence::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<SaveFile> saves;
  try {
    saves = read_saves(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const FormatError&) {
    return 0;
  }
  // Compared as bytes and as text, so that a NaN counts as equal to itself (the JSON form keeps
  // no NaN payloads: every NaN is "NaN").
  const std::string written = write_saves(saves);
  if (write_saves(read_saves(written)) != written) std::abort();
  const std::string json = saves_to_json(saves);
  if (saves_to_json(saves_from_json(json, "fuzz")) != json) std::abort();
  return 0;
}
