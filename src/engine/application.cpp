/*
 * Answers the game's questions about its surroundings: which addresses may be opened, which locale
 * applies, where data is kept and which id this installation has. The id is settled on first
 * request by reading the file in the data folder or making a new one, then served from memory. The
 * locale is taken from the environment once, at construction. The log is optional throughout.
 */
#include "engine/application.h"

#include <cstdlib>
#include <optional>
#include <random>

#include <fmt/format.h>

#include "formats/atomic_file.h"
#include "engine/log.h"

namespace cadence {

Application::Application(std::filesystem::path data_dir, Log* log)
    : data_dir_(std::move(data_dir)), log_(log), locale_(locale_from_environment()) {}

bool Application::open_url(const std::string& url) {
  bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  // Whitespace, quotes, backticks and backslashes anywhere in the address lead to a refusal too.
  bool clean = url.find_first_of(" \t\r\n\"'`\\") == std::string::npos;
  if (!web || !clean) {
    if (log_) log_->warning(fmt::format("Refused to open \"{}\": only http and https addresses are opened", url));
    return false;
  }
  opened_urls_.push_back(url);
  if (log_) log_->info(fmt::format("Opening {}", url));
  if (browser) browser(url);
  return true;
}

namespace {

// The id a device_id file holds, without its line end; nothing when it holds something else.
std::optional<std::string> id_in(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  bool ok = text.size() == 32 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  return ok ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

}  // namespace

const std::string& Application::device_id() {
  // Empty means not settled yet, so after a failure the next call tries the whole procedure again.
  if (!device_id_.empty()) return device_id_;
  const auto file = data_dir_ / "device_id";
  // Records the reason and returns the id while it is still empty, which is how callers see the
  // failure.
  auto cannot_keep = [&](const std::string& why) -> const std::string& {
    device_id_problem_ = fmt::format("the data folder '{}' cannot be written ({}), so this device's id cannot be kept",
                                     data_dir_.string(), why);
    if (log_) log_->error("Device id: " + device_id_problem_);
    return device_id_;
  };
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and takes the
  // replacing path below, not the exclusive creation.
  bool there = std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found;
  if (there) {
    if (auto text = read_file(file))
      if (auto id = id_in(*text)) return device_id_ = *id;
    if (log_) log_->warning(fmt::format("{}: not a device id; making a new one", file.string()));
  }
  std::random_device device;
  std::string id;
  // Four 32-bit draws, each padded to 8 hex digits, give exactly the 32 characters that id_in
  // demands on the next run.
  for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", device());
  std::string error;
  if (there) {
    // What was there is no id at all; nothing is lost by replacing it.
    if (!write_file_atomic(file, id + "\n", &error)) return cannot_keep(error);
    return device_id_ = id;
  }
  // Exclusive creation settles a race between two runs: the loser gets AlreadyThere and adopts the
  // winner's id, not the one it has just generated.
  switch (create_file_exclusive(file, id + "\n", 0644, &error)) {
    case ExclusiveCreate::Created:
      return device_id_ = id;
    case ExclusiveCreate::AlreadyThere:
      // Another run of the game made it a moment ago: its id is this device's.
      if (auto text = read_file(file, &error)) {
        if (auto kept = id_in(*text)) return device_id_ = *kept;
        error = file.string() + " was made by someone else and holds no id";
      }
      return cannot_keep(error);
    case ExclusiveCreate::Failed:
      break;
  }
  return cannot_keep(error);
}

std::string locale_from_environment() {
  // The first variable that is set and not empty decides; later ones are not consulted even if its
  // value ends up as "en".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string locale = value;
    // "ko_KR.UTF-8" becomes "ko_KR" and "de_DE@euro" becomes "de_DE"; a value such as ".UTF-8"
    // leaves nothing and falls to "en" below.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX" || locale.empty()) return "en";
    return locale;
  }
  return "en";
}

// A variable set to an empty string counts as unset. With no HOME either, the data goes to a
// folder under the current directory.
std::filesystem::path resolve_data_dir(const std::filesystem::path& override_dir) {
  if (!override_dir.empty()) return override_dir;
  if (const char* dir = std::getenv("CADENCE_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "cadence";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "cadence";
  return std::filesystem::current_path() / "cadence-data";
}

}  // namespace cadence
