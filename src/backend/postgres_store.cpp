/*
 * Keeps players, identities, sessions, scores, read-only data and events in PostgreSQL through a
 * small pool of libpq connections. The constructor brings the schema up to date before anything
 * else can use the store. Each public data method hands a lambda to transact(), which borrows a
 * connection, opens the kind of transaction asked for, commits, and runs the lambda again after a
 * lost race or a dropped connection. The find_ helpers take a connection instead of opening a
 * transaction, so several of them can share one. The pool's idle list and open count are the state
 * threads share, guarded by one mutex.
 */
#include "backend/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "backend/postgres_conn.h"

namespace cadence::backend {

namespace {

// Every process takes this lock before it looks at the schema, so two processes starting on one empty database
// do not both create it.
constexpr int64_t kMigrationLock = 0x43444E43;  // 'CDNC'
// A transaction that lost a race is run again this many times at most before the failure is reported.
constexpr int kMaxAttempts = 6;

// Each step brings the schema from the version before it to its own; a step runs once per database, and all
// the steps a start needs run in one transaction. Texts that are compared or sorted use the "C" collation so
// ranks and listings come out in the same byte order as in the SQLite store, whatever the server's locale.
struct Migration {
  int version;
  const char* sql;
};
// Oldest first: schema_version() takes the last entry as the newest and migrate() applies them in
// array order. Changing the text of a step does nothing to databases that have already recorded
// it, so a schema change needs a new entry at the end. The events table has no foreign key on
// player_id, so an event can be stored for an id that players does not hold.
constexpr Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE players(
  id TEXT COLLATE "C" PRIMARY KEY,
  created_at BIGINT NOT NULL,
  display_name TEXT NOT NULL DEFAULT ''
);
CREATE TABLE identities(
  kind SMALLINT NOT NULL,
  external_id TEXT COLLATE "C" NOT NULL,
  player_id TEXT COLLATE "C" NOT NULL REFERENCES players(id),
  PRIMARY KEY(kind, external_id)
);
CREATE INDEX identities_by_player ON identities(player_id, kind);
CREATE TABLE sessions(
  ticket_hash BYTEA PRIMARY KEY,
  player_id TEXT COLLATE "C" NOT NULL REFERENCES players(id),
  expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_by_expiry ON sessions(expires_at);
CREATE TABLE used_codes(
  nonce TEXT COLLATE "C" PRIMARY KEY,
  expires_at BIGINT NOT NULL
);
CREATE INDEX used_codes_by_expiry ON used_codes(expires_at);
CREATE TABLE read_only_data(
  player_id TEXT COLLATE "C" NOT NULL REFERENCES players(id),
  key TEXT COLLATE "C" NOT NULL,
  value TEXT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY(player_id, key)
);
CREATE TABLE scores(
  name TEXT COLLATE "C" NOT NULL,
  player_id TEXT COLLATE "C" NOT NULL REFERENCES players(id),
  value BIGINT NOT NULL,
  reached_at BIGINT NOT NULL,
  PRIMARY KEY(name, player_id)
);
CREATE INDEX scores_by_rank ON scores(name, value DESC, reached_at, player_id);
CREATE INDEX scores_by_player ON scores(player_id);
CREATE TABLE events(
  id BIGSERIAL PRIMARY KEY,
  player_id TEXT NOT NULL,
  name TEXT NOT NULL,
  body TEXT NOT NULL,
  at BIGINT NOT NULL
);
)sql"},
};

// This kind of advisory lock has no unlock call; the server releases it when the transaction
// commits or rolls back.
constexpr const char* kLockSchema = "SELECT pg_advisory_xact_lock($1)";
constexpr const char* kVersionTable = "CREATE TABLE IF NOT EXISTS cadence_schema(version INTEGER PRIMARY KEY)";
// The table gets one row per step applied, so the highest is the current version, and an empty
// table counts as version 0.
constexpr const char* kCurrentVersion = "SELECT COALESCE(MAX(version), 0) FROM cadence_schema";
constexpr const char* kRecordVersion = "INSERT INTO cadence_schema(version) VALUES($1)";

constexpr const char* kFindIdentity = "SELECT player_id FROM identities WHERE kind = $1 AND external_id = $2";
constexpr const char* kClaimCode =
    "INSERT INTO used_codes(nonce, expires_at) VALUES($1, $2) ON CONFLICT DO NOTHING";
constexpr const char* kInsertPlayer = "INSERT INTO players(id, created_at) VALUES($1, $2)";
constexpr const char* kInsertIdentity = "INSERT INTO identities(kind, external_id, player_id) VALUES($1, $2, $3)";
constexpr const char* kMoveIdentity = "UPDATE identities SET player_id = $3 WHERE kind = $1 AND external_id = $2";
// The player is part of the condition, so a request for an identity that belongs to someone else
// deletes nothing.
constexpr const char* kDeleteIdentity =
    "DELETE FROM identities WHERE kind = $1 AND external_id = $2 AND player_id = $3";
constexpr const char* kPlayerIdentities =
    "SELECT external_id FROM identities WHERE player_id = $1 AND kind = $2 ORDER BY external_id";
constexpr const char* kInsertSession = "INSERT INTO sessions(ticket_hash, player_id, expires_at) VALUES($1, $2, $3)";
constexpr const char* kFindSession = "SELECT player_id, expires_at FROM sessions WHERE ticket_hash = $1";
constexpr const char* kFindPlayer = "SELECT id, created_at, display_name FROM players WHERE id = $1";
constexpr const char* kSetName = "UPDATE players SET display_name = $2 WHERE id = $1";
constexpr const char* kReadData = "SELECT key, value, updated_at FROM read_only_data WHERE player_id = $1";
constexpr const char* kWriteData =
    "INSERT INTO read_only_data(player_id, key, value, updated_at) VALUES($1, $2, $3, $4) "
    "ON CONFLICT(player_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at";
// Keeps each player's best value. After 50 at time 100, a 40 changes nothing, another 50 at time
// 200 also leaves time 100 in place, and a 60 replaces both value and time. Keeping the earlier
// time matters because it breaks ties on the board.
constexpr const char* kSubmitScore =
    "INSERT INTO scores(name, player_id, value, reached_at) VALUES($1, $2, $3, $4) "
    "ON CONFLICT(name, player_id) DO UPDATE SET value = excluded.value, reached_at = excluded.reached_at "
    "WHERE excluded.value > scores.value";
constexpr const char* kPlayerScores = "SELECT name, value FROM scores WHERE player_id = $1 ORDER BY name";
// The player id as last sort key makes the order total, so pages read with different offsets do
// not depend on how the server happens to order ties.
constexpr const char* kBoard =
    "SELECT s.player_id, p.display_name, s.value FROM scores s JOIN players p ON p.id = s.player_id "
    "WHERE s.name = $1 ORDER BY s.value DESC, s.reached_at ASC, s.player_id ASC LIMIT $2 OFFSET $3";
constexpr const char* kOwnScore = "SELECT value, reached_at FROM scores WHERE name = $1 AND player_id = $2";
// Counts the rows that kBoard would list before the given one, so the two must keep the same
// ordering. For player "b" with 50 reached at 100, the rows ahead are any with 60, a 50 reached at
// 90, and a 50 reached at 100 by player "a".
constexpr const char* kScoresAhead =
    "SELECT COUNT(*) FROM scores WHERE name = $1 AND (value > $2 OR (value = $2 AND (reached_at < $3 OR "
    "(reached_at = $3 AND player_id < $4))))";
constexpr const char* kBoardSize = "SELECT COUNT(*) FROM scores WHERE name = $1";
constexpr const char* kInsertEvent =
    "INSERT INTO events(player_id, name, body, at) VALUES($1, $2, $3, $4) RETURNING id";
constexpr const char* kPurgeSessions = "DELETE FROM sessions WHERE expires_at <= $1";
constexpr const char* kPurgeCodes = "DELETE FROM used_codes WHERE expires_at <= $1";

// Serialization failure, deadlock victim, and a unique key another transaction inserted first: the server
// rolled the whole transaction back, and running it again sees what the other one committed.
bool worth_retrying(const PostgresError& e) {
  return e.sqlstate == "40001" || e.sqlstate == "40P01" || e.sqlstate == "23505";
}

// Owns the option list libpq parses from a connection text and frees it on scope exit. The list is
// null when the text cannot be parsed, which callers test before walking it.
struct ConnInfo {
  PQconninfoOption* options = nullptr;
  explicit ConnInfo(const std::string& text) {
    char* error = nullptr;
    options = PQconninfoParse(text.c_str(), &error);
    if (error) PQfreemem(error);  // says which part is wrong, but may quote it; callers say the text is bad
  }
  ~ConnInfo() {
    if (options) PQconninfoFree(options);
  }
};

}  // namespace

