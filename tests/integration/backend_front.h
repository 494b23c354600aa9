// A server standing in front of the real backend, for answers the real one never gives: it passes every call on
// and lets a test change the sign-in answers on their way back, or answer everything with a page of its own (the
// front page of some web server). The record the real backend keeps is the one the game would lose.
#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace cadence::testing {

class BackendFront {
 public:
  explicit BackendFront(std::string backend_url) : backend_url_(std::move(backend_url)) {
    server_.set_keep_alive_timeout(1);  // stopping waits this long for the game's idle connection
    server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { pass_on(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");  // listening from here on: calls wait for the loop
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~BackendFront() {
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Changes each sign-in answer of the real backend before the game sees it.
  void rewrite_sign_in(std::function<void(nlohmann::json&)> rewrite) {
    std::lock_guard lock(mutex_);
    rewrite_ = std::move(rewrite);
  }
  // Answers every call with this status and body (as HTML) instead of passing it on.
  void answer_with(int status, std::string body) {
    std::lock_guard lock(mutex_);
    page_ = std::make_pair(status, std::move(body));
  }

 private:
  void pass_on(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    if (page_) {
      res.status = page_->first;
      res.set_content(page_->second, "text/html");
      return;
    }
    httplib::Client backend(backend_url_);
    httplib::Headers headers;
    if (req.has_header("X-Session-Ticket")) headers.emplace("X-Session-Ticket", req.get_header_value("X-Session-Ticket"));
    auto r = backend.Post(req.path.c_str(), headers, req.body, "application/json");
    if (!r) {
      res.status = 502;
      return;
    }
    std::string body = r->body;
    if (rewrite_ && req.path.rfind("/v1/login/", 0) == 0 && r->status == 200) {
      nlohmann::json answer = nlohmann::json::parse(body);
      rewrite_(answer);
      body = answer.dump();
    }
    res.status = r->status;
    res.set_content(body, "application/json");
  }

  std::string backend_url_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::function<void(nlohmann::json&)> rewrite_;
  std::optional<std::pair<int, std::string>> page_;
};

}  // namespace cadence::testing
