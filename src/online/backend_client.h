// The game's side of the backend's HTTP/JSON interface: one call per request, the session ticket kept from the
// last sign-in and sent with every later call, and the answer handed back as JSON or as a BackendError.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "protocol/api.h"

namespace cadence::online {

class HttpClient;

struct BackendError {
  int code = 0;  // protocol::Error
  std::string name;
  std::string message;
  int http_status = 0;  // 0 when no answer came
  // The text the logs carry: "InvalidSessionTicket (1011): the session ticket is not valid".
  std::string report() const;
};

class BackendClient {
 public:
  using Success = std::function<void(const nlohmann::json&)>;
  using Failure = std::function<void(const BackendError&)>;

  // `base_url` is asked on every call: the embedded backend's address is known only once it runs. An empty
  // address means there is no backend to talk to, and the text it leaves in `why` says why.
  BackendClient(HttpClient& http, std::function<std::string(std::string& why)> base_url);

  // The title this game is on the backend (its settings say which).
  std::string title_id = "CADENCE";

  // Sends `body` to `path`; with the session ticket unless it is a sign-in. A body that cannot be sent (text
  // that is not UTF-8) fails the way an answer would. A sign-in's answer carries a new ticket, but the session
  // starts only when the caller, having read the answer, calls `start_session`: a sign-in the game could not
  // take in must not leave a session that saves could go out on. A sign-in that fails ends any session.
  void call(const char* path, nlohmann::json body, Success ok, Failure fail);

  const std::string& session_ticket() const { return ticket_; }
  void start_session(std::string ticket) { ticket_ = std::move(ticket); }
  void forget_session() { ticket_.clear(); }

 private:
  HttpClient& http_;
  std::function<std::string(std::string&)> base_url_;
  std::string ticket_;
};

}  // namespace cadence::online
