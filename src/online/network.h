// The game's network services for one run: the completion queue drained at the start of every frame's Update,
// the HTTP client, the backend client, the platform sign-in stand-in, and — when no backend address is
// configured — the backend itself, started in-process by the backend provider with its database in the
// player's data folder.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/singleton.h"
#include "online/backend_client.h"
#include "online/backend_provider.h"
#include "online/http_client.h"
#include "online/platform.h"

namespace cadence::online {

class Network : public Component {
 public:
  static void reflect(Reflect<Network>& r);

  // The run's services, on an object "Network" that survives scene loads, made on first use.
  static Network& instance();

  // A backend address for every later run in this process (the --backend option); empty: no override.
  static void set_backend_override(std::string url);
  // Who starts the backend when no address is configured (the game binary sets it); without one the game
  // stays offline and the platform stand-in signs no codes.
  static void set_backend_provider(BackendProvider* provider);

  Network();
  ~Network() override;
  void awake() override;
  void update() override;
  void on_destroy() override;

  CompletionQueue& queue() { return queue_; }
  HttpClient& http() { return *http_; }
  BackendClient& backend() { return *backend_; }
  PlatformGames& platform() { return *platform_; }

  // The backend's address, without a trailing slash: the override, else the "BackendUrl" setting, else the
  // embedded backend's (started now if it is not running). Empty if the embedded backend cannot start, with
  // the reason in `why`.
  std::string backend_url(std::string* why = nullptr);
  // Whether the backend in use is the one started in-process.
  bool embedded() const { return embedded_ != nullptr; }

 private:
  void start_embedded();

  CompletionQueue queue_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<BackendClient> backend_;
  std::unique_ptr<PlatformGames> platform_;
  std::unique_ptr<EmbeddedBackend> embedded_;
  std::string embedded_error_;  // why the embedded backend could not start; empty while it has not failed
  bool damaged_settings_reported_ = false;
  static inline Singleton<Network> instance_;
};

}  // namespace cadence::online
