// The backend over real HTTP on loopback: sign-in, the stored record, refusals that leave the store as it was,
// tickets, one player's data out of another's reach, platform codes, leaderboards and the version page.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "backend/crypto.h"
#include "backend/platform_code.h"
#include "test_backend.h"
#include "test_postgres.h"

namespace cadence::testing {
namespace {

using nlohmann::json;

// Signs in again with account creation off, so an id nobody holds fails the status check here and
// is not quietly created. The text comes back as the server sent it, so callers can compare it
// byte for byte with what they saved. It counts on sign_in asking for the user_read_only_data
// block by default.
std::string stored_record(ApiCaller& api, const std::string& custom_id) {
  auto a = api.sign_in(custom_id, false);
  EXPECT_EQ(a.status, 200) << a.body.dump();
  auto& data = a.body["info"]["user_read_only_data"];
  return data.contains("UserData") ? data["UserData"]["value"].get<std::string>() : std::string("<none>");
}

// One request written byte for byte on a fresh connection, for what an HTTP client library will not send (a NUL
// inside a header): the status and the JSON body of the answer.
ApiCaller::Answer raw_request(int port, const std::string& head, const std::string& body) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return {};
  }
  // The head must end with CRLF and leave out Content-Length, because both are relied on here.
  // "Connection: close" makes the server close the socket after its answer, which is what ends the
  // read loop below.
  std::string request = head + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  // send may take only part of the buffer, so the loop goes on from the bytes already sent.
  // MSG_NOSIGNAL turns a connection the server has closed early into an error return; otherwise
  // SIGPIPE would end the whole test process. The answer is still read after such a break.
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string reply;
  char buffer[4096];
  // Reads until recv returns 0, when the server closes, or a negative value on an error. No length
  // is parsed, so a connection kept open would block here.
  for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
  ::close(s);
  ApiCaller::Answer answer;
  // "HTTP/1.1 " is 9 characters long, so for "HTTP/1.1 401 Unauthorized" the three characters from
  // index 9 are "401". Any other start leaves the status as Answer sets it.
  if (reply.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::stoi(reply.substr(9, 3));
  // The body starts 4 characters after the blank line's position. Parsing with exceptions off
  // gives a discarded value for text that is not JSON, so the caller's expectations fail without a
  // throw from here.
  if (auto split = reply.find("\r\n\r\n"); split != std::string::npos)
    answer.body = json::parse(reply.substr(split + 4), nullptr, false);
  return answer;
}

// Every behaviour here holds on both stores.
class BackendTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  // The fixture's members are built before SetUp runs, so the TestBackend below is constructed
  // even for a run that is then skipped.
  void SetUp() override { CADENCE_SKIP_WITHOUT_POSTGRES(GetParam()); }
  // Must stay above api, which reads server.url() while it is being built. GoogleTest makes a new
  // fixture for each test, and the tests reuse ids such as "device-1" on the assumption that no
  // account exists yet.
  TestBackend server{on_store(GetParam())};
  ApiCaller api{server.url()};
};
// Runs each TEST_P of this fixture once on SQLite and once on Postgres, with store_name giving the
// suffix that tells the two apart in the results.
INSTANTIATE_TEST_SUITE_P(Stores, BackendTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), store_name);

// The refused sign-in has to come first: newly_created being true on the next call then also
// proves that the refusal left no account behind.
TEST_P(BackendTest, CustomIdSignInMakesTheAccountOnceAndSendsTheTitleData) {
  auto refused = api.sign_in("device-1", false);
  EXPECT_EQ(refused.status, 404);
  EXPECT_EQ(refused.code(), 1020);

  auto first = api.sign_in("device-1", true, {{"title_data", true}, {"user_read_only_data", true}});
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_TRUE(first.body["newly_created"].get<bool>());
  auto& title = first.body["info"]["title_data"];
  EXPECT_EQ(title["SongLength"], "37");
  // Title data values are texts, even for numbers and tables: SongLength is "37" and not 37, and
  // the skin table is JSON inside a string that needs a second parse.
  json skins = json::parse(title["GachaSkinTable"].get<std::string>());
  ASSERT_EQ(skins["Datas"].size(), 45u);
  EXPECT_TRUE(first.body["info"]["user_read_only_data"].empty());

  auto again = api.sign_in("device-1", false);
  ASSERT_EQ(again.status, 200);
  EXPECT_FALSE(again.body["newly_created"].get<bool>());
  EXPECT_EQ(again.body["player_id"], first.body["player_id"]);
  // Both sign-ins reach the same player, but each gets a ticket of its own.
  EXPECT_NE(again.body["session_ticket"], first.body["session_ticket"]);
  // Only the blocks asked for come back.
  EXPECT_FALSE(again.body["info"].contains("title_data"));
}

