/*
 * Keeps typed settings (int, float, string) in memory and stores them in a JSON file with one
 * section per kind. Construction loads the defaults table and then the stored file; getters try
 * the stored value first, then a fallback or default. Setters and deletes change memory alone, and
 * save() writes the file when something has changed. Three flags steer saving: dirty_ marks
 * unsaved changes, damaged_ marks a file to be set aside before it is replaced, and save_failed_
 * holds off retries until the next change.
 */
#include "engine/settings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "formats/atomic_file.h"
#include "engine/log.h"

namespace cadence {

namespace {

using nlohmann::json;

// The file's section for each kind, in the order they are read.
constexpr std::pair<const char*, Settings::Kind> kSections[] = {
    {"ints", Settings::Kind::Int},
    {"floats", Settings::Kind::Float},
    {"strings", Settings::Kind::String},
};

bool kind_from_name(std::string_view name, Settings::Kind& kind) {
  if (name == "int") kind = Settings::Kind::Int;
  else if (name == "float") kind = Settings::Kind::Float;
  else if (name == "string") kind = Settings::Kind::String;
  else return false;
  return true;
}

// Turns a JSON value into a stored value of the given kind; false when it does not fit.
template <typename Value>
bool value_from_json(const json& j, Settings::Kind kind, Value& out) {
  switch (kind) {
    case Settings::Kind::Int: {
      if (!j.is_number_integer()) return false;
      // Unsigned values are checked in their own type, because one above the int64 range would
      // turn negative if read as signed. 3000000000 is refused here, being above 2147483647.
      if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
      }
      auto i = j.get<std::int64_t>();
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
      out = static_cast<int>(i);
      return true;
    }
    case Settings::Kind::Float: {
      // Whole numbers are accepted too, so a stored 3 reads as 3.0.
      if (!j.is_number()) return false;
      float f = static_cast<float>(j.get<double>());
      // A number can be finite as a double yet too large for a float, such as 1e39; it counts as
      // not fitting.
      if (!std::isfinite(f)) return false;
      out = f;
      return true;
    }
    case Settings::Kind::String:
      if (!j.is_string()) return false;
      out = j.get<std::string>();
      return true;
  }
  return false;
}

// A float written as its shortest decimal form ("0.02", not 0.019999999552965164), as long
// as reading that back through a double gives the very same float; otherwise its exact value.
json float_to_json(float f) {
  // The shortest form of a float is well under 32 characters, which leaves room for the terminator
  // that strtod needs.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
  if (ec == std::errc()) {
    *end = '\0';
    double d = std::strtod(buffer, nullptr);
    // For 0.02f the text is "0.02", and the double 0.02 narrows back to the same float, so the
    // file shows 0.02.
    if (static_cast<float>(d) == f) return d;
  }
  return static_cast<double>(f);
}

}  // namespace

// A damaged file is set aside right away. If that fails, damaged_ stays set and save() tries again
// before it writes.
Settings::Settings(std::filesystem::path file, const nlohmann::json& defaults, Log* log)
    : file_(std::move(file)), log_(log) {
  load_defaults(defaults);
  load_file();
  if (damaged_ && keep_damaged_copy()) {
    damaged_ = false;
    // What could be read stays stored even if this run never saves.
    if (!values_.empty()) {
      // Loading fills values_ without marking a change, so without this save() would return at
      // once and write nothing.
      dirty_ = true;
      save();
    }
  }
}

// Any failure gives an empty object and a warning, so the result can go straight to the
// constructor, which then has no defaults.
nlohmann::json Settings::read_defaults_file(const std::filesystem::path& file, Log* log) {
  std::string error;
  auto text = read_file(file, &error);
  if (!text) {
    if (log) log->warning("Settings defaults not loaded: " + error);
    return json::object();
  }
  json parsed = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    if (log) log->warning("Settings defaults not loaded: '" + file.string() + "' is not a JSON object");
    return json::object();
  }
  return parsed;
}

