// The PostgreSQL store: the same players, rules and promises as the SQLite store, on a database server that
// several backend processes share. Sessions and spent platform codes live in the database, so any process
// accepts a ticket another issued and a code works once across all of them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/store.h"

namespace cadence::backend {

// Where the PostgreSQL store connects. The password is kept apart from the connection text so that the text
// can be shown in logs; neither it nor the text with it is ever printed.
struct PostgresOptions {
  std::string connection;  // libpq key=value text or postgresql:// address, without a password
  std::string password;    // empty: libpq's own ways (PGPASSWORD, ~/.pgpass) or none
  int connections = 16;    // most connections kept open at once
};

// The connection text with only the parts that are safe to log (host, port, database, user).
std::string describe_postgres(const std::string& connection);
// True when the connection text names a password itself (which the configuration refuses).
bool postgres_connection_has_password(const std::string& connection);

class PostgresStore final : public Store {
 public:
  // Connects and brings the schema up to date (all missing steps in one transaction, one process at a time).
  // Throws StoreError when the server cannot be reached or the database holds a newer schema than this build.
  explicit PostgresStore(PostgresOptions options);
  ~PostgresStore() override;

  SignIn sign_in(IdentityKind kind, const std::string& external_id, bool create, const std::string& new_player_id,
                 const NewSession& session, int64_t now, std::optional<unsigned> summary_parts,
                 const std::optional<std::string>& code_nonce, int64_t code_expires_at) override;
  SessionState session(const std::string& ticket_hash, int64_t now, std::string* player_id) override;
  std::optional<Player> player(const std::string& player_id) override;
  std::optional<PlayerSummary> summary(const std::string& player_id, unsigned parts) override;
  std::vector<std::string> identities(const std::string& player_id, IdentityKind kind) override;
  LinkOutcome link(const std::string& player_id, IdentityKind kind, const std::string& external_id,
                   bool force) override;
  bool unlink(const std::string& player_id, IdentityKind kind, const std::string& external_id) override;
  void set_display_name(const std::string& player_id, const std::string& name) override;
  std::map<std::string, DataEntry> read_only_data(const std::string& player_id) override;
  void set_read_only_data(const std::string& player_id, const std::string& key, const std::string& value,
                          int64_t now) override;
  void submit_score(const std::string& player_id, const std::string& statistic, int64_t value,
                    int64_t now_ms) override;
  std::vector<Statistic> statistics(const std::string& player_id) override;
  std::vector<LeaderboardEntry> leaderboard(const std::string& statistic, int start, int count) override;
  std::vector<LeaderboardEntry> leaderboard_around(const std::string& statistic, const std::string& player_id,
                                                   int count) override;
  std::string write_event(const std::string& player_id, const std::string& name, const std::string& body,
                          int64_t now) override;
  void purge_expired(int64_t now) override;

  // The newest schema version this build knows.
  static int schema_version();

  class Conn;  // one server connection (backend/postgres_conn.h)

  // Write: a READ COMMITTED transaction. ReadSnapshot: several reads that see one moment. ReadOne: a single
  // statement, which is its own transaction (two fewer round trips; every request checks its ticket so).
  enum class Access { Write, ReadSnapshot, ReadOne };
  // Runs `work` in one transaction on a pooled connection and commits. A transaction the server refused to
  // serialize (or chose as a deadlock victim, or that lost a race to insert the same key) was rolled back
  // whole, so it runs again from the start; a connection lost before the commit was sent is retried on a new
  // one. A connection lost during the commit leaves the outcome unknown: that is reported, never retried.
  void run_transaction(Access access, const std::function<void(Conn&)>& work);

 private:
  template <class F>
  auto transact(Access access, F work) -> decltype(work(std::declval<Conn&>()));
  std::unique_ptr<Conn> acquire();
  void give_back(std::unique_ptr<Conn> conn);
  // After the server went away every idle connection is as dead as the one that noticed.
  void drop_idle();
  void migrate();

  PostgresOptions options_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Conn>> idle_;
  int open_ = 0;
};

}  // namespace cadence::backend
