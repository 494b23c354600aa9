// Whole-file reads with a size cap and atomic whole-file writes (temporary file, flush, rename),
// so a crash while saving never leaves a half-written save or map behind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace cadence::formats {

// Reads the whole file; throws FormatError when it cannot be read or is larger than max_bytes.
std::string read_whole_file(const std::filesystem::path& path, std::size_t max_bytes);

// Replaces the file with bytes: writes a temporary file beside it, flushes it to disk, renames it.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace cadence::formats
