// The phone platform's game-services sign-in, as the desktop stands in for it. A desktop has no such platform:
// it reports "not signed in" unless a test or the "PlatformAccount" setting gives it an account. When signed in
// it hands out server authorisation codes signed with the platform secret, which the backend checks, so a code
// cannot be made up by a player.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cadence::online {

class CompletionQueue;

struct PlatformConfig {
  std::vector<std::string> scopes;
  bool request_server_auth_code = false;
  bool force_refresh = false;
};

class PlatformGames {
 public:
  // Signs a code for an account with the platform secret, at a time in unix seconds.
  using Signer = std::function<std::string(const std::string& secret, const std::string& account, int64_t now)>;

  PlatformGames(CompletionQueue& queue, std::function<int64_t()> frame, Signer sign);

  void initialize(PlatformConfig config) { config_ = std::move(config); }
  const PlatformConfig& config() const { return config_; }
  void set_debug_log(bool on) { debug_log_ = on; }
  bool debug_log() const { return debug_log_; }
  // Makes this the social platform the game signs in with.
  void activate() { active_ = true; }
  bool active() const { return active_; }

  // The account this device is signed in to the platform with, and the secret the platform signs codes with.
  // An empty account: the device has no platform sign-in.
  void set_account(std::string account, std::string secret);
  const std::string& account() const { return account_; }

  // Asks the platform to authenticate the local player; `done` gets the outcome on the main thread, in a later
  // frame, as the platform's own answer would come.
  void authenticate(std::function<void(bool)> done);
  bool authenticated() const { return authenticated_; }
  // A fresh code for the backend, or "" when not signed in or not configured to ask for codes.
  std::string server_auth_code() const;

 private:
  CompletionQueue& queue_;
  std::function<int64_t()> frame_;
  Signer sign_;
  PlatformConfig config_;
  bool debug_log_ = false;
  bool active_ = false;
  bool authenticated_ = false;
  std::string account_, secret_;
};

}  // namespace cadence::online
