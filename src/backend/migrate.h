// Moving a backend from its SQLite file to a PostgreSQL database: every player, id, record, score, event,
// open session and spent platform code, copied in one transaction so a failed copy leaves the target as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "backend/postgres_store.h"

namespace cadence::backend {

// Rows copied, table by table. Rows the target already held (a copy onto a non-empty database) are not counted.
struct MigrationCounts {
  int64_t players = 0, identities = 0, records = 0, scores = 0, events = 0, sessions = 0, used_codes = 0;
};

// Copies the SQLite store in `sqlite_file` into the PostgreSQL database (its schema made or brought up to date
// first). Refuses, changing nothing, a target that already holds players or events unless `onto_non_empty`;
// then rows whose keys the target already has are left as the target has them. Throws StoreError.
MigrationCounts copy_sqlite_to_postgres(const std::filesystem::path& sqlite_file, const PostgresOptions& target,
                                        bool onto_non_empty);

// "12 players, 14 ids, ...": the counts for the operator.
std::string describe(const MigrationCounts& counts);

}  // namespace cadence::backend
