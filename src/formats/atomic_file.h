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

// How create_file_exclusive ended.
enum class ExclusiveCreate { Created, AlreadyThere, Failed };

// Creates `path` holding `bytes` only if nothing is there yet, with permissions `mode` (narrowed by
// the umask, as for any new file): the complete file is written and flushed under a temporary name,
// then linked in place, which fails when another writer got there first. Two processes making the
// same file at once thus agree on one content: the loser gets AlreadyThere and reads the winner's
// file. On Failed, `error` names the file.
ExclusiveCreate create_file_exclusive(const std::filesystem::path& path, std::string_view bytes,
                                      unsigned mode = 0644, std::string* error = nullptr);

// The whole content of `path`, or nothing (with a message naming the file in `error`) when it
// cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace cadence
