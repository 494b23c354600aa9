/*
 * Runs the real backend server inside the game's process, on a database in the player's data
 * folder. start() builds the configuration in layers, the content folder's file or the defaults
 * first and the fixed local values over it, and hands it to an object that owns the server. The
 * secret and sign-in code calls pass straight to the backend library.
 */
#include "app/embedded_backend.h"

#include "backend/config.h"
#include "backend/platform_code.h"
#include "backend/server.h"

namespace cadence::app {

namespace {

class RunningBackend : public online::EmbeddedBackend {
 public:
  // The server is started before the constructor returns, so whoever holds the object can ask for
  // url() right away.
  explicit RunningBackend(backend::BackendConfig config)
      : server_(backend::make_sqlite_service(std::move(config))) {
    server_.start();
  }
  std::string url() const override { return server_.url(); }

 private:
  backend::BackendServer server_;
};

}  // namespace

std::unique_ptr<online::EmbeddedBackend> EmbeddedBackendProvider::start(const EngineConfig& config) {
  std::filesystem::path folder = config.data_dir / "backend";
  std::filesystem::path title = config.content_dir / "backend" / "backend.json";
  // The content folder's file is optional; without it the defaults serve.
  backend::BackendConfig c =
      std::filesystem::exists(title) ? backend::BackendConfig::load(title) : backend::BackendConfig{};
  // Loopback on a free port, few threads: only this game talks to it.
  c.host = "127.0.0.1";
  // Port 0 lets the system choose, so callers must take the address from url().
  c.port = 0;
  c.threads = 4;
  c.database = folder / "cadence-backend.db";
  c.platform_secret = backend::load_or_create_secret(folder / "platform.key");
  return std::make_unique<RunningBackend>(std::move(c));
}

std::string EmbeddedBackendProvider::platform_secret(const std::filesystem::path& file) {
  return backend::load_or_create_secret(file);
}

std::string EmbeddedBackendProvider::platform_code(const std::string& secret, const std::string& account,
                                                   int64_t now) {
  return backend::make_platform_code(secret, account, now);
}

EmbeddedBackendProvider& EmbeddedBackendProvider::shared() {
  static EmbeddedBackendProvider provider;
  return provider;
}

}  // namespace cadence::app
