// A private PostgreSQL server for tests: made with initdb in a temporary folder (owned by an unprivileged user
// when the tests run as root), listening only on a socket in that folder, so a packaged cluster is never
// touched. One per test process, started on first use and stopped at exit; each test takes a fresh database.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "test_backend.h"

namespace cadence::testing {

class TestPostgres {
 public:
  // The server of this test process; null when PostgreSQL is not installed or would not start, with the reason.
  static TestPostgres* get(std::string* why) {
    static std::string failure;
    static std::unique_ptr<TestPostgres> server = [] {
      auto s = std::unique_ptr<TestPostgres>(new TestPostgres);
      failure = s->set_up();
      if (!failure.empty()) s.reset();
      return s;
    }();
    if (why) *why = failure;
    return server.get();
  }

  ~TestPostgres() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A new empty database; its connection text.
  std::string create_database() {
    std::string name = "t" + std::to_string(databases_++);
    PGconn* c = PQconnectdb(connection("postgres").c_str());
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0").c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string why = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) ADD_FAILURE() << "cannot make a test database: " << why;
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
                        std::to_string(port_) + " -k " + dir_.string() + " -c listen_addresses=''\" start") == 0;
    return started_;
  }

  // Everything a database holds, as SQL text.
  std::string dump(const std::string& connection) const {
    return output(bindir_ + "/pg_dump --no-owner -d '" + connection + "'");
  }

 private:
  TestPostgres() = default;

  std::string set_up() {
    bindir_ = output("pg_config --bindir 2>/dev/null");
    while (!bindir_.empty() && (bindir_.back() == '\n' || bindir_.back() == ' ')) bindir_.pop_back();
    if (bindir_.empty() || !std::filesystem::exists(bindir_ + "/initdb") || !std::filesystem::exists(bindir_ + "/pg_ctl"))
      return "PostgreSQL's server programs are not installed (pg_config --bindir has no initdb and pg_ctl)";
    dir_ = fresh_temp_dir("pg");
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

// The store a test runs on, for tests that run once per store.
enum class StoreKind { Sqlite, Postgres };
inline std::string store_name(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// A configuration change that puts the backend on `kind` (a fresh PostgreSQL database), then applies `more`.
// Without a PostgreSQL server it leaves the SQLite store in place: the test skips itself before it runs.
inline std::function<void(backend::BackendConfig&)> on_store(StoreKind kind,
                                                             std::function<void(backend::BackendConfig&)> more = {}) {
  return [kind, more](backend::BackendConfig& c) {
    if (kind == StoreKind::Postgres)
      if (TestPostgres* pg = TestPostgres::get(nullptr)) {
        c.storage = "postgres";
        c.postgres = pg->create_database();
      }
    if (more) more(c);
  };
}

// Skips the test, saying why, when it is to run on PostgreSQL and there is none.
#define CADENCE_SKIP_WITHOUT_POSTGRES(kind)                                              \
  do {                                                                                   \
    std::string why_absent;                                                              \
    if ((kind) == ::cadence::testing::StoreKind::Postgres &&                             \
        !::cadence::testing::TestPostgres::get(&why_absent))                             \
      GTEST_SKIP() << why_absent;                                                        \
  } while (0)

}  // namespace cadence::testing
