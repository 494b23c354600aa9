// The tests' PostgreSQL: the private server (postgres_server.h), and a way to run one test on either store.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "backend/config.h"
#include "postgres_server.h"

namespace cadence::testing {

using TestPostgres = PostgresServer;

// The store a test runs on, for tests that run once per store.
enum class StoreKind { Sqlite, Postgres };
inline std::string store_name(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// A configuration change that puts the backend on `kind` (a fresh PostgreSQL database), then applies `more`.
// Without a PostgreSQL server it leaves the SQLite store in place: the test skips itself before it runs.
inline std::function<void(backend::BackendConfig&)> on_store(StoreKind kind,
                                                             std::function<void(backend::BackendConfig&)> more = {}) {
  return [kind, more](backend::BackendConfig& c) {
    if (kind == StoreKind::Postgres)
      if (TestPostgres* pg = TestPostgres::get(nullptr)) {
        c.storage = "postgres";
        c.postgres = pg->create_database();
        if (c.postgres.empty()) ADD_FAILURE() << "no test database could be made";
      }
    if (more) more(c);
  };
}

// Skips the test, saying why, when it is to run on PostgreSQL and there is none.
#define CADENCE_SKIP_WITHOUT_POSTGRES(kind)                                              \
  do {                                                                                   \
    std::string why_absent;                                                              \
    if ((kind) == ::cadence::testing::StoreKind::Postgres &&                             \
        !::cadence::testing::TestPostgres::get(&why_absent))                             \
      GTEST_SKIP() << why_absent;                                                        \
  } while (0)

}  // namespace cadence::testing
