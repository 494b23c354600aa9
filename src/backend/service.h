// The backend's operations, apart from HTTP: each takes the caller's session ticket (where one is needed) and
// the request's JSON, checks both, and answers JSON or throws ApiError. The HTTP server is a thin layer on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/config.h"
#include "backend/store.h"
#include "protocol/api.h"

namespace cadence::backend {

namespace api = protocol;

// An answer that is an error: HTTP status, our code, and a message for the log.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, api::Error code, const std::string& message)
      : std::runtime_error(message), status(status), code(code) {}
  int status;
  api::Error code;
  nlohmann::json to_json() const;
};

class BackendService {
 public:
  // Milliseconds since 1970; tests put the clock forward to expire tickets.
  using Clock = std::function<int64_t()>;

  BackendService(BackendConfig config, std::unique_ptr<Store> store, Clock clock = {});

  const BackendConfig& config() const { return config_; }
  Store& store() { return *store_; }

  nlohmann::json login_custom_id(const nlohmann::json& request);
  nlohmann::json login_platform(const nlohmann::json& request);
  nlohmann::json link_custom_id(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json unlink_custom_id(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json server_time(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json update_display_name(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json title_data(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json catalog(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json write_event(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json execute_function(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json leaderboard(const std::string& ticket, const nlohmann::json& request);
  nlohmann::json leaderboard_around(const std::string& ticket, const nlohmann::json& request);
  // The body of the version page.
  const std::string& latest_version() const { return config_.latest_version; }

  int64_t now_ms() const { return clock_(); }

 private:
  // The player a ticket belongs to; throws NotAuthenticated, InvalidTicket or ExpiredTicket.
  std::string authenticate(const std::string& ticket);
  // `flags`: the info blocks asked for (bits in the order of the request's "info_request" names).
  nlohmann::json signed_in(const Store::SignIn& result, const std::string& ticket, unsigned flags);
  nlohmann::json combined_info(const PlayerSummary& summary, unsigned flags);
  nlohmann::json save_user_data(const std::string& player_id, const nlohmann::json& argument);
  nlohmann::json update_leaderboard(const std::string& player_id, const nlohmann::json& argument);
  void maybe_purge(int64_t now);

  BackendConfig config_;
  // config_.title_data as JSON, made once: the configuration does not change while the service runs.
  nlohmann::json title_data_json_;
  std::unique_ptr<Store> store_;
  Clock clock_;
  std::atomic<int64_t> next_purge_{0};
};

// What a stored player record must look like: "" when the JSON text fits, else what is wrong.
std::string check_user_record_text(const std::string& text);

// Dates in answers: "2024-05-01T12:00:00.000Z".
std::string iso_time(int64_t unix_ms);

}  // namespace cadence::backend
