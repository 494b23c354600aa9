// The backend's HTTP side: cpp-httplib routes onto BackendService, on a thread of its own, so the same server
// runs as the `cadence-backend` program and inside the game when no backend address is configured.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "backend/service.h"

namespace httplib {
class Server;
}

namespace cadence::backend {

class BackendServer {
 public:
  explicit BackendServer(std::shared_ptr<BackendService> service);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Binds the configured host and port (port 0: a free one) and serves on a background thread.
  // Throws std::runtime_error when the address cannot be bound.
  void start();
  // Binds and serves on the calling thread until stop() (the standalone program).
  void run();
  void stop();

  // The port actually bound.
  int port() const { return port_; }
  // "http://host:port".
  std::string url() const;
  BackendService& service() { return *service_; }

 private:
  void bind();
  std::shared_ptr<BackendService> service_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::atomic<bool> listening_done_{false};
  int port_ = 0;
};

// A service over a SQLite store at the configured database path.
std::shared_ptr<BackendService> make_sqlite_service(BackendConfig config, BackendService::Clock clock = {});
// A service over the store the configuration's "storage" names (SQLite or PostgreSQL).
std::shared_ptr<BackendService> make_service(BackendConfig config, BackendService::Clock clock = {});

}  // namespace cadence::backend
