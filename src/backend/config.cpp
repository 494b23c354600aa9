/*
 * Builds a checked BackendConfig from JSON. Control runs from load(), which reads and parses the
 * file, to from_json(), which starts from the struct's defaults, overwrites the keys that are
 * present and checks limits as it goes, so the first bad field ends the load. The two secrets can
 * come from files of their own through the helpers at the end, which from_json() calls with paths
 * already resolved against the configuration's folder.
 */
#include "backend/config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "backend/crypto.h"
#include "backend/postgres_store.h"
#include "formats/atomic_file.h"

namespace cadence::backend {

namespace {
using nlohmann::json;

// An absent key leaves `out` untouched, which is how the defaults survive. A key that is present
// must have the right JSON type: for an integer field, "80", 80.0 and null are all refused.
template <class T>
void take(const json& j, const char* key, T& out, const char* kind) {
  auto it = j.find(key);
  if (it == j.end()) return;
  bool ok = false;
  if constexpr (std::is_same_v<T, std::string>) ok = it->is_string();
  else if constexpr (std::is_integral_v<T>) ok = it->is_number_integer() || it->is_number_unsigned();
  if (!ok) throw ConfigError(std::string("\"") + key + "\" must be " + kind);
  out = it->get<T>();
}

// Binary mode keeps the bytes as they are, so a "\r\n" ending reaches the callers, who strip it
// themselves. An empty file gives an empty text.
std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError(file.string() + ": cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Trailing spaces go too, unlike in load_postgres_password(): "abc \r\n" becomes "abc". Leading
// blanks stay.
std::string trim_line_ends(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}
}  // namespace

BackendConfig BackendConfig::from_json(const json& j, const std::filesystem::path& base_dir) {
  if (!j.is_object()) throw ConfigError("the configuration must be a JSON object");
  BackendConfig c;
  take(j, "host", c.host, "a text");
  take(j, "port", c.port, "a whole number");
  if (c.port < 0 || c.port > 65535) throw ConfigError("\"port\" must be 0 to 65535");
  if (j.contains("database")) {
    std::string database;
    take(j, "database", database, "a path");
    c.database = std::filesystem::path(database).is_absolute() ? std::filesystem::path(database) : base_dir / database;
  }
  take(j, "storage", c.storage, "a text");
  if (c.storage != "sqlite" && c.storage != "postgres")
    throw ConfigError("\"storage\" must be \"sqlite\" or \"postgres\"");
  take(j, "postgres", c.postgres, "a text");
  // Checked whatever the storage is, so a password in this text stops the load even under
  // "sqlite".
  if (postgres_connection_has_password(c.postgres))
    throw ConfigError("\"postgres\" must not hold the password: put it in \"postgres_password_file\" or the "
                      "environment variable CADENCE_POSTGRES_PASSWORD");
  // The file wins over the environment, which is consulted only when this key is absent. A file
  // that is named but unreadable is an error, not a reason to fall back.
  if (auto it = j.find("postgres_password_file"); it != j.end()) {
    if (!it->is_string()) throw ConfigError("\"postgres_password_file\" must be a path");
    std::filesystem::path file = it->get<std::string>();
    c.postgres_password = load_postgres_password(file.is_absolute() ? file : base_dir / file);
  } else {
    // The empty path selects the environment variable.
    c.postgres_password = load_postgres_password({});
  }
  take(j, "postgres_connections", c.postgres_connections, "a whole number");
  if (c.postgres_connections < 1 || c.postgres_connections > 1000)
    throw ConfigError("\"postgres_connections\" must be 1 to 1000");
  // Has to follow both reads: "storage" set to "postgres" on its own fails here, because the
  // connection text defaults to empty.
  if (c.storage == "postgres" && c.postgres.empty())
    throw ConfigError("\"postgres\" must give the connection when \"storage\" is \"postgres\"");
  take(j, "title_id", c.title_id, "a text");
  take(j, "threads", c.threads, "a whole number");
  if (c.threads < 1 || c.threads > 1024) throw ConfigError("\"threads\" must be 1 to 1024");
  take(j, "session_seconds", c.session_seconds, "a whole number");
  if (c.session_seconds < 60) throw ConfigError("\"session_seconds\" must be at least 60");
  take(j, "io_threads", c.io_threads, "a whole number");
  if (c.io_threads < 1 || c.io_threads > 64) throw ConfigError("\"io_threads\" must be 1 to 64");
  take(j, "keep_alive_seconds", c.keep_alive_seconds, "a whole number");
  if (c.keep_alive_seconds < 1 || c.keep_alive_seconds > 300) throw ConfigError("\"keep_alive_seconds\" must be 1 to 300");
  // The pairs hold pointers into `c`, so writing through `field` sets the configuration itself.
  for (auto [key, field] : {std::pair{"header_seconds", &c.header_seconds}, std::pair{"body_seconds", &c.body_seconds},
                            std::pair{"write_seconds", &c.write_seconds}}) {
    take(j, key, *field, "a whole number");
    if (*field < 1 || *field > 300) throw ConfigError(std::string("\"") + key + "\" must be 1 to 300");
  }
  take(j, "max_header_bytes", c.max_header_bytes, "a whole number");
  if (c.max_header_bytes < 1024 || c.max_header_bytes > 1024 * 1024)
    throw ConfigError("\"max_header_bytes\" must be 1024 to 1048576");
  take(j, "max_body_bytes", c.max_body_bytes, "a whole number");
  take(j, "max_record_bytes", c.max_record_bytes, "a whole number");
  // Compared after both are read, so changing one is checked against the other's default:
  // "max_body_bytes" of 32768 alone is refused, since records default to 65536.
  if (c.max_record_bytes > c.max_body_bytes) throw ConfigError("\"max_record_bytes\" cannot exceed \"max_body_bytes\"");
  take(j, "latest_version", c.latest_version, "a text");
  take(j, "platform_secret", c.platform_secret, "a text");
  // Replaces an inline "platform_secret" when both are given, and creates the file if it does not
  // exist yet.
  if (auto it = j.find("platform_secret_file"); it != j.end()) {
    if (!it->is_string()) throw ConfigError("\"platform_secret_file\" must be a path");
    std::filesystem::path file = it->get<std::string>();
    c.platform_secret = load_or_create_secret(file.is_absolute() ? file : base_dir / file);
  }
  // This catches a short inline secret; one from a file has already passed the same limit. Empty
  // is let through because it means no secret is set.
  if (!c.platform_secret.empty() && c.platform_secret.size() < 16)
    throw ConfigError("the platform secret must be at least 16 characters");
  if (auto it = j.find("title_data"); it != j.end()) {
    if (!it->is_object()) throw ConfigError("\"title_data\" must be an object");
    // Title data values are texts; a JSON value written in the file is kept as its JSON text.
    for (auto& [key, value] : it->items()) c.title_data[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  if (auto it = j.find("catalog"); it != j.end()) {
    if (!it->is_array()) throw ConfigError("\"catalog\" must be an array");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& item = (*it)[i];
      // The order matters: indexing a const object with a missing key is undefined in
      // nlohmann::json, so contains() must come first.
      if (!item.is_object() || !item.contains("ItemId") || !item["ItemId"].is_string())
        throw ConfigError("\"catalog\"[" + std::to_string(i) + "] must be an object with a text \"ItemId\"");
    }
    c.catalog = *it;
  }
  return c;
}

BackendConfig BackendConfig::load(const std::filesystem::path& file) {
  json j;
  // Only JSON errors are caught here. A ConfigError from read_all() passes through, as it already
  // names the file.
  try {
    j = json::parse(read_all(file));
  } catch (const json::exception& e) {
    throw ConfigError(file.string() + ": " + e.what());
  }
  try {
    // For a bare file name the parent path is empty, so relative paths then resolve from the
    // working directory.
    return from_json(j, file.parent_path());
  } catch (const ConfigError& e) {
    throw ConfigError(file.string() + ": " + e.what());
  }
}

std::string load_postgres_password(const std::filesystem::path& file) {
  if (file.empty()) {
    // getenv() returns null for an unset variable, which must not reach std::string's constructor.
    const char* env = std::getenv("CADENCE_POSTGRES_PASSWORD");
    return env ? env : "";
  }
  std::string password = read_all(file);
  // Only the line break an editor adds is dropped: spaces may be part of a password.
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  return password;
}

std::string load_or_create_secret(const std::filesystem::path& file) {
  // Shared by both ways of finding an existing file, so the length rule holds for each.
  auto read_secret = [&] {
    std::string secret = trim_line_ends(read_all(file));
    if (secret.size() < 16) throw ConfigError(file.string() + ": the secret must be at least 16 characters");
    return secret;
  };
  std::error_code ec;
  // With `ec` a failed lookup does not throw but counts as missing; the exclusive create below
  // then decides.
  if (std::filesystem::exists(file, ec)) return read_secret();
  // 32 random bytes make 64 hex characters, well over the minimum of 16.
  std::string secret = random_hex(32);
  std::string error;
  // Owner-only from the start, never readable by others even for a moment. Two first starts at once both
  // end with the secret that was linked in first, so codes one signs are good for the other.
  switch (create_file_exclusive(file, secret + "\n", 0600, &error)) {
    case ExclusiveCreate::Created:
      return secret;
    // Another process made the file after the exists() check, so this secret is dropped and the
    // stored one used.
    case ExclusiveCreate::AlreadyThere:
      return read_secret();
    case ExclusiveCreate::Failed:
      break;
  }
  throw ConfigError(error);
}

}  // namespace cadence::backend
