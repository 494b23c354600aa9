// The application around the game: quitting, opening web pages, the device's language and id, the screen size
// and where the player's data lives. The desktop front-end and tests set what a phone would report.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/text_table.h"

namespace cadence {

class Log;

class Application {
 public:
  // `data_dir` holds the device id; `log` (may be null) hears about opened pages and id problems.
  Application(std::filesystem::path data_dir, Log* log);

  // Asks the frame loop to stop after the current frame.
  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Opens a web page in the player's browser (the desktop front-end sets `browser`). Only http and https
  // addresses are opened; anything else is logged and refused. Every accepted address is kept for tests.
  bool open_url(const std::string& url);
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }
  // Hands an accepted address to the browser; unset headless.
  void (*browser)(const std::string& url) = nullptr;

  // The device's locale as "language[_REGION]" ("ko_KR", "en"), from LC_ALL, LC_MESSAGES or LANG; "en" when
  // none is set. Tests and the options may override it.
  const std::string& system_locale() const { return locale_; }
  void set_system_locale(std::string locale) { locale_ = std::move(locale); }
  // The language the player chose for the game's texts, once the options set one; the texts (and the fonts'
  // regional Han faces) follow it, else the device's language.
  std::optional<formats::SystemLanguage> chosen_language;

  // A stable id for this installation, made once and kept in the data folder: 32 hex digits, in
  // either case as the file holds them. When two runs make it at once both end with the one that
  // reached the folder first. Empty when no id can be kept (the data folder cannot be written): a
  // new id each run would be a new player each run. `device_id_problem` then says why.
  const std::string& device_id();
  const std::string& device_id_problem() const { return device_id_problem_; }

  // The screen in pixels (the window's size on the desktop; 1920×1080 headless).
  int screen_width = 1920;
  int screen_height = 1080;

 private:
  std::filesystem::path data_dir_;
  Log* log_;
  bool quit_requested_ = false;
  std::vector<std::string> opened_urls_;
  std::string locale_;
  std::string device_id_;
  std::string device_id_problem_;
};

// The locale named by the environment (LC_ALL, LC_MESSAGES, LANG), without encoding or modifier; "en" when unset
// or "C"/"POSIX".
std::string locale_from_environment();

// Where the player's data lives: `override_dir` when given, else $CADENCE_DATA_DIR, else
// $XDG_DATA_HOME/cadence, else ~/.local/share/cadence.
std::filesystem::path resolve_data_dir(const std::filesystem::path& override_dir = {});

}  // namespace cadence