// Compares the exact text, so a store that parsed the record and wrote it out again with other
// spacing or key order would fail. The second comparison, after the restart, shows that the record
// was read from the store and not from the server's memory.
TEST_P(BackendTest, UserDataSaveIsWhatTheNextSignInReturns) {
  auto s = api.sign_in("device-1");
  std::string ticket = s.body["session_ticket"];
  std::string text = test_record(1234).dump();
  auto saved = api.call_function(ticket, "UserDataSave", text);
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  EXPECT_EQ(stored_record(api, "device-1"), text);
  server.restart();
  // Built from the URL as it stands after the restart, so the check does not lean on the earlier
  // caller's address or connection.
  ApiCaller after(server.url());
  EXPECT_EQ(stored_record(after, "device-1"), text);
}

// Saves a good record and a score of 50, sends a list of requests that must each be refused, then
// checks that both are still as they were. The bad records are built from test_record(1) or from
// the good text, so a record of 777 at the end means none of them was stored.
TEST_P(BackendTest, BadInputIsRefusedAndChangesNothing) {
  auto s = api.sign_in("device-1");
  std::string ticket = s.body["session_ticket"];
  std::string good = test_record(777).dump();
  ASSERT_EQ(api.call_function(ticket, "UserDataSave", good).status, 200);
  ASSERT_EQ(api.call_function(ticket, "UpdateLeaderBoard", {{"Data", R"({"LeaderName":"Song_1","Value":50})"}}).status,
            200);

  // Each of these records starts out valid and is spoiled in one place, so a refusal can be put
  // down to that one change.
  json missing = test_record(1);
  missing.erase("IsTutorial");
  json wrong_type = test_record(1);
  wrong_type["CurrentCharacter"] = "one";
  json extra = test_record(1);
  extra["Cheat"] = true;
  json bad_skin = test_record(1);
  bad_skin["SkinOpenList"][3] = {{"ID", 5}, {"IsUnlock", true}};
  json too_big_score = test_record(1);
  // 4294967296 is 2 to the power 32. Cut down to 32 bits it would become 0, an ordinary score, so
  // the range has to be checked before the value is narrowed.
  too_big_score["SongScoreList"][0] = 4294967296LL;
  // 307200 bytes, enough to pass the limit on the whole request. That gives 413 with 1001, while
  // the smaller oversized record in the list gives 413 with the function's own 1041.
  std::string huge(300 * 1024, 'x');
  struct Case {
    const char* what;
    std::string body;
    int status, code;
  };
  // A string argument is sent as JSON text inside the request, and a json object stays an object.
  // That difference is the whole of the "record as an object" case, since UserDataSave takes its
  // record as text.
  auto fn = [](const std::string& name, const json& arg) {
    return json{{"function_name", name}, {"argument", arg}}.dump();
  };
  // The codes tell the layers apart: 1000 for a malformed request, 1040 for an unknown function
  // name, 1041 for an argument the function itself refuses. The repeated field is spliced into the
  // text by dropping the closing brace, because a json object cannot hold one key twice.
  const Case cases[] = {
      {"not JSON", "{\"function_name\": \"UserDataSave\", ", 400, 1000},
      {"not an object", "[1,2]", 400, 1000},
      {"unknown request field", json{{"function_name", "UserDataSave"}, {"argument", good}, {"x", 1}}.dump(), 400, 1000},
      {"name of the wrong type", json{{"function_name", 5}, {"argument", good}}.dump(), 400, 1000},
      {"unknown function", fn("DropTables", good), 404, 1040},
      {"record as an object", fn("UserDataSave", test_record(1)), 400, 1041},
      {"record text not JSON", fn("UserDataSave", "{oops"), 400, 1041},
      {"record missing a field", fn("UserDataSave", missing.dump()), 400, 1041},
      {"record field of the wrong type", fn("UserDataSave", wrong_type.dump()), 400, 1041},
      {"record with an unknown field", fn("UserDataSave", extra.dump()), 400, 1041},
      {"record with a bad skin entry", fn("UserDataSave", bad_skin.dump()), 400, 1041},
      {"score beyond 32 bits", fn("UserDataSave", too_big_score.dump()), 400, 1041},
      {"record that is a list", fn("UserDataSave", "[" + good + "]"), 400, 1041},
      {"field given twice", fn("UserDataSave", good.substr(0, good.size() - 1) + ",\"Chara01\":true}"), 400, 1041},
      {"list inside the score list", fn("UserDataSave", R"({"SongScoreList":[[1]]})"), 400, 1041},
      {"text after the record", fn("UserDataSave", good + " 1"), 400, 1041},
      {"record over the size limit", fn("UserDataSave", test_record(1, 1000).dump() + std::string(70000, ' ')), 413, 1041},
      {"body over the size limit", fn("UserDataSave", huge), 413, 1001},
      {"score as a nested object", fn("UpdateLeaderBoard", {{"Data", {{"LeaderName", "Song_1"}, {"Value", 9}}}}), 400, 1041},
      {"score for a board that is no song", fn("UpdateLeaderBoard", {{"Data", R"({"LeaderName":"Admin","Value":9})"}}), 400, 1041},
      {"score that is not a number", fn("UpdateLeaderBoard", {{"Data", R"({"LeaderName":"Song_1","Value":"9"})"}}), 400, 1041},
  };
  for (const Case& c : cases) {
    auto a = api.post_raw("/v1/function", c.body, ticket);
    EXPECT_EQ(a.status, c.status) << c.what;
    EXPECT_EQ(a.code(), c.code) << c.what << ": " << a.body.dump();
  }
  EXPECT_EQ(stored_record(api, "device-1"), good);
  // The board must still hold one entry with 50. The refused scores for Song_1 were 9, so a count
  // of one alone would not be enough and the value is checked too.
  auto board = api.post("/v1/leaderboard", {{"statistic_name", "Song_1"}}, ticket);
  ASSERT_EQ(board.body["leaderboard"].size(), 1u);
  EXPECT_EQ(board.body["leaderboard"][0]["value"], 50);
}

