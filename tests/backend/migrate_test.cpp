// `cadence-backend migrate`: a populated SQLite backend copied into PostgreSQL serves the same players the same
// way (accounts, linked ids, records, names, ranks, open tickets, spent codes), and a non-empty target is
// refused unless the operator says so.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>

#include "backend/platform_code.h"
#include "test_backend.h"
#include "test_postgres.h"

namespace cadence::testing {
namespace {

using nlohmann::json;

// Runs the backend's migrate command as a child process and judges the copy from outside, through
// the API. The test fills a SQLite backend, notes what its players see, stops it, copies its
// database into a new PostgreSQL one and compares the same views served from there. The order
// matters: the views are taken after the last write and before the stop, and the repeated runs
// come last because they need a target that already holds players.
struct ToolRun {
  int exit_code = -1;
  std::string output;
};
ToolRun run_migrate(const std::string& from, const std::string& to, bool onto_non_empty = false) {
  // The quotes keep a connection string with spaces as one shell argument; a value holding a
  // single quote would end it early. Joining stderr to stdout lets the searches for refusals and
  // for a printed password cover both streams.
  std::string command = std::string(CADENCE_BACKEND_BIN) + " migrate --from '" + from + "' --to '" + to + "'" +
                        (onto_non_empty ? " --onto-non-empty" : "") + " 2>&1";
  ToolRun run;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    // Reads to the end of the output before pclose, so a tool with much to print is neither stuck
    // on a full pipe nor cut off.
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) run.output.append(buf.data(), n);
    int status = ::pclose(p);
    // A run ended by a signal has no exit code and gives -1, the same as one popen could not
    // start, so neither passes for success.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

// What a player sees of their account and of one board, through the API.
json player_view(ApiCaller& api, const std::string& custom_id) {
  auto s = api.sign_in(custom_id, false, {{"user_read_only_data", true}, {"user_account_info", true},
                                          {"player_statistics", true}});
  // A refusal is itself a view, so a player served before the move and refused after it shows up
  // as a difference.
  if (s.status != 200) return {{"refused", s.status}};
  std::string t = s.body["session_ticket"];
  return {{"player_id", s.body["player_id"]},
          {"info", s.body["info"]},
          {"top", api.post("/v1/leaderboard", {{"statistic_name", "Song_3"}, {"max_count", 10}}, t).body},
          {"around", api.post("/v1/leaderboard/around", {{"statistic_name", "Song_3"}, {"max_count", 3}}, t).body}};
}

TEST(Migrate, APopulatedSqliteBackendServesTheSamePlayersFromPostgres) {
  CADENCE_SKIP_WITHOUT_POSTGRES(StoreKind::Postgres);
  TestPostgres* pg = TestPostgres::get(nullptr);
  TestBackend sqlite;
  ApiCaller api(sqlite.url());
  const std::vector<std::string> devices = {"device-0", "device-1", "device-2", "device-3", "device-4"};
  std::vector<std::string> tickets;
  for (size_t i = 0; i < devices.size(); ++i) {
    std::string t = api.sign_in(devices[i]).body["session_ticket"];
    tickets.push_back(t);
    ASSERT_EQ(api.call_function(t, "UserDataSave", test_record(100 * static_cast<int>(i)).dump()).status, 200);
    // The scores come to 0, 100, 200, 200 and 400. With the tie, a copy that lost who scored first
    // can change the order on the board.
    int score = i == 3 ? 200 : 100 * static_cast<int>(i);  // device-3 ties with device-2, who was first
    std::string data = json{{"LeaderName", "Song_3"}, {"Value", score}}.dump();
    ASSERT_EQ(api.call_function(t, "UpdateLeaderBoard", {{"Data", data}}).status, 200);
  }
  ASSERT_EQ(api.post("/v1/link/custom-id", {{"custom_id", "phone-0"}}, tickets[0]).status, 200);
  ASSERT_EQ(api.post("/v1/display-name", {{"display_name", "Beat Keeper"}}, tickets[1]).status, 200);
  std::string old_event = api.post("/v1/event", {{"event_name", "stage_clear"}}, tickets[2]).body["event_id"];
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string code = backend::make_platform_code(kTestSecret, "gamer@platform", now.count());
  auto platform = [&](ApiCaller& on, const std::string& c) {
    return on.post("/v1/login/platform", {{"auth_code", c}, {"create_account", true}, {"title_id", "CADENCE"}});
  };
  ASSERT_EQ(platform(api, code).status, 200);

  std::vector<std::string> ids = devices;
  ids.push_back("phone-0");
  std::vector<json> before;
  // "phone-0" is linked to the account of "device-0", so its view checks that the link still leads
  // to the same player.
  for (auto& id : ids) before.push_back(player_view(api, id));
  sqlite.stop();

  std::string target = pg->create_database();
  ToolRun copy = run_migrate("sqlite:" + sqlite.config().database.string(), "postgres:" + target);
  ASSERT_EQ(copy.exit_code, 0) << copy.output;
  // Five devices and the platform sign-in make 6 players; their six ids and the linked "phone-0"
  // make 7. The platform player saved no record or score, hence 5 of each.
  EXPECT_NE(copy.output.find("6 players, 7 ids, 5 records, 5 scores, 1 events"), std::string::npos) << copy.output;
  EXPECT_NE(copy.output.find("1 spent platform codes"), std::string::npos) << copy.output;

  {
    TestBackend moved([&](backend::BackendConfig& c) {
      c.storage = "postgres";
      c.postgres = target;
    });
    ApiCaller on_pg(moved.url());
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(player_view(on_pg, ids[i]), before[i]) << ids[i];
    }
    EXPECT_EQ(on_pg.post("/v1/server-time", json::object(), tickets[4]).status, 200) << "an open ticket was lost";
    EXPECT_EQ(platform(on_pg, code).code(), 1021) << "a spent platform code works again after the move";
    std::string new_event = on_pg.post("/v1/event", {{"event_name", "stage_clear"}}, tickets[2]).body["event_id"];
    // Compared as numbers, because as text "10" would sort before "9".
    EXPECT_GT(std::stoll(new_event), std::stoll(old_event)) << "event ids restart after the move";
  }

  ToolRun again = run_migrate("sqlite:" + sqlite.config().database.string(), "postgres:" + target);
  EXPECT_NE(again.exit_code, 0);
  EXPECT_NE(again.output.find("already holds players"), std::string::npos) << again.output;
  // The rows are already in the target from the first copy, so a permitted second run succeeds and
  // reports nothing added.
  ToolRun told = run_migrate("sqlite:" + sqlite.config().database.string(), "postgres:" + target, true);
  EXPECT_EQ(told.exit_code, 0) << told.output;
  EXPECT_NE(told.output.find("0 players, 0 ids, 0 records"), std::string::npos) << told.output;

  // In turn: a database file that is not there, a source without its "sqlite:" prefix, and a
  // target whose connection string carries a password to look for in the output.
  const std::pair<std::string, std::string> refused[] = {
      {"sqlite:" + (sqlite.config().database.parent_path() / "missing.db").string(), "postgres:" + target},
      {sqlite.config().database.string(), "postgres:" + target},
      {"sqlite:" + sqlite.config().database.string(), "postgres:" + target + " password=secret"},
  };
  for (auto& [from, to] : refused) {
    ToolRun r = run_migrate(from, to);
    EXPECT_NE(r.exit_code, 0) << from << " -> " << to;
    EXPECT_EQ(r.output.find("secret"), std::string::npos) << "a password was printed: " << r.output;
  }
}

}  // namespace
}  // namespace cadence::testing