// Names the target for messages. Only the listed keywords are copied, so a password in the text
// stays out: "port=5433 password=x" gives "postgres port=5433".
std::string describe_postgres(const std::string& connection) {
  ConnInfo info(connection);
  if (!info.options) return "postgres (connection text not readable)";
  std::string out = "postgres";
  // libpq returns an entry for every option it knows, with a null value for those not given, and
  // ends the array with a null keyword.
  for (auto* o = info.options; o->keyword; ++o) {
    std::string key = o->keyword;
    if (o->val && *o->val && (key == "host" || key == "hostaddr" || key == "port" || key == "dbname" || key == "user"))
      out += " " + key + "=" + o->val;
  }
  return out;
}

// Looks only at the connection text itself, not at PostgresOptions::password; an unreadable text
// or an empty password counts as none.
bool postgres_connection_has_password(const std::string& connection) {
  ConnInfo info(connection);
  if (!info.options) return false;
  for (auto* o = info.options; o->keyword; ++o)
    if (std::string(o->keyword) == "password" && o->val && *o->val) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------------------------

PostgresResult::~PostgresResult() {
  // Null after a move, when the other object has taken over the result.
  if (r_) PQclear(r_);
}
int PostgresResult::rows() const { return PQntuples(r_); }
std::string PostgresResult::text(int row, int col) const {
  // Built from the length rather than up to a terminator. An SQL NULL comes out as an empty
  // string, the same as an empty text.
  return std::string(PQgetvalue(r_, row, col), static_cast<size_t>(PQgetlength(r_, row, col)));
}
// Results are requested in text format, so a number arrives as digits. An SQL NULL reads as 0.
int64_t PostgresResult::integer(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
int64_t PostgresResult::affected() const { return std::strtoll(PQcmdTuples(r_), nullptr, 10); }

PostgresStore::Conn::Conn(const PostgresOptions& options) {
  // The password goes to libpq as its own value, never through a text that could end up in a message.
  const char* keys[] = {"dbname", "password", "connect_timeout", "application_name", nullptr};
  // An empty password is passed as null, which libpq treats as not given, so one in the connection
  // text still applies.
  const char* values[] = {options.connection.c_str(), options.password.empty() ? nullptr : options.password.c_str(),
                          "5", "cadence-backend", nullptr};
  // expand_dbname: the first value is the whole connection text, and the later ones fill in what it leaves out.
  conn_ = PQconnectdbParams(keys, values, 1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
    while (!why.empty() && why.back() == '\n') why.pop_back();
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    throw PostgresError("postgres: cannot connect: " + why, "", true);
  }
  // An answer waits for the commit to be on the server's disk, whatever the server's own default says.
  exec("SET synchronous_commit TO on");
  // Notices ("already exists, skipping") would go to standard error unasked.
  exec("SET client_min_messages TO warning");
}

PostgresStore::Conn::~Conn() {
  if (conn_) PQfinish(conn_);
}

bool PostgresStore::Conn::usable() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

// Takes over the result, which may be null, and clears it before throwing, so callers must not
// touch it afterwards. The SQLSTATE and the lost flag it works out are what transact() uses to
// choose between running again and giving up.
void PostgresStore::Conn::fail(PGresult* r, const std::string& what) {
  std::string state, message;
  if (r) {
    if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = s;
    message = PQresultErrorMessage(r);
  }
  // Without a result, or with one that carries no text, the connection's own last error is the
  // only explanation left.
  if (message.empty()) message = PQerrorMessage(conn_);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  if (r) PQclear(r);
  bool lost = PQstatus(conn_) != CONNECTION_OK;
  // Class 08 is the server's word that the connection is gone; 57P01..57P03: it is shutting down or starting.
  if (state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03") lost = true;
  throw PostgresError("postgres: " + what + ": " + message, state, lost);
}

// PQexec accepts several statements in one text, which a prepared statement does not; the
// migration steps rely on that. A null result means libpq could not run the text at all and is
// handled as a failure.
void PostgresStore::Conn::exec(const char* sql) {
  PGresult* r = PQexec(conn_, sql);
  auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(r, "statement failed");
  PQclear(r);
}

PostgresResult PostgresStore::Conn::run_prepared(const char* sql, int count, const char* const* values,
                                                 const int* lengths, const int* formats) {
  // libpq reads a text parameter up to its first NUL and ignores the length, so "ab", NUL, "cd"
  // would be stored as "ab". Here strlen gives 2 against a length of 5 and the call fails first.
  // Binary parameters go by their length and may hold any byte.
  for (int i = 0; i < count; ++i)
    if (formats[i] == 0 && std::strlen(values[i]) != static_cast<size_t>(lengths[i]))
      throw PostgresError("postgres: a text with a NUL byte cannot be stored", "", false);
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    // Entries are never removed, so the count gives a fresh name each time: q0, q1 and so on.
    // Prepared statements survive a rollback on the server, so the cache stays right when a
    // transaction is undone.
    std::string name = "q" + std::to_string(prepared_.size());
    // No parameter types are given; the server infers them from the statement, which is why
    // integers can be sent as decimal text.
    PGresult* r = PQprepare(conn_, name.c_str(), sql, 0, nullptr);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, "cannot prepare a statement");
    PQclear(r);
    it = prepared_.emplace(sql, std::move(name)).first;
  }
  PGresult* r = PQexecPrepared(conn_, it->second.c_str(), count, values, lengths, formats, 0);
  auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(r, "statement failed");
  return PostgresResult(r);
}

// ---------------------------------------------------------------------------------------------------------------

PostgresStore::PostgresStore(PostgresOptions options) : options_(std::move(options)) {
  // With a limit of zero, acquire() would wait forever for a connection nobody may open.
  if (options_.connections < 1) options_.connections = 1;
  migrate();
}

PostgresStore::~PostgresStore() = default;

int PostgresStore::schema_version() { return std::end(kMigrations)[-1].version; }

// Runs all missing steps in one write transaction, so a failure part way leaves the database at
// the version it had. On an empty database the version reads as 0 and every step runs; on a
// current one the loop does nothing.
void PostgresStore::migrate() {
  transact(Access::Write, [](Conn& c) {
    // Must come before the version is read. A second process waits here until the first commits,
    // and its next statement then sees the version just recorded, so it skips those steps.
    c.run(kLockSchema, kMigrationLock);
    c.exec(kVersionTable);
    int64_t have = c.run(kCurrentVersion).integer(0, 0);
    // A database from a newer server is refused rather than used, since its tables may no longer
    // fit the statements here.
    if (have > schema_version())
      throw StoreError("postgres: the database has schema version " + std::to_string(have) + ", this server reads " +
                       std::to_string(schema_version()));
    for (const Migration& m : kMigrations) {
      if (m.version <= have) continue;
      c.exec(m.sql);
      c.run(kRecordVersion, m.version);
    }
  });
}

// Hands out an idle connection, or opens one while the limit allows, or waits. Each connection
// taken must come back through give_back(), which also returns the slot of a broken one. The open
// count covers idle connections, borrowed ones and those still being opened.
std::unique_ptr<PostgresStore::Conn> PostgresStore::acquire() {
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < options_.connections; });
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    // The slot is claimed under the lock but the connecting happens outside it, so a slow server
    // does not block threads returning connections. With a limit of 2 and one open, two threads
    // arriving together cannot both open another.
    ++open_;
  }
  try {
    return std::make_unique<Conn>(options_);
  } catch (...) {
    {
      // The connection never came to be, so its slot is returned and one waiting thread gets a
      // chance to try.
      std::lock_guard lock(mutex_);
      --open_;
    }
    freed_.notify_one();
    throw;
  }
}