void Settings::warn(const std::string& text) const {
  if (log_) log_->warning(text);
}

// A bad entry is skipped alone. Problems here do not set damaged_, which concerns the stored file.
void Settings::load_defaults(const nlohmann::json& defaults) {
  if (defaults.is_null()) return;
  if (!defaults.is_object()) {
    warn("Settings defaults ignored: the table is not a JSON object");
    return;
  }
  for (const auto& [key, entry] : defaults.items()) {
    Kind kind;
    // The order matters: each test makes the next one valid, and kind is set by the last.
    if (!entry.is_object() || !entry.contains("kind") || !entry["kind"].is_string() ||
        !kind_from_name(entry["kind"].get<std::string>(), kind)) {
      warn("Settings defaults: '" + key + "' needs \"kind\" of \"int\", \"float\" or \"string\"");
      continue;
    }
    if (!entry.contains("default")) continue;  // a key with no default reads as 0 / 0.0 / ""
    Value value;
    if (!value_from_json(entry["default"], kind, value)) {
      warn("Settings defaults: '" + key + "' has a \"default\" that is not of kind " +
           entry["kind"].get<std::string>());
      continue;
    }
    defaults_[key] = std::move(value);
  }
}

void Settings::load_file() {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link with a missing target is not mistaken for a
  // first run; it goes on to the read below.
  auto status = std::filesystem::symlink_status(file_, ec);
  if (status.type() == std::filesystem::file_type::not_found) return;  // first run: nothing stored yet

  const std::string shown = file_.string();
  // For a file that is unusable as a whole: nothing is kept from it, but it is marked to be set
  // aside, not overwritten.
  auto give_up = [&](const std::string& why) {
    warn("Stored settings file '" + shown + "' " + why + "; starting with no stored settings");
    values_.clear();
    damaged_ = true;
  };

  std::string error;
  auto text = read_file(file_, &error);
  if (!text) return give_up("cannot be read (" + error + ")");
  json root = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return give_up("is not valid JSON");
  if (!root.is_object()) return give_up("does not hold a JSON object");
  // All sections are checked before any value is stored, so a malformed one rejects the file as a
  // whole.
  for (const auto& [name, kind] : kSections) {
    if (root.contains(name) && !root[name].is_object())
      return give_up(std::string("has a \"") + name + "\" that is not an object");
  }

  // From here on the file is usable; a bad entry is skipped alone, but the file is still set
  // aside before the next save so that entry is not lost.
  for (const auto& [name, section] : root.items()) {
    bool known = false;
    for (const auto& s : kSections) known = known || name == s.first;
    if (!known) {
      warn("Stored settings file '" + shown + "': unknown section \"" + name + "\" ignored");
      damaged_ = true;
    }
  }
  for (const auto& [name, kind] : kSections) {
    if (!root.contains(name)) continue;
    for (const auto& [key, j] : root[name].items()) {
      Value value;
      if (!value_from_json(j, kind, value)) {
        warn("Stored settings file '" + shown + "': " + name + "." + key + " has the wrong type; ignored");
        damaged_ = true;
        continue;
      }
      // A key has one kind across the file. Sections are read as ints, floats, strings, so a key
      // under both "ints" and "floats" keeps its int.
      if (values_.contains(key)) {
        warn("Stored settings file '" + shown + "': key '" + key + "' is stored twice; " + name + "." + key +
             " ignored");
        damaged_ = true;
        continue;
      }
      values_.emplace(key, std::move(value));
    }
  }
}

// Gives null both for a missing key and for a value of another kind, so the getters treat the two
// alike. The pointer refers into the table and is valid until that entry is changed or removed.
template <typename T>
const T* Settings::find(const Table& table, std::string_view key) const {
  auto it = table.find(key);
  return it == table.end() ? nullptr : std::get_if<T>(&it->second);
}

