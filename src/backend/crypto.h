// The few cryptographic pieces the backend needs: random tokens, SHA-256, HMAC-SHA-256 and a
// comparison that takes the same time whatever the inputs hold. All of it is OpenSSL underneath.
#pragma once

#include <string>
#include <string_view>

namespace cadence::backend {

// `bytes` bytes from the operating system's secure random source, as lowercase hex.
// Throws std::runtime_error if the source fails (nothing sensible can go on without it).
std::string random_hex(size_t bytes);

// SHA-256 of `data` as 32 raw bytes.
std::string sha256(std::string_view data);

// HMAC-SHA-256 of `message` under `key`, as lowercase hex.
std::string hmac_sha256_hex(std::string_view key, std::string_view message);

// Equal lengths and bytes, compared without an early exit, so a forger learns nothing from timing.
bool constant_time_equal(std::string_view a, std::string_view b);

// Lowercase hex of raw bytes.
std::string to_hex(std::string_view bytes);

}  // namespace cadence::backend
