// The player's stored record is never lost to an answer the game cannot read: such a sign-in leaves no session,
// a record that was never received (or could not be read) is not saved over the stored one, and one block of
// the wrong shape costs only that block. Plus answers that are not the backend's, requests that cannot be sent,
// and backend addresses and data folders the game must cope with.
#include <gtest/gtest.h>

#include <fstream>

#include "at_once.h"
#include "backend_front.h"
#include "formats/atomic_file.h"
#include "online/sign_in.h"
#include "online_fixture.h"
#include "stage/score_upload.h"

namespace cadence::testing {
namespace {

using nlohmann::json;
using stage::store_stage_score;

// Whether some line of the capture holds `part`.
bool logged(const LogCapture& log, const std::string& part) {
  // A plain substring search through the captured lines; the level of a line plays no part, and an
  // empty capture gives false.
  for (const auto& line : log.texts())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Puts a front between the game and the real backend. The front can spoil what the game receives,
// while store_earlier_record and stored_score talk to the server directly and so see what is
// really stored.
class RecordSafetyTest : public OnlineTest {
 protected:
  // What the backend holds for this device before the game signs in: 8100 points on stage 1.
  void store_earlier_record() {
    // Signs in with the same device id the game will use and creates the account, so the game's
    // own sign-in later finds this record.
    ApiCaller api(server.url());
    auto a = api.sign_in(engine->app().device_id(), true);
    json record = test_record(0);
    record["SongScoreList"] = std::vector<int>(37, 0);
    record["SongScoreList"][1] = 8100;
    ASSERT_EQ(api.call_function(a.body["session_ticket"], "UserDataSave", record.dump()).status, 200);
  }
  // Reads the backend's copy through a fresh sign-in, not the live record. A record must be stored
  // already: with none, get<int> would throw on a null value.
  int stored_score(size_t stage) { return stored_record()["SongScoreList"][stage].get<int>(); }
  void sign_in_through_front() { engine->settings().set_string("BackendUrl", front.url()); }

  // The server belongs to the base class, so it is running before the front is given its address
  // and outlives the front.
  BackendFront front{server.url()};
};

TEST_F(RecordSafetyTest, ASignInAnswerThatCannotBeReadLeavesNoSessionAndTheRecordStands) {
  store_earlier_record();
  sign_in_through_front();
  // The backend has accepted the sign-in by now; a number where the player's id should be a text
  // is what makes the game refuse the answer.
  front.rewrite_sign_in([](json& a) { a["player_id"] = 5; });
  EXPECT_FALSE(sign_in_as_device());
  EXPECT_TRUE(Network::instance().backend().session_ticket().empty());
  EXPECT_FALSE(ServerManager::Instance().IsLogin());

  store_stage_score(1, 300);  // the end of one stage run, played "offline"
  EXPECT_TRUE(engine.log().contains("UserDataSave: not sent: no record was received from the backend (not signed "
                                    "in), and this one would replace the player's stored record"));
  // save_record calls ServerManager::Send itself, past the check that stopped the save above. An
  // answer of false is wanted here, and an empty optional would mean that no answer came at all.
  auto direct = save_record();  // and no session is left for anything else to go out on
  ASSERT_TRUE(direct.has_value());
  EXPECT_FALSE(*direct);
  EXPECT_EQ(stored_score(1), 8100);
}

TEST_F(RecordSafetyTest, AFailedSignInEndsTheSessionOfAnEarlierOne) {
  ASSERT_TRUE(sign_in_as_device());
  ASSERT_FALSE(Network::instance().backend().session_ticket().empty());
  sign_in_through_front();
  // The status reports success and only the body is wrong, so the game has to drop the earlier
  // ticket because of what it read, not because of the HTTP code.
  front.answer_with(200, "<html><body>It works!</body></html>");
  EXPECT_FALSE(sign_in_as_device());
  EXPECT_TRUE(Network::instance().backend().session_ticket().empty());
}

TEST_F(RecordSafetyTest, ABlockOfTheWrongShapeIsSkippedAndTheRestSignsIn) {
  store_earlier_record();
  sign_in_through_front();
  // Each case spoils one block of an otherwise good answer. record_received tells whether the
  // stored record still gets through: true for the first four, which leave user_read_only_data
  // alone, false for the last two, which damage it.
  struct Case {
    const char* name;
    std::function<void(json&)> spoil;
    const char* warning;
    bool record_received;
  };
  const Case cases[] = {
      {"a title data value that is not a text", [](json& a) { a["info"]["title_data"]["SongLength"] = 37; },
       R"(sign-in answer: title data "SongLength" is not a text; skipped)", true},
      {"title data that is not an object", [](json& a) { a["info"]["title_data"] = "37"; },
       R"(sign-in answer: the block "title_data" is skipped: it is not an object)", true},
      {"balances that are not numbers", [](json& a) { a["info"]["user_virtual_currency"] = {{"GD", "lots"}}; },
       R"(sign-in answer: the block "user_virtual_currency" is skipped: "GD" is not a 32-bit whole number)", true},
      {"an inventory that is not a list", [](json& a) { a["info"]["user_inventory"] = 3; },
       R"(sign-in answer: the block "user_inventory" is skipped: it is not a list)", true},
      {"read-only data that is not an object", [](json& a) { a["info"]["user_read_only_data"] = json::array(); },
       R"(sign-in answer: the block "user_read_only_data" is skipped: it is not an object)", false},
      {"a stored record that is not a text", [](json& a) { a["info"]["user_read_only_data"]["UserData"]["value"] = 5; },
       R"(sign-in answer: the block "user_read_only_data" is skipped: "UserData" has no text value)", false},
  };
  // Every case saves its own number, 101 to 106, so a score left by an earlier case cannot pass
  // for this one's. After the fourth case the backend holds 104, and the last two must not change
  // it to 105 or 106.
  int marker = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    front.rewrite_sign_in(c.spoil);
    ASSERT_TRUE(sign_in_as_device());
    EXPECT_TRUE(engine.log().contains(c.warning, LogLevel::Warning));
    UserData& live = UserDataManager::Instance().User();
    // Both sides are booleans: the live score has to be 8100 when the record came through and
    // something else when it did not.
    EXPECT_EQ(live.SongScoreList[1] == 8100, c.record_received);
    // A save goes out for the account's own record only; one the game never saw stays as it is.
    live.SongScoreList[2] = ++marker;
    UserDataManager::Save();
    // Without this wait the backend could be read before a save had arrived, and the cases that
    // expect no save would pass for the wrong reason.
    settle();
    EXPECT_EQ(stored_score(1), 8100);
    EXPECT_EQ(stored_score(2) == marker, c.record_received);
  }
}

TEST_F(RecordSafetyTest, AStoredRecordIsReadWithWholeNumbersAsDecimalsAndNeverSavedOverWhenUnreadable) {
  store_earlier_record();
  sign_in_through_front();
  json decimals = test_record(0);
  // Three scores written as decimals, and a character written as 2.0, which must be read as 2, the
  // value of Chara_3.
  decimals["SongScoreList"] = {0.0, 8100.0, 0.0};
  decimals["CurrentCharacter"] = 2.0;
  // The lambda holds decimals by reference and runs when a sign-in is answered, so decimals has to
  // stay in scope until the front no longer uses it.
  front.rewrite_sign_in([&](json& a) { a["info"]["user_read_only_data"]["UserData"]["value"] = decimals.dump(); });
  ASSERT_TRUE(sign_in_as_device());
  const UserData& read = UserDataManager::Instance().User();
  EXPECT_EQ(read.SongScoreList[1], 8100);
  EXPECT_EQ(read.CurrentCharacter, Character::Chara_3);
  EXPECT_EQ(UserDataManager::Instance().record_origin(), RecordOrigin::Account);

  // One field of the wrong type makes the whole record unreadable, yet the sign-in itself
  // succeeds. The session is therefore good, and only the origin of the live record can hold back
  // the save below.
  front.rewrite_sign_in([](json& a) { a["info"]["user_read_only_data"]["UserData"]["value"] = R"({"SongScoreList":"?"})"; });
  ASSERT_TRUE(sign_in_as_device());
  EXPECT_TRUE(logged(engine.log(), "UserData: the stored record cannot be read (\"SongScoreList\" is not a list); it "
                                   "is kept on the backend as it is"));
  // The live record starts afresh at the full song count; the 8100 read by the previous sign-in
  // must not linger in it.
  EXPECT_EQ(UserDataManager::Instance().User().SongScoreList, std::vector<int32_t>(37, 0));
  store_stage_score(3, 500);
  EXPECT_TRUE(engine.log().contains(
      "UserDataSave: not sent: the player's stored record could not be read and is kept as it is", LogLevel::Warning));
  settle();
  EXPECT_EQ(stored_score(1), 8100);
  // The 0 is the one store_earlier_record wrote; 500 here would mean the unreadable record had
  // been replaced.
  EXPECT_EQ(stored_score(3), 0);
}

TEST_F(RecordSafetyTest, AnAnswerThatIsNotTheBackendsJsonSaysSo) {
  sign_in_through_front();
  struct Case {
    int status;
    const char* report;
  };
  // The same page comes once with 200 and once with 502. Both must give the same error code, with
  // the HTTP status only quoted in the text.
  for (Case c : {Case{200, "BadAnswer (2001): HTTP 200: the answer is not the backend's JSON"},
                 Case{502, "BadAnswer (2001): HTTP 502: the answer is not the backend's JSON"}}) {
    front.answer_with(c.status, "<!DOCTYPE html><html><body>Welcome to nginx!</body></html>");
    EXPECT_FALSE(sign_in_as_device());
    EXPECT_TRUE(engine.log().contains(c.report)) << c.status;
  }
}

TEST_F(RecordSafetyTest, TextThatIsNotUtf8FailsTheCallTheWayAnAnswerWould) {
  ASSERT_TRUE(sign_in_as_device());
  ServerManager& sm = ServerManager::Instance();
  // Stays empty until the callback runs, which tells a call not yet answered from one answered
  // with false.
  std::optional<bool> renamed;
  sm.UpdateDisplayName("Beat\xff Keeper", [&](bool ok) { renamed = ok; });
  EXPECT_FALSE(renamed.has_value());  // not before a later frame, like any answer
  // The two events carry bad text in different places: the name holds a byte that UTF-8 never
  // uses, the body's value a lead byte with nothing after it.
  sm.WriteEvent("stage\xfe", {});
  sm.WriteEvent("stage_clear", {{"note", "\xc3"}});
  ASSERT_TRUE(pump_until([&] { return renamed.has_value(); }));
  EXPECT_FALSE(*renamed);
  const std::string report = "InvalidRequest (1000): the request holds text that is not valid UTF-8";
  EXPECT_TRUE(engine.log().contains("Error_UpdateDisplayName : " + report));
  // These events were sent without a callback, so waiting for a later request is how the test
  // knows that both reports are in the log.
  settle();
  EXPECT_EQ(engine.log().count("WriteEvent : " + report), 2);
}

TEST_F(RecordSafetyTest, ABackendAddressEndingInASlashIsTheSameBackend) {
  for (const char* tail : {"/", "//"}) {
    engine->settings().set_string("BackendUrl", server.url() + tail);
    // The slashes are cut from the address itself, one or two alike; the sign-in that follows
    // shows that requests built on it still reach the server.
    EXPECT_EQ(Network::instance().backend_url(), server.url());
    EXPECT_TRUE(sign_in_as_device()) << tail;
  }
}

// A data folder the game cannot write: root may write anywhere, so a file stands where the folder should be.
class UnwritableDataFolder : public ::testing::Test {
 protected:
  UnwritableDataFolder() { engine.create_object("CharaMgr").add_component<CharaMgr>(); }
  // Static, because it runs while the members are still being initialised. The path it returns
  // lies below a regular file, so no folder can be created there.
  static std::filesystem::path blocked_folder() {
    auto parent = fresh_temp_dir("unwritable");
    std::ofstream(parent / "blocker") << "a file";
    return parent / "blocker" / "data";
  }
  // The order of these three members matters: the engine is built on the folder, and the capture
  // attaches to the engine's log.
  std::filesystem::path folder = blocked_folder();
  Engine engine{EngineConfig{CADENCE_CONTENT_DIR, folder, 1234}};
  LogCapture log{engine.log()};
};

TEST_F(UnwritableDataFolder, TheBuiltInBackendSaysWhichFolderItCannotWrite) {
  // Signed in to the platform, so the sign-in needs no device id and goes as far as the backend.
  Network::instance().platform().set_account("player@platform", kTestSecret);
  std::string why;
  EXPECT_FALSE(sign_in_and_wait(engine, &why, 5));
  // No BackendUrl is set, so the game turns to its own backend, which keeps its files in "backend"
  // under the data folder. The report has to name that folder and not blame an unreachable
  // address.
  EXPECT_TRUE(logged(log, "online: the data folder '" + (folder / "backend").string() + "' cannot be written"));
  EXPECT_TRUE(logged(log, "ConnectionFailed (2000): no backend to talk to: the data folder '"));
  EXPECT_FALSE(logged(log, "unreachable"));
}

TEST_F(UnwritableDataFolder, NoGuestIsMadeForAnIdThatCannotBeKept) {
  TestBackend server;
  // A working backend is at hand, so the sign-in can fail only over the device id. The backend
  // knows a guest by that id, and an account made for an id that is then lost could not be found
  // again.
  engine.settings().set_string("BackendUrl", server.url());
  // The second attempt must fail like the first: an id that could not be written may not be
  // accepted later from memory.
  for (int run = 0; run < 2; ++run) {
    std::string why;
    EXPECT_FALSE(sign_in_and_wait(engine, &why, 5));
  }
  EXPECT_EQ(log.count("LoginWithCustomID : no device id: the data folder '" + folder.string() +
                      "' cannot be written (cannot write '" + (folder / "device_id").string() +
                      "': cannot create folder '" + folder.string() + "': Not a directory), so this device's id "
                      "cannot be kept"),
            2);
  EXPECT_FALSE(logged(log, "Login Success"));
}

TEST(DamagedSettings, ALostBackendAddressIsReportedAndTheFileKeptAsideAtOnce) {
  auto dir = fresh_temp_dir("damaged-settings");
  // Both closing braces are missing, so the text is not valid JSON although the address in it can
  // still be read by eye.
  const std::string damaged = R"({"strings": {"BackendUrl": "http://backend.example:8790")";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // engine opens it.
  std::ofstream(dir / "settings.json") << damaged;
  Engine engine{EngineConfig{CADENCE_CONTENT_DIR, dir, 1234}};
  LogCapture log(engine.log());
  EXPECT_EQ(read_file(dir / "settings.json.damaged").value_or(""), damaged);
  EXPECT_EQ(engine.settings().get_string("BackendUrl", "none"), "none");
  // Asked twice on purpose: the loss is to be reported once, not on each request for the address.
  Network::instance().backend_url();
  Network::instance().backend_url();
  int reports = 0;
  // rfind with position 0 matches only at the start of a line, and each match adds 1 to the count.
  for (const auto& line : log.texts())
    reports += line.rfind("online: no backend address (BackendUrl) is set; the stored settings were damaged and are "
                          "kept as '" + (dir / "settings.json.damaged").string() + "'",
                          0) == 0;
  EXPECT_EQ(reports, 1);
}

// Two copies of the game on their first start, on one fresh data folder, each running the backend in itself.
TEST(FirstStart, TwoGamesStartingTogetherSignInAsOnePlayer) {
  // How the two starts interleave differs from run to run, so the race is tried four times, each
  // on a new folder.
  for (int round = 0; round < 4; ++round) {
    auto dir = fresh_temp_dir("first-start");
    auto players = run_at_once(2, [&] {
      Engine engine{EngineConfig{CADENCE_CONTENT_DIR, dir, 0}};
      LogCapture log(engine.log());
      std::string why;
      // A failure travels back as text beginning with "failed", along with that game's whole log,
      // and is judged after both games have ended.
      if (!sign_in_and_wait(engine, &why, 20)) {
        for (const auto& line : log.texts()) why += "\n  " + line;
        return "failed: " + why;
      }
      return CharaMgr::instance->UserId + " " + engine.app().device_id();
    });
    ASSERT_EQ(players.size(), 2u);
    // Checked before the comparison, since two games failing with the same text would also be
    // equal.
    EXPECT_EQ(players[0].rfind("failed", 0), std::string::npos) << players[0];
    // Each text holds the player id and the device id, so equality means that both games settled
    // on one id and one account.
    EXPECT_EQ(players[0], players[1]) << "round " << round;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace cadence::testing
