// Servers starting together on a fresh folder (two game processes on a first start each run the backend in
// themselves): they meet one database and one platform secret, and must end on the same ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "at_once.h"
#include "backend/config.h"
#include "backend/sqlite_store.h"
#include "test_backend.h"

namespace cadence::testing {
namespace {

constexpr int kRounds = 8;
constexpr int kProcesses = 4;

TEST(FirstStart, StoresOpeningAFreshDatabaseTogetherAllFindOneSchema) {
  for (int round = 0; round < kRounds; ++round) {
    auto dir = fresh_temp_dir("first-db");
    auto outcomes = run_at_once(kProcesses, [&] {
      try {
        backend::SqliteStore store(dir / "backend.db");
        store.set_display_name("nobody", "x");  // a write through the schema
        return std::string("opened");
      } catch (const std::exception& e) {
        return std::string(e.what());
      }
    });
    for (const auto& o : outcomes) EXPECT_EQ(o, "opened") << "round " << round;
    // And the file is one the next start reads as its own.
    EXPECT_NO_THROW(backend::SqliteStore(dir / "backend.db"));
    std::filesystem::remove_all(dir);
  }
}

TEST(FirstStart, SecretsMadeTogetherAreOneSecret) {
  for (int round = 0; round < kRounds; ++round) {
    auto dir = fresh_temp_dir("first-secret");
    auto file = dir / "backend" / "platform.key";
    auto secrets = run_at_once(kProcesses, [&] {
      try {
        return backend::load_or_create_secret(file);
      } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
      }
    });
    ASSERT_EQ(secrets.size(), static_cast<size_t>(kProcesses));
    EXPECT_EQ(secrets[0].size(), 64u) << secrets[0];
    for (const auto& s : secrets) EXPECT_EQ(s, secrets[0]) << "round " << round;
    EXPECT_EQ(backend::load_or_create_secret(file), secrets[0]);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporaries behind
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace cadence::testing
