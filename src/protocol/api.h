// What the backend and the game's client agree on: the request paths, the session header and the error
// codes. docs/backend-api.md describes every request and answer. Both sides build on this alone.
#pragma once

#include <string_view>

namespace cadence::protocol {

// The header that carries the session ticket on every call but the sign-ins and the version page.
inline constexpr std::string_view kTicketHeader = "X-Session-Ticket";

inline constexpr const char* kLoginCustomId = "/v1/login/custom-id";
inline constexpr const char* kLoginPlatform = "/v1/login/platform";
inline constexpr const char* kLinkCustomId = "/v1/link/custom-id";
inline constexpr const char* kUnlinkCustomId = "/v1/unlink/custom-id";
inline constexpr const char* kServerTime = "/v1/server-time";
inline constexpr const char* kDisplayName = "/v1/display-name";
inline constexpr const char* kTitleData = "/v1/title-data";
inline constexpr const char* kCatalog = "/v1/catalog";
inline constexpr const char* kEvent = "/v1/event";
inline constexpr const char* kFunction = "/v1/function";
inline constexpr const char* kLeaderboard = "/v1/leaderboard";
inline constexpr const char* kLeaderboardAround = "/v1/leaderboard/around";
inline constexpr const char* kHealth = "/v1/health";
inline constexpr const char* kVersionCheck = "/versioncheck";

// Error codes of an error answer {"error": {"code", "name", "message"}}.
enum class Error : int {
  InvalidRequest = 1000,      // not JSON, wrong types, missing or unknown fields
  RequestTooLarge = 1001,     // the body is over the size limit
  NotFound = 1002,            // no such path
  NotAuthenticated = 1010,    // no session ticket
  InvalidTicket = 1011,       // a ticket the backend never issued
  ExpiredTicket = 1012,       // a ticket past its expiry
  AccountNotFound = 1020,     // sign-in without create-account for an id nobody has
  InvalidPlatformCode = 1021, // a platform code that is malformed, forged, expired or used before
  PlatformSignInOff = 1022,   // the backend has no platform secret configured
  InvalidTitleId = 1023,
  LinkedToOtherPlayer = 1030, // link without force of an id another player holds
  NotLinked = 1031,           // unlink of an id this player does not hold
  FunctionNotFound = 1040,
  InvalidArgument = 1041,     // a script argument of the wrong shape or size
  InvalidDisplayName = 1050,
  InvalidStatisticName = 1060,
  StorageFailed = 1500,       // the store could not do it; nothing changed
  Internal = 1501,
  // Not from the server: the client could not reach it or could not read its answer.
  ConnectionFailed = 2000,
  BadAnswer = 2001,
};

std::string_view error_name(Error e);

}  // namespace cadence::protocol
