// The integration tests run the game as its binary does: with the backend it starts inside itself.
#include <gtest/gtest.h>

#include "app/embedded_backend.h"
#include "online/network.h"

namespace {

class EmbeddedBackend : public ::testing::Environment {
 public:
  void SetUp() override {
    cadence::online::Network::set_backend_provider(&cadence::app::EmbeddedBackendProvider::shared());
  }
};

[[maybe_unused]] ::testing::Environment* const embedded = ::testing::AddGlobalTestEnvironment(new EmbeddedBackend);

}  // namespace
