// Fuzzes the reading of the data folder's files: the bytes stand as settings.json and as the device id
// file. A settings file is read or set aside whole as "<file>.damaged", byte for byte; what was read is
// what a second start reads back from the file written in its place, and that file is never damaged.
// A device id is the file's 32 hex digits when it holds them, else a new id that a second start keeps.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/settings.h"
#include "formats/atomic_file.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using cadence::Application;
using cadence::Settings;

namespace {

const fs::path& work_dir() {
  static const ScratchFolder dir("settings");
  return dir.path();
}

void put(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

bool same_float(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Every key the text names in any section, when it is JSON at all.
std::set<std::string> keys_named(const std::string& text) {
  std::set<std::string> keys{"Language", "Sound", "BackendUrl"};
  auto root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object()) return keys;
  for (const auto& [section, entries] : root.items())
    if (entries.is_object())
      for (const auto& [key, value] : entries.items()) keys.insert(key);
  return keys;
}

void check_settings(const std::string& bytes) {
  const fs::path dir = work_dir() / "settings";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "settings.json";
  put(file, bytes);
  static const nlohmann::json defaults = nlohmann::json::parse(R"({
    "Language": {"kind": "string", "default": "en"},
    "Sound": {"kind": "float", "default": 1.0},
    "Tutorial": {"kind": "int", "default": 0}})");

  Settings first(file, defaults, nullptr);
  if (!first.damaged_copy().empty()) {
    auto kept = cadence::read_file(first.damaged_copy());
    if (!kept || *kept != bytes) std::abort();  // the damaged file must be kept as it was
  }
  Settings second(file, defaults, nullptr);
  if (!second.damaged_copy().empty()) std::abort();  // what the first start wrote back reads cleanly
  for (const std::string& key : keys_named(bytes)) {
    if (first.has_key(key) != second.has_key(key)) std::abort();
    if (first.get_int(key, 7) != second.get_int(key, 7)) std::abort();
    if (!same_float(first.get_float(key, 7.f), second.get_float(key, 7.f))) std::abort();
    if (first.get_string(key, "-") != second.get_string(key, "-")) std::abort();
  }
}

bool is_id(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

void check_device_id(const std::string& bytes) {
  const fs::path dir = work_dir() / "device";
  fs::remove_all(dir);
  fs::create_directories(dir);
  put(dir / "device_id", bytes);
  Application app(dir, nullptr);
  const std::string id = app.device_id();
  if (!is_id(id)) std::abort();
  std::string trimmed = bytes;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
  if (is_id(trimmed) && id != trimmed) std::abort();  // a good id is never replaced
  Application again(dir, nullptr);
  if (again.device_id() != id) std::abort();  // the same device on the next start
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_settings(bytes);
  check_device_id(bytes);
  return 0;
}
