/*
 * Reads a file into memory under a size limit and writes one through write_file_atomic, turning
 * the failures it detects into FormatError so that callers handle one error type.
 */
#include "formats/file_io.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "formats/atomic_file.h"
#include "formats/format_error.h"

namespace cadence::formats {

std::string read_whole_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // A folder opens as a stream and reports a nonsense size; say what it is.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw FormatError(fmt::format("{}: is a directory, not a file", path.string()));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FormatError(fmt::format("{}: cannot open: {}", path.string(), std::strerror(errno)));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, which the unsigned cast below would turn into a huge size.
  if (size < 0) throw FormatError(fmt::format("{}: cannot tell its size", path.string()));
  // Checked before the string is allocated, so an oversized file costs no memory; exactly
  // max_bytes still passes.
  if (static_cast<std::uint64_t>(size) > max_bytes)
    throw FormatError(fmt::format("{}: {} bytes is more than the {} a file of this kind may hold", path.string(),
                                  size, max_bytes));
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  // A file that shrank after it was measured is refused here, not returned with zero bytes at its
  // end.
  if (in.gcount() != size) throw FormatError(fmt::format("{}: read failed", path.string()));
  return bytes;
}

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::string error;
  if (!write_file_atomic(path, bytes, &error)) throw FormatError(error);
}

}  // namespace cadence::formats
