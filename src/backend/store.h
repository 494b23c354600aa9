// Where the backend keeps its players: one interface for every storage engine (SQLite today), so a server
// database can take over when players outgrow one machine. Each operation is one transaction: it happens
// whole or not at all, and it has happened durably when the call returns.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cadence::backend {

// The kinds of outside identity a player signs in with.
enum class IdentityKind { CustomId = 1, Platform = 2 };

// A storage failure (disk full, database damaged): the operation did not happen.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NewSession {
  std::string ticket_hash;  // SHA-256 of the ticket; the ticket itself is never stored
  int64_t expires_at = 0;   // unix seconds
};

struct Player {
  std::string id;
  int64_t created_at = 0;
  std::string display_name;  // empty until set
};

struct DataEntry {
  std::string value;
  int64_t updated_at = 0;
};

struct LeaderboardEntry {
  int position = 0;  // 0 for the first place
  std::string player_id;
  std::string display_name;
  int64_t value = 0;
};

struct Statistic {
  std::string name;
  int64_t value = 0;
};

// What a sign-in answer tells about the player, read at one moment.
struct PlayerSummary {
  Player player;
  std::vector<std::string> custom_ids, platform_accounts;
  std::vector<Statistic> statistics;
  std::map<std::string, DataEntry> read_only_data;
};
enum SummaryPart : unsigned { kIdentities = 1, kStatistics = 2, kReadOnlyData = 4 };

class Store {
 public:
  virtual ~Store() = default;

  enum class SignInOutcome { SignedIn, Created, NoSuchAccount, CodeUsed };
  struct SignIn {
    SignInOutcome outcome = SignInOutcome::NoSuchAccount;
    std::string player_id;
    std::optional<PlayerSummary> summary;  // when asked for and signed in
  };
  // Finds the player behind an identity (creating one with `new_player_id` when `create` is set and there is
  // none) and opens `session` for it. `code_nonce`, when given, is claimed in the same transaction and a nonce
  // seen before refuses the sign-in, so a platform code works once. With `summary_parts` (SummaryPart bits) the
  // player's summary is read in the same transaction.
  virtual SignIn sign_in(IdentityKind kind, const std::string& external_id, bool create,
                         const std::string& new_player_id, const NewSession& session, int64_t now,
                         std::optional<unsigned> summary_parts = std::nullopt,
                         const std::optional<std::string>& code_nonce = std::nullopt,
                         int64_t code_expires_at = 0) = 0;

  enum class SessionState { Valid, Unknown, Expired };
  // The player a ticket hash belongs to.
  virtual SessionState session(const std::string& ticket_hash, int64_t now, std::string* player_id) = 0;

  virtual std::optional<Player> player(const std::string& player_id) = 0;
  // The player and the parts asked for (SummaryPart bits) in one read.
  virtual std::optional<PlayerSummary> summary(const std::string& player_id, unsigned parts) = 0;
  // The identities of a player of one kind (its custom ids, say).
  virtual std::vector<std::string> identities(const std::string& player_id, IdentityKind kind) = 0;

  enum class LinkOutcome { Linked, AlreadyLinked, TakenByOther };
  // Links an identity to a player; one linked to another player moves only with `force`.
  virtual LinkOutcome link(const std::string& player_id, IdentityKind kind, const std::string& external_id,
                           bool force) = 0;
  // Removes the link; false when the identity is not linked to this player.
  virtual bool unlink(const std::string& player_id, IdentityKind kind, const std::string& external_id) = 0;

  virtual void set_display_name(const std::string& player_id, const std::string& name) = 0;

  virtual std::map<std::string, DataEntry> read_only_data(const std::string& player_id) = 0;
  virtual void set_read_only_data(const std::string& player_id, const std::string& key, const std::string& value,
                                  int64_t now) = 0;

  // Records a score: a player's entry keeps the best value sent, dated when it was first reached.
  virtual void submit_score(const std::string& player_id, const std::string& statistic, int64_t value,
                            int64_t now_ms) = 0;
  virtual std::vector<Statistic> statistics(const std::string& player_id) = 0;
  // Entries from `start` (0: the top) in rank order.
  virtual std::vector<LeaderboardEntry> leaderboard(const std::string& statistic, int start, int count) = 0;
  // `count` entries with the player as near the middle as the board allows; empty if the player has no entry.
  virtual std::vector<LeaderboardEntry> leaderboard_around(const std::string& statistic,
                                                           const std::string& player_id, int count) = 0;

  // Keeps a player event; returns its id.
  virtual std::string write_event(const std::string& player_id, const std::string& name, const std::string& body,
                                  int64_t now) = 0;

  // Forgets expired sessions and spent codes.
  virtual void purge_expired(int64_t now) = 0;
};

}  // namespace cadence::backend
