/*
 * Makes and checks sign-in codes of four dot-separated parts: the account in hex, the expiry, a
 * nonce, and an HMAC-SHA256 over the first three. Making and checking both build the signed bytes
 * through signed_text, so a change there turns away codes already handed out. The check goes from
 * shape to signature to expiry and fills its output only when all three pass. It keeps no record
 * of nonces, so spotting a repeated one is left to the caller.
 */
#include "backend/platform_code.h"

#include <charconv>
#include <vector>

#include "backend/crypto.h"

namespace cadence::backend {

namespace {
// What the signature covers; the version word lets the format change without old codes passing as new.
std::string signed_text(std::string_view account_hex, std::string_view expires, std::string_view nonce) {
  std::string s = "cadence-platform-v1|";
  s += account_hex;
  s += '|';
  s += expires;
  s += '|';
  s += nonce;
  return s;
}

bool from_hex(std::string_view hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // The end pointer must be tested too: for "4g" from_chars reads the 4, stops and reports no
    // error.
    if (ec != std::errc() || p != hex.data() + i + 2) return false;
    out += static_cast<char>(value);
  }
  return true;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end so the last part is pushed as well: "a." gives "a" and an empty
  // part.
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}
}  // namespace

std::string make_platform_code(std::string_view secret, std::string_view account, int64_t now, int64_t lifetime) {
  // The account goes as hex so no character of it can be taken for a separator.
  std::string account_hex = to_hex(account);
  std::string expires = std::to_string(now + lifetime);
  std::string nonce = random_hex(16);
  std::string mac = hmac_sha256_hex(secret, signed_text(account_hex, expires, nonce));
  return account_hex + "." + expires + "." + nonce + "." + mac;
}

CodeCheck verify_platform_code(std::string_view secret, std::string_view code, int64_t now, PlatformCode* out) {
  if (code.size() > 1024) return CodeCheck::Malformed;
  auto parts = split(code, '.');
  if (parts.size() != 4 || parts[0].empty() || parts[2].size() != 32 || parts[3].size() != 64)
    return CodeCheck::Malformed;
  PlatformCode parsed;
  if (!from_hex(parts[0], parsed.account)) return CodeCheck::Malformed;
  auto [p, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), parsed.expires_at);
  if (ec != std::errc() || p != parts[1].data() + parts[1].size()) return CodeCheck::Malformed;
  std::string expected = hmac_sha256_hex(secret, signed_text(parts[0], parts[1], parts[2]));
  if (secret.empty() || !constant_time_equal(expected, parts[3])) return CodeCheck::BadSignature;
  // The expiry second itself is too late: a code made at 1000 for 300 seconds passes at 1299 and
  // fails at 1300.
  if (parsed.expires_at <= now) return CodeCheck::Expired;
  parsed.nonce = std::string(parts[2]);
  if (out) *out = std::move(parsed);
  return CodeCheck::Ok;
}

}  // namespace cadence::backend
