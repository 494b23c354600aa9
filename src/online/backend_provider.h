// Who runs the backend when the game has no address for one. The game binary starts the server inside
// itself; the online client sees only this interface, so it never links the server (or its database).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace cadence::online {

// A backend running for this game; it stops when destroyed.
class EmbeddedBackend {
 public:
  virtual ~EmbeddedBackend() = default;
  virtual std::string url() const = 0;
};

class BackendProvider {
 public:
  virtual ~BackendProvider() = default;
  // Starts a backend over the game's data folder (its database there) and content folder (the title's
  // configuration). Throws std::exception with the reason when it cannot.
  virtual std::unique_ptr<EmbeddedBackend> start(const EngineConfig& config) = 0;
  // The platform secret kept in `file`, made when missing; the platform stand-in signs its codes with it and
  // the backend checks them with it. Throws std::exception with the reason when it cannot be read or made.
  virtual std::string platform_secret(const std::filesystem::path& file) = 0;
  // A platform sign-in code for `account`, signed with `secret`, good from `now` (unix seconds).
  virtual std::string platform_code(const std::string& secret, const std::string& account, int64_t now) = 0;
};

}  // namespace cadence::online
