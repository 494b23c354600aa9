// Whole-file reads and crash-safe whole-file writes for user data (settings, saves, ids):
// a write either leaves the old file or the complete new one, never a torn mix.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cadence {

// Replaces `path` with `bytes`: creates the parent folders, writes a temporary file next to
// the target, flushes it to disk and renames it over the target. On failure returns false,
// leaves any old file untouched and, when `error` is given, stores a message naming the file.
// A symbolic link is written through: its target gets the bytes and the link stays.
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       std::string* error = nullptr);

// The whole content of `path`, or nothing (with a message naming the file in `error`) when it
// cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace cadence
