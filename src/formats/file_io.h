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

// write_file_atomic (atomic_file.h) for the readers and writers here, which report failures as FormatError.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace cadence::formats
