/*
 * Checks this build against the version text on the backend's page and against the data version
 * stored in the player's record. The two notice components each start a routine that requests the
 * page, waits over frames for the shared answer and then compares texts. `GameVer` makes no page
 * request: in `start()` it works on the record as `UserDataManager` holds it at that moment,
 * migrates it if a step is listed, and saves only in that case.
 */
#include "online/version_check.h"

#include "engine/engine.h"
#include "online/network.h"
#include "player/user_data.h"
#include "player/chara_mgr.h"

namespace cadence::online {

using player::CharaMgr;
using player::UserData;
using player::UserDataManager;

std::string version_page_url() { return Network::instance().backend_url() + "/versioncheck"; }

namespace {
// What the page request left behind for the routine waiting on it.
struct PageAnswer {
  bool done = false;
  HttpResponse response;
};

// The request's handler and the waiting routine share ownership of the answer, so it stays valid
// for whichever of them lasts longer, even if the component goes away before the page arrives.
std::shared_ptr<PageAnswer> fetch(const std::string& address) {
  auto answer = std::make_shared<PageAnswer>();
  Network::instance().http().get(address, [answer](const HttpResponse& r) {
    // The response goes in before the flag, because a routine that sees `done` reads the response
    // without a further check.
    answer->response = r;
    answer->done = true;
  });
  return answer;
}

void show_notice(const Ref<GameObject>& notice, bool show) {
  if (GameObject* n = notice.get()) n->set_active(show);
}
}  // namespace

// --- GameUpdate

void GameUpdate::reflect(Reflect<GameUpdate>& r) {
  r.name("GameUpdate")
      .field("url", &GameUpdate::url)
      .field("CurVersion", &GameUpdate::CurVersion)
      .field("latsetVersion", &GameUpdate::latsetVersion)
      .field("newVersionAvailable", &GameUpdate::newVersionAvailable)
      .operation("VersionCheck", &GameUpdate::VersionCheck)
      .operation("OpenURL", &GameUpdate::OpenURL)
      .routine("CheckPage", &GameUpdate::CheckPage);
}

void GameUpdate::start() { start_routine(CheckPage()); }

Routine GameUpdate::CheckPage() {
  auto answer = fetch(url.empty() ? version_page_url() : url);
  auto answered = wait_until([answer] { return answer->done; });
  co_await std::move(answered);
  const HttpResponse& r = answer->response;
  // With no answer, or a status of 400 or more, `latsetVersion` keeps the value it had before, and
  // the comparison below runs with that.
  if (!r.answered() || r.status >= 400) {
    engine().log().info("error get page");
  } else {
    latsetVersion = r.body;
  }
  VersionCheck();
}

void GameUpdate::VersionCheck() {
  // An exact text comparison, with no order between versions: for a `CurVersion` of "1.2" both
  // "1.1" and "1.3" on the page show the notice. Equal texts hide it again. The page must
  // therefore carry the bare version text.
  show_notice(newVersionAvailable, CurVersion != latsetVersion);
  engine().log().info("Current Version" + CurVersion + "Lastest Version" + latsetVersion);
}

void GameUpdate::OpenURL(std::string address) { engine().app().open_url(address); }

// --- VersionCheck

void VersionCheck::reflect(Reflect<VersionCheck>& r) {
  r.name("VersionCheck")
      .field("CurVersion", &VersionCheck::CurVersion)
      .field("latsetVersion", &VersionCheck::latsetVersion)
      .field("newVersionAvailable", &VersionCheck::newVersionAvailable)
      .operation("VersionChecking", &VersionCheck::VersionChecking)
      .operation("OpenURL", &VersionCheck::OpenURL)
      .routine("CheckPage", &VersionCheck::CheckPage);
}

void VersionCheck::start() { start_routine(CheckPage()); }

Routine VersionCheck::CheckPage() {
  auto answer = fetch(version_page_url());
  auto answered = wait_until([answer] { return answer->done; });
  co_await std::move(answered);
  const HttpResponse& r = answer->response;
  // Unlike `GameUpdate`, this looks only at the connection and not at the status, so the body of
  // any answer that arrives becomes the latest version.
  latsetVersion = r.connection_error ? r.error : r.body;
  VersionChecking();
}

void VersionCheck::VersionChecking() {
  show_notice(newVersionAvailable, CurVersion != latsetVersion);
  engine().log().info("Current Version" + CurVersion + "Lastest Version" + latsetVersion);
}

void VersionCheck::OpenURL(std::string address) { engine().app().open_url(address); }

// --- Migration

std::string migrate_record(UserData& record, int G) {
  // `R` is the record's version and `G` the build's. The function changes skins only; storing the
  // new version and saving are left to the caller.
  const int R = record.GameVersion;
  // Palettes 2 to 5 of characters 7, 8 and 9: skin positions 31-34, 36-39 and 41-44.
  struct Step {
    int g, r;
    bool own_position_1;
    bool lock_7, lock_8, lock_9;
  };
  // One row makes the whole jump from `r` to `g`, since the loop returns at the first match and
  // steps are not chained. Versions 1, 2 and 3 bring the locks for characters 7, 8 and 9 in turn:
  // a record at 1 in a build at 3 matches {3, 1} and locks 8 and 9. A new data version needs a row
  // for each older version it should accept.
  static const Step steps[] = {
      {1, 0, true, true, false, false},  {2, 1, false, false, true, false}, {2, 0, false, true, true, false},
      {3, 2, false, false, false, true}, {3, 1, false, false, true, true},  {3, 0, false, true, true, true},
  };
  for (const Step& s : steps) {
    if (s.g != G || s.r != R) continue;
    auto& skins = record.SkinOpenList;
    // A table shorter than the 45 positions the palettes address leaves the missing ones alone.
    auto set = [&](size_t position, bool owned) {
      if (position < skins.size()) skins[position].IsUnlock = owned;
    };
    if (s.own_position_1) set(1, true);
    // -1 marks a character this step leaves alone. A start of 36 clears positions 36, 37, 38 and
    // 39; position 40 is not touched.
    for (int first : {s.lock_7 ? 31 : -1, s.lock_8 ? 36 : -1, s.lock_9 ? 41 : -1})
      if (first >= 0)
        for (int p = first; p < first + 4; ++p) set(static_cast<size_t>(p), false);
    return "version " + std::to_string(R) + " => " + std::to_string(G);
  }
  return {};
}

// --- GameVer

void GameVer::reflect(Reflect<GameVer>& r) {
  r.name("GameVer")
      .field("Gamever", &GameVer::Gamever)
      .field("errorpop", &GameVer::errorpop)
      .field("youridtext", &GameVer::youridtext);
}

void GameVer::start() {
  UserData& record = UserDataManager::Instance().User();
  std::string line = migrate_record(record, Gamever);
  if (!line.empty()) {
    // The version is set before `Save()` so that it belongs to the same write as the changed
    // skins. Left at the old value, it would match the same step again at the next start and lock
    // those palettes once more.
    record.GameVersion = Gamever;
    UserDataManager::Save();
    engine().log().info(line);
  }
  // After a migration both versions are equal and this is skipped. A record at 3 in a build at 2
  // matches no step, stays unchanged and ends here.
  if (Gamever < record.GameVersion) {
    if (GameObject* pop = errorpop.get()) pop->set_active(true);
    CharaMgr* chara = CharaMgr::instance.get();
    if (Text* t = youridtext.get())
      t->text = "YourId  " + (chara ? chara->UserPlatform + chara->UserId : std::string());
  }
}

}  // namespace cadence::online
