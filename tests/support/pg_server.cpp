// Starts and stops a private PostgreSQL server for the tests that write into accounting-system databases.
#include "pg_server.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace odbctest {
namespace {

namespace fs = std::filesystem;

// Start builds a private database cluster under /tmp, launches it on a loopback port and leaves
// clean-up to a forked guard process. The guard blocks on a pipe whose write end the PgServer
// object holds, so a normal Stop, a failed Start and a crashed test all end in the same clean-up.
// The guard is therefore forked before initdb runs. When the tests run as root, the PostgreSQL
// programs go through runuser, and the files they need are handed to the postgres user first.
const fs::path kPgBin = "/usr/lib/postgresql/15/bin";
// Longer than the 30 seconds pg_ctl is given with -t, so pg_ctl normally gives up first and
// reports its own error.
constexpr auto kInitdbTimeout = std::chrono::seconds(120);
constexpr auto kCtlTimeout = std::chrono::seconds(60);

struct RunUser {
  bool as_postgres = false;  // running as root: drop to the postgres user
  uid_t uid = 0;
  gid_t gid = 0;
  std::string runuser;
};

// PostgreSQL refuses to run as root, so root needs another account. Any other user keeps the
// defaults and runs the programs directly.
RunUser DetermineUser() {
  RunUser u;
  if (::geteuid() != 0) return u;
  const passwd* pw = ::getpwnam("postgres");
  if (pw == nullptr)
    throw std::runtime_error("running as root but there is no 'postgres' user to run the server as");
  u.as_postgres = true;
  u.uid = pw->pw_uid;
  u.gid = pw->pw_gid;
  for (const char* candidate : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"})
    if (fs::exists(candidate)) u.runuser = candidate;
  if (u.runuser.empty()) throw std::runtime_error("running as root but runuser is missing");
  return u;
}

std::vector<std::string> AsServerUser(const RunUser& user, std::vector<std::string> argv) {
  if (!user.as_postgres) return argv;
  // The -- ends runuser's own options; without it, runuser could take flags such as -D for itself.
  argv.insert(argv.begin(), {user.runuser, "-u", "postgres", "--"});
  return argv;
}

// The pointers lead into argv's strings, so argv must outlive the result and stay unchanged. execv
// needs the closing null.
std::vector<char*> CArgs(std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  return args;
}

// Runs a program (no shell) with output appended to `log`; kills it when it outlasts `timeout`.
void RunBounded(std::vector<std::string> argv, const fs::path& log, std::chrono::seconds timeout) {
  // Built before the fork, because a child forked from a process with threads should not allocate
  // memory.
  std::vector<char*> args = CArgs(argv);
  const std::string log_path = log.string();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setpgid(0, 0);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in >= 0) ::dup2(in, 0);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child still runs, which leads on to the deadline check and the
    // short sleep.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) throw std::runtime_error("waitpid failed for " + argv[0]);
    // The child leads its own process group, so the negative pid also reaches what it started
    // there, such as the program behind runuser. The second waitpid reaps it.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      throw std::runtime_error(argv[0] + " did not finish within " + std::to_string(timeout.count()) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string command;
    for (const auto& a : argv) command += (command.empty() ? "" : " ") + a;
    // This is the raw wait status, not the exit code: exit code 1 shows as 256, and 127, a failed
    // execv, as 32512.
    throw std::runtime_error(command + " failed (status " + std::to_string(status) + ")");
  }
}

std::string Tail(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // Keeps the last 2000 bytes, where the error usually is: a 2500-byte log is cut at offset 500. A
  // file that cannot be opened gives an empty string.
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose, and getsockname reads the choice back. The socket is closed
  // before the server binds, so another process can take the port in between; Start retries for
  // that reason.
  addr.sin_port = 0;
  socklen_t length = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

std::string RandomPassword() {
  std::random_device rd;
  static const char kChars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string pw;
  // sizeof counts the closing null, so 1 is taken off: 58 - 1 = 57 characters, indexes 0 to 56.
  for (int i = 0; i < 20; ++i) pw += kChars[rd() % (sizeof kChars - 1)];
  return pw;
}

void Own(const RunUser& user, const fs::path& path) {
  if (user.as_postgres && ::chown(path.c_str(), user.uid, user.gid) != 0)
    throw std::runtime_error("cannot give " + path.string() + " to the postgres user");
}

}  // namespace

