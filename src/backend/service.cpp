/*
 * Turns each request's JSON into checked arguments, runs one operation on the store and builds the
 * JSON answer; a refusal leaves as an ApiError. Calls that take a ticket authenticate it before
 * they look at the request's fields, then work with the player id that gives. The two sign-ins
 * check the whole request first, then draw a fresh ticket, hand the store its hash and return the
 * ticket itself in the answer. Requests share the configuration, the store, the clock and the time
 * of the next purge. The clock runs in milliseconds while most store calls take seconds, so watch
 * each division by 1000.
 */
#include "backend/service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <initializer_list>
#include <limits>

#include <fmt/format.h>

#include "backend/crypto.h"
#include "backend/platform_code.h"
#include "formats/json_unique.h"
#include "formats/utf8.h"

namespace cadence::backend {

using nlohmann::json;
using api::Error;

namespace {

// Compared with the millisecond clock: 10 * 60 * 1000 is 600000, ten minutes.
constexpr int64_t kPurgeEveryMs = 10 * 60 * 1000;
// Also bounds the account named inside a platform code. The message in id_field spells out the
// 100, so change both together.
constexpr size_t kMaxIdLength = 100;
// Measured on the body as write_event serializes it again, so spaces between tokens in the request
// do not count.
constexpr size_t kMaxEventBytes = 8 * 1024;
constexpr int kMaxBoardCount = 100;
// Both limits count code points, not bytes. The message in update_display_name repeats them as
// text.
constexpr size_t kMinNameLength = 3;
constexpr size_t kMaxNameLength = 25;
// No cap of its own on a name's text: a name of any length is a wrong name and is answered as one. The body
// limit bounds it.
constexpr size_t kAnyLength = std::numeric_limits<size_t>::max();

// Only builds the error; the caller throws it. Used for faults in the request's form, while wrong
// names, codes and arguments get error codes of their own.
ApiError invalid(const std::string& message) { return ApiError(400, Error::InvalidRequest, message); }

// The fields of a request object: refuses what is not an object and any field it does not know.
const json& request_object(const json& j, std::initializer_list<const char*> known) {
  // Without this check an empty array would pass the loop below and read as a request with no
  // fields.
  if (!j.is_object()) throw invalid("the request must be a JSON object");
  // With an empty `known` list none_of is true for whatever key comes, so a call without
  // parameters refuses any field.
  for (auto& [key, value] : j.items())
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
      throw invalid("unknown field \"" + key + "\"");
  return j;
}

// The limit counts bytes, not characters. An absent optional field gives the same empty text as a
// field sent empty, so a caller that must tell them apart has to ask contains() first.
std::string text_field(const json& j, const char* key, size_t max_length, bool required = true) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) throw invalid(std::string("\"") + key + "\" is missing");
    return {};
  }
  if (!it->is_string()) throw invalid(std::string("\"") + key + "\" must be a text");
  std::string s = it->get<std::string>();
  if (s.size() > max_length) throw invalid(std::string("\"") + key + "\" is too long");
  return s;
}

// The fallback stands in for an absent field only; an explicit null is not a boolean and is
// refused.
bool bool_field(const json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_boolean()) throw invalid(std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

// Both bounds are inclusive. A number written as 10.0 is parsed as floating point and refused,
// though its value is whole.
int int_field(const json& j, const char* key, int fallback, int low, int high) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number_integer() && !it->is_number_unsigned()) throw invalid(std::string("\"") + key + "\" must be a whole number");
  // The range is checked in 64 bits before the narrowing to int, so a value such as 4294967297 is
  // refused rather than cut down to 1.
  int64_t v = it->get<int64_t>();
  if (v < low || v > high) throw invalid(fmt::format("\"{}\" must be {} to {}", key, low, high));
  return static_cast<int>(v);
}

// Ids the players pick or their devices report: printable ASCII, no spaces, so they log and compare plainly.
std::string id_field(const json& j, const char* key) {
  std::string id = text_field(j, key, kMaxIdLength);
  // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where it
  // is unsigned they fail the second. Either way the accepted text is pure ASCII, so its byte
  // count is its character count.
  if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
    throw invalid(std::string("\"") + key + "\" must be 1 to 100 printable characters without spaces");
  return id;
}

