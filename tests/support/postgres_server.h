// A private PostgreSQL server for tests and benchmarks: made with initdb in a temporary folder (owned by an
// unprivileged user when run as root), listening only on a socket in that folder, so a packaged cluster is
// never touched. One per process, started on first use and stopped at exit; each user takes a fresh database.
#pragma once

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace cadence::testing {

class PostgresServer {
 public:
  // The server of this test process; null when PostgreSQL is not installed or would not start, with the reason.
  static PostgresServer* get(std::string* why) {
    static std::string failure;
    static std::unique_ptr<PostgresServer> server = [] {
      auto s = std::unique_ptr<PostgresServer>(new PostgresServer);
      failure = s->set_up();
      if (!failure.empty()) s.reset();
      return s;
    }();
    if (why) *why = failure;
    return server.get();
  }

  ~PostgresServer() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A new empty database; its connection text, empty (and the reason on standard error) when it failed.
  std::string create_database() {
    std::string name = "t" + std::to_string(databases_++);
    PGconn* c = PQconnectdb(connection("postgres").c_str());
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0").c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string why = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) {
      std::fprintf(stderr, "cannot make a database: %s\n", why.c_str());
      return {};
    }
    return connection(name);
  }
  std::string connection(const std::string& database) const {
    return "host=" + dir_.string() + " port=" + std::to_string(port_) + " user=postgres dbname=" + database;
  }

  // Stops the server at once, as a crash would (what was committed is kept), or starts it again.
  bool stop() {
    if (started_ && as_owner(pg_ctl() + " -m immediate stop") == 0) started_ = false;
    return !started_;
  }
  bool start() {
    started_ = as_owner(pg_ctl() + " -w -t 60 -l " + (dir_ / "server.log").string() + " -o \"-p " +
                        std::to_string(port_) + " -k " + dir_.string() +
                        " -c listen_addresses='' -c max_connections=300\" start") == 0;
    return started_;
  }

  // Everything a database holds, as SQL text.
  std::string dump(const std::string& connection) const {
    return output(bindir_ + "/pg_dump --no-owner -d '" + connection + "'");
  }

 private:
  PostgresServer() = default;

  std::string set_up() {
    bindir_ = output("pg_config --bindir 2>/dev/null");
    while (!bindir_.empty() && (bindir_.back() == '\n' || bindir_.back() == ' ')) bindir_.pop_back();
    if (bindir_.empty() || !std::filesystem::exists(bindir_ + "/initdb") ||
        !std::filesystem::exists(bindir_ + "/pg_ctl"))
      return "PostgreSQL's server programs are not installed (pg_config --bindir has no initdb and pg_ctl)";
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("pg-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Unix socket paths are short (108 bytes): the folder must fit with the socket's own name.
    if (dir_.string().size() > 80) return "the temporary folder's path is too long for a socket: " + dir_.string();
    if (::geteuid() == 0) {
      // The server refuses to run as root: the folder goes to an unprivileged user, who runs it.
      passwd* nobody = ::getpwnam("nobody");
      if (!nobody) return "running as root and there is no user \"nobody\" to run PostgreSQL as";
      if (::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return "cannot give the folder to nobody";
      owner_prefix_ = "runuser -u nobody -- ";
    }
    // With no TCP listener the port only names the socket, which sits in this private folder.
    port_ = 20000 + static_cast<int>(::getpid() % 20000);
    if (as_owner(bindir_ + "/initdb -N -A trust -U postgres -E UTF8 --locale=C -D " + (dir_ / "data").string() +
                 " > " + (dir_ / "initdb.log").string() + " 2>&1") != 0)
      return "initdb failed; see " + (dir_ / "initdb.log").string();
    if (!start()) return "the server would not start; see " + (dir_ / "server.log").string();
    return {};
  }

  std::string pg_ctl() const { return bindir_ + "/pg_ctl -D " + (dir_ / "data").string(); }
  int as_owner(const std::string& command) const {
    return std::system((owner_prefix_ + command + " > /dev/null 2>&1").c_str());
  }
  static std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      std::array<char, 4096> buf;
      for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
      ::pclose(p);
    }
    return out;
  }

  std::string bindir_, owner_prefix_;
  std::filesystem::path dir_;
  int port_ = 0;
  int databases_ = 0;
  bool started_ = false;
};

}  // namespace cadence::testing
