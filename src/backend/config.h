// The backend's configuration, read from one JSON file: where it listens, where its database lives, the
// title's data and catalog, the latest version text, and the secret that proves platform sign-in codes.
// Nothing here has a built-in secret: without one, platform sign-in is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace cadence::backend {

// A configuration that cannot be used; the message names the field.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BackendConfig {
  std::string host = "127.0.0.1";  // loopback unless the operator opens it up
  int port = 8790;                 // 0: any free port
  // "sqlite" (one file, one process) or "postgres" (a server several backend processes share).
  std::string storage = "sqlite";
  std::filesystem::path database = "cadence-backend.db";  // relative paths in the file are from its folder
  // The PostgreSQL connection text (libpq key=value or postgresql:// address), never with a password in it: the
  // password comes from "postgres_password_file" or the environment variable CADENCE_POSTGRES_PASSWORD.
  std::string postgres;
  std::string postgres_password;  // never logged
  int postgres_connections = 16;  // per process
  std::string title_id = "CADENCE";
  // Requests handled at once (the worker pool); an open connection holds no worker while it waits or reads.
  int threads = 64;
  int io_threads = 2;  // threads that accept, read and write connections; they never wait on the store
  int64_t session_seconds = 24 * 3600;
  int keep_alive_seconds = 5;  // how long an idle connection is kept open
  // Read deadlines, whole seconds: a request's header must be complete this long after its first byte arrives,
  // its body this long after its header; an answer must be taken by the client within `write_seconds`.
  int header_seconds = 10;
  int body_seconds = 30;
  int write_seconds = 30;
  size_t max_header_bytes = 8 * 1024;  // request line and header fields together
  size_t max_body_bytes = 256 * 1024;  // larger bodies are refused as soon as their size is known or passed
  size_t max_record_bytes = 64 * 1024;  // largest stored player record
  std::string latest_version;           // the body of GET /versioncheck, exactly
  std::string platform_secret;          // empty: platform sign-in is refused
  std::map<std::string, std::string> title_data;
  nlohmann::json catalog = nlohmann::json::array();

  // Reads a configuration object. Relative paths ("database", "platform_secret_file") are taken from
  // `base_dir`. Throws ConfigError naming the bad field.
  static BackendConfig from_json(const nlohmann::json& j, const std::filesystem::path& base_dir);
  // Reads a configuration file; throws ConfigError naming the file and field.
  static BackendConfig load(const std::filesystem::path& file);
};

// The PostgreSQL password: the contents of `file` (without its last line break), or with no file the environment
// variable CADENCE_POSTGRES_PASSWORD, else none. Throws ConfigError when the file cannot be read.
std::string load_postgres_password(const std::filesystem::path& file);

// The platform secret kept in `file`; made (random, readable by the owner only) when the file is missing.
// Throws ConfigError when it cannot be read or made.
std::string load_or_create_secret(const std::filesystem::path& file);

}  // namespace cadence::backend
