#include "formats/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace cadence {

namespace {

void set_error(std::string* error, const std::string& message) {
  if (error) *error = message;
}

std::string describe(int err) { return std::strerror(err); }

// Writes everything, carrying on after interrupted or partial writes.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The rename is only durable once the folder's entry is on disk too; failure here is not
// worth failing the write for (some file systems refuse to sync folders).
void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Unique per process and per call, so two writers of the same file never share a temporary.
std::filesystem::path temporary_name(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return temp;
}

// Makes the parent folders of `path`; false with a message naming the file when they cannot be made.
bool make_parent_folders(const std::filesystem::path& path, std::string* error) {
  const std::filesystem::path folder = path.parent_path();
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec) return true;
  set_error(error, "cannot write '" + path.string() + "': cannot create folder '" + folder.string() +
                       "': " + ec.message());
  return false;
}

// Writes `bytes` to a new file `temp` with `mode` and flushes it to disk; on failure nothing is left behind.
bool write_new_file(const std::filesystem::path& temp, std::string_view bytes, unsigned mode,
                    const std::string& shown, std::string* error) {
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    set_error(error, "cannot write '" + shown + "': cannot create '" + temp.string() + "': " + describe(errno));
    return false;
  }
  auto fail = [&](const char* step) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    set_error(error, "cannot write '" + shown + "': " + step + ": " + describe(err));
    return false;
  };
  if (!write_all(fd, bytes)) return fail("write failed");
  if (::fsync(fd) != 0) return fail("flush to disk failed");
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("close failed");
  return true;
}

// The file a path names once symbolic links in its last part are followed, so that a write replaces the
// linked file and leaves the link a link (a player may keep a save in a synced folder through one). A dangling
// link names the file it would point to, which the write creates. Empty on a loop.
std::filesystem::path link_target(const std::filesystem::path& path, std::string* error) {
  std::filesystem::path target = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) return target;
    std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      set_error(error, "cannot write '" + path.string() + "': cannot read the link '" + target.string() + "': " + ec.message());
      return {};
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  set_error(error, "cannot write '" + path.string() + "': too many levels of symbolic links");
  return {};
}

}  // namespace

ExclusiveCreate create_file_exclusive(const std::filesystem::path& path, std::string_view bytes, unsigned mode,
                                      std::string* error) {
  const std::string shown = path.string();
  if (path.empty() || !path.has_filename()) {
    set_error(error, "cannot write '" + shown + "': not a file name");
    return ExclusiveCreate::Failed;
  }
  if (!make_parent_folders(path, error)) return ExclusiveCreate::Failed;
  const std::filesystem::path temp = temporary_name(path);
  if (!write_new_file(temp, bytes, mode, shown, error)) return ExclusiveCreate::Failed;
  // Unlike a rename, a link never replaces what is there: of two first starts, exactly one wins.
  int linked = ::link(temp.c_str(), path.c_str());
  int err = errno;
  ::unlink(temp.c_str());
  if (linked != 0) {
    if (err == EEXIST) return ExclusiveCreate::AlreadyThere;
    set_error(error, "cannot write '" + shown + "': " + describe(err));
    return ExclusiveCreate::Failed;
  }
  sync_folder(path.parent_path());
  return ExclusiveCreate::Created;
}

bool write_file_atomic(const std::filesystem::path& named, std::string_view bytes, std::string* error) {
  const std::string shown = named.string();
  if (named.empty() || !named.has_filename()) {
    set_error(error, "cannot write '" + shown + "': not a file name");
    return false;
  }
  const std::filesystem::path path = link_target(named, error);
  if (path.empty()) return false;
  if (!make_parent_folders(path, error)) return false;
  const std::filesystem::path temp = temporary_name(path);
  if (!write_new_file(temp, bytes, 0644, shown, error)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    set_error(error, "cannot write '" + shown + "': rename failed: " + describe(err));
    return false;
  }
  sync_folder(path.parent_path());
  return true;
}

std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error) {
  const std::string shown = path.string();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    set_error(error, "cannot read '" + shown + "': " + describe(errno));
    return std::nullopt;
  }
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      // A folder opens fine but fails here with EISDIR.
      set_error(error, "cannot read '" + shown + "': " + describe(err));
      return std::nullopt;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace cadence
