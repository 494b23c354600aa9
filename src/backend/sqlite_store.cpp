/*
 * Keeps the backend's data in one SQLite file in WAL mode. A write is queued as a job and its
 * caller blocks; a single writer thread commits queued jobs in groups, and a notifier thread then
 * wakes the callers. Reads run on the caller's own thread with a connection from a pool, beside
 * the writer. A further thread keeps the log short by checkpoints. queue_mutex_ guards the job
 * queues, counters and stop flags, and readers_mutex_ the pool. Shutdown must follow the flow of
 * the work: writer, notifier, checkpointer, then the connections.
 */
#include "backend/sqlite_store.h"

#include <sqlite3.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <unordered_map>

namespace cadence::backend {

namespace {

// 'CDNC': a database file made by something else is refused rather than written into.
constexpr int kApplicationId = 0x43444E43;
// Must match a file's user_version exactly: the constructor refuses both older and newer files,
// and converts none.
constexpr int kSchemaVersion = 1;
// A group commit carries at most this many writes, so one huge burst cannot starve its first writers.
constexpr size_t kMaxGroup = 512;

// Times are in seconds except scores.reached_at, which is in milliseconds. scores_by_rank has the
// same order as kBoard, so a page can be read from the index without sorting. events keeps its
// rowid, which is the id that write_event returns.
constexpr const char* kSchema = R"sql(
CREATE TABLE players(
  id TEXT PRIMARY KEY,
  created_at INTEGER NOT NULL,
  display_name TEXT NOT NULL DEFAULT ''
) WITHOUT ROWID;
CREATE TABLE identities(
  kind INTEGER NOT NULL,
  external_id TEXT NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(id),
  PRIMARY KEY(kind, external_id)
) WITHOUT ROWID;
CREATE INDEX identities_by_player ON identities(player_id, kind);
CREATE TABLE sessions(
  ticket_hash BLOB PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_by_expiry ON sessions(expires_at);
CREATE TABLE used_codes(
  nonce TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE read_only_data(
  player_id TEXT NOT NULL REFERENCES players(id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY(player_id, key)
) WITHOUT ROWID;
CREATE TABLE scores(
  name TEXT NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(id),
  value INTEGER NOT NULL,
  reached_at INTEGER NOT NULL,
  PRIMARY KEY(name, player_id)
) WITHOUT ROWID;
CREATE INDEX scores_by_rank ON scores(name, value DESC, reached_at, player_id);
CREATE TABLE events(
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL,
  name TEXT NOT NULL,
  body TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql";

// Statement texts live in named constants: the statement cache is keyed by their address.
constexpr const char* kFindIdentity = "SELECT player_id FROM identities WHERE kind = ?1 AND external_id = ?2";
// A nonce already present makes the insert do nothing, so sign_in reads a change count of 0 as
// "code used".
constexpr const char* kClaimCode = "INSERT INTO used_codes(nonce, expires_at) VALUES(?1, ?2) ON CONFLICT DO NOTHING";
constexpr const char* kInsertPlayer = "INSERT INTO players(id, created_at) VALUES(?1, ?2)";
constexpr const char* kInsertIdentity = "INSERT INTO identities(kind, external_id, player_id) VALUES(?1, ?2, ?3)";
// Numbers its parameters like kInsertIdentity, so link() binds the same three values to either.
constexpr const char* kMoveIdentity = "UPDATE identities SET player_id = ?3 WHERE kind = ?1 AND external_id = ?2";
// The owner is part of the condition, so one player cannot remove another's id.
constexpr const char* kDeleteIdentity =
    "DELETE FROM identities WHERE kind = ?1 AND external_id = ?2 AND player_id = ?3";
// The sort gives callers that show just one id the same one each time.
constexpr const char* kPlayerIdentities =
    "SELECT external_id FROM identities WHERE player_id = ?1 AND kind = ?2 ORDER BY external_id";
constexpr const char* kInsertSession = "INSERT INTO sessions(ticket_hash, player_id, expires_at) VALUES(?1, ?2, ?3)";
constexpr const char* kFindSession = "SELECT player_id, expires_at FROM sessions WHERE ticket_hash = ?1";
constexpr const char* kFindPlayer = "SELECT id, created_at, display_name FROM players WHERE id = ?1";
constexpr const char* kSetName = "UPDATE players SET display_name = ?2 WHERE id = ?1";
constexpr const char* kReadData = "SELECT key, value, updated_at FROM read_only_data WHERE player_id = ?1";
// One row per player and key: a second write replaces the value and its time instead of failing on
// the primary key.
constexpr const char* kWriteData =
    "INSERT INTO read_only_data(player_id, key, value, updated_at) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(player_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at";
// Replaces a score only by a strictly higher one. An equal score changes nothing, so it keeps its
// earlier reached_at and with it its place: 500 at time 10 stays when 500 comes again at time 20,
// while 600 replaces both value and time.
constexpr const char* kSubmitScore =
    "INSERT INTO scores(name, player_id, value, reached_at) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(name, player_id) DO UPDATE SET value = excluded.value, reached_at = excluded.reached_at "
    "WHERE excluded.value > scores.value";
constexpr const char* kPlayerScores = "SELECT name, value FROM scores WHERE player_id = ?1 ORDER BY name";
// Higher scores first, then the earlier, then the lower player id. The last makes the order total,
// so pages do not overlap through ties. kScoresAhead must follow the same order.
constexpr const char* kBoard =
    "SELECT s.player_id, p.display_name, s.value FROM scores s JOIN players p ON p.id = s.player_id "
    "WHERE s.name = ?1 ORDER BY s.value DESC, s.reached_at ASC, s.player_id ASC LIMIT ?2 OFFSET ?3";
constexpr const char* kOwnScore = "SELECT value, reached_at FROM scores WHERE name = ?1 AND player_id = ?2";
// Counts the rows that kBoard would list before the given one, which is its position from 0. With
// 900 at time 5, 900 at time 8 and 700 at time 1, the second has one row ahead: none is higher,
// and one is equal and earlier.
constexpr const char* kScoresAhead =
    "SELECT COUNT(*) FROM scores WHERE name = ?1 AND (value > ?2 OR (value = ?2 AND (reached_at < ?3 OR "
    "(reached_at = ?3 AND player_id < ?4))))";
constexpr const char* kBoardSize = "SELECT COUNT(*) FROM scores WHERE name = ?1";
constexpr const char* kInsertEvent = "INSERT INTO events(player_id, name, body, at) VALUES(?1, ?2, ?3, ?4)";
// The comparison includes equality, as in session(): a row goes no earlier than the second from
// which it counts as expired.
constexpr const char* kPurgeSessions = "DELETE FROM sessions WHERE expires_at <= ?1";
constexpr const char* kPurgeCodes = "DELETE FROM used_codes WHERE expires_at <= ?1";
// Takes the write lock at once. A plain BEGIN would ask for it at the first write, where another
// server's commit in between could make it fail.
constexpr const char* kBegin = "BEGIN IMMEDIATE";
// Takes no lock yet; the view of the data is fixed by the first SELECT after it.
constexpr const char* kBeginRead = "BEGIN";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
constexpr const char* kSavepoint = "SAVEPOINT job";
constexpr const char* kRelease = "RELEASE job";
constexpr const char* kRollbackTo = "ROLLBACK TO job";

}  // namespace

// A prepared statement borrowed from a connection's cache; reset when it goes out of scope.
class Stmt {
 public:
  // Does not own the statement: the connection's cache finalizes it.
  Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
  ~Stmt() {
    // Without the reset, a SELECT that was not read to its end would hold its view of the database
    // open. Clearing the bindings also drops pointers to strings that may soon be gone.
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  // A copy would reset the shared statement while the other was still reading it. prepare() can
  // still return one by value, as that builds it in place.
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // SQLITE_STATIC means SQLite keeps the pointer and copies nothing, so the string must live until
  // the statement has run.
  Stmt& bind(int i, const std::string& v) {
    check(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC));
    return *this;
  }
  // For the ticket hash. SQLite never treats a TEXT as equal to a BLOB, so the insert and the
  // look-up must both bind it this way or no session would be found.
  Stmt& bind_blob(int i, const std::string& v) {
    check(sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC));
    return *this;
  }
  Stmt& bind(int i, int64_t v) {
    check(sqlite3_bind_int64(s_, i, v));
    return *this;
  }
  // True while there is a row to read.
  bool step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("database: ") + sqlite3_errmsg(db_));
  }
  // Steps to the end, discarding rows; needed for writes too, since a statement does nothing until
  // it is stepped.
  void run() {
    while (step()) {
    }
  }
  int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
  // The bytes are asked for after the text, so the length belongs to the UTF-8 form. The copy is
  // needed because the pointer dies with the next step or reset; NULL becomes an empty text.
  std::string text(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, col))) : std::string();
  }
  // Belongs to the connection's latest finished INSERT, UPDATE or DELETE, so read it right after
  // run().
  int changes() const { return sqlite3_changes(db_); }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) throw StoreError(std::string("database: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* s_;
};

// One connection with its prepared statements. It is opened without SQLite's own mutex, so it must
// be used by one thread at a time: the writer and the checkpointer each have their own, and a
// pooled reader serves one call at a time.
class SqliteStore::Db {
 public:
  explicit Db(const std::filesystem::path& file) {
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and must be closed.
      // The text is copied first, as it is gone after the close.
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError(file.string() + ": " + why);
    }
    // A statement that meets another connection's lock retries for up to five seconds before it
    // fails.
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);
  }
  ~Db() {
    // Statements must be finalized first: sqlite3_close refuses to close a connection that still
    // has any.
    for (auto& [sql, s] : cache_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Compiles a text on first use and lends the same statement afterwards. Pass only constants: a
  // temporary's address could be reused by another text and find the wrong statement. Two Stmt
  // objects for one text must not be alive on a connection together, since they would share its
  // position and bindings.
  Stmt prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        throw StoreError(std::string("database: ") + sqlite3_errmsg(db_));
      it = cache_.emplace(sql, s).first;
    }
    return Stmt(db_, it->second);
  }
  int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
  // The result is ignored, as a pass that could not copy everything is made good by a later one.
  void checkpoint() { sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }
  // Runs statements with no parameters and no rows (set-up, pragmas).
  void exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      // The message is copied before it is freed, because SQLite allocated it.
      std::string why = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw StoreError("database: " + why);
    }
  }
  // Gives the first column of the first row, or 0 without a row. The statement is not cached,
  // since these run during set-up only.
  int64_t pragma(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
      throw StoreError(std::string("database: ") + sqlite3_errmsg(db_));
    int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return v;
  }
  std::string pragma_text(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
      throw StoreError(std::string("database: ") + sqlite3_errmsg(db_));
    std::string v;
    // A step that fails, for instance because the file is busy, leaves the text empty, and the WAL
    // loop in the constructor takes that as "not yet".
    if (sqlite3_step(s) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// Prepares the file on this thread and starts the others last, when the schema and connections
// they use exist. A file that is refused therefore throws before any thread runs.
SqliteStore::SqliteStore(const std::filesystem::path& file) : file_(file) {
  if (file.has_parent_path()) {
    std::error_code ec;
    // An error here is not reported by itself; if the directory is really missing, opening the
    // file just below fails and says so.
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  writer_db_ = std::make_unique<Db>(file);
  Db& db = *writer_db_;
  // Of servers opening a fresh file at once, one switches it to WAL; the others are told it is busy meanwhile (the
  // busy timeout does not cover the switch) and wait for it as for any lock.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (db.pragma_text("PRAGMA journal_mode=WAL") != "wal") {
    if (std::chrono::steady_clock::now() > deadline) throw StoreError(file.string() + ": WAL mode refused");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // FULL: in WAL mode every commit syncs the log, so an answered write survives a crash or power cut.
  db.exec("PRAGMA synchronous=FULL");
  // SQLite holds this setting per connection. It is enough on the writer, as the readers are
  // query_only and the checkpointer changes no rows.
  db.exec("PRAGMA foreign_keys=ON");
  // The look and the creation are one write transaction: of two servers starting on a fresh file, the second
  // waits for the first's schema and then finds it, instead of both seeing an empty file and creating it twice.
  db.exec("BEGIN IMMEDIATE");
  try {
    int64_t app = db.pragma("PRAGMA application_id");
    int64_t version = db.pragma("PRAGMA user_version");
    int64_t tables = db.pragma("SELECT COUNT(*) FROM sqlite_schema");
    // Only a file with no marks and no tables counts as new. One with tables but no application id
    // belongs to another program and is refused below.
    if (app == 0 && version == 0 && tables == 0) {
      db.exec(kSchema);
      // Both marks live in the database header and are part of the transaction, so a failure
      // leaves neither a schema without marks nor marks without a schema.
      db.exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
      db.exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    } else if (app != kApplicationId) {
      throw StoreError(file.string() + ": not a Cadence backend database");
    } else if (version != kSchemaVersion) {
      throw StoreError(file.string() + ": database version " + std::to_string(version) + ", this server reads " +
                       std::to_string(kSchemaVersion));
    }
    db.exec("COMMIT");
  } catch (...) {
    // A failed rollback is swallowed so that the caller gets the error that caused it.
    try {
      db.exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  // The writer checkpoints only as a backstop, when the log has grown large; the checkpointer keeps it short.
  db.exec("PRAGMA wal_autocheckpoint=20000");
  // Every write goes through this connection: a larger page cache keeps the tables it writes in memory.
  db.exec("PRAGMA cache_size=-65536");
  // A connection of its own lets checkpoints run while the writer is in the middle of a group.
  checkpoint_db_ = std::make_unique<Db>(file);
  writer_ = std::thread([this] { writer_loop(); });
  checkpointer_ = std::thread([this] { checkpoint_loop(); });
  pthread_setname_np(checkpointer_.native_handle(), "store-ckpt");
  notifier_ = std::thread([this] { notifier_loop(); });
  pthread_setname_np(writer_.native_handle(), "store-writer");
  pthread_setname_np(notifier_.native_handle(), "store-notify");
}

// Stops the threads in the order in which work passes through them, so writes already queued are
// still committed and their callers answered.
SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(queue_mutex_);
    // Set under the lock, so a concurrent write() either queues its job before this and is served,
    // or sees the flag and throws.
    stopping_ = true;
  }
  queue_cv_.notify_all();
  if (writer_.joinable()) writer_.join();
  {
    std::lock_guard lock(queue_mutex_);
    // Set after the writer has been joined. Any earlier, the notifier could find its queue empty
    // and leave while a last group was still being committed, and those callers would wait
    // forever.
    writer_done_ = true;
  }
  finished_cv_.notify_all();
  if (notifier_.joinable()) notifier_.join();
  {
    std::lock_guard lock(queue_mutex_);
    checkpoint_stop_ = true;
  }
  checkpoint_cv_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  // The connections close when no thread uses them any more.
  checkpoint_db_.reset();
  idle_readers_.clear();
  writer_db_.reset();
}

SqliteStore::Counters SqliteStore::counters() const {
  std::lock_guard lock(queue_mutex_);
  return counters_;
}

// Takes what has queued up, writes it in one transaction and passes it to the notifier. Each
// commit syncs the log, so jobs that arrive during one commit share the sync of the next instead
// of paying for one each.
void SqliteStore::writer_loop() {
  Db& db = *writer_db_;
  for (;;) {
    std::vector<Job> group;
    {
      std::unique_lock lock(queue_mutex_);
      queue_cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything queued has been written
      // The jobs are moved out under the lock and run after it is released, so callers can go on
      // queueing during the commit.
      while (!queue_.empty() && group.size() < kMaxGroup) {
        group.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    // One slot per job, at the same index; a null slot means success.
    std::vector<std::exception_ptr> errors(group.size());
    try {
      db.prepare(kBegin).run();
      for (size_t i = 0; i < group.size(); ++i) {
        // Gives each job an undo point. If the second of three jobs throws, errors[1] is set, its
        // changes are undone, and the first and third still commit.
        db.prepare(kSavepoint).run();
        try {
          group[i].run(db);
          db.prepare(kRelease).run();
        } catch (...) {
          // Only this write is undone; the others of the group still commit.
          errors[i] = std::current_exception();
          db.prepare(kRollbackTo).run();
          // ROLLBACK TO undoes the changes but leaves the savepoint open, so it must still be
          // released.
          db.prepare(kRelease).run();
        }
      }
      db.prepare(kCommit).run();
    } catch (...) {
      // Reached when the transaction itself fails, at BEGIN or COMMIT for example. Nothing of the
      // group is kept, so jobs without an error of their own get this one, even those that had run
      // well.
      auto failure = std::current_exception();
      try {
        // Throws if no transaction is open, as after a failed BEGIN; that adds nothing to the
        // failure already held.
        db.prepare(kRollback).run();
      } catch (...) {
      }
      for (auto& e : errors)
        if (!e) e = failure;
    }
    {
      std::lock_guard lock(queue_mutex_);
      ++counters_.commits;
      counters_.jobs += group.size();
      // Handed on only after the commit, so no caller hears of success for a write that could
      // still be lost.
      finished_.push_back({std::move(group), std::move(errors)});
    }
    finished_cv_.notify_one();
  }
}

void SqliteStore::checkpoint_loop() {
  for (;;) {
    {
      std::unique_lock lock(queue_mutex_);
      // Returns true when told to stop and false after 100 ms, which is when a checkpoint is due.
      // The lock is released before the checkpoint, so queueing is not held up.
      if (checkpoint_cv_.wait_for(lock, std::chrono::milliseconds(100), [&] { return checkpoint_stop_; })) return;
    }
    // Passive: copies what no reader still needs and never blocks the writer or the readers.
    checkpoint_db_->checkpoint();
  }
}

// Waking many callers takes time; doing it here lets the writer begin the next commit meanwhile.
void SqliteStore::notifier_loop() {
  for (;;) {
    Finished done;
    {
      std::unique_lock lock(queue_mutex_);
      finished_cv_.wait(lock, [&] { return writer_done_ || !finished_.empty(); });
      // Finished groups are served before the stop flag counts, so leaving here means no caller is
      // still waiting.
      if (finished_.empty()) return;
      done = std::move(finished_.front());
      finished_.pop_front();
    }
    for (size_t i = 0; i < done.jobs.size(); ++i) done.jobs[i].finish(done.errors[i]);
  }
}

// Runs `work` on the writer thread and blocks until its group is committed, which is why callers
// may capture their arguments by reference. Never call it from inside a job: the writer would wait
// for itself.
template <class F>
auto SqliteStore::write(F work) -> decltype(work(std::declval<Db&>())) {
  using R = decltype(work(std::declval<Db&>()));
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  Job job;
  if constexpr (std::is_void_v<R>) {
    job.run = [work = std::move(work)](Db& db) { work(db); };
    job.finish = [promise](std::exception_ptr e) {
      if (e) promise->set_exception(e);
      else promise->set_value();
    };
  } else {
    // `run` leaves its value here instead of in the promise, because the commit can still fail.
    // The promise is fulfilled by `finish`, which knows the outcome.
    auto result = std::make_shared<std::optional<R>>();
    job.run = [work = std::move(work), result](Db& db) { result->emplace(work(db)); };
    job.finish = [promise, result](std::exception_ptr e) {
      // No error means `run` completed, so the optional holds a value.
      if (e) promise->set_exception(e);
      else promise->set_value(std::move(**result));
    };
  }
  {
    std::lock_guard lock(queue_mutex_);
    // Tested under the lock that guards the queue, so no job can slip in after the writer has seen
    // an empty queue and left.
    if (stopping_) throw StoreError("the store is closing");
    queue_.push_back(std::move(job));
  }
  queue_cv_.notify_one();
  // Rethrows on the caller's thread whatever the job or its commit threw.
  return future.get();
}

// Runs `work` on the calling thread. The pool opens a connection when none is idle, so it grows to
// the largest number of reads that ran at once and stays there.
template <class F>
auto SqliteStore::read(F work) -> decltype(work(std::declval<Db&>())) {
  std::unique_ptr<Db> db;
  {
    std::lock_guard lock(readers_mutex_);
    if (!idle_readers_.empty()) {
      db = std::move(idle_readers_.back());
      idle_readers_.pop_back();
    }
  }
  if (!db) {
    db = std::make_unique<Db>(file_);
    // Makes this connection refuse changes, so a write passed to read() by mistake fails instead
    // of going around the writer's queue.
    db->exec("PRAGMA query_only=ON");
  }
  struct Return {
    SqliteStore& store;
    std::unique_ptr<Db>& db;
    // A destructor, so that the connection goes back to the pool when `work` throws as well. By
    // then the statements local to `work` have been reset.
    ~Return() {
      std::lock_guard lock(store.readers_mutex_);
      store.idle_readers_.push_back(std::move(db));
    }
  } give_back{*this, db};
  return work(*db);
}

namespace {
std::optional<PlayerSummary> find_summary(SqliteStore::Db& db, const std::string& player_id, unsigned parts);
}

// The look-up, the code, the player, the identity and the session are one job: either all of it is
// committed or none.
Store::SignIn SqliteStore::sign_in(IdentityKind kind, const std::string& external_id, bool create,
                                   const std::string& new_player_id, const NewSession& session, int64_t now,
                                   std::optional<unsigned> summary_parts,
                                   const std::optional<std::string>& code_nonce, int64_t code_expires_at) {
  return write([&](Db& db) -> SignIn {
    SignIn result;
    {
      // The block ends the SELECT and returns the statement before the writes begin.
      auto find = db.prepare(kFindIdentity);
      find.bind(1, static_cast<int64_t>(kind)).bind(2, external_id);
      if (find.step()) result.player_id = find.text(0);
    }
    // Comes before the code is claimed, so a platform code refused for want of an account can be
    // used again with create_account set.
    if (result.player_id.empty() && !create) return {SignInOutcome::NoSuchAccount, {}, {}};
    if (code_nonce) {
      // If a later step throws, the job's savepoint undoes this claim too and the code is not used
      // up.
      auto claim = db.prepare(kClaimCode);
      claim.bind(1, *code_nonce).bind(2, code_expires_at).run();
      if (claim.changes() == 0) return {SignInOutcome::CodeUsed, {}, {}};
    }
    if (result.player_id.empty()) {
      // The player goes in before the identity and the session, whose foreign keys refer to it.
      db.prepare(kInsertPlayer).bind(1, new_player_id).bind(2, now).run();
      db.prepare(kInsertIdentity).bind(1, static_cast<int64_t>(kind)).bind(2, external_id).bind(3, new_player_id).run();
      result.player_id = new_player_id;
      result.outcome = SignInOutcome::Created;
    } else {
      result.outcome = SignInOutcome::SignedIn;
    }
    db.prepare(kInsertSession).bind_blob(1, session.ticket_hash).bind(2, result.player_id).bind(3, session.expires_at).run();
    // Read here, on the writer connection, the summary needs no reader and no second transaction.
    if (summary_parts) result.summary = find_summary(db, result.player_id, *summary_parts);
    return result;
  });
}

Store::SessionState SqliteStore::session(const std::string& ticket_hash, int64_t now, std::string* player_id) {
  return read([&](Db& db) {
    auto find = db.prepare(kFindSession);
    find.bind_blob(1, ticket_hash);
    if (!find.step()) return SessionState::Unknown;
    // The expiry second itself is already too late: with expires_at 1000, a call at 999 is valid
    // and one at 1000 is not. After a purge has removed the row, the answer changes from Expired
    // to Unknown.
    if (find.integer(1) <= now) return SessionState::Expired;
    if (player_id) *player_id = find.text(0);
    return SessionState::Valid;
  });
}

namespace {
std::optional<Player> find_player(SqliteStore::Db& db, const std::string& player_id);
}

std::optional<Player> SqliteStore::player(const std::string& player_id) {
  return read([&](Db& db) { return find_player(db, player_id); });
}

namespace {
std::optional<Player> find_player(SqliteStore::Db& db, const std::string& player_id) {
  auto find = db.prepare(kFindPlayer);
  find.bind(1, player_id);
  if (!find.step()) return std::nullopt;
  // The indexes follow the column order of kFindPlayer: id, created_at, display_name.
  return Player{find.text(0), find.integer(1), find.text(2)};
}

// These helpers take the connection as a parameter, so the same query serves a pooled reader and a
// sign-in on the writer.
std::vector<std::string> find_identities(SqliteStore::Db& db, const std::string& player_id, IdentityKind kind) {
  std::vector<std::string> out;
  auto q = db.prepare(kPlayerIdentities);
  q.bind(1, player_id).bind(2, static_cast<int64_t>(kind));
  while (q.step()) out.push_back(q.text(0));
  return out;
}

// A player's statistics are the scores held on the boards, so each is the best value submitted so
// far.
std::vector<Statistic> find_statistics(SqliteStore::Db& db, const std::string& player_id) {
  std::vector<Statistic> out;
  auto q = db.prepare(kPlayerScores);
  q.bind(1, player_id);
  while (q.step()) out.push_back({q.text(0), q.integer(1)});
  return out;
}

std::map<std::string, DataEntry> find_data(SqliteStore::Db& db, const std::string& player_id) {
  std::map<std::string, DataEntry> out;
  auto q = db.prepare(kReadData);
  q.bind(1, player_id);
  while (q.step()) out[q.text(0)] = DataEntry{q.text(1), q.integer(2)};
  return out;
}

// A read transaction over several statements, so they all see the same moment.
struct ReadTransaction {
  explicit ReadTransaction(SqliteStore::Db& db) : db(db) { db.prepare(kBeginRead).run(); }
  ~ReadTransaction() {
    // The transaction must end before the connection returns to the pool; otherwise the next BEGIN
    // on it would fail. Errors are swallowed because a destructor must not throw.
    try {
      db.prepare(kCommit).run();
    } catch (...) {
    }
  }
  SqliteStore::Db& db;
};
}  // namespace

namespace {
// Opens no transaction itself, since sign_in calls it inside the writer's and a nested BEGIN would
// fail. Parts that were not asked for stay empty, so an empty list alone does not prove that the
// player has none.
std::optional<PlayerSummary> find_summary(SqliteStore::Db& db, const std::string& player_id, unsigned parts) {
  auto p = find_player(db, player_id);
  if (!p) return std::nullopt;
  PlayerSummary s{std::move(*p), {}, {}, {}, {}};
  if (parts & kIdentities) {
    s.custom_ids = find_identities(db, player_id, IdentityKind::CustomId);
    s.platform_accounts = find_identities(db, player_id, IdentityKind::Platform);
  }
  if (parts & kStatistics) s.statistics = find_statistics(db, player_id);
  if (parts & kReadOnlyData) s.read_only_data = find_data(db, player_id);
  return s;
}
}  // namespace

std::optional<PlayerSummary> SqliteStore::summary(const std::string& player_id, unsigned parts) {
  return read([&](Db& db) -> std::optional<PlayerSummary> {
    ReadTransaction moment(db);
    return find_summary(db, player_id, parts);
  });
}

std::vector<std::string> SqliteStore::identities(const std::string& player_id, IdentityKind kind) {
  return read([&](Db& db) { return find_identities(db, player_id, kind); });
}

Store::LinkOutcome SqliteStore::link(const std::string& player_id, IdentityKind kind, const std::string& external_id,
                                     bool force) {
  // The check and the change are one job in a write transaction, so the owner cannot change
  // between them. An empty `owner` means that nobody holds the id.
  return write([&](Db& db) {
    std::string owner;
    {
      auto find = db.prepare(kFindIdentity);
      find.bind(1, static_cast<int64_t>(kind)).bind(2, external_id);
      if (find.step()) owner = find.text(0);
    }
    // Tested first, so linking an id one already holds succeeds without a write, forced or not.
    if (owner == player_id) return LinkOutcome::AlreadyLinked;
    if (!owner.empty() && !force) return LinkOutcome::TakenByOther;
    if (owner.empty())
      db.prepare(kInsertIdentity).bind(1, static_cast<int64_t>(kind)).bind(2, external_id).bind(3, player_id).run();
    else
      db.prepare(kMoveIdentity).bind(1, static_cast<int64_t>(kind)).bind(2, external_id).bind(3, player_id).run();
    return LinkOutcome::Linked;
  });
}

bool SqliteStore::unlink(const std::string& player_id, IdentityKind kind, const std::string& external_id) {
  return write([&](Db& db) {
    auto del = db.prepare(kDeleteIdentity);
    del.bind(1, static_cast<int64_t>(kind)).bind(2, external_id).bind(3, player_id).run();
    // Zero covers both an id that nobody holds and one held by another player; the caller cannot
    // tell which.
    return del.changes() > 0;
  });
}

void SqliteStore::set_display_name(const std::string& player_id, const std::string& name) {
  // An UPDATE that matches no row is not an error, so an unknown player id changes nothing and is
  // not reported.
  write([&](Db& db) { db.prepare(kSetName).bind(1, player_id).bind(2, name).run(); });
}

std::map<std::string, DataEntry> SqliteStore::read_only_data(const std::string& player_id) {
  return read([&](Db& db) { return find_data(db, player_id); });
}

void SqliteStore::set_read_only_data(const std::string& player_id, const std::string& key, const std::string& value,
                                     int64_t now) {
  write([&](Db& db) { db.prepare(kWriteData).bind(1, player_id).bind(2, key).bind(3, value).bind(4, now).run(); });
}

void SqliteStore::submit_score(const std::string& player_id, const std::string& statistic, int64_t value,
                               int64_t now_ms) {
  // Does not report whether the score was an improvement; a lower or equal one is passed over by
  // the statement's WHERE.
  write([&](Db& db) {
    db.prepare(kSubmitScore).bind(1, statistic).bind(2, player_id).bind(3, value).bind(4, now_ms).run();
  });
}

std::vector<Statistic> SqliteStore::statistics(const std::string& player_id) {
  return read([&](Db& db) { return find_statistics(db, player_id); });
}

namespace {
// The size is taken before the row is added, so rows are numbered from `start`: 20, 21, 22. It
// matches the board only if the query used the same offset.
std::vector<LeaderboardEntry> board_rows(Stmt& q, int start) {
  std::vector<LeaderboardEntry> out;
  while (q.step())
    out.push_back({start + static_cast<int>(out.size()), q.text(0), q.text(1), q.integer(2)});
  return out;
}
}  // namespace

std::vector<LeaderboardEntry> SqliteStore::leaderboard(const std::string& statistic, int start, int count) {
  return read([&](Db& db) {
    auto q = db.prepare(kBoard);
    q.bind(1, statistic).bind(2, static_cast<int64_t>(count)).bind(3, static_cast<int64_t>(start));
    // A start beyond the end of the board gives no rows and so an empty list.
    return board_rows(q, start);
  });
}

std::vector<LeaderboardEntry> SqliteStore::leaderboard_around(const std::string& statistic,
                                                              const std::string& player_id, int count) {
  return read([&](Db& db) {
    // One read transaction, so the rank and the rows come from the same moment.
    ReadTransaction moment(db);
    int64_t value = 0, reached = 0;
    {
      auto own = db.prepare(kOwnScore);
      own.bind(1, statistic).bind(2, player_id);
      if (!own.step()) return std::vector<LeaderboardEntry>{};
      // Both values are copied out because the statement is reset at the end of the block;
      // together with the player id they fix the place in the ranking.
      value = own.integer(0);
      reached = own.integer(1);
    }
    int64_t ahead = 0, size = 0;
    {
      auto q = db.prepare(kScoresAhead);
      q.bind(1, statistic).bind(2, value).bind(3, reached).bind(4, player_id);
      if (q.step()) ahead = q.integer(0);
    }
    {
      auto q = db.prepare(kBoardSize);
      q.bind(1, statistic);
      if (q.step()) size = q.integer(0);
    }
    // Puts the player near the middle but keeps the window on the board. With count 10 and size
    // 50, 20 ahead gives start 15; 3 ahead gives -2, raised to 0; 48 ahead gives 43, lowered to 40
    // so that ten rows still come back. On a board smaller than count the start is 0.
    int64_t start = std::clamp<int64_t>(ahead - count / 2, 0, std::max<int64_t>(0, size - count));
    // Declared after `moment`, so it is reset before the transaction ends.
    auto q = db.prepare(kBoard);
    q.bind(1, statistic).bind(2, static_cast<int64_t>(count)).bind(3, start);
    return board_rows(q, static_cast<int>(start));
  });
}

std::string SqliteStore::write_event(const std::string& player_id, const std::string& name, const std::string& body,
                                     int64_t now) {
  return write([&](Db& db) {
    db.prepare(kInsertEvent).bind(1, player_id).bind(2, name).bind(3, body).bind(4, now).run();
    // Read within the same job, before another insert on this connection can change it.
    return std::to_string(db.last_insert_rowid());
  });
}

void SqliteStore::purge_expired(int64_t now) {
  // Nonces can be dropped at their expiry, because login_platform refuses an expired code before
  // it asks the store.
  write([&](Db& db) {
    db.prepare(kPurgeSessions).bind(1, now).run();
    db.prepare(kPurgeCodes).bind(1, now).run();
  });
}

}  // namespace cadence::backend
