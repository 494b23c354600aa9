// Fuzzes the input-script reader (--replay, --input): any text parses or gives a runtime_error, and a
// script it parses writes out as text that parses back to the same events.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "engine/input_script.h"

using cadence::InputScript;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputScript script;
  try {
    script = InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  } catch (const std::runtime_error&) {
    return 0;
  }
  const std::string text = script.text();
  if (InputScript::parse(text, "fuzz written").events() != script.events()) std::abort();
  if (script.last_frame() >= 0 && script.events().back().frame != script.last_frame()) std::abort();
  return 0;
}