// Saves record 5, then tries to overwrite it with 666 under tickets that must not work. The last
// line reads the record through a new sign-in, so it does not depend on the expired ticket.
TEST_P(BackendTest, MissingForgedAndExpiredTicketsAreRefusedAndChangeNothing) {
  auto s = api.sign_in("device-1");
  std::string ticket = s.body["session_ticket"];
  std::string good = test_record(5).dump();
  ASSERT_EQ(api.call_function(ticket, "UserDataSave", good).status, 200);

  std::string forged = backend::random_hex(32);
  std::string flipped = ticket;
  // An 'a' becomes 'b' and any other character becomes 'a', so the result differs from the real
  // ticket whatever it starts with.
  flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
  // An absent ticket has its own code, 1010. A ticket the server does not know gets 1011, whether
  // it is random, altered by one character or lengthened.
  const std::pair<std::string, int> refusals[] = {
      {"", 1010}, {forged, 1011}, {flipped, 1011}, {"not-a-ticket", 1011}, {ticket + "00", 1011}};
  for (auto& [t, code] : refusals) {
    auto a = api.call_function(t, "UserDataSave", test_record(666).dump());
    EXPECT_EQ(a.status, 401) << t;
    EXPECT_EQ(a.code(), code) << t;
  }
  // The whole header is the ticket: a valid one with a NUL and more after it is not that ticket.
  std::string with_nul = "POST /v1/function HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                         "X-Session-Ticket: " + ticket + std::string(1, '\0') + "junk\r\n";
  auto smuggled = raw_request(server.port(), with_nul,
                              json{{"function_name", "UserDataSave"}, {"argument", test_record(666).dump()}}.dump());
  EXPECT_EQ(smuggled.status, 401) << smuggled.body.dump();
  EXPECT_EQ(smuggled.code(), 1011);
  // Header names are not case-sensitive; the ticket alone still works.
  auto lower = raw_request(server.port(), "POST /v1/server-time HTTP/1.1\r\nHost: 127.0.0.1\r\nx-session-ticket: " + ticket + "\r\n", "{}");
  EXPECT_EQ(lower.status, 200) << lower.body.dump();

  // One second past the configured lifetime, reached by moving the server's clock and not by
  // waiting. The server still recognises the ticket and answers 1012, not the 1011 of an unknown
  // one.
  server.advance_seconds(server.config().session_seconds + 1);
  auto expired = api.call_function(ticket, "UserDataSave", test_record(666).dump());
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.code(), 1012);
  EXPECT_EQ(stored_record(api, "device-1"), good);
}

