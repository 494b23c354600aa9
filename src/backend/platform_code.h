// Sign-in codes of the phone platform stand-in: the platform hands the game a short-lived code naming the
// player's platform account, signed with a secret the platform and the backend share, so the backend can tell
// a real code from a made-up one. Each code also carries a one-time nonce the backend refuses to see twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cadence::backend {

struct PlatformCode {
  std::string account;  // the platform's account id
  int64_t expires_at = 0;  // unix seconds
  std::string nonce;
};

enum class CodeCheck { Ok, Malformed, BadSignature, Expired };

// How long a code stays good: long enough for a slow sign-in, short enough that a leaked one is soon useless.
inline constexpr int64_t kPlatformCodeLifetime = 300;

// A fresh code for `account`, good until `now` + `lifetime` seconds.
std::string make_platform_code(std::string_view secret, std::string_view account, int64_t now,
                               int64_t lifetime = kPlatformCodeLifetime);

// Checks a code's shape, signature and expiry; fills `out` when it is good.
CodeCheck verify_platform_code(std::string_view secret, std::string_view code, int64_t now, PlatformCode* out);

}  // namespace cadence::backend
