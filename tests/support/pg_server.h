// A private PostgreSQL server for tests: its own data folder, socket folder and loopback port.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/odbc/connection.h"

namespace odbctest {

// initdb into a temporary folder and pg_ctl start on a free loopback port; as root the server
// runs as the unprivileged `postgres` user (PostgreSQL refuses root). Every wait is bounded. A
// guard process stops the server and removes the folder if the test process dies first.
class PgServer {
 public:
  // Throws std::runtime_error saying why the server could not start (with the log's tail).
  static std::unique_ptr<PgServer> Start();
  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  int port() const { return port_; }
  // Through the psqlODBC Unicode driver, without login.
  std::string ConnectionString() const;
  // The superuser made by initdb, with a password made for this run; the server asks for it
  // on TCP connections.
  odbc::Login login() const { return {"gltest", password_}; }

 private:
  PgServer() = default;
  void Stop();

  std::filesystem::path root_;
  std::filesystem::path data_;
  int port_ = 0;
  std::string password_;
  int guard_pipe_ = -1;
  int guard_pid_ = -1;
  bool running_ = false;
};

}  // namespace odbctest