void PostgresStore::give_back(std::unique_ptr<Conn> conn) {
  {
    std::lock_guard lock(mutex_);
    if (conn && conn->usable()) {
      idle_.push_back(std::move(conn));
    } else {
      --open_;
      conn.reset();
    }
  }
  // One wake-up suffices: the call made either one idle connection or one free slot available, and
  // either ends a wait.
  freed_.notify_one();
}

// Called after one connection was lost, since the idle ones have probably died with it. Borrowed
// connections stay counted and are judged when they come back: with 5 open and 3 idle, the count
// drops to 2.
void PostgresStore::drop_idle() {
  std::vector<std::unique_ptr<Conn>> dead;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so the connections are closed when the function ends, after the lock is
    // released.
    dead.swap(idle_);
    open_ -= static_cast<int>(dead.size());
  }
  freed_.notify_all();
}

// Runs the work in a transaction and returns its result. The work may run up to kMaxAttempts
// times, so it must start afresh on each call, resetting anything it captured, and must have no
// effects outside the database. A normal return commits, whatever the value says; only an
// exception rolls back.
template <class F>
auto PostgresStore::transact(Access access, F work) -> decltype(work(std::declval<Conn&>())) {
  using R = decltype(work(std::declval<Conn&>()));
  for (int attempt = 1;; ++attempt) {
    std::unique_ptr<Conn> conn;
    // Tells a failure before the commit, when nothing can have been kept, from one during it, when
    // the outcome is unknown.
    bool commit_sent = false;
    try {
      conn = acquire();
      // Writes run at READ COMMITTED, where every statement sees the latest commits and the key constraints
      // settle races; reads of several statements take one snapshot so they see one moment.
      const bool single = access == Access::ReadOne;
      // A lone statement is its own transaction on the server, so ReadOne skips BEGIN and COMMIT
      // and their round trips. Work passed with ReadOne must therefore keep to a single statement,
      // or its reads could come from different moments.
      if (!single) conn->exec(access == Access::Write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
      if constexpr (std::is_void_v<R>) {
        work(*conn);
        commit_sent = true;
        if (!single) conn->exec("COMMIT");
        give_back(std::move(conn));
        return;
      } else {
        R result = work(*conn);
        commit_sent = true;
        if (!single) conn->exec("COMMIT");
        give_back(std::move(conn));
        return result;
      }
    } catch (const PostgresError& e) {
      // The rollback lets the connection go back to the pool ready for a new BEGIN. Its own
      // failure is swallowed because give_back() checks the connection anyway and the first error
      // is the one worth reporting.
      if (conn && conn->usable()) {
        try {
          conn->exec("ROLLBACK");
        } catch (...) {
        }
      }
      if (conn) give_back(std::move(conn));
      if (e.connection_lost) drop_idle();
      // Not run again, because the commit may have taken effect and a second run could apply the
      // work twice, for instance adding the same event under two ids.
      if (e.connection_lost && commit_sent)
        throw StoreError("postgres: the connection was lost during a commit; it may or may not have happened");
      // Six attempts leave five pauses: 1 to 5 ms, 15 ms in all, after lost races, and 100 to 500
      // ms, 1.5 seconds in all, after lost connections. A failed connect in acquire() counts as a
      // lost connection and is tried again too.
      if (attempt >= kMaxAttempts) throw;
      if (!e.connection_lost && !worth_retrying(e)) throw;
      // A short, growing pause: the other transaction finishes, or the server comes back.
      std::this_thread::sleep_for(std::chrono::milliseconds(e.connection_lost ? 100 * attempt : attempt));
    } catch (...) {
      // Any other exception, such as a StoreError from the work itself, is a decision and not a
      // race, so it is rolled back and passed on without another attempt.
      if (conn && conn->usable()) {
        try {
          conn->exec("ROLLBACK");
        } catch (...) {
        }
      }
      if (conn) give_back(std::move(conn));
      throw;
    }
  }
}

// The way in for code outside this source file, where the transact() template is not defined. The
// work may be called more than once here as well.
void PostgresStore::run_transaction(Access access, const std::function<void(Conn&)>& work) {
  transact(access, [&](Conn& c) { work(c); });
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

using Conn = PostgresStore::Conn;
// These numbers are stored in identities.kind, so changing an enumerator's value would detach
// existing rows from their meaning.
constexpr int64_t kind_number(IdentityKind kind) { return static_cast<int64_t>(kind); }

std::optional<Player> find_player(Conn& c, const std::string& player_id) {
  auto r = c.run(kFindPlayer, player_id);
  if (r.rows() == 0) return std::nullopt;
  return Player{r.text(0, 0), r.integer(0, 1), r.text(0, 2)};
}

std::vector<std::string> find_identities(Conn& c, const std::string& player_id, IdentityKind kind) {
  auto r = c.run(kPlayerIdentities, player_id, kind_number(kind));
  std::vector<std::string> out;
  for (int i = 0; i < r.rows(); ++i) out.push_back(r.text(i, 0));
  return out;
}

std::vector<Statistic> find_statistics(Conn& c, const std::string& player_id) {
  auto r = c.run(kPlayerScores, player_id);
  std::vector<Statistic> out;
  for (int i = 0; i < r.rows(); ++i) out.push_back({r.text(i, 0), r.integer(i, 1)});
  return out;
}

std::map<std::string, DataEntry> find_data(Conn& c, const std::string& player_id) {
  auto r = c.run(kReadData, player_id);
  std::map<std::string, DataEntry> out;
  for (int i = 0; i < r.rows(); ++i) out[r.text(i, 0)] = DataEntry{r.text(i, 1), r.integer(i, 2)};
  return out;
}

// Reads on the caller's connection, so within sign_in() it sees a player inserted moments before
// and not yet committed. Parts not asked for are left empty, which a caller cannot tell from
// having none.
std::optional<PlayerSummary> find_summary(Conn& c, const std::string& player_id, unsigned parts) {
  auto p = find_player(c, player_id);
  if (!p) return std::nullopt;
  PlayerSummary s{std::move(*p), {}, {}, {}, {}};
  if (parts & kIdentities) {
    s.custom_ids = find_identities(c, player_id, IdentityKind::CustomId);
    s.platform_accounts = find_identities(c, player_id, IdentityKind::Platform);
  }
  if (parts & kStatistics) s.statistics = find_statistics(c, player_id);
  if (parts & kReadOnlyData) s.read_only_data = find_data(c, player_id);
  return s;
}

// Positions count from zero: with a start of 10, the third row gets 12.
std::vector<LeaderboardEntry> board_rows(const PostgresResult& r, int64_t start) {
  std::vector<LeaderboardEntry> out;
  for (int i = 0; i < r.rows(); ++i)
    out.push_back({static_cast<int>(start) + i, r.text(i, 0), r.text(i, 1), r.integer(i, 2)});
  return out;
}

}  // namespace

// Finds or creates the account, spends the code and opens the session in one transaction, so a
// failure leaves none of them behind. The unknown-account answer comes before the code is claimed,
// so that refusal leaves the code unspent.
Store::SignIn PostgresStore::sign_in(IdentityKind kind, const std::string& external_id, bool create,
                                     const std::string& new_player_id, const NewSession& session, int64_t now,
                                     std::optional<unsigned> summary_parts,
                                     const std::optional<std::string>& code_nonce, int64_t code_expires_at) {
  return transact(Access::Write, [&](Conn& c) -> SignIn {
    SignIn result;
    {
      auto r = c.run(kFindIdentity, kind_number(kind), external_id);
      if (r.rows() > 0) result.player_id = r.text(0, 0);
    }
    if (result.player_id.empty() && !create) return {SignInOutcome::NoSuchAccount, {}, {}};
    // A second claim of one nonce waits for the first to commit and then inserts nothing: across every
    // process on this database a code signs in once.
    if (code_nonce && c.run(kClaimCode, *code_nonce, code_expires_at).affected() == 0)
      return {SignInOutcome::CodeUsed, {}, {}};
    if (result.player_id.empty()) {
      // Another process making the same new account at the same moment makes this insert fail on the
      // identity's key; the transaction then runs again and finds that account.
      c.run(kInsertPlayer, new_player_id, now);
      c.run(kInsertIdentity, kind_number(kind), external_id, new_player_id);
      result.player_id = new_player_id;
      result.outcome = SignInOutcome::Created;
    } else {
      result.outcome = SignInOutcome::SignedIn;
    }
    // Comes after the player insert because sessions reference players. The hash is wrapped in
    // Binary since its column holds raw bytes.
    c.run(kInsertSession, Conn::Binary{session.ticket_hash}, result.player_id, session.expires_at);
    if (summary_parts) result.summary = find_summary(c, result.player_id, *summary_parts);
    return result;
  });
}

// The output id is written only for a valid session. An expired one is reported as such until
// purge_expired() removes its row; after that it is unknown.
Store::SessionState PostgresStore::session(const std::string& ticket_hash, int64_t now, std::string* player_id) {
  return transact(Access::ReadOne, [&](Conn& c) {
    auto r = c.run(kFindSession, Conn::Binary{ticket_hash});
    if (r.rows() == 0) return SessionState::Unknown;
    if (r.integer(0, 1) <= now) return SessionState::Expired;
    if (player_id) *player_id = r.text(0, 0);
    return SessionState::Valid;
  });
}

std::optional<Player> PostgresStore::player(const std::string& player_id) {
  return transact(Access::ReadOne, [&](Conn& c) { return find_player(c, player_id); });
}

std::optional<PlayerSummary> PostgresStore::summary(const std::string& player_id, unsigned parts) {
  return transact(Access::ReadSnapshot, [&](Conn& c) { return find_summary(c, player_id, parts); });
}

std::vector<std::string> PostgresStore::identities(const std::string& player_id, IdentityKind kind) {
  return transact(Access::ReadOne, [&](Conn& c) { return find_identities(c, player_id, kind); });
}

// Two players linking one free identity at once both try the insert; the loser fails on the key,
// runs again, and then finds the other as owner.
Store::LinkOutcome PostgresStore::link(const std::string& player_id, IdentityKind kind,
                                       const std::string& external_id, bool force) {
  return transact(Access::Write, [&](Conn& c) {
    std::string owner;
    {
      auto r = c.run(kFindIdentity, kind_number(kind), external_id);
      if (r.rows() > 0) owner = r.text(0, 0);
    }
    if (owner == player_id) return LinkOutcome::AlreadyLinked;
    if (!owner.empty() && !force) return LinkOutcome::TakenByOther;
    // Both statements take kind, external id and player in the same parameter order, so one call
    // serves either.
    c.run(owner.empty() ? kInsertIdentity : kMoveIdentity, kind_number(kind), external_id, player_id);
    return LinkOutcome::Linked;
  });
}

bool PostgresStore::unlink(const std::string& player_id, IdentityKind kind, const std::string& external_id) {
  return transact(Access::Write, [&](Conn& c) {
    return c.run(kDeleteIdentity, kind_number(kind), external_id, player_id).affected() > 0;
  });
}

// An unknown player matches no row, and the call then returns without an error.
void PostgresStore::set_display_name(const std::string& player_id, const std::string& name) {
  transact(Access::Write, [&](Conn& c) { c.run(kSetName, player_id, name); });
}

std::map<std::string, DataEntry> PostgresStore::read_only_data(const std::string& player_id) {
  return transact(Access::ReadOne, [&](Conn& c) { return find_data(c, player_id); });
}

// Replaces an existing value under the same key. An unknown player breaks the foreign key, which
// is not a retried failure, so it throws.
void PostgresStore::set_read_only_data(const std::string& player_id, const std::string& key,
                                       const std::string& value, int64_t now) {
  transact(Access::Write, [&](Conn& c) { c.run(kWriteData, player_id, key, value, now); });
}

void PostgresStore::submit_score(const std::string& player_id, const std::string& statistic, int64_t value,
                                 int64_t now_ms) {
  transact(Access::Write, [&](Conn& c) { c.run(kSubmitScore, statistic, player_id, value, now_ms); });
}

std::vector<Statistic> PostgresStore::statistics(const std::string& player_id) {
  return transact(Access::ReadOne, [&](Conn& c) { return find_statistics(c, player_id); });
}

std::vector<LeaderboardEntry> PostgresStore::leaderboard(const std::string& statistic, int start, int count) {
  return transact(Access::ReadOne, [&](Conn& c) {
    return board_rows(c.run(kBoard, statistic, static_cast<int64_t>(count), static_cast<int64_t>(start)), start);
  });
}

// Picks a window with the player near its middle, held inside the board. With 20 scores and a
// count of 5, a player with 7 ahead gets rows 5 to 9, one with 1 ahead gets 0 to 4, and the last,
// with 19 ahead, gets 15 to 19. A board shorter than the count starts at 0, and a player without a
// score gets an empty list.
std::vector<LeaderboardEntry> PostgresStore::leaderboard_around(const std::string& statistic,
                                                                const std::string& player_id, int count) {
  // One snapshot, so the rank and the rows come from the same moment.
  return transact(Access::ReadSnapshot, [&](Conn& c) {
    auto own = c.run(kOwnScore, statistic, player_id);
    if (own.rows() == 0) return std::vector<LeaderboardEntry>{};
    int64_t value = own.integer(0, 0), reached = own.integer(0, 1);
    int64_t ahead = c.run(kScoresAhead, statistic, value, reached, player_id).integer(0, 0);
    int64_t size = c.run(kBoardSize, statistic).integer(0, 0);
    int64_t start = std::clamp<int64_t>(ahead - count / 2, 0, std::max<int64_t>(0, size - count));
    return board_rows(c.run(kBoard, statistic, static_cast<int64_t>(count), start), start);
  });
}

// The id comes from the table's sequence through RETURNING, already as text.
std::string PostgresStore::write_event(const std::string& player_id, const std::string& name,
                                       const std::string& body, int64_t now) {
  return transact(Access::Write, [&](Conn& c) { return c.run(kInsertEvent, player_id, name, body, now).text(0, 0); });
}

// Uses the same bound as session(), so only rows already refused are deleted. A spent nonce may go
// once its code has expired, since verify_platform_code() turns that code away by then; this holds
// as long as sign_in() is given the code's own expiry.
void PostgresStore::purge_expired(int64_t now) {
  transact(Access::Write, [&](Conn& c) {
    c.run(kPurgeSessions, now);
    c.run(kPurgeCodes, now);
  });
}

}  // namespace cadence::backend
