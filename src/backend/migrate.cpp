#include "backend/migrate.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <functional>
#include <vector>

#include "backend/postgres_conn.h"
#include "backend/sqlite_store.h"

namespace cadence::backend {

namespace {

// The source file, read-only: one query at a time, each row handed on as its column values.
class SqliteReader {
 public:
  explicit SqliteReader(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw StoreError(file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot be opened"));
  }
  ~SqliteReader() { sqlite3_close(db_); }
  SqliteReader(const SqliteReader&) = delete;
  SqliteReader& operator=(const SqliteReader&) = delete;

  // Calls `row` with each row's columns: integers as numbers, texts and bytes as they are.
  void each(const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    int rc;
    try {
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
    } catch (...) {
      sqlite3_finalize(s);
      throw;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }

 private:
  sqlite3* db_ = nullptr;
};

std::string text(sqlite3_stmt* s, int col) {
  auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}
int64_t integer(sqlite3_stmt* s, int col) { return sqlite3_column_int64(s, col); }

// Keys the target already holds are left alone, so a copy onto a non-empty database adds and never overwrites.
constexpr const char* kTargetRows = "SELECT (SELECT COUNT(*) FROM players) + (SELECT COUNT(*) FROM events)";
constexpr const char* kPutPlayer =
    "INSERT INTO players(id, created_at, display_name) VALUES($1, $2, $3) ON CONFLICT DO NOTHING";
constexpr const char* kPutIdentity =
    "INSERT INTO identities(kind, external_id, player_id) VALUES($1, $2, $3) ON CONFLICT DO NOTHING";
constexpr const char* kPutSession =
    "INSERT INTO sessions(ticket_hash, player_id, expires_at) VALUES($1, $2, $3) ON CONFLICT DO NOTHING";
constexpr const char* kPutCode = "INSERT INTO used_codes(nonce, expires_at) VALUES($1, $2) ON CONFLICT DO NOTHING";
constexpr const char* kPutData =
    "INSERT INTO read_only_data(player_id, key, value, updated_at) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING";
constexpr const char* kPutScore =
    "INSERT INTO scores(name, player_id, value, reached_at) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING";
constexpr const char* kPutEvent =
    "INSERT INTO events(id, player_id, name, body, at) VALUES($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING";
// Events keep their ids; new ones must be numbered after the highest copied.
constexpr const char* kBumpEventIds =
    "SELECT setval(pg_get_serial_sequence('events', 'id'), GREATEST((SELECT MAX(id) FROM events), 1))";

}  // namespace

MigrationCounts copy_sqlite_to_postgres(const std::filesystem::path& sqlite_file, const PostgresOptions& target,
                                        bool onto_non_empty) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(sqlite_file, ec) || std::filesystem::file_size(sqlite_file, ec) == 0)
    throw StoreError(sqlite_file.string() + ": no such database");
  // Opening it as the store does checks that it is a backend database of this version.
  { SqliteStore check(sqlite_file); }
  SqliteReader source(sqlite_file);
  PostgresStore store(target);
  MigrationCounts counts;
  store.run_transaction(PostgresStore::Access::Write, [&](PostgresStore::Conn& c) {
    counts = {};
    if (!onto_non_empty && c.run(kTargetRows).integer(0, 0) > 0)
      throw StoreError("the target database already holds players; copy onto it only when told to");
    // The source is read in one transaction too, so the copy is of one moment; it ends however the copy does,
    // so a rerun of the copy (a lost race on the target) starts a new one.
    source.exec("BEGIN");
    struct EndRead {
      SqliteReader& source;
      ~EndRead() {
        try {
          source.exec("COMMIT");
        } catch (...) {
        }
      }
    } end_read{source};
    auto put = [&](int64_t& count, const char* sql, auto... values) {
      count += c.run(sql, values...).affected();
    };
    source.each("SELECT id, created_at, display_name FROM players", [&](sqlite3_stmt* s) {
      put(counts.players, kPutPlayer, text(s, 0), integer(s, 1), text(s, 2));
    });
    source.each("SELECT kind, external_id, player_id FROM identities", [&](sqlite3_stmt* s) {
      put(counts.identities, kPutIdentity, integer(s, 0), text(s, 1), text(s, 2));
    });
    source.each("SELECT ticket_hash, player_id, expires_at FROM sessions", [&](sqlite3_stmt* s) {
      std::string hash = text(s, 0);
      put(counts.sessions, kPutSession, PostgresStore::Conn::Binary{hash}, text(s, 1), integer(s, 2));
    });
    source.each("SELECT nonce, expires_at FROM used_codes", [&](sqlite3_stmt* s) {
      put(counts.used_codes, kPutCode, text(s, 0), integer(s, 1));
    });
    source.each("SELECT player_id, key, value, updated_at FROM read_only_data", [&](sqlite3_stmt* s) {
      put(counts.records, kPutData, text(s, 0), text(s, 1), text(s, 2), integer(s, 3));
    });
    source.each("SELECT name, player_id, value, reached_at FROM scores", [&](sqlite3_stmt* s) {
      put(counts.scores, kPutScore, text(s, 0), text(s, 1), integer(s, 2), integer(s, 3));
    });
    source.each("SELECT id, player_id, name, body, at FROM events", [&](sqlite3_stmt* s) {
      put(counts.events, kPutEvent, integer(s, 0), text(s, 1), text(s, 2), text(s, 3), integer(s, 4));
    });
    c.run(kBumpEventIds);
  });
  return counts;
}

std::string describe(const MigrationCounts& n) {
  return fmt::format("{} players, {} ids, {} records, {} scores, {} events, {} open sessions, {} spent platform codes",
                     n.players, n.identities, n.records, n.scores, n.events, n.sessions, n.used_codes);
}

}  // namespace cadence::backend