// Looks through the raw stored bytes for the ticket. Finding its hash in the same bytes gives the
// first check its meaning: without it, reading the wrong file or an empty one would pass too.
TEST_P(BackendTest, TicketsAreKeptOnlyAsHashes) {
  auto s = api.sign_in("device-1");
  std::string ticket = s.body["session_ticket"];
  server.stop();
  std::string db, hash = backend::sha256(ticket);
  if (server.config().storage == "postgres") {
    db = TestPostgres::get(nullptr)->dump(server.config().postgres);
    hash = backend::to_hex(hash);  // the dump writes bytes as hex
  }
  // SQLite may still hold recent writes in the write-ahead log, so that file is searched along
  // with the main one. A file that does not exist adds nothing.
  for (auto ext : {"", "-wal"}) {
    std::ifstream in(server.config().database.string() + ext, std::ios::binary);
    db += std::string(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(db.find(ticket), std::string::npos);
  EXPECT_NE(db.find(hash), std::string::npos);
}

TEST_P(BackendTest, AnotherPlayersDataIsOutOfReach) {
  auto a = api.sign_in("alice");
  auto b = api.sign_in("bob");
  std::string ta = a.body["session_ticket"], tb = b.body["session_ticket"];
  std::string alice_record = test_record(900).dump();
  ASSERT_EQ(api.call_function(ta, "UserDataSave", alice_record).status, 200);
  ASSERT_EQ(api.call_function(tb, "UserDataSave", test_record(1).dump()).status, 200);
  EXPECT_EQ(stored_record(api, "alice"), alice_record);

  // Bob cannot take Alice's id without forcing, nor drop it.
  auto link = api.post("/v1/link/custom-id", {{"custom_id", "alice"}}, tb);
  // A taken id answers 409 with 1030 on linking. Unlinking it from a player who does not hold it
  // answers 404 with 1031.
  EXPECT_EQ(link.status, 409);
  EXPECT_EQ(link.code(), 1030);
  auto unlink = api.post("/v1/unlink/custom-id", {{"custom_id", "alice"}}, tb);
  EXPECT_EQ(unlink.status, 404);
  EXPECT_EQ(unlink.code(), 1031);
  EXPECT_EQ(api.sign_in("alice", false).body["player_id"], a.body["player_id"]);
  // No call takes a player id to act on: a request naming Alice's id is refused as an unknown field.
  auto aimed = api.post("/v1/function",
                        {{"function_name", "UserDataSave"}, {"argument", test_record(2).dump()}, {"player_id", a.body["player_id"]}},
                        tb);
  EXPECT_EQ(aimed.status, 400);
  EXPECT_EQ(stored_record(api, "alice"), alice_record);
}

TEST_P(BackendTest, LinkAndUnlinkMoveWhichIdSignsInToWhichPlayer) {
  auto a = api.sign_in("device-1");
  std::string ta = a.body["session_ticket"];
  ASSERT_EQ(api.post("/v1/link/custom-id", {{"custom_id", "phone-2"}}, ta).status, 200);
  EXPECT_EQ(api.sign_in("phone-2", false).body["player_id"], a.body["player_id"]);
  // With force_link the id moves and is not shared: "phone-2" now leads to the second player. That
  // leaves the first player with "device-1" alone, so unlinking it below leaves no account behind
  // that id and the last sign-in gives 404.
  auto b = api.sign_in("other");
  ASSERT_EQ(api.post("/v1/link/custom-id", {{"custom_id", "phone-2"}, {"force_link", true}}, b.body["session_ticket"]).status,
            200);
  EXPECT_EQ(api.sign_in("phone-2", false).body["player_id"], b.body["player_id"]);
  ASSERT_EQ(api.post("/v1/unlink/custom-id", {{"custom_id", "device-1"}}, ta).status, 200);
  EXPECT_EQ(api.sign_in("device-1", false).status, 404);
}

TEST_P(BackendTest, PlatformCodesWorkOnceAndCannotBeForged) {
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  auto login = [&](const std::string& code, bool create) {
    return api.post("/v1/login/platform", {{"auth_code", code}, {"create_account", create}, {"title_id", "CADENCE"}});
  };
  std::string code = backend::make_platform_code(kTestSecret, "gamer@platform", now);
  auto refused = login(code, false);
  EXPECT_EQ(refused.code(), 1020);
  auto first = login(code, true);  // the refusal above did not spend the code
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_TRUE(first.body["newly_created"].get<bool>());
  EXPECT_EQ(login(code, true).code(), 1021);  // used before
  // Made from the same secret, account and second as the code already spent. It must still be
  // accepted, so a code has to carry something that differs from one call to the next.
  auto second = login(backend::make_platform_code(kTestSecret, "gamer@platform", now), false);
  EXPECT_EQ(second.body["player_id"], first.body["player_id"]);

  std::string tampered = backend::make_platform_code(kTestSecret, "gamer@platform", now);
  tampered.replace(0, 2, "41");  // another account, same signature
  // A wrong secret, an expired time, an altered account and two texts that are no code share the
  // answer 1021, which is also the answer for a spent code.
  const std::string bad[] = {backend::make_platform_code("some-other-secret-value", "gamer@platform", now),
                             backend::make_platform_code(kTestSecret, "gamer@platform", now - 1000), tampered,
                             "garbage", ""};
  for (const auto& c : bad) EXPECT_EQ(login(c, true).code(), 1021) << c;
  EXPECT_EQ(login(backend::make_platform_code(kTestSecret, "x", now), true).status, 200);
  // The code is fresh and account "x" exists from the line above, so the title id is the one thing
  // left to refuse, and it has its own code, 1023.
  auto wrong_title = api.post("/v1/login/platform",
                              {{"auth_code", backend::make_platform_code(kTestSecret, "x", now)}, {"title_id", "OTHER"}});
  EXPECT_EQ(wrong_title.code(), 1023);
}

TEST(BackendPlatformOff, WithoutASecretPlatformSignInIsRefused) {
  TestBackend server([](backend::BackendConfig& c) { c.platform_secret.clear(); });
  ApiCaller api(server.url());
  auto a = api.post("/v1/login/platform", {{"auth_code", backend::make_platform_code("", "x", 0)}, {"create_account", true}});
  // 403 with 1022 says that platform sign-in is switched off, which a client can tell from the
  // 1021 of a refused code.
  EXPECT_EQ(a.status, 403);
  EXPECT_EQ(a.code(), 1022);
}

TEST_P(BackendTest, LeaderboardsKeepEachPlayersBestAndRankTiesByWhoReachedItFirst) {
  std::vector<std::string> tickets, ids;
  for (int i = 0; i < 6; ++i) {
    auto s = api.sign_in("p" + std::to_string(i));
    tickets.push_back(s.body["session_ticket"]);
    ids.push_back(s.body["player_id"]);
  }
  // ASSERT_EQ returns from this lambda only, so after a failed call the test carries on with the
  // next score.
  auto score = [&](int who, int value) {
    std::string data = json{{"LeaderName", "Song_3"}, {"Value", value}}.dump();
    ASSERT_EQ(api.call_function(tickets[who], "UpdateLeaderBoard", {{"Data", data}}).status, 200);
  };
  score(0, 500);
  score(1, 700);
  score(2, 500);  // ties with p0, who got there first
  score(3, 100);
  score(4, 900);
  score(1, 300);  // lower than p1's best: the best stays
  score(5, 50);
  // The standing is p4 900, p1 700, p0 500, p2 500, p3 100, p5 50. Three entries cut right through
  // the tie, so p0 in third place shows that the earlier score ranks first.
  auto top = api.post("/v1/leaderboard", {{"statistic_name", "Song_3"}, {"max_count", 3}}, tickets[0]);
  ASSERT_EQ(top.body["leaderboard"].size(), 3u);
  std::vector<std::string> order;
  for (auto& e : top.body["leaderboard"]) order.push_back(e["player_id"]);
  EXPECT_EQ(order, (std::vector<std::string>{ids[4], ids[1], ids[0]}));
  EXPECT_EQ(top.body["leaderboard"][1]["value"], 700);

  // Positions count from 0, so p2 is at 3 and a window of three covers 2 to 4: p0, p2, p3.
  auto around = api.post("/v1/leaderboard/around", {{"statistic_name", "Song_3"}, {"max_count", 3}}, tickets[2]);
  ASSERT_EQ(around.body["leaderboard"].size(), 3u);
  EXPECT_EQ(around.body["leaderboard"][0]["position"], 2);
  EXPECT_EQ(around.body["leaderboard"][1]["player_id"], ids[2]);
  // p5 is last, at position 5. The window of four cannot reach past it, so it slides up to
  // positions 2 to 5 and the caller comes last in it.
  auto last = api.post("/v1/leaderboard/around", {{"statistic_name", "Song_3"}, {"max_count", 4}}, tickets[5]);
  ASSERT_EQ(last.body["leaderboard"].size(), 4u);
  EXPECT_EQ(last.body["leaderboard"][3]["player_id"], ids[5]);  // at the bottom the window stops at the end
  EXPECT_TRUE(api.post("/v1/leaderboard/around", {{"statistic_name", "Song_9"}}, tickets[0]).body["leaderboard"].empty());
}

TEST_P(BackendTest, OtherOperationsAnswerWithTheirData) {
  std::string t = api.sign_in("device-1").body["session_ticket"];
  auto time = api.post("/v1/server-time", json::object(), t);
  // The bound lies in 2020 when read as milliseconds. A server answering in seconds would give a
  // number about a thousand times smaller and fail.
  EXPECT_GT(time.body["unix_ms"].get<int64_t>(), 1600000000000LL);
  EXPECT_EQ(api.post("/v1/display-name", {{"display_name", "Rhythm Ace"}}, t).body["display_name"], "Rhythm Ace");
  EXPECT_EQ(api.post("/v1/display-name", {{"display_name", "x"}}, t).code(), 1050);
  EXPECT_EQ(api.post("/v1/display-name", {{"display_name", "bad\nname"}}, t).code(), 1050);
  auto info = api.sign_in("device-1", false, {{"user_account_info", true}});
  EXPECT_EQ(info.body["info"]["user_account_info"]["title_info"]["display_name"], "Rhythm Ace");
  EXPECT_EQ(api.post("/v1/catalog", json::object(), t).body["catalog"].size(), 9u);
  // An unknown key is left out of the answer and does not make the call fail.
  EXPECT_EQ(api.post("/v1/title-data", {{"keys", {"SongLength", "Nope"}}}, t).body["data"], json({{"SongLength", "37"}}));
  EXPECT_FALSE(api.post("/v1/event", {{"event_name", "stage_clear"}, {"body", {{"stage", 3}}}}, t)
                   .body["event_id"].get<std::string>().empty());
  EXPECT_EQ(api.post("/v1/event", {{"event_name", "drop table"}}, t).code(), 1000);
  EXPECT_EQ(api.post("/v1/nowhere", json::object(), t).code(), 1002);
}

// Sets a name and a score of 5, sends the refusals, then reads both back. A case that got through
// would show up as another name, another value or a second board.
TEST_P(BackendTest, EachCallRefusesWithItsDocumentedCodeAndChangesNothing) {
  std::string t = api.sign_in("device-1").body["session_ticket"];
  ASSERT_EQ(api.post("/v1/display-name", {{"display_name", "Rhythm Ace"}}, t).status, 200);
  // Data is passed as text and put in unparsed, so a key written twice inside it reaches the
  // server that way.
  auto score = [](const std::string& text) {
    return json{{"function_name", "UpdateLeaderBoard"}, {"argument", {{"Data", text}}}}.dump();
  };
  ASSERT_EQ(api.post_raw("/v1/function", score(R"({"LeaderName":"Song_1","Value":5})"), t).status, 200);

  auto name = [](const std::string& n) { return json{{"display_name", n}}.dump(); };
  const std::string long_board(65, 'a');
  struct Case {
    const char* what;
    const char* path;
    std::string body;
    int status, code;
  };
  // The 200 KB name stays under the request size limit, so it is refused as a name with 1050. A
  // key repeated inside Data is the function's error, 1041, while one repeated in the request
  // itself is 1000.
  const Case cases[] = {
      {"zero-width space in a name", "/v1/display-name", name("Beat\u200bKeeper"), 400, 1050},
      {"right-to-left override in a name", "/v1/display-name", name("\u202eBeat Keeper"), 400, 1050},
      {"byte order mark in a name", "/v1/display-name", name("\ufeffBeat"), 400, 1050},
      {"private-use character in a name", "/v1/display-name", name("Beat\ue000"), 400, 1050},
      {"a 200 KB name", "/v1/display-name", name(std::string(200 * 1024, 'x')), 400, 1050},
      {"26 characters", "/v1/display-name", name(std::string(26, 'x')), 400, 1050},
      {"a name that is no text", "/v1/display-name", R"({"display_name": 5})", 400, 1000},
      {"a 65-character board", "/v1/leaderboard", json{{"statistic_name", long_board}}.dump(), 400, 1060},
      {"a 65-character board around", "/v1/leaderboard/around", json{{"statistic_name", long_board}}.dump(), 400, 1060},
      {"server time with a field", "/v1/server-time", R"({"player_id": "x"})", 400, 1000},
      {"server time with a list", "/v1/server-time", "[1]", 400, 1000},
      {"catalog with a field", "/v1/catalog", R"({"all": true})", 400, 1000},
      {"catalog with a text", "/v1/catalog", R"("catalog")", 400, 1000},
      {"score value given twice", "/v1/function", score(R"({"LeaderName":"Song_1","Value":5,"Value":99999})"), 400, 1041},
      {"board named twice", "/v1/function", score(R"({"LeaderName":"Song_1","LeaderName":"Song_2","Value":9})"), 400, 1041},
      {"request field given twice", "/v1/function",
       R"({"function_name":"UpdateLeaderBoard","argument":{"Data":"{\"LeaderName\":\"Song_1\",\"Value\":7}"},"function_name":"Nope"})",
       400, 1000},
  };
  for (const Case& c : cases) {
    auto a = api.post_raw(c.path, c.body, t);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body.dump();
    EXPECT_EQ(a.code(), c.code) << c.what << ": " << a.body.dump();
  }
  auto info = api.sign_in("device-1", false, {{"player_profile", true}, {"player_statistics", true}});
  EXPECT_EQ(info.body["info"]["player_profile"]["display_name"], "Rhythm Ace");
  EXPECT_EQ(info.body["info"]["player_statistics"], json::parse(R"([{"statistic_name": "Song_1", "value": 5}])"));
  // Letters of any script are printable, and the length counts characters, not bytes.
  EXPECT_EQ(api.post("/v1/display-name", {{"display_name", "리듬 에이스"}}, t).status, 200);
  EXPECT_EQ(api.post("/v1/display-name", {{"display_name", std::string(25, 'x')}}, t).status, 200);
  // Eight times three characters and one more make 25, the longest length accepted, though they
  // take 75 bytes in UTF-8. The 26-character case above is refused.
  EXPECT_EQ(api.post("/v1/display-name", {{"display_name", "한국어한국어한국어한국어한국어한국어한국어한국어한"}}, t).status, 200);
}

