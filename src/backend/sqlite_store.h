// The SQLite store: one database file in WAL mode with synchronous=FULL, so a commit has reached the disk
// before any request that depends on it is answered. Writes from all request threads go to one writer thread
// that commits them in groups (one fsync for everything that queued up meanwhile); reads use a small pool of
// reader connections and never wait for the writer; checkpoints run on a thread of their own.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/store.h"

struct sqlite3;

namespace cadence::backend {

class SqliteStore final : public Store {
 public:
  // Opens (creating if needed) the database; throws StoreError if it cannot be opened or is not ours.
  explicit SqliteStore(const std::filesystem::path& file);
  ~SqliteStore() override;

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

  // Commits made and write jobs they carried, for the benchmark's note on grouping.
  struct Counters {
    uint64_t commits = 0;
    uint64_t jobs = 0;
  };
  Counters counters() const;

  class Db;  // one connection with its prepared statements

 private:
  struct Job {
    std::function<void(Db&)> run;                    // inside the group's transaction; throws to undo itself
    std::function<void(std::exception_ptr)> finish;  // after the commit (null) or with the failure
  };
  // Runs `work` on the writer connection and waits until its transaction is on disk.
  template <class F>
  auto write(F work) -> decltype(work(std::declval<Db&>()));
  template <class F>
  auto read(F work) -> decltype(work(std::declval<Db&>()));
  void writer_loop();
  void notifier_loop();
  void checkpoint_loop();

  std::filesystem::path file_;
  std::unique_ptr<Db> writer_db_;
  std::thread writer_;
  // Waking a waiting request thread costs the kernel more than its write costs SQLite, so the writer hands
  // each committed group to this thread and goes straight on with the next.
  std::thread notifier_;
  struct Finished {
    std::vector<Job> jobs;
    std::vector<std::exception_ptr> errors;
  };
  std::deque<Finished> finished_;
  std::condition_variable finished_cv_;
  bool writer_done_ = false;
  // Copying the log back into the database (a checkpoint) syncs the database file and takes milliseconds; done
  // by the writer it would stall every write queued behind it, so a thread of its own does it meanwhile.
  std::thread checkpointer_;
  std::unique_ptr<Db> checkpoint_db_;
  std::condition_variable checkpoint_cv_;
  bool checkpoint_stop_ = false;
  mutable std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  Counters counters_;

  std::mutex readers_mutex_;
  std::vector<std::unique_ptr<Db>> idle_readers_;
};

}  // namespace cadence::backend
