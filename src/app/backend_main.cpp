// cadence-backend: the game's backend as a program of its own, for operators and for tests that need a real
// server process to kill. Serves until SIGINT or SIGTERM.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "backend/migrate.h"
#include "backend/postgres_store.h"
#include "backend/server.h"

// Serving is the default and migrate the one alternative: migrate returns before any configuration
// is read. The serving path runs on the main thread in a fixed order: block signals, raise the
// descriptor limit, load the configuration, start the server, then sleep until a signal comes.
// Both paths turn an exception into a line on stderr and exit code 1.
int main(int argc, char** argv) {
  using namespace cadence::backend;
  CLI::App app{"Cadence backend: sign-in, player records and leaderboards over HTTP/JSON"};
  std::string config_file;
  // Optional, so that an option left out differs from one given: --port 0 still replaces the
  // file's port.
  std::optional<int> port;
  std::optional<std::string> host, database, secret_file;
  app.add_option("--config", config_file, "The configuration file (JSON)")->check(CLI::ExistingFile);
  app.add_option("--port", port, "Listen on this port instead (0: any free port)");
  app.add_option("--host", host, "Listen on this address instead (default from the file, else 127.0.0.1)");
  app.add_option("--database", database, "Keep the database here instead");
  app.add_option("--platform-secret-file", secret_file,
                 "Where the platform sign-in secret is kept (made, owner-only, when missing)");
  auto* migrate = app.add_subcommand("migrate", "Copy a SQLite backend database into PostgreSQL");
  std::string from, to, password_file;
  bool onto_non_empty = false;
  migrate->add_option("--from", from, "sqlite:FILE, the database to copy")->required();
  migrate->add_option("--to", to, "postgres:CONNECTION (libpq key=value text or postgresql:// address)")->required();
  migrate->add_option("--postgres-password-file", password_file,
                      "The target's password (else CADENCE_POSTGRES_PASSWORD, else libpq's own ways)");
  migrate->add_flag("--onto-non-empty", onto_non_empty,
                    "Copy even when the target already holds players (rows it has are kept as they are)");
  // Zero subcommands must be allowed, since plain serving has none. That is also why --config is
  // checked by hand further down and not marked required here: migrate runs without it.
  app.require_subcommand(0, 1);
  CLI11_PARSE(app, argc, argv);

  if (migrate->parsed()) {
    try {
      // rfind with position 0 matches only at the very start, so this is a prefix test. The substr
      // calls below then cut exactly the prefix, 7 characters for "sqlite:" and 9 for "postgres:";
      // "postgres:host=db" leaves "host=db" for libpq.
      if (from.rfind("sqlite:", 0) != 0) throw ConfigError("--from must be sqlite:FILE");
      if (to.rfind("postgres:", 0) != 0) throw ConfigError("--to must be postgres:CONNECTION");
      PostgresOptions target{to.substr(9), load_postgres_password(password_file), 1};
      if (postgres_connection_has_password(target.connection))
        throw ConfigError("--to must not hold the password (others can read a command line): use "
                          "--postgres-password-file or CADENCE_POSTGRES_PASSWORD");
      MigrationCounts counts = copy_sqlite_to_postgres(from.substr(7), target, onto_non_empty);
      std::cout << "cadence-backend: copied " << describe(counts) << " into " << describe_postgres(target.connection)
                << std::endl;
    } catch (const std::exception& e) {
      std::cerr << "cadence-backend: migrate: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (config_file.empty()) {
    std::cerr << "cadence-backend: --config is required\n" << app.help();
    return 1;
  }

  // Signals are taken by sigwait below, never by a handler in the middle of a request.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Must come before the server starts: new threads inherit this mask. With a thread left
  // unblocked, SIGINT or SIGTERM could be delivered there and end the process at once, and sigwait
  // needs its signals blocked as well.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the other side has closed then gives an error on that write; by
  // default the signal would end the whole process.
  std::signal(SIGPIPE, SIG_IGN);
  // Every open connection is a descriptor: take all the system allows this process, not the usual 1,024.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    // A process may raise its soft limit as far as the hard one without extra rights. If the call
    // fails, the old limit stays and the server starts all the same.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  try {
    BackendConfig config = BackendConfig::load(config_file);
    // The command line is applied after the file, so it wins wherever both name a value.
    if (port) config.port = *port;
    if (host) config.host = *host;
    if (database) config.database = *database;
    if (secret_file) config.platform_secret = load_or_create_secret(*secret_file);
    if (config.platform_secret.empty())
      std::cerr << "cadence-backend: no platform secret configured; platform sign-in is off\n";
    std::string where = config.storage == "postgres" ? describe_postgres(config.postgres) : config.database.string();
    BackendServer server(make_service(config));
    server.start();
    // Printed only after start(), because with port 0 the system picks the port when the socket is
    // bound. endl flushes, so a program reading this through a pipe gets the line at once.
    std::cout << "cadence-backend: listening on " << server.url() << "  database " << where << std::endl;
    int received = 0;
    // The main thread sleeps here while the server works on its own threads; either signal leads
    // to the orderly stop below.
    sigwait(&signals, &received);
    std::cout << "cadence-backend: stopping" << std::endl;
    server.stop();
  } catch (const std::exception& e) {
    std::cerr << "cadence-backend: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
