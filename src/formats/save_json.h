// Save records as JSON text, for the tools that let players and designers look into a save file
// and repair it: one object per record, members by name, dates as calendar text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/save_file.h"

namespace cadence::formats {

// The records as an indented JSON array, members in record order. `time_saved` is written as
// "yyyy-MM-ddTHH:mm:ss.fffffff" with its clock in `time_saved_kind` ("Local", "Utc",
// "Unspecified" or "LocalAmbiguousDst"); floats that JSON cannot hold as "NaN", "Infinity" and
// "-Infinity"; maps as objects in their order.
std::string saves_to_json(const std::vector<SaveFile>& saves);

// Reads that JSON back. A missing member takes its empty default (and "Local" for the clock);
// a member saves do not have, a wrong type, a malformed date or a number outside a float's or an
// int's range throws FormatError naming source_name and the place.
std::vector<SaveFile> saves_from_json(std::string_view json_text, std::string_view source_name);

}  // namespace cadence::formats
