// The version notice and the record's data migration. `GameUpdate` (and its variant `VersionCheck`) fetch the
// latest version text from the page "/versioncheck" and show the notice when it differs from this build's;
// `GameVer` brings an older record's skin ownership up to this build's data version, or shows an error pop-up
// with the player's id when the record is newer than the build.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/ui/text.h"

namespace cadence::player {
struct UserData;
}

namespace cadence::online {

class GameUpdate : public Component {
 public:
  static void reflect(Reflect<GameUpdate>& r);

  // The version page; empty means the page of the backend in use.
  std::string url;
  std::string CurVersion;
  std::string latsetVersion;
  Ref<GameObject> newVersionAvailable;

  void start() override;
  Routine CheckPage();
  void VersionCheck();
  void OpenURL(std::string address);
};

// The variant: a fixed address, and a connection error shows as the latest version (so the notice shows).
class VersionCheck : public Component {
 public:
  static void reflect(Reflect<VersionCheck>& r);

  std::string CurVersion;
  std::string latsetVersion;
  Ref<GameObject> newVersionAvailable;

  void start() override;
  Routine CheckPage();
  void VersionChecking();
  void OpenURL(std::string address);
};

// The address of the version page of the backend in use.
std::string version_page_url();

class GameVer : public Component {
 public:
  static void reflect(Reflect<GameVer>& r);

  int Gamever = 0;  // this build's data version, 0 to 3
  Ref<GameObject> errorpop;
  Ref<Text> youridtext;

  void start() override;
};

// One migration step of the record's data version R up to this build's G; returns the log line, or "" when the
// pair is not a listed step (R = G, R above G, G above 3, G = 0), in which case nothing changed.
std::string migrate_record(player::UserData& record, int build_version);

}  // namespace cadence::online