// Looks for a stored int, then a default int, then gives 0. If "volume" is stored as a float, this
// skips it and uses the default.
int Settings::get_int(std::string_view key) const {
  const int* d = find<int>(defaults_, key);
  return get_int(key, d ? *d : 0);
}

int Settings::get_int(std::string_view key, int fallback) const {
  const int* v = find<int>(values_, key);
  return v ? *v : fallback;
}

float Settings::get_float(std::string_view key) const {
  const float* d = find<float>(defaults_, key);
  return get_float(key, d ? *d : 0.f);
}

float Settings::get_float(std::string_view key, float fallback) const {
  const float* v = find<float>(values_, key);
  return v ? *v : fallback;
}

std::string Settings::get_string(std::string_view key) const {
  const std::string* d = find<std::string>(defaults_, key);
  return get_string(key, d ? std::string_view(*d) : std::string_view());
}

std::string Settings::get_string(std::string_view key, std::string_view fallback) const {
  const std::string* v = find<std::string>(values_, key);
  return v ? *v : std::string(fallback);
}

void Settings::store(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else if (it->second == value) {
    return;
  } else {
    it->second = std::move(value);
  }
  dirty_ = true;
  // A new change earns another attempt at saving after an earlier failure.
  save_failed_ = false;
}

void Settings::set_int(std::string_view key, int value) { store(key, value); }

void Settings::set_float(std::string_view key, float value) {
  // JSON has no form for infinity or NaN, and NaN never equals itself, so storing it again would
  // count as a change each time.
  if (!std::isfinite(value)) {
    warn("Stored setting '" + std::string(key) + "' not changed: a decimal must be a finite number");
    return;
  }
  store(key, value);
}

void Settings::set_string(std::string_view key, std::string_view value) { store(key, std::string(value)); }

bool Settings::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

// The key's default, if it has one, applies again afterwards.
void Settings::delete_key(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
  save_failed_ = false;
}

void Settings::delete_all() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
  save_failed_ = false;
}

// Renames the file and so frees its path for a new one. True means that nothing is left there to
// lose, which includes the case of no file at all.
bool Settings::keep_damaged_copy() {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return true;
  // Never overwrite an older copy: each damaged file gets its own name.
  std::filesystem::path copy = file_;
  copy += ".damaged";
  // Names are tried in the order ".damaged", ".damaged.2", ".damaged.3" until one is free; even a
  // dangling link counts as taken.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(copy, ec)); ++n) {
    copy = file_;
    copy += ".damaged." + std::to_string(n);
  }
  std::filesystem::rename(file_, copy, ec);
  if (ec) {
    if (log_)
      log_->error("Stored settings: cannot set the damaged file '" + file_.string() + "' aside as '" +
                  copy.string() + "': " + ec.message() + "; nothing is saved over it");
    return false;
  }
  if (log_) log_->info("Kept the damaged stored settings file as '" + copy.string() + "'");
  damaged_copy_ = copy;
  return true;
}

// True means the file needs no further write. After a failure the values stay in memory and dirty_
// stays set, but further calls return false without touching the disk until a setting changes.
bool Settings::save() {
  if (!dirty_) return true;
  if (save_failed_) return false;
  if (damaged_) {
    if (!keep_damaged_copy()) {
      save_failed_ = true;
      return false;
    }
    // Cleared before the write, so that a later save does not set aside a good file.
    damaged_ = false;
  }
  // All three sections are written even when empty.
  json root = {{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}};
  for (const auto& [key, value] : values_) {
    if (const int* i = std::get_if<int>(&value)) root["ints"][key] = *i;
    else if (const float* f = std::get_if<float>(&value)) root["floats"][key] = float_to_json(*f);
    else root["strings"][key] = std::get<std::string>(value);
  }
  // Bytes that are not UTF-8 cannot go into JSON text; they are replaced rather than failing.
  std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  std::string error;
  if (!write_file_atomic(file_, text, &error)) {
    if (log_) log_->error("Stored settings not saved: " + error);
    save_failed_ = true;
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace cadence
