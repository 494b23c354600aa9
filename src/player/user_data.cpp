/*
 * Turns the player's record into JSON and back, and owns the live copy. Incoming text is parsed
 * and checked field by field into a local record, which is handed out only if everything fits.
 * UserDataManager holds one record together with its origin: Init makes a Local one, SetUserData
 * takes in an Account one, and Save sends only the latter. Writes leave through a saver function
 * that must be set beforehand.
 */
#include "player/user_data.h"

#include <cmath>
#include <limits>

#include "engine/engine.h"

namespace cadence::player {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A function-local static is built on first use, so the saver can be set at any point of start-up.
// It stays empty until set_saver runs, which send checks for.
UserDataManager::Saver& saver() {
  static UserDataManager::Saver s;
  return s;
}

// A 32-bit whole number, however the writer spelt it: 8100, 8100.0 or 8.1e3.
bool whole_int32(const json& v, int32_t& out) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // Unsigned values must be tested first, because the library's is_number_integer is true for them
  // too, and reading a huge one as int64_t would wrap: 18446744073709551615 would pass as -1.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int32_t>(v.get<uint64_t>());
    return true;
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i < lo || i > hi) return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The range is checked before the cast, since converting an out-of-range double to an integer
    // is undefined. The negated form also turns away NaN. 8100.0 passes, while 8100.5 differs from
    // its truncated value and fails.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::trunc(d)) return false;
    out = static_cast<int32_t>(d);
    return true;
  }
  return false;
}

// A missing key counts as success and leaves `out` at the caller's default; a key that is present
// with null or another wrong kind fails, with its name in the error.
bool read_int32(const json& j, const char* key, int32_t& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!whole_int32(*it, out)) {
    error = std::string("\"") + key + "\" is not a 32-bit whole number";
    return false;
  }
  return true;
}

bool read_bool(const json& j, const char* key, bool& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_boolean()) {
    error = std::string("\"") + key + "\" is not true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

// Reads a list of skins. A missing or null list leaves `out` alone; an entry may lack either
// field, which then keeps its default, and a null ID is read as empty.
bool read_skins(const json& j, const char* key, std::vector<GatchaProb>& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_array()) {
    error = std::string("\"") + key + "\" is not a list";
    return false;
  }
  // Built aside and moved over at the end, so a bad entry halfway leaves the caller's list
  // untouched.
  std::vector<GatchaProb> list;
  for (const json& e : *it) {
    GatchaProb p;
    if (!e.is_object() || (e.contains("ID") && !e["ID"].is_string() && !e["ID"].is_null())) {
      error = std::string("\"") + key + "\" holds an entry that is not {\"ID\", \"IsUnlock\"}";
      return false;
    }
    if (e.contains("ID") && e["ID"].is_string()) p.ID = e["ID"].get<std::string>();
    if (!read_bool(e, "IsUnlock", p.IsUnlock, error)) return false;
    list.push_back(std::move(p));
  }
  out = std::move(list);
  return true;
}

bool parse_object(const std::string& text, json& out, std::string& error) {
  // The last argument turns exceptions off: bad text gives a discarded value, which is tested
  // next.
  out = json::parse(text, nullptr, false);
  if (out.is_discarded()) {
    error = "not JSON";
    return false;
  }
  if (!out.is_object()) {
    error = "not a JSON object";
    return false;
  }
  return true;
}

}  // namespace

ordered_json to_json(const UserData& r) {
  // Starts as an explicit array, so a record without skins is written as [] and not null.
  ordered_json skins = ordered_json::array();
  for (const GatchaProb& p : r.SkinOpenList) skins.push_back(ordered_json{{"ID", p.ID}, {"IsUnlock", p.IsUnlock}});
  ordered_json j;
  j["SongScoreList"] = r.SongScoreList;
  // Skins and characters go out as plain integers, for example None as -1, and are cast back on
  // reading.
  j["CurrentSkin"] = static_cast<int>(r.CurrentSkin);
  j["CurrentCharacter"] = static_cast<int>(r.CurrentCharacter);
  j["IsTutorial"] = r.IsTutorial;
  j["SongLength"] = r.SongLength;
  j["GameVersion"] = r.GameVersion;
  j["GDPRagree"] = r.GDPRagree;
  j["SkinOpenList"] = std::move(skins);
  j["Chara01"] = r.Chara01;
  j["Chara02"] = r.Chara02;
  j["Chara03"] = r.Chara03;
  j["Chara04"] = r.Chara04;
  j["Chara05"] = r.Chara05;
  j["Chara06"] = r.Chara06;
  j["Chara07"] = r.Chara07;
  j["Chara08"] = r.Chara08;
  j["Chara09"] = r.Chara09;
  return j;
}

std::string to_json_text(const UserData& record) { return to_json(record).dump(); }

