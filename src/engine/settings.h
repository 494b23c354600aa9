// The stored settings: the player's key/value preferences (whole numbers, decimals, texts),
// kept in one JSON file in the data folder and written atomically when saved.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace cadence {

class Log;

// Key/value preferences with a table of defaults. A key holds one value of one kind at a
// time; reading it as another kind gives the fallback, as players' preference stores do.
class Settings {
 public:
  // The kinds of value a key can hold.
  enum class Kind { Int, Float, String };

  // Loads `file` if it exists. `defaults` maps key → {"kind": "int"|"float"|"string",
  // "default": value}; a key without "default" has none. A damaged file is reported once and
  // set aside at once as "<file>.damaged" (never over an older copy), so what it held can be
  // recovered by hand; the entries that could be read are written back to `file` right away.
  // `log` may be null.
  Settings(std::filesystem::path file, const nlohmann::json& defaults, Log* log);

  // Reads a defaults table file (such as content/settings.json); on failure logs a warning
  // naming the file and gives an empty table.
  static nlohmann::json read_defaults_file(const std::filesystem::path& file, Log* log);

  // The stored whole number, else the key's default, else 0.
  int get_int(std::string_view key) const;
  // The stored whole number, else `fallback`.
  int get_int(std::string_view key, int fallback) const;
  // The stored decimal, else the key's default, else 0.
  float get_float(std::string_view key) const;
  // The stored decimal, else `fallback`.
  float get_float(std::string_view key, float fallback) const;
  // The stored text, else the key's default, else "".
  std::string get_string(std::string_view key) const;
  // The stored text, else `fallback`.
  std::string get_string(std::string_view key, std::string_view fallback) const;

  // Stores a whole number, replacing whatever the key held.
  void set_int(std::string_view key, int value);
  // Stores a decimal, replacing whatever the key held; NaN and infinities are refused with a
  // warning since the file could not hold them.
  void set_float(std::string_view key, float value);
  // Stores a text, replacing whatever the key held.
  void set_string(std::string_view key, std::string_view value);

  // Whether the key holds a stored value (defaults do not count).
  bool has_key(std::string_view key) const;
  // Forgets the key's stored value.
  void delete_key(std::string_view key);
  // Forgets every stored value.
  void delete_all();

  // Writes the file if anything changed since it was loaded or last saved. Returns false (and
  // logs an error naming the file) when the write fails; the changes stay pending then, and are
  // tried again (and reported again) only after the next change, so a folder that cannot be
  // written costs one line, not one a frame.
  bool save();
  // Whether there are changes not yet written.
  bool dirty() const { return dirty_; }
  // The file the settings live in.
  const std::filesystem::path& file() const { return file_; }
  // Where a damaged file found at load was set aside; empty when there was none. Whoever misses
  // a setting can say where it may have gone.
  const std::filesystem::path& damaged_copy() const { return damaged_copy_; }

 private:
  using Value = std::variant<int, float, std::string>;
  using Table = std::map<std::string, Value, std::less<>>;

  void load_defaults(const nlohmann::json& defaults);
  void load_file();
  void store(std::string_view key, Value value);
  bool keep_damaged_copy();
  void warn(const std::string& text) const;
  template <typename T>
  const T* find(const Table& table, std::string_view key) const;

  std::filesystem::path file_;
  Log* log_;
  Table values_;
  Table defaults_;
  bool dirty_ = false;
  bool save_failed_ = false;  // the last save failed and nothing changed since
  // The file on disk could not be taken in whole; it must be set aside before the next save.
  bool damaged_ = false;
  std::filesystem::path damaged_copy_;
};

}  // namespace cadence
