#include "online/backend_client.h"

#include <cstring>

#include <fmt/format.h>

#include "online/http_client.h"

namespace cadence::online {

using nlohmann::json;
namespace api = protocol;

std::string BackendError::report() const { return fmt::format("{} ({}): {}", name, code, message); }

BackendClient::BackendClient(HttpClient& http, std::function<std::string()> base_url)
    : http_(http), base_url_(std::move(base_url)) {}

namespace {
BackendError local_error(api::Error e, std::string message, int status = 0) {
  return BackendError{static_cast<int>(e), std::string(api::error_name(e)), std::move(message), status};
}
}  // namespace

void BackendClient::call(const char* path, json body, Success ok, Failure fail) {
  bool login = std::strcmp(path, api::kLoginCustomId) == 0 || std::strcmp(path, api::kLoginPlatform) == 0;
  if (!login && ticket_.empty()) {
    // The backend refuses every such call without a session; saying so here spares starting or reaching it.
    HttpResponse refused;
    refused.status = 401;
    refused.body = json{{"error",
                         {{"code", static_cast<int>(api::Error::NotAuthenticated)},
                          {"name", api::error_name(api::Error::NotAuthenticated)},
                          {"message", "this call needs a session ticket"}}}}
                       .dump();
    http_.answer_locally(std::move(refused), [fail = std::move(fail)](const HttpResponse& r) {
      if (fail) fail(BackendError{static_cast<int>(api::Error::NotAuthenticated),
                                  std::string(api::error_name(api::Error::NotAuthenticated)),
                                  "this call needs a session ticket", r.status});
    });
    return;
  }
  HttpClient::Headers headers;
  if (!login) headers.emplace_back(std::string(api::kTicketHeader), ticket_);
  std::string url = base_url_();
  if (url.empty()) {
    // No backend to talk to; the failure still arrives the way any answer would.
    url = "unreachable://";
  }
  http_.post_json(url + path, body.dump(), std::move(headers),
                  [this, login, ok = std::move(ok), fail = std::move(fail)](const HttpResponse& r) {
                    BackendError error;
                    if (!r.answered()) {
                      error = local_error(api::Error::ConnectionFailed, r.error);
                    } else {
                      json answer = json::parse(r.body, nullptr, false);
                      try {
                      if (r.status == 200 && answer.is_object()) {
                        if (login) {
                          auto t = answer.find("session_ticket");
                          if (t == answer.end() || !t->is_string()) {
                            if (fail) fail(local_error(api::Error::BadAnswer, "the sign-in answer has no ticket", 200));
                            return;
                          }
                          ticket_ = t->get<std::string>();
                        }
                        if (ok) ok(answer);
                        return;
                      }
                      const json* e = answer.is_object() && answer.contains("error") ? &answer["error"] : nullptr;
                      if (e && e->is_object() && e->value("code", json()).is_number_integer()) {
                        error.code = (*e)["code"].get<int>();
                        error.name = e->value("name", std::string("Error"));
                        error.message = e->value("message", std::string());
                        error.http_status = r.status;
                      } else {
                        error = local_error(api::Error::BadAnswer, fmt::format("HTTP {} without an error body", r.status),
                                            r.status);
                      }
                      } catch (const json::exception& ex) {
                        error = local_error(api::Error::BadAnswer, ex.what(), r.status);
                      }
                    }
                    if (fail) fail(error);
                  });
}

}  // namespace cadence::online