std::optional<UserData> user_data_from_json(const std::string& text, std::string* error_out) {
  std::string error;
  json j;
  UserData r;
  // Read as integers first and cast to the enumerations at the end; -1 is Character::None, the
  // value for a record without that field.
  int32_t skin = 0, character = -1;
  bool ok = parse_object(text, j, error);
  if (ok) {
    if (auto it = j.find("SongScoreList"); it != j.end() && !it->is_null()) {
      if (!it->is_array()) {
        ok = false;
        error = "\"SongScoreList\" is not a list";
      } else {
        for (const json& s : *it) {
          int32_t score = 0;
          if (!whole_int32(s, score)) {
            ok = false;
            error = "\"SongScoreList\" holds something other than 32-bit whole numbers";
            break;
          }
          r.SongScoreList.push_back(score);
        }
      }
    }
  }
  // The chain stops at the first field that fails, so the error names that one. Fields read before
  // it are in the local record, which is dropped.
  ok = ok && read_int32(j, "CurrentSkin", skin, error) && read_int32(j, "CurrentCharacter", character, error) &&
       read_bool(j, "IsTutorial", r.IsTutorial, error) && read_int32(j, "SongLength", r.SongLength, error) &&
       read_int32(j, "GameVersion", r.GameVersion, error) && read_bool(j, "GDPRagree", r.GDPRagree, error) &&
       read_skins(j, "SkinOpenList", r.SkinOpenList, error) && read_bool(j, "Chara01", r.Chara01, error) &&
       read_bool(j, "Chara02", r.Chara02, error) && read_bool(j, "Chara03", r.Chara03, error) &&
       read_bool(j, "Chara04", r.Chara04, error) && read_bool(j, "Chara05", r.Chara05, error) &&
       read_bool(j, "Chara06", r.Chara06, error) && read_bool(j, "Chara07", r.Chara07, error) &&
       read_bool(j, "Chara08", r.Chara08, error) && read_bool(j, "Chara09", r.Chara09, error);
  if (!ok) {
    if (error_out) *error_out = error;
    return std::nullopt;
  }
  r.CurrentSkin = static_cast<Skin>(skin);
  r.CurrentCharacter = static_cast<Character>(character);
  return r;
}

// Reads the skin table by the same rules as a record's own list; an object without "Datas" gives
// an empty table, not an error.
std::optional<RecvGachaModel> gacha_model_from_json(const std::string& text, std::string* error_out) {
  std::string error;
  json j;
  RecvGachaModel m;
  if (!parse_object(text, j, error) || !read_skins(j, "Datas", m.Datas, error)) {
    if (error_out) *error_out = error;
    return std::nullopt;
  }
  return m;
}

// --- UserDataManager -----------------------------------------------------------------------------------------------

void UserDataManager::reflect(Reflect<UserDataManager>& r) {
  r.name("UserDataManager").field("SongLength", &UserDataManager::SongLength);
}

UserDataManager& UserDataManager::Instance() { return _instance.find_or_create("UserDataManager"); }

void UserDataManager::awake() { engine().scenes().dont_destroy_on_load(game_object()); }

void UserDataManager::on_destroy() { _instance.release(*this); }

// The reference points into the manager's own record, so changes through it are live at once. A
// later Init or SetUserData replaces the contents behind it.
UserData& UserDataManager::User() {
  if (!_userData) Init();
  return *_userData;
}

void UserDataManager::Init() {
  UserData fresh;
  // One zero per stage, 37 with the default SongLength. A negative length is raised to 0 first, as
  // it would otherwise become an enormous size.
  fresh.SongScoreList.assign(static_cast<size_t>(std::max<int32_t>(SongLength, 0)), 0);
  fresh.CurrentSkin = Skin::Color_A;
  fresh.CurrentCharacter = Character::None;
  fresh.IsTutorial = false;
  // A copy of the table's default ownership: a fresh record must not inherit what an earlier record unlocked.
  if (GachaModel) fresh.SkinOpenList = GachaModel->Datas;
  _userData = std::move(fresh);
  // Every fresh record starts as Local, so a caller that makes one for an account must set the
  // origin after Init, not before.
  origin_ = RecordOrigin::Local;
}

// Pads short lists only: with SongLength 37, a record of 30 scores gains seven zeros, and one of
// 40 keeps all 40.
void UserDataManager::SetUserData(UserData record) {
  while (record.SongScoreList.size() < static_cast<size_t>(std::max<int32_t>(SongLength, 0)))
    record.SongScoreList.push_back(0);
  _userData = std::move(record);
  origin_ = RecordOrigin::Account;
}

void UserDataManager::Save() {
  UserDataManager& owner = Instance();
  // Taken before the origin is looked at: with no record yet, User() runs Init, which sets the
  // origin to Local, and the switch must see that.
  const UserData& record = owner.User();
  switch (owner.origin_) {
    case RecordOrigin::Account:
      // The record travels as one JSON string holding the serialized text, not as a nested object.
      send("UserDataSave", to_json_text(record));
      return;
    case RecordOrigin::Local:
      engine().log().warning("UserDataSave: not sent: no record was received from the backend (not signed in), "
                             "and this one would replace the player's stored record");
      return;
    case RecordOrigin::Unreadable:
      engine().log().warning("UserDataSave: not sent: the player's stored record could not be read and is kept "
                             "as it is");
      return;
  }
}

void UserDataManager::set_saver(Saver s) { saver() = std::move(s); }

// An empty std::function throws when called, so a missing saver is caught here and the write is
// dropped with a warning; it is not queued for later.
void UserDataManager::send(const std::string& function_name, nlohmann::json argument) {
  if (!saver()) {
    engine().log().warning("UserDataManager: nothing sends \"" + function_name + "\" to the backend; the write is dropped");
    return;
  }
  saver()(function_name, std::move(argument));
}

}  // namespace cadence::player
