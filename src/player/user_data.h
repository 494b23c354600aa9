// The player's record (`UserData`: scores per stage, chosen character and palette, tutorial flag, owned
// characters and skins, data version), the skin table it is built from, and `UserDataManager`, the owner of
// the single live copy for the whole run. The record lives on the backend; this is the game's working copy.
// Whatever sends it there is handed in (see `UserDataManager::set_saver`), so nothing here knows the backend.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/singleton.h"

namespace cadence::player {

// Stored records hold these numbers; the last three characters came later and follow on from Chara_6.
enum class Character : int {
  None = -1,
  Chara_1 = 0,
  Chara_2 = 1,
  Chara_3 = 2,
  Chara_4 = 3,
  Chara_5 = 4,
  Chara_6 = 5,
  Chara_7 = 6,
  Chara_8 = 7,
  Chara_9 = 8,
};
inline constexpr int kCharacterCount = 9;
inline constexpr int kPalettesPerCharacter = 5;
enum class Skin : int { Color_A = 0, Color_B = 1, Color_C = 2, Color_D = 3, Color_E = 4 };

// One skin of the table: its identifier and whether the player owns it.
struct GatchaProb {
  std::string ID;
  bool IsUnlock = false;
  friend bool operator==(const GatchaProb&, const GatchaProb&) = default;
};

// The skin table of the title data: entry 5 × (c − 1) + k is palette k (0 to 4) of character c (1 to 9).
struct RecvGachaModel {
  std::vector<GatchaProb> Datas;
};

struct UserData {
  std::vector<int32_t> SongScoreList;
  Skin CurrentSkin = Skin::Color_A;
  Character CurrentCharacter = Character::None;
  bool IsTutorial = false;
  int32_t SongLength = 0;  // carried in the stored record; the game neither reads nor sets it
  int32_t GameVersion = 0;
  bool GDPRagree = false;  // carried too; consent itself lives in the stored settings
  std::vector<GatchaProb> SkinOpenList;
  bool Chara01 = false, Chara02 = false, Chara03 = false, Chara04 = false, Chara05 = false, Chara06 = false,
       Chara07 = false, Chara08 = false, Chara09 = false;
};

// Where the live record came from, which decides whether a save may replace the one the backend holds.
enum class RecordOrigin {
  Local,       // made here with nothing received: no sign-in yet, or one that brought no record block
  Account,     // received with the sign-in, or made fresh for an account that has none stored
  Unreadable,  // the account's stored record could not be read; it is kept there and never saved over
};

// The record as JSON, fields in declaration order, enumerations as their integers.
nlohmann::ordered_json to_json(const UserData& record);
std::string to_json_text(const UserData& record);
// Reads a record; a field that is missing keeps its default, one of the wrong kind makes the whole text
// unreadable (null, with the reason in `error`), so a damaged record never half-replaces a good one. A whole
// number may be written with a fraction of zero ("8100.0"), as other JSON writers do.
std::optional<UserData> user_data_from_json(const std::string& text, std::string* error = nullptr);
std::optional<RecvGachaModel> gacha_model_from_json(const std::string& text, std::string* error = nullptr);

class UserDataManager : public Component {
 public:
  static void reflect(Reflect<UserDataManager>& r);

  // The singleton: the registered one, else one found in the loaded scenes, else a new object
  // "UserDataManager" with the component.
  static UserDataManager& Instance();
  static inline Singleton<UserDataManager> _instance;

  std::optional<RecvGachaModel> GachaModel;  // absent before a sign-in
  int32_t SongLength = 37;                   // until the title data says otherwise

  void awake() override;
  void on_destroy() override;

  // The live record, made fresh first when there is none.
  UserData& User();
  void SetUser(UserData record) { _userData = std::move(record); }
  bool has_user() const { return _userData.has_value(); }

  // Replaces the live record by a fresh one: SongLength zero scores, no character, the received skin table.
  // Its origin is Local until the sign-in says the account has no record of its own.
  void Init();
  // Makes a received record the live one, padding its score list to SongLength with zeros.
  void SetUserData(UserData record);
  RecordOrigin record_origin() const { return origin_; }
  void set_record_origin(RecordOrigin origin) { origin_ = origin; }
  // Sends the whole live record to the backend ("UserDataSave"); the outcome is not looked at. Only a record
  // of the account is sent: one made here without a sign-in, or in place of a stored record that could not be
  // read, would replace the player's stored record with a blank one, so it stays here with a log line.
  static void Save();

  // How a write of the player's data reaches the backend: the server-side script function to run and its
  // argument. The online module sets it when the game's modules are registered; without one a write is
  // dropped with a warning in the log.
  using Saver = std::function<void(const std::string& function_name, nlohmann::json argument)>;
  static void set_saver(Saver saver);
  // Hands one write to the saver (the record by Save, the song's score by the stage).
  static void send(const std::string& function_name, nlohmann::json argument);

 private:
  std::optional<UserData> _userData;
  RecordOrigin origin_ = RecordOrigin::Local;
};

}  // namespace cadence::player
