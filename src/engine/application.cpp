#include "engine/application.h"

#include <cstdlib>
#include <random>

#include <fmt/format.h>

#include "formats/atomic_file.h"
#include "engine/log.h"

namespace cadence {

Application::Application(std::filesystem::path data_dir, Log* log)
    : data_dir_(std::move(data_dir)), log_(log), locale_(locale_from_environment()) {}

bool Application::open_url(const std::string& url) {
  bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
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

const std::string& Application::device_id() {
  if (!device_id_.empty()) return device_id_;
  auto file = data_dir_ / "device_id";
  if (auto text = read_file(file)) {
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    bool ok = id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (ok) return device_id_ = id;
    if (log_) log_->warning(fmt::format("{}: not a device id; making a new one", file.string()));
  }
  std::random_device device;
  std::string id;
  for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", device());
  device_id_ = id;
  std::string error;
  if (!write_file_atomic(file, id + "\n", &error) && log_)
    log_->warning(fmt::format("Could not keep the device id: {}", error));
  return device_id_;
}

std::string locale_from_environment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string locale = value;
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX" || locale.empty()) return "en";
    return locale;
  }
  return "en";
}

std::filesystem::path resolve_data_dir(const std::filesystem::path& override_dir) {
  if (!override_dir.empty()) return override_dir;
  if (const char* dir = std::getenv("CADENCE_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "cadence";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "cadence";
  return std::filesystem::current_path() / "cadence-data";
}

}  // namespace cadence
