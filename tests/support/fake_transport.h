// Canned backend answers for online tests that need no real server: installed in the run's HTTP client, it
// answers each request by its path (or as an unreachable server when it has no answer for it) and keeps what
// was sent. Answers still arrive in a later frame, so the game sees them exactly as it sees network ones.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "online/http_client.h"
#include "online/network.h"

namespace cadence::testing {

class FakeTransport {
 public:
  struct Sent {
    std::string method, path, body;
  };

  // Installs itself in the run's network services (made now if need be).
  FakeTransport() {
    online::Network::instance().http().set_transport(
        [this](const std::string& method, const std::string& url, const std::string& body,
               const online::HttpClient::Headers&) { return answer(method, url, body); });
  }
  ~FakeTransport() {
    if (Engine::exists()) online::Network::instance().http().set_transport(nullptr);
  }
  FakeTransport(const FakeTransport&) = delete;
  FakeTransport& operator=(const FakeTransport&) = delete;

  // Every later request to `path` gets `status` and `body`.
  void on(const std::string& path, int status, std::string body) { answers_[path] = {status, std::move(body)}; }

  const std::vector<Sent>& sent() const { return sent_; }

 private:
  online::HttpResponse answer(const std::string& method, const std::string& url, const std::string& body) {
    std::string origin, path;
    online::split_url(url, origin, path);
    sent_.push_back({method, path, body});
    online::HttpResponse r;
    auto it = answers_.find(path);
    if (it == answers_.end()) {
      r.error = "Could not establish connection";
      r.connection_error = true;
      return r;
    }
    r.status = it->second.first;
    r.body = it->second.second;
    return r;
  }

  std::map<std::string, std::pair<int, std::string>> answers_;
  std::vector<Sent> sent_;
};

}  // namespace cadence::testing
