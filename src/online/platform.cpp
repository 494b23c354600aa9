#include "online/platform.h"

#include <chrono>

#include "online/http_client.h"

namespace cadence::online {

PlatformGames::PlatformGames(CompletionQueue& queue, std::function<int64_t()> frame, Signer sign)
    : queue_(queue), frame_(std::move(frame)), sign_(std::move(sign)) {}

void PlatformGames::set_account(std::string account, std::string secret) {
  account_ = std::move(account);
  secret_ = std::move(secret);
  authenticated_ = false;
}

void PlatformGames::authenticate(std::function<void(bool)> done) {
  // Without a secret no code could be signed, which for the backend is the same as not being signed in.
  bool ok = !account_.empty() && !secret_.empty();
  queue_.push(frame_ ? frame_() : 0, [this, ok, done = std::move(done)] {
    authenticated_ = ok;
    if (done) done(ok);
  });
}

std::string PlatformGames::server_auth_code() const {
  if (!authenticated_ || !config_.request_server_auth_code || !sign_) return {};
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return sign_(secret_, account_, now.count());
}

}  // namespace cadence::online