TEST(BackendVersionPage, BodyIsTheLatestVersionTextExactly) {
  TestBackend server([](backend::BackendConfig& c) { c.latest_version = "1.2.0\n"; });
  ApiCaller api(server.url());
  // The trailing newline must survive, so the page may not trim or wrap the configured text.
  EXPECT_EQ(api.get("/versioncheck"), "1.2.0\n");
}

TEST(PlatformCode, SignatureExpiryAndShape) {
  // Made at 1000 with a life of 300, the code ends at 1300: 1299 is still accepted and 1300 is
  // already expired. The time is passed in, so no real clock is involved.
  std::string code = backend::make_platform_code("secret-secret-secret", "acc.with.dots", 1000, 300);
  backend::PlatformCode parsed;
  EXPECT_EQ(backend::verify_platform_code("secret-secret-secret", code, 1299, &parsed), backend::CodeCheck::Ok);
  EXPECT_EQ(parsed.account, "acc.with.dots");
  EXPECT_EQ(backend::verify_platform_code("secret-secret-secret", code, 1300, nullptr), backend::CodeCheck::Expired);
  EXPECT_EQ(backend::verify_platform_code("secret-secret-secreT", code, 1000, nullptr), backend::CodeCheck::BadSignature);
  std::string later = code;
  // Relies on the first dot being the one before the expiry, although the account has dots of its
  // own, so the account must be written without them. The four digits 1300 become 9999, and the
  // signature has to cover them.
  later.replace(code.find('.') + 1, 4, "9999");  // a longer life, same signature
  EXPECT_EQ(backend::verify_platform_code("secret-secret-secret", later, 1000, nullptr), backend::CodeCheck::BadSignature);
  EXPECT_EQ(backend::verify_platform_code("secret-secret-secret", "a.b.c", 1000, nullptr), backend::CodeCheck::Malformed);
}

