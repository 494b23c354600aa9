// The story save file "saved_games.gd": the list of save records as one .NET binary object graph
// (MS-NRBF), laid out as the .NET runtime lays out a List<SaveFile> and its generic lists and
// dictionaries, so that the runtime's BinaryFormatter reads our files and we read its files.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cadence::formats {

// How a .NET DateTime names its clock (the top two bits of its 64-bit form).
enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2, LocalAmbiguousDst = 3 };

// A .NET DateTime: 100-nanosecond ticks since 0001-01-01 00:00 on the clock named by kind.
struct SaveTime {
  std::int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Local;
  bool operator==(const SaveTime&) const = default;
};

// The largest tick count a DateTime may hold (9999-12-31 23:59:59.9999999).
inline constexpr std::int64_t save_time_max_ticks = 3155378975999999999;

// A moment as the game stamps a save: its date and time on the local clock. The moment comes from the caller
// (the game's calendar clock), so a test can stamp a save at a time of its choosing.
SaveTime save_time_local(std::chrono::system_clock::time_point moment);

// "2024-05-01T12:34:56.1234567": the ticks as a calendar time (the kind is not part of the text).
std::string format_save_ticks(std::int64_t ticks);

// Reads the text of format_save_ticks (1 to 7 fraction digits, or none); false if malformed.
bool parse_save_ticks(std::string_view text, std::int64_t& ticks);

// A map kept in the order its entries were added, as the runtime's dictionary enumerates them.
template <class Value>
using SavedMap = std::vector<std::pair<std::string, Value>>;

// One save: where the story stands, the log, stats, items and the staging to rebuild.
struct SaveFile {
  // Separates the parts of a staging record in Nodes_to_Execute_on_Load; not stored.
  static constexpr std::string_view feature_save_separation_character = ";;;;";

  std::string current_scene;
  std::string current_conv;
  std::int32_t current_conv_node = 0;
  SaveTime time_saved;
  float time_played = 0;
  std::string log_text;
  SavedMap<std::string> log_categories;
  std::vector<std::string> left_actors;
  std::vector<std::string> right_actors;
  std::vector<std::string> center_actors;
  std::vector<std::string> flipped_actors;
  std::vector<std::string> remaining_conversations;
  std::vector<std::string> Nodes_to_Execute_on_Load;
  SavedMap<float> saved_numbered_stats;
  SavedMap<bool> saved_boolean_stats;
  SavedMap<std::string> saved_string_stats;
  std::vector<std::string> saved_items;

  bool operator==(const SaveFile&) const = default;
};

// The .NET names we write: the record type and the assembly that declares it.
inline constexpr std::string_view save_record_type_name = "Cadence.SaveFile";
inline constexpr std::string_view save_assembly_name = "Cadence, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The largest save file read_saves_file accepts.
inline constexpr std::size_t max_save_file_bytes = std::size_t{256} << 20;

// Serialises the list. Strings that are not valid UTF-8 are written with U+FFFD for each bad
// sequence (as the runtime's encoder does); throws FormatError for a repeated key in a map (the
// runtime refuses to rebuild such a dictionary).
std::string write_saves(const std::vector<SaveFile>& saves);

// Reads a list written by write_saves or by the runtime's BinaryFormatter in its default layout
// (member types given; docs/save-format.md says what is not read). The bytes are
// untrusted: every length is checked against what is left, nothing is allocated beyond what the
// file's size justifies, and anything damaged or unexpected throws FormatError saying what and
// where. Null strings and collections read as empty; text that is not valid UTF-8 gets U+FFFD
// for each bad sequence, as the runtime's decoder gives it.
std::vector<SaveFile> read_saves(std::string_view bytes);

// read_saves on a whole file (at most max_save_file_bytes); errors name the file.
std::vector<SaveFile> read_saves_file(const std::filesystem::path& path);

// write_saves to a file, atomically (temporary file, flush, rename), through a symbolic link to its target.
void write_saves_file(const std::filesystem::path& path, const std::vector<SaveFile>& saves);

}  // namespace cadence::formats
