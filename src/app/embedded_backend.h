// The backend the game starts inside itself when it has no address for one: the real server over SQLite in
// the player's data folder. `main` hands it to the online client; integration tests use it the same way.
#pragma once

#include "online/backend_provider.h"

namespace cadence::app {

class EmbeddedBackendProvider : public online::BackendProvider {
 public:
  std::unique_ptr<online::EmbeddedBackend> start(const EngineConfig& config) override;
  std::string platform_secret(const std::filesystem::path& file) override;
  std::string platform_code(const std::string& secret, const std::string& account, int64_t now) override;

  // The one the game binary uses.
  static EmbeddedBackendProvider& shared();
};

}  // namespace cadence::app
