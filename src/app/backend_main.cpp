// cadence-backend: the game's backend as a program of its own, for operators and for tests that need a real
// server process to kill. Serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "backend/postgres_store.h"
#include "backend/server.h"

int main(int argc, char** argv) {
  using namespace cadence::backend;
  CLI::App app{"Cadence backend: sign-in, player records and leaderboards over HTTP/JSON"};
  std::string config_file;
  std::optional<int> port;
  std::optional<std::string> host, database, secret_file;
  app.add_option("--config", config_file, "The configuration file (JSON)")->required()->check(CLI::ExistingFile);
  app.add_option("--port", port, "Listen on this port instead (0: any free port)");
  app.add_option("--host", host, "Listen on this address instead (default from the file, else 127.0.0.1)");
  app.add_option("--database", database, "Keep the database here instead");
  app.add_option("--platform-secret-file", secret_file,
                 "Where the platform sign-in secret is kept (made, owner-only, when missing)");
  CLI11_PARSE(app, argc, argv);

  // Signals are taken by sigwait below, never by a handler in the middle of a request.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    BackendConfig config = BackendConfig::load(config_file);
    if (port) config.port = *port;
    if (host) config.host = *host;
    if (database) config.database = *database;
    if (secret_file) config.platform_secret = load_or_create_secret(*secret_file);
    if (config.platform_secret.empty())
      std::cerr << "cadence-backend: no platform secret configured; platform sign-in is off\n";
    std::string where = config.storage == "postgres" ? describe_postgres(config.postgres) : config.database.string();
    BackendServer server(make_service(config));
    server.start();
    std::cout << "cadence-backend: listening on " << server.url() << "  database " << where << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    std::cout << "cadence-backend: stopping" << std::endl;
    server.stop();
  } catch (const std::exception& e) {
    std::cerr << "cadence-backend: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