TEST(BackendConfigFile, BadFieldsAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"port": "80"})", "\"port\""},
      {R"({"port": 70000})", "\"port\""},
      {R"({"title_data": []})", "\"title_data\""},
      {R"({"catalog": [{"DisplayName": "x"}]})", "\"catalog\"[0]"},
      {R"({"platform_secret": "short"})", "secret"},
      {R"({"storage": "mysql"})", "\"storage\""},
      {R"({"storage": "postgres"})", "\"postgres\""},
      {R"({"storage": "postgres", "postgres": "host=db password=hunter2-letmein"})", "password"},
      {R"({"postgres": "postgresql://cadence:hunter2-letmein@db/cadence"})", "password"},
      {R"({"postgres_connections": 0})", "\"postgres_connections\""},
  };
  // Each text must raise a ConfigError whose message names the field at fault. For a password
  // written into the connection string, the message has to say so without repeating it, since such
  // messages end up in logs and on screens.
  for (auto& [text, field] : cases) {
    try {
      backend::BackendConfig::from_json(json::parse(text), ".");
      ADD_FAILURE() << text;
    } catch (const backend::ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << "the message shows the password";
    }
  }
}

TEST(BackendConfigFile, ThePostgresPasswordComesFromItsFileElseTheEnvironment) {
  auto dir = fresh_temp_dir("pg-password");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // from_json reads it.
  std::ofstream(dir / "pw") << " spaced pass \n";
  const json file_config = {{"storage", "postgres"}, {"postgres", "host=db dbname=cadence"},
                            {"postgres_password_file", "pw"}};
  const json env_config = {{"storage", "postgres"}, {"postgres", "host=db dbname=cadence"}};
  ::setenv("CADENCE_POSTGRES_PASSWORD", "from-the-environment", 1);
  // The file wins although the environment variable is set too. Its final newline is dropped and
  // its spaces are kept, as they may belong to the password. The relative name "pw" is looked up
  // in the folder given to from_json.
  EXPECT_EQ(backend::BackendConfig::from_json(file_config, dir).postgres_password, " spaced pass ");
  EXPECT_EQ(backend::BackendConfig::from_json(env_config, dir).postgres_password, "from-the-environment");
  ::unsetenv("CADENCE_POSTGRES_PASSWORD");
  // With neither source the password is empty and loading still succeeds. A password file that is
  // named but absent is an error, as the next check shows.
  EXPECT_EQ(backend::BackendConfig::from_json(env_config, dir).postgres_password, "");
  EXPECT_THROW(backend::BackendConfig::from_json({{"postgres_password_file", "missing"}}, dir), backend::ConfigError);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cadence::testing