std::unique_ptr<PgServer> PgServer::Start() {
  if (!fs::exists(kPgBin / "initdb"))
    throw std::runtime_error("PostgreSQL 15 is not installed (" + (kPgBin / "initdb").string() + " missing)");
  const RunUser user = DetermineUser();
  std::unique_ptr<PgServer> server(new PgServer);
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/glpg-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  server->root_ = pattern;
  // mkdtemp gives access to the owner only. The execute bits let the postgres user pass through a
  // folder owned by root to reach home, without listing it.
  fs::permissions(server->root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path home = server->root_ / "pg";
  fs::create_directory(home);
  fs::permissions(home, fs::perms::owner_all);
  Own(user, home);
  server->data_ = home / "data";
  const fs::path socket_dir = home / "socket";
  const fs::path log = home / "server.log";
  const fs::path pwfile = home / "pwfile";
  fs::create_directory(socket_dir);
  Own(user, socket_dir);
  server->password_ = RandomPassword();
  { std::ofstream(pwfile) << server->password_ << "\n"; }
  fs::permissions(pwfile, fs::perms::owner_read | fs::perms::owner_write);
  // initdb reads this file as the server user, so under root it has to change owner.
  Own(user, pwfile);
  { std::ofstream touch(log); }
  // RunBounded appends to the log as the test's user and the server writes it as its own, so it is
  // created and handed over beforehand.
  Own(user, log);

  // The guard waits for the test process to close its end of the pipe (at exit or death),
  // then stops the server and removes the folder. Its arguments are made before the fork.
  std::vector<std::string> stop_argv =
      AsServerUser(user, {(kPgBin / "pg_ctl").string(), "-D", server->data_.string(), "-m", "immediate", "-w",
                          "-t", "30", "stop"});
  std::vector<std::string> rm_argv = {"/bin/rm", "-rf", server->root_.string()};
  std::vector<char*> stop_args = CArgs(stop_argv);
  std::vector<char*> rm_args = CArgs(rm_argv);
  int fds[2];
  // Close-on-exec keeps the write end out of the programs started later. If the database server
  // inherited it, the guard would never see end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t guard = ::fork();
  if (guard < 0) throw std::runtime_error("fork failed");
  // setsid detaches the guard from the test's terminal, so Ctrl-C does not kill it. It also closes
  // its own copy of the write end, or its read would never end.
  if (guard == 0) {
    ::setsid();
    ::close(fds[1]);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    char byte;
    while (::read(fds[0], &byte, 1) > 0) {
    }
    // execv replaces the process, so the stop command runs in a child. Waiting for it keeps the
    // files in place until the server has stopped; if no server was running, the stop fails and
    // the folder is still removed.
    pid_t child = ::fork();
    if (child == 0) {
      ::execv(stop_args[0], stop_args.data());
      ::_exit(127);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
    ::execv(rm_args[0], rm_args.data());
    ::_exit(127);
  }
  ::close(fds[0]);
  server->guard_pipe_ = fds[1];
  server->guard_pid_ = guard;

  try {
    RunBounded(AsServerUser(user, {(kPgBin / "initdb").string(), "-D", server->data_.string(), "-U", "gltest",
                                   "--pwfile=" + pwfile.string(), "--auth-local=trust",
                                   "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C", "-N"}),
               log, kInitdbTimeout);
  } catch (const std::exception& e) {
    // Tail reads the log before the exception unwinds server, whose destructor has the folder
    // deleted.
    throw std::runtime_error(std::string("initdb: ") + e.what() + "\n" + Tail(log));
  }
  std::string last_error;
  for (int attempt = 0; attempt < 3 && !server->running_; ++attempt) {
    // A new port for each of up to three attempts, in case the last one was taken.
    server->port_ = FreeLoopbackPort();
    try {
      RunBounded(AsServerUser(user, {(kPgBin / "pg_ctl").string(), "-D", server->data_.string(), "-l",
                                     log.string(), "-w", "-t", "30", "-o",
                                     "-c listen_addresses=127.0.0.1 -p " + std::to_string(server->port_) +
                                         " -k " + socket_dir.string() + " -c fsync=off",
                                     "start"}),
                 log, kCtlTimeout);
      // With -w, pg_ctl succeeds only once the server accepts connections, so running_ means
      // ready.
      server->running_ = true;
    } catch (const std::exception& e) {
      last_error = e.what();
    }
  }
  if (!server->running_) throw std::runtime_error("pg_ctl start: " + last_error + "\n" + Tail(log));
  return server;
}

PgServer::~PgServer() { Stop(); }

void PgServer::Stop() {
  // Closing the pipe lets the guard stop the server and remove the folder; wait for it.
  if (guard_pipe_ >= 0) {
    ::close(guard_pipe_);
    guard_pipe_ = -1;
  }
  if (guard_pid_ > 0) {
    const auto deadline = std::chrono::steady_clock::now() + kCtlTimeout;
    // The loop ends when the guard is reaped, when waitpid fails or at the deadline. Both guard
    // fields are then -1, so a second Stop, as from the destructor, does nothing more.
    while (::waitpid(guard_pid_, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    guard_pid_ = -1;
  }
  running_ = false;
}

std::string PgServer::ConnectionString() const {
  // The driver name must match the section RegisterDrivers writes to odbcinst.ini. User and
  // password are not part of the string.
  return "Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=" + std::to_string(port_) + ";Database=postgres;";
}

}  // namespace odbctest
