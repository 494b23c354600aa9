#include "online/backend_client.h"

#include <cstring>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "online/http_client.h"

namespace cadence::online {

using nlohmann::json;
namespace api = protocol;

std::string BackendError::report() const { return fmt::format("{} ({}): {}", name, code, message); }

BackendClient::BackendClient(HttpClient& http, std::function<std::string(std::string&)> base_url)
    : http_(http), base_url_(std::move(base_url)) {}

namespace {
BackendError local_error(api::Error e, std::string message, int status = 0) {
  return BackendError{static_cast<int>(e), std::string(api::error_name(e)), std::move(message), status};
}

// The failure `fail` hears for an answer that is not a success; null when `r` is one.
std::optional<BackendError> failure_of(const HttpResponse& r, const json& answer) {
  if (!r.answered()) return local_error(api::Error::ConnectionFailed, r.error);
  if (!answer.is_object())
    // An error page of a proxy, a web server's front page: some other server answered.
    return local_error(api::Error::BadAnswer, fmt::format("HTTP {}: the answer is not the backend's JSON", r.status),
                       r.status);
  if (r.status == 200) return std::nullopt;
  auto e = answer.find("error");
  if (e != answer.end() && e->is_object()) {
    auto code = e->find("code");
    if (code != e->end() && code->is_number_integer() && *code >= std::numeric_limits<int>::min() &&
        *code <= std::numeric_limits<int>::max()) {
      auto text = [&](const char* key, const char* fallback) {
        auto it = e->find(key);
        return it != e->end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
      };
      return BackendError{code->get<int>(), text("name", "Error"), text("message", ""), r.status};
    }
  }
  return local_error(api::Error::BadAnswer, fmt::format("HTTP {} without an error body", r.status), r.status);
}
}  // namespace

void BackendClient::call(const char* path, json body, Success ok, Failure fail) {
  bool login = std::strcmp(path, api::kLoginCustomId) == 0 || std::strcmp(path, api::kLoginPlatform) == 0;
  // Every failure reaches `fail` the way an answer would: on the main thread, in a later frame.
  auto fail_later = [this, login, &fail](BackendError error) {
    if (login) forget_session();
    HttpResponse local;
    local.status = error.http_status;
    http_.answer_locally(std::move(local), [fail = std::move(fail), error = std::move(error)](const HttpResponse&) {
      if (fail) fail(error);
    });
  };
  if (!login && ticket_.empty()) {
    // The backend refuses every such call without a session; saying so here spares starting or reaching it.
    return fail_later(local_error(api::Error::NotAuthenticated, "this call needs a session ticket", 401));
  }
  std::string text;
  try {
    text = body.dump();
  } catch (const json::type_error&) {
    return fail_later(local_error(api::Error::InvalidRequest, "the request holds text that is not valid UTF-8"));
  }
  std::string why;
  std::string url = base_url_(why);
  if (url.empty())
    return fail_later(local_error(api::Error::ConnectionFailed,
                                  why.empty() ? std::string("no backend to talk to") : "no backend to talk to: " + why));
  HttpClient::Headers headers;
  if (!login) headers.emplace_back(std::string(api::kTicketHeader), ticket_);
  http_.post_json(url + path, std::move(text), std::move(headers),
                  [this, login, ok = std::move(ok), fail = std::move(fail)](const HttpResponse& r) {
                    json answer = r.answered() ? json::parse(r.body, nullptr, false) : json();
                    std::optional<BackendError> error = failure_of(r, answer);
                    if (!error && login) {
                      auto t = answer.find("session_ticket");
                      if (t == answer.end() || !t->is_string() || t->get_ref<const std::string&>().empty())
                        error = local_error(api::Error::BadAnswer, "the sign-in answer has no ticket", 200);
                    }
                    if (error) {
                      if (login) forget_session();
                      if (fail) fail(*error);
                      return;
                    }
                    try {
                      if (ok) ok(answer);
                    } catch (const json::exception& e) {
                      // A field of the wrong kind, met while taking the answer in: not the backend's answer.
                      if (login) forget_session();
                      if (fail) fail(local_error(api::Error::BadAnswer, e.what(), r.status));
                    }
                  });
}

}  // namespace cadence::online
