// One connection to the PostgreSQL server, for the PostgreSQL store and the migration tool: statements are
// prepared once per connection and always run with bound parameters; failures carry the server's SQLSTATE.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "backend/postgres_store.h"

struct pg_conn;
struct pg_result;

namespace cadence::backend {

// A failure reported by the server or the connection. `sqlstate` is empty when the connection itself failed.
class PostgresError : public StoreError {
 public:
  PostgresError(const std::string& message, std::string sqlstate, bool connection_lost)
      : StoreError(message), sqlstate(std::move(sqlstate)), connection_lost(connection_lost) {}
  std::string sqlstate;
  bool connection_lost;
};

// The rows of one statement.
class PostgresResult {
 public:
  explicit PostgresResult(pg_result* r) : r_(r) {}
  ~PostgresResult();
  PostgresResult(PostgresResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  PostgresResult(const PostgresResult&) = delete;
  PostgresResult& operator=(const PostgresResult&) = delete;

  int rows() const;
  std::string text(int row, int col) const;
  int64_t integer(int row, int col) const;
  // Rows the statement inserted, changed or deleted.
  int64_t affected() const;

 private:
  pg_result* r_;
};

class PostgresStore::Conn {
 public:
  // Connects; throws PostgresError (connection_lost) when the server cannot be reached.
  explicit Conn(const PostgresOptions& options);
  ~Conn();
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // Raw bytes, sent as they are to a BYTEA parameter.
  struct Binary {
    const std::string& bytes;
  };

  // Runs a statement with its values bound as parameters ($1, $2, ...). The statement is prepared on first use;
  // the cache is keyed by the text's address, so statement texts live in named constants.
  template <class... Args>
  PostgresResult run(const char* sql, const Args&... args) {
    constexpr size_t n = sizeof...(Args);
    std::array<Param, n> values{param(args)...};
    std::array<const char*, n + 1> pointers{};
    std::array<int, n + 1> lengths{}, formats{};
    for (size_t i = 0; i < n; ++i) {
      pointers[i] = values[i].value.c_str();
      lengths[i] = static_cast<int>(values[i].value.size());
      formats[i] = values[i].binary ? 1 : 0;
    }
    return run_prepared(sql, static_cast<int>(n), pointers.data(), lengths.data(), formats.data());
  }
  // Runs statements without parameters or rows (transaction control, schema steps).
  void exec(const char* sql);
  // False once the connection failed; it is then dropped rather than put back in the pool.
  bool usable() const;

 private:
  struct Param {
    std::string value;
    bool binary = false;
  };
  static Param param(const std::string& v) { return {v}; }
  static Param param(const char* v) { return {v}; }
  static Param param(int64_t v) { return {std::to_string(v)}; }
  static Param param(int v) { return {std::to_string(v)}; }
  static Param param(const Binary& v) { return {v.bytes, true}; }
  PostgresResult run_prepared(const char* sql, int count, const char* const* values, const int* lengths,
                              const int* formats);
  [[noreturn]] void fail(pg_result* r, const std::string& what);

  pg_conn* conn_ = nullptr;
  std::unordered_map<const char*, std::string> prepared_;  // statement text -> its name on this connection
};

}  // namespace cadence::backend
