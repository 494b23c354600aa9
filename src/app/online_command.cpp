// `cadence online status|signin|leaderboard SONG`: signs in the way the title does and shows the sign-in
// state, the player's record or a song's top scores. `--backend URL` (for every command) talks to a running
// cadence-backend instead of the one the game starts inside itself.
#include <algorithm>
#include <iostream>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/game_log.h"
#include "engine/pump.h"
#include "online/network.h"
#include "online/server_manager.h"
#include "online/sign_in.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"

namespace cadence::app {

using online::BackendLeaderboardEntry;
using online::Network;
using online::ServerManager;
using online::sign_in_and_wait;
using player::CharaMgr;
using player::UserData;
using player::UserDataManager;

namespace {

// Steps frames until `done` holds or `seconds` of real time pass; answers come from real sockets.
bool pump(Engine& engine, const std::function<bool()>& done, double seconds = 15) {
  return pump_until(engine, done, seconds);
}

// Signs in as the title would; false (with the reason printed) when the backend cannot be reached.
bool sign_in(Engine& engine) {
  std::string why;
  if (sign_in_and_wait(engine, &why)) return true;
  std::cerr << "cadence online: " << why << "\n";
  return false;
}

// Call it after sign_in has succeeded: CharaMgr::instance is dereferenced here and must exist by
// then.
void print_identity() {
  CharaMgr& chara = *CharaMgr::instance;
  ServerManager& server = ServerManager::Instance();
  Network& net = Network::instance();
  std::cout << fmt::format("backend:   {}{}\n", net.backend_url(), net.embedded() ? " (built into the game)" : "");
  std::cout << fmt::format("signed in: {} as {} ({})\n", server.IsLogin() ? "yes" : "no", chara.UserId,
                           chara.UserPlatform);
  // An account without a display name gets no line at all.
  if (server.DisplayName()) std::cout << fmt::format("name:      {}\n", *server.DisplayName());
}

// Prints the record held by UserDataManager, so the status command signs in before calling it.
void print_record() {
  const UserData& r = UserDataManager::Instance().User();
  std::cout << fmt::format("character: {}  palette: {}  tutorial done: {}  data version: {}\n",
                           static_cast<int>(r.CurrentCharacter), static_cast<int>(r.CurrentSkin),
                           r.IsTutorial ? "yes" : "no", r.GameVersion);
  std::string owned;
  // Listed in number order so that index i stands for character i + 1: owning Chara01 and Chara03
  // prints "1 3". The --character option of other commands counts from 0 instead.
  const bool chars[] = {r.Chara01, r.Chara02, r.Chara03, r.Chara04, r.Chara05, r.Chara06, r.Chara07, r.Chara08, r.Chara09};
  for (int i = 0; i < 9; ++i)
    if (chars[i]) owned += (owned.empty() ? "" : " ") + std::to_string(i + 1);
  size_t skins = 0;
  for (auto& s : r.SkinOpenList) skins += s.IsUnlock;
  std::cout << fmt::format("characters owned: {}\nskins owned: {} of {}\n", owned.empty() ? "none" : owned, skins,
                           r.SkinOpenList.size());
  std::cout << "scores:";
  bool any = false;
  // The index in the list is the stage number. Stages with a score of 0 are left out but still
  // counted in the total, so a list of 0, 500, 0 prints "scores: stage 1: 500 (3 stages)".
  for (size_t i = 0; i < r.SongScoreList.size(); ++i)
    if (r.SongScoreList[i] != 0) {
      std::cout << fmt::format(" stage {}: {}", i, r.SongScoreList[i]);
      any = true;
    }
  std::cout << (any ? "" : " none yet") << fmt::format(" ({} stages)\n", r.SongScoreList.size());
}

// The board a SONG argument names: a stage number ("3") or a board name ("Song_3"), as the song end sends it;
// empty for anything else ("", "00", "Song_"), which would only look up a board nobody writes.
std::string board_name(const std::string& song) {
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test. "Song_3" leaves "3", and text without the prefix is kept whole.
  std::string number = song.rfind("Song_", 0) == 0 ? song.substr(5) : song;
  // Four digits at most gives the range 0 to 9999 that the option's error message names.
  bool digits = !number.empty() && number.size() <= 4 &&
                std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Leading zeros are refused so that each board has one number: "3" and "Song_3" both give
  // "Song_3", "0" gives "Song_0", and "03" gives an empty string.
  return digits && (number == "0" || number[0] != '0') ? "Song_" + number : std::string();
}

// A missing answer and an empty board print the same "(no scores)" line. Positions count from 0,
// so the row at position 0 is shown as place 1. A player without a display name is shown by id,
// and the row whose id equals `me` is marked.
void print_board(const char* title, const std::optional<std::vector<BackendLeaderboardEntry>>& rows,
                 const std::string& me) {
  std::cout << title << "\n";
  if (!rows || rows->empty()) {
    std::cout << "  (no scores)\n";
    return;
  }
  for (auto& e : *rows)
    std::cout << fmt::format("  {:>4}. {:<20} {:>8}{}\n", e.Position + 1,
                             e.DisplayName.empty() ? e.PlayerId : e.DisplayName, e.StatValue,
                             e.PlayerId == me ? "  <- you" : "");
}

}  // namespace

void add_online_command(CLI::App& app, const GlobalOptions& options) {
  // Added to the app itself and not to a subcommand, so it holds for every command. CLI11 handles
  // the option before it runs the command's callback, so the override is set before that command
  // makes its engine.
  app.add_option("--backend", "Talk to the cadence-backend at this address (default: the BackendUrl setting, "
                              "else a backend started inside the game)")
      ->each([](const std::string& url) { Network::set_backend_override(url); });

  auto* online = app.add_subcommand("online", "The online account: sign-in state, the record, leaderboards");
  online->require_subcommand(1);
  auto* status = online->add_subcommand("status", "Sign in and show the account and the stored record");
  auto* signin = online->add_subcommand("signin", "Sign in as the title does and show who you are");
  auto* board = online->add_subcommand("leaderboard", "Show the top scores of a song and your place");
  // Shared because parsing writes to these after this function has returned; the leaderboard
  // callback's copies keep them alive until then.
  auto song = std::make_shared<std::string>();
  auto count = std::make_shared<int>(10);
  board->add_option("SONG", *song, "The stage number (or a leaderboard name such as Song_3)")
      ->required()
      ->check(CLI::Validator(
          [](std::string& s) {
            // CLI11 takes a non-empty string from a validator as the error text and an empty one
            // as acceptance. A name that passes here therefore gives a non-empty board name in the
            // callback below.
            return board_name(s).empty() ? "\"" + s + "\" is not a stage number (0 to 9999) or a board name such as Song_3"
                                         : std::string();
          },
          "STAGE|Song_N"));
  board->add_option("--top", *count, "How many places to show")->check(CLI::Range(1, 100));

  // Gives each command its own engine and log, then turns a nonzero code into the exit status. The
  // log is declared after the engine so that it is destroyed first, while the engine log it
  // removes its sink from still exists.
  auto run = [&options](const std::function<int(Engine&)>& body) {
    Engine engine(options.engine_config());
    GameLog log(engine.log(), engine.config().data_dir, options.verbose);
    int code = body(engine);
    if (code != 0) throw CLI::RuntimeError(code);
  };
  signin->callback([run] {
    run([](Engine& engine) {
      if (!sign_in(engine)) return 1;
      print_identity();
      return 0;
    });
  });
  status->callback([run] {
    run([](Engine& engine) {
      if (!sign_in(engine)) return 1;
      print_identity();
      print_record();
      return 0;
    });
  });
  board->callback([run, song, count] {
    // Capturing by reference is fine here because `run` calls the body before it returns.
    run([&](Engine& engine) {
      if (!sign_in(engine)) return 1;
      std::string name = board_name(*song);
      ServerManager& server = ServerManager::Instance();
      // Both requests go out before any waiting. `answers` counts failed replies as well as good
      // ones, so a refusal ends the wait at once instead of running into the time limit, and `ok`
      // stays true only if both succeeded.
      int answers = 0;
      bool ok = true;
      server.GetLeaderboard(name, 0, *count, [&](bool r) { ok = ok && r, ++answers; });
      server.GetLeaderboardAroundPlayer(name, 5, [&](bool r) { ok = ok && r, ++answers; });
      // The pump has to come first in this test, since `ok` means nothing until both answers are
      // in. A timeout and a failed answer give the same message.
      if (!pump(engine, [&] { return answers == 2; }) || !ok) {
        std::cerr << "cadence online: the leaderboard could not be read\n";
        return 1;
      }
      std::string me = CharaMgr::instance->UserId;
      print_board(fmt::format("{}: top {}", name, *count).c_str(), server.Leaderboard(), me);
      print_board("around you:", server.LeaderboardAround(), me);
      return 0;
    });
  });
}

}  // namespace cadence::app