// Display names: 3 to 25 printable characters (code points), in any script.
bool valid_display_name(const std::string& name) {
  // Four bytes at most per character: a longer text cannot fit, whatever it holds.
  if (name.size() > kMaxNameLength * 4 || !formats::utf8::is_printable(name)) return false;
  // Counted after the text has passed is_printable. The byte check alone is not enough: 30 ASCII
  // letters are under its 100 bytes but are 30 characters, over the limit of 25.
  size_t length = formats::utf8::length(name);
  return length >= kMinNameLength && length <= kMaxNameLength;
}

// Statistic names: letters, digits and underscores, as the game's "Song_<n>".
bool valid_statistic_name(const std::string& s) {
  // The cast matters: isalnum is undefined for negative values other than EOF, which a signed char
  // can hold. Event names go through this check too.
  return !s.empty() && s.size() <= 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The leaderboards the game writes: "Song_" and a stage number of up to four digits.
bool valid_song_board(const std::string& s) {
  // Five characters of prefix and one to four digits give 6 to 9: "Song_7" is 6 long, "Song_1234"
  // is 9. Leading zeros pass, so "Song_07" is a different board from "Song_7".
  if (s.size() < 6 || s.size() > 9 || s.compare(0, 5, "Song_") != 0) return false;
  return std::all_of(s.begin() + 5, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The position in this table is the bit number in InfoFlag, so both lists must keep the same
// order. Swapping two names here alone would answer a request with the wrong blocks.
const char* const kInfoFlags[] = {"character_inventories", "character_list",  "player_profile",
                                  "player_statistics",     "title_data",      "user_account_info",
                                  "user_data",             "user_inventory",  "user_read_only_data",
                                  "user_virtual_currency"};
// Bit i of a sign-in's info set stands for kInfoFlags[i].
enum InfoFlag : unsigned {
  kCharacterInventories = 1u << 0,
  kCharacterList = 1u << 1,
  kPlayerProfile = 1u << 2,
  kPlayerStatistics = 1u << 3,
  kTitleData = 1u << 4,
  kUserAccountInfo = 1u << 5,
  kUserData = 1u << 6,
  kUserInventory = 1u << 7,
  kUserReadOnlyData = 1u << 8,
  kUserVirtualCurrency = 1u << 9,
};

// The info blocks a sign-in asks for, as InfoFlag bits; refuses unknown flags and values that are not booleans.
unsigned info_flags(const json& request) {
  // No "info_request" and one with all flags false both give 0, and then the sign-in reads no
  // summary and its answer has no "info".
  auto it = request.find("info_request");
  if (it == request.end()) return 0;
  if (!it->is_object()) throw invalid("\"info_request\" must be an object");
  unsigned flags = 0;
  for (auto& [key, value] : it->items()) {
    auto known = std::find_if(std::begin(kInfoFlags), std::end(kInfoFlags), [&](const char* k) { return key == k; });
    if (known == std::end(kInfoFlags)) throw invalid("unknown \"info_request\" flag \"" + key + "\"");
    if (!value.is_boolean()) throw invalid("\"info_request\"." + key + " must be true or false");
    // The distance from the table's start is the bit: "title_data" is at index 4, so it sets 1 <<
    // 4, which is kTitleData. A false flag sets nothing, but its name has been checked all the
    // same.
    if (value.get<bool>()) flags |= 1u << (known - std::begin(kInfoFlags));
  }
  return flags;
}

// Unsigned values are compared as unsigned first, because one beyond the int64 range would turn
// negative if read as signed. So 2147483647 passes and 2147483648 does not; a floating-point
// number fails whatever its value.
bool is_int32(const json& v) {
  if (!v.is_number_integer() && !v.is_number_unsigned()) return false;
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  int64_t x = v.get<int64_t>();
  return x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// The body carries the code as number and as name, and the message; the HTTP status stays in the
// `status` field for the server to set.
json ApiError::to_json() const {
  return {{"error", {{"code", static_cast<int>(code)}, {"name", api::error_name(code)}, {"message", what()}}}};
}

// Splits the time into whole seconds for the calendar and a remainder for the last three digits:
// 1714564800250 gives 2024-05-01T12:00:00 and .250. Times the store keeps in seconds must be
// multiplied by 1000 first.
std::string iso_time(int64_t unix_ms) {
  time_t seconds = static_cast<time_t>(unix_ms / 1000);
  std::tm t{};
  // The _r form fills our own struct, so concurrent requests do not overwrite one another's result
  // as they could with gmtime's shared buffer.
  gmtime_r(&seconds, &t);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                     t.tm_min, t.tm_sec, unix_ms % 1000);
}

// title_data_json_ is built from config_, not from the parameter, which has been moved from by
// then. This relies on config_ being declared before it in the class, since members are
// initialized in declaration order.
BackendService::BackendService(BackendConfig config, std::unique_ptr<Store> store, Clock clock)
    : config_(std::move(config)), title_data_json_(config_.title_data), store_(std::move(store)), clock_(std::move(clock)) {
  // An empty std::function would throw when called, so a service built without a clock gets the
  // system's wall clock.
  if (!clock_)
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
}

// Called by the sign-ins, so cleaning up needs no timer of its own. next_purge_ starts at 0, which
// makes the first sign-in purge.
void BackendService::maybe_purge(int64_t now) {
  int64_t due = next_purge_.load();
  // Of several sign-ins that find the purge due, the exchange succeeds for one, which moves the
  // time on and purges; the others see a changed value and go on without waiting.
  if (now < due || !next_purge_.compare_exchange_strong(due, now + kPurgeEveryMs)) return;
  store_->purge_expired(now / 1000);
}

std::string BackendService::authenticate(const std::string& ticket) {
  // A missing ticket has its own error code, so a client can tell "not signed in" from "signed in
  // with something wrong".
  if (ticket.empty()) throw ApiError(401, Error::NotAuthenticated, "this call needs a session ticket");
  // Tickets we issue are 64 hex digits; anything else is refused without a look-up.
  if (ticket.size() != 64 || ticket.find_first_not_of("0123456789abcdef") != std::string::npos)
    throw ApiError(401, Error::InvalidTicket, "the session ticket is not valid");
  std::string player;
  // The sessions are looked up by the ticket's hash, the form the sign-ins store. The store fills
  // `player` in the Valid case only.
  switch (store_->session(sha256(ticket), now_ms() / 1000, &player)) {
    case Store::SessionState::Valid: return player;
    case Store::SessionState::Expired: throw ApiError(401, Error::ExpiredTicket, "the session ticket has expired");
    // Leaves the switch for the throw below, so an unknown ticket gets the same answer as a
    // malformed one.
    case Store::SessionState::Unknown: break;
  }
  throw ApiError(401, Error::InvalidTicket, "the session ticket is not valid");
}

namespace {
// A session ticket (32 random bytes in hex) and the id a new player would get (8 more), from one draw of the
// secure random source: each draw costs more than the bytes it gives.
std::pair<std::string, std::string> new_ticket_and_player_id() {
  // 40 bytes make 80 hex digits: the first 64 are the ticket, the last 16 the player id. They
  // share no digits, which matters because player ids appear on leaderboards.
  std::string hex = random_hex(40);
  return {hex.substr(0, 64), hex.substr(64)};
}

// The parts of a player's summary the info blocks in `flags` need; none at all when no block is asked for.
std::optional<unsigned> parts_if_any(unsigned flags) {
  // "Nothing" and 0 differ here: no flags means the store skips the summary, while flags that need
  // no lists, such as kTitleData alone, give 0 and still fetch the player.
  if (!flags) return std::nullopt;
  unsigned parts = 0;
  if (flags & kUserAccountInfo) parts |= kIdentities;
  if (flags & kPlayerStatistics) parts |= kStatistics;
  if (flags & kUserReadOnlyData) parts |= kReadOnlyData;
  return parts;
}
}  // namespace

// Each block appears only if its flag is set. It relies on parts_if_any having asked the store for
// the matching parts: a part not fetched is empty and would look like a player without statistics
// or ids. The inventory, character, user data and currency blocks are constant and empty.
json BackendService::combined_info(const PlayerSummary& summary, unsigned flags) {
  const Player& p = summary.player;
  // A player who has set no name is stored with an empty text; the answer says null instead.
  auto name_or_null = [](const std::string& n) { return n.empty() ? json(nullptr) : json(n); };
  std::string created = iso_time(p.created_at * 1000);
  json info = json::object();
  if (flags & kCharacterInventories) info["character_inventories"] = json::array();
  if (flags & kCharacterList) info["character_list"] = json::array();
  if (flags & kPlayerProfile)
    info["player_profile"] = {{"player_id", p.id}, {"display_name", name_or_null(p.display_name)}, {"created", created}};
  if (flags & kPlayerStatistics) {
    json stats = json::array();
    for (auto& s : summary.statistics) stats.push_back({{"statistic_name", s.name}, {"value", s.value}});
    info["player_statistics"] = std::move(stats);
  }
  if (flags & kTitleData) info["title_data"] = title_data_json_;
  if (flags & kUserAccountInfo) {
    // The store returns the ids in sorted order, so a player with several custom ids is shown the
    // same one each time: the lowest.
    auto first = [](const std::vector<std::string>& v) { return v.empty() ? json(nullptr) : json(v.front()); };
    info["user_account_info"] = {{"player_id", p.id},
                                 {"created", created},
                                 {"custom_id", first(summary.custom_ids)},
                                 {"platform_account", first(summary.platform_accounts)},
                                 {"title_info", {{"display_name", name_or_null(p.display_name)}}}};
  }
  if (flags & kUserData) info["user_data"] = json::object();
  if (flags & kUserInventory) info["user_inventory"] = json::array();
  if (flags & kUserReadOnlyData) {
    json data = json::object();
    for (auto& [key, entry] : summary.read_only_data)
      data[key] = {{"value", entry.value}, {"last_updated", iso_time(entry.updated_at * 1000)}};
    info["user_read_only_data"] = std::move(data);
  }
  if (flags & kUserVirtualCurrency) info["user_virtual_currency"] = json::object();
  return info;
}

json BackendService::signed_in(const Store::SignIn& result, const std::string& ticket, unsigned flags) {
  json answer = {{"player_id", result.player_id},
                 {"session_ticket", ticket},
                 {"newly_created", result.outcome == Store::SignInOutcome::Created}};
  if (flags) {
    // The store leaves the summary out when it finds no row for the player. The check keeps the
    // dereference below valid.
    if (!result.summary) throw ApiError(500, Error::Internal, "the signed-in player is missing");
    answer["info"] = combined_info(*result.summary, flags);
  }
  return answer;
}

// Signs in by an id the device reports. Everything in the request is checked before the store is
// called, because the store may create a player and a session in one step.
json BackendService::login_custom_id(const json& request) {
  request_object(request, {"custom_id", "create_account", "title_id", "info_request"});
  std::string custom_id = id_field(request, "custom_id");
  bool create = bool_field(request, "create_account", false);
  // The title id is optional, but when sent it must match the configured one.
  if (request.contains("title_id") && text_field(request, "title_id", 64) != config_.title_id)
    throw ApiError(400, Error::InvalidTitleId, "this backend serves another title");
  unsigned flags = info_flags(request);  // refused before anything is written
  int64_t now = now_ms();
  maybe_purge(now);
  // The player id is drawn before it is known whether it will be needed; the store uses it only
  // when it creates a player.
  auto [ticket, new_player_id] = new_ticket_and_player_id();
  // The store gets the hash, and the expiry in seconds like the `now` it is later compared with:
  // the sign-in time plus session_seconds.
  NewSession session{sha256(ticket), now / 1000 + config_.session_seconds};
  auto result = store_->sign_in(IdentityKind::CustomId, custom_id, create, new_player_id, session, now / 1000,
                                parts_if_any(flags));
  if (result.outcome == Store::SignInOutcome::NoSuchAccount)
    throw ApiError(404, Error::AccountNotFound, "no account has this custom id");
  return signed_in(result, ticket, flags);
}

// Follows the course of login_custom_id, but the identity comes from a signed code rather than
// from a field, and the code can be spent once.
json BackendService::login_platform(const json& request) {
  request_object(request, {"auth_code", "create_account", "title_id", "info_request"});
  std::string code = text_field(request, "auth_code", 1024);
  bool create = bool_field(request, "create_account", false);
  if (request.contains("title_id") && text_field(request, "title_id", 64) != config_.title_id)
    throw ApiError(400, Error::InvalidTitleId, "this backend serves another title");
  unsigned flags = info_flags(request);
  // An empty secret stands for platform sign-in being switched off, so this is answered before the
  // code is looked at.
  if (config_.platform_secret.empty())
    throw ApiError(403, Error::PlatformSignInOff, "platform sign-in is not configured on this backend");
  int64_t now = now_ms();
  PlatformCode parsed;
  // An expired code has its own message, while malformed and wrongly signed codes share one. All
  // three carry the same error code.
  switch (verify_platform_code(config_.platform_secret, code, now / 1000, &parsed)) {
    case CodeCheck::Ok: break;
    case CodeCheck::Expired: throw ApiError(401, Error::InvalidPlatformCode, "the platform code has expired");
    case CodeCheck::Malformed:
    case CodeCheck::BadSignature: throw ApiError(401, Error::InvalidPlatformCode, "the platform code is not valid");
  }
  // The account comes from the code, not from a request field, so it passes no id_field; the
  // length limit is applied here instead.
  if (parsed.account.empty() || parsed.account.size() > kMaxIdLength)
    throw ApiError(401, Error::InvalidPlatformCode, "the platform code names no usable account");
  maybe_purge(now);
  auto [ticket, new_player_id] = new_ticket_and_player_id();
  NewSession session{sha256(ticket), now / 1000 + config_.session_seconds};
  // The nonce and its expiry go along so that the store can mark the code as used in the same
  // transaction that writes the session. Marking it in a separate call would let two sign-ins with
  // one code both succeed.
  auto result = store_->sign_in(IdentityKind::Platform, parsed.account, create, new_player_id, session, now / 1000,
                                parts_if_any(flags), parsed.nonce, parsed.expires_at);
  if (result.outcome == Store::SignInOutcome::CodeUsed)
    throw ApiError(401, Error::InvalidPlatformCode, "the platform code has been used already");
  if (result.outcome == Store::SignInOutcome::NoSuchAccount)
    throw ApiError(404, Error::AccountNotFound, "no account has this platform account");
  return signed_in(result, ticket, flags);
}

json BackendService::link_custom_id(const std::string& ticket, const json& request) {
  std::string player = authenticate(ticket);
  request_object(request, {"custom_id", "force_link"});
  std::string custom_id = id_field(request, "custom_id");
  bool force = bool_field(request, "force_link", false);
  // Linked and AlreadyLinked both answer an empty object, so repeating the call does no harm. With
  // force_link the id is taken from its present holder instead of being refused.
  if (store_->link(player, IdentityKind::CustomId, custom_id, force) == Store::LinkOutcome::TakenByOther)
    throw ApiError(409, Error::LinkedToOtherPlayer, "another player holds this custom id");
  return json::object();
}

// Removes the identity alone: the player's record and open sessions stay. A later sign-in with
// that id and create_account set makes a new player.
json BackendService::unlink_custom_id(const std::string& ticket, const json& request) {
  std::string player = authenticate(ticket);
  request_object(request, {"custom_id"});
  std::string custom_id = id_field(request, "custom_id");
  if (!store_->unlink(player, IdentityKind::CustomId, custom_id))
    throw ApiError(404, Error::NotLinked, "this player holds no such custom id");
  return json::object();
}

json BackendService::server_time(const std::string& ticket, const json& request) {
  authenticate(ticket);
  request_object(request, {});
  // Read once, so that both fields of the answer name the same instant.
  int64_t now = now_ms();
  return {{"time", iso_time(now)}, {"unix_ms", now}};
}

json BackendService::update_display_name(const std::string& ticket, const json& request) {
  std::string player = authenticate(ticket);
  request_object(request, {"display_name"});
  std::string name = text_field(request, "display_name", kAnyLength);
  if (!valid_display_name(name))
    throw ApiError(400, Error::InvalidDisplayName, "a display name is 3 to 25 printable characters");
  // Names need not be unique; other calls tell players apart by id.
  store_->set_display_name(player, name);
  return {{"display_name", name}};
}

json BackendService::title_data(const std::string& ticket, const json& request) {
  authenticate(ticket);
  request_object(request, {"keys"});
  // No "keys" means all the title data, whereas an empty array selects nothing and gives an empty
  // object.
  if (!request.contains("keys")) return {{"data", title_data_json_}};
  // The request is const, and operator[] on a const JSON object requires the key to exist; the
  // contains() above ensures it.
  const json& keys = request["keys"];
  if (!keys.is_array() || keys.size() > 100) throw invalid("\"keys\" must be an array of at most 100 texts");
  json data = json::object();
  for (auto& k : keys) {
    if (!k.is_string()) throw invalid("\"keys\" must hold texts");
    // Keys the configuration does not have are left out of the answer without an error, and a key
    // asked for twice appears once.
    if (auto it = config_.title_data.find(k.get<std::string>()); it != config_.title_data.end()) data[it->first] = it->second;
  }
  return {{"data", data}};
}

json BackendService::catalog(const std::string& ticket, const json& request) {
  authenticate(ticket);
  request_object(request, {});
  return {{"catalog", config_.catalog}};
}

json BackendService::write_event(const std::string& ticket, const json& request) {
  std::string player = authenticate(ticket);
  request_object(request, {"event_name", "body"});
  std::string name = text_field(request, "event_name", 64);
  if (!valid_statistic_name(name)) throw invalid("\"event_name\" must be 1 to 64 letters, digits or underscores");
  // The empty object replaces an absent body only; an explicit null stays null and is refused by
  // the next check.
  json body = request.value("body", json::object());
  if (!body.is_object()) throw invalid("\"body\" must be an object");
  std::string text = body.dump();
  if (text.size() > kMaxEventBytes) throw ApiError(413, Error::RequestTooLarge, "the event body is too large");
  // The id is the store's row number as text, returned once the event is committed.
  return {{"event_id", store_->write_event(player, name, text, now_ms() / 1000)}};
}

// The argument is a JSON text inside a JSON string. Its size is checked before its content, so an
// oversized record is never parsed.
json BackendService::save_user_data(const std::string& player_id, const json& argument) {
  if (!argument.is_string()) throw ApiError(400, Error::InvalidArgument, "UserDataSave takes the record's JSON text");
  const std::string& text = argument.get_ref<const std::string&>();
  if (text.size() > config_.max_record_bytes)
    throw ApiError(413, Error::InvalidArgument, "the record is larger than this backend keeps");
  if (std::string why = check_user_record_text(text); !why.empty()) throw ApiError(400, Error::InvalidArgument, why);
  // Replaces the whole record under one fixed key. The text is kept as it was sent, not serialized
  // again.
  store_->set_read_only_data(player_id, "UserData", text, now_ms() / 1000);
  return nullptr;
}

json BackendService::update_leaderboard(const std::string& player_id, const json& argument) {
  // One member that is "Data" means no other can be there. The order of the tests matters, as the
  // const operator[] may only be used once contains() has said yes.
  if (!argument.is_object() || argument.size() != 1 || !argument.contains("Data") || !argument["Data"].is_string())
    throw ApiError(400, Error::InvalidArgument, "UpdateLeaderBoard takes {\"Data\": the score's JSON text}");
  const std::string& text = argument["Data"].get_ref<const std::string&>();
  if (text.size() > 1024) throw ApiError(400, Error::InvalidArgument, "the score text is too long");
  json score;
  try {
    // With false as the second argument, bad syntax gives a discarded value, tested below, instead
    // of a parse exception. A repeated key still throws, since otherwise it would be unclear which
    // of two "Value" entries counts.
    score = formats::parse_json_unique_keys<json>(text, false);
  } catch (const formats::DuplicateKeyError& e) {
    throw ApiError(400, Error::InvalidArgument, "the score names \"" + e.key + "\" twice");
  }
  if (score.is_discarded() || !score.is_object() || score.size() != 2 || !score.contains("LeaderName") ||
      !score["LeaderName"].is_string() || !score.contains("Value") || !is_int32(score["Value"]))
    throw ApiError(400, Error::InvalidArgument, "the score must be {\"LeaderName\": text, \"Value\": whole number}");
  std::string board = score["LeaderName"].get<std::string>();
  if (!valid_song_board(board)) throw ApiError(400, Error::InvalidArgument, "\"LeaderName\" must be Song_<stage>");
  int64_t value = score["Value"].get<int64_t>();
  // Passes milliseconds, not seconds as the other writes do, so that equal scores are ranked by a
  // finer time.
  store_->submit_score(player_id, board, value, now_ms());
  // Echoes the score sent, not the one on the board: after 900, a submitted 700 is answered as 700
  // while the store keeps 900.
  return {{"LeaderName", board}, {"Value", value}};
}

json BackendService::execute_function(const std::string& ticket, const json& request) {
  std::string player = authenticate(ticket);
  request_object(request, {"function_name", "argument", "generate_events"});
  std::string name = text_field(request, "function_name", 64);
  // Called for its type check alone; the value is not used.
  bool_field(request, "generate_events", false);
  // Stands for an absent argument. It is null, which both functions refuse with their own message,
  // and static, so the reference below stays valid.
  static const json no_argument;
  auto given = request.find("argument");
  const json& argument = given != request.end() ? *given : no_argument;
  json result;
  if (name == "UserDataSave") result = save_user_data(player, argument);
  else if (name == "UpdateLeaderBoard") result = update_leaderboard(player, argument);
  else throw ApiError(404, Error::FunctionNotFound, "no script function \"" + name + "\"");
  return {{"function_name", name}, {"result", result}};
}

json BackendService::leaderboard(const std::string& ticket, const json& request) {
  authenticate(ticket);
  request_object(request, {"statistic_name", "start_position", "max_count"});
  std::string name = text_field(request, "statistic_name", kAnyLength);
  if (!valid_statistic_name(name)) throw ApiError(400, Error::InvalidStatisticName, "not a statistic name");
  // Positions count from 0, so a start of 20 with a count of 10 asks for positions 20 to 29.
  int start = int_field(request, "start_position", 0, 0, 1000000);
  int count = int_field(request, "max_count", 10, 1, kMaxBoardCount);
  json rows = json::array();
  for (auto& e : store_->leaderboard(name, start, count))
    rows.push_back({{"position", e.position}, {"player_id", e.player_id},
                    {"display_name", e.display_name.empty() ? json(nullptr) : json(e.display_name)},
                    {"value", e.value}});
  return {{"statistic_name", name}, {"leaderboard", rows}};
}

// Unlike leaderboard() it needs the ticket's player, around whom the store centers the rows. A
// player without a score on this board gets an empty list, not an error.
json BackendService::leaderboard_around(const std::string& ticket, const json& request) {
  std::string player = authenticate(ticket);
  request_object(request, {"statistic_name", "max_count"});
  std::string name = text_field(request, "statistic_name", kAnyLength);
  if (!valid_statistic_name(name)) throw ApiError(400, Error::InvalidStatisticName, "not a statistic name");
  int count = int_field(request, "max_count", 10, 1, kMaxBoardCount);
  json rows = json::array();
  for (auto& e : store_->leaderboard_around(name, player, count))
    rows.push_back({{"position", e.position}, {"player_id", e.player_id},
                    {"display_name", e.display_name.empty() ? json(nullptr) : json(e.display_name)},
                    {"value", e.value}});
  return {{"statistic_name", name}, {"leaderboard", rows}};
}

}  // namespace cadence::backend
