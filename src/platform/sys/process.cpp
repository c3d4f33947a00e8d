#include "platform/sys/process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sys {

namespace {

// Kept of a program's error text; the rest is read and dropped so the program never blocks on it.
constexpr size_t kErrorTextLimit = 64 * 1024;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Both ends close on exec and lie above descriptor 3, so the program gets only the end put in place
// for it, and that never collides with the descriptor it is put on.
bool MakePipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  Fd low_read(fds[0]);
  Fd low_write(fds[1]);
  read_end.Reset(::fcntl(low_read.get(), F_DUPFD_CLOEXEC, 4));
  write_end.Reset(::fcntl(low_write.get(), F_DUPFD_CLOEXEC, 4));
  return read_end.open() && write_end.open();
}

void SetNonBlocking(const Fd& fd) { ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK); }

// Reads what is there; false at the end of the stream or on an error.
bool ReadSome(const Fd& fd, std::string& text) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      if (text.size() < kErrorTextLimit)
        text.append(buffer, std::min(static_cast<size_t>(n), kErrorTextLimit - text.size()));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

// Hands over the descriptor-3 bytes and collects the error text while the program runs. The child's
// exit (seen through its pidfd) ends the collection: a helper it left running (an agent daemon) may
// hold the error pipe open.
void Exchange(pid_t pid, Fd& feed, const std::string& bytes, Fd& errors, std::string& error_text) {
  Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (feed.open()) SetNonBlocking(feed);
  if (errors.open()) SetNonBlocking(errors);
  size_t sent = 0;
  if (feed.open() && bytes.empty()) feed.Close();
  // A program that ends without reading its input must not end this one with SIGPIPE.
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  bool broken_pipe = false;
  while (feed.open() || errors.open()) {
    pollfd fds[3];
    nfds_t n = 0;
    if (feed.open()) fds[n++] = {feed.get(), POLLOUT, 0};
    if (errors.open()) fds[n++] = {errors.get(), POLLIN, 0};
    if (exited.open()) fds[n++] = {exited.get(), POLLIN, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == feed.get()) {
        const ssize_t w = ::write(feed.get(), bytes.data() + sent, bytes.size() - sent);
        if (w > 0) sent += static_cast<size_t>(w);
        if (w < 0 && errno == EPIPE) broken_pipe = true;
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == bytes.size()) feed.Close();
      } else if (fds[i].fd == errors.get()) {
        if (!ReadSome(errors, error_text)) errors.Close();
      } else {
        // The program has ended: what it wrote is in the pipe already.
        if (errors.open()) ReadSome(errors, error_text);
        feed.Close();
        errors.Close();
      }
    }
  }
  if (broken_pipe) {
    const timespec no_wait{};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool KeptForChild(std::string_view name) {
  static constexpr std::string_view kKept[] = {"PATH",      "HOME",    "USER",    "LOGNAME",
                                               "LANG",      "LANGUAGE", "TZ",     "TMPDIR",
                                               "GNUPGHOME", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
  if (name.starts_with("LC_")) return true;
  return std::find(std::begin(kKept), std::end(kKept), name) != std::end(kKept);
}

bool Executable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> ChildEnvironment(char* const* environment) {
  std::vector<std::string> kept;
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const size_t equals = text.find('=');
    if (equals != std::string_view::npos && KeptForChild(text.substr(0, equals))) kept.emplace_back(text);
  }
  return kept;
}

std::optional<std::string> ProgramPath(const std::string& program) {
  if (program.empty()) return std::nullopt;
  if (program.front() == '/') return program;
  // A relative path would start whatever lies in the working folder.
  if (program.find('/') != std::string::npos) return std::nullopt;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
    // An empty or relative entry stands for the working folder.
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate = std::string(folder) + "/" + program;
    if (Executable(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string ProgramFailure(const std::string& role, const std::string& program, const ProgramResult& result) {
  if (result.ExitCode == 0) return {};
  return "The " + role + " " + program +
         (result.ExitCode ? " ended with exit code " + std::to_string(*result.ExitCode) : " could not be run");
}

ProgramResult RunProgramAndWait(const std::vector<std::string>& argv, const ProgramInput& input) {
  ProgramResult result;
  if (argv.empty()) return result;
  const std::optional<std::string> program = ProgramPath(argv[0]);
  if (!program) {
    result.ErrorText = argv[0].find('/') == std::string::npos || argv[0].empty()
                           ? std::strerror(ENOENT)
                           : "not an absolute path";
    return result;
  }
  std::vector<std::string> environment = ChildEnvironment(environ);
  std::vector<char*> child_environment;
  child_environment.reserve(environment.size() + 1);
  for (std::string& entry : environment) child_environment.push_back(entry.data());
  child_environment.push_back(nullptr);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  Fd feed_read, feed_write, error_read, error_write;
  if ((input.Descriptor3 && !MakePipe(feed_read, feed_write)) ||
      (input.CaptureErrorText && !MakePipe(error_read, error_write))) {
    result.ErrorText = std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (feed_read.open()) posix_spawn_file_actions_adddup2(&actions, feed_read.get(), 3);
  if (error_write.open()) posix_spawn_file_actions_adddup2(&actions, error_write.get(), STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program->c_str(), &actions, &attr, args.data(), child_environment.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  feed_read.Close();
  error_write.Close();
  if (rc != 0) {
    result.ErrorText = std::strerror(rc);
    return result;
  }

  Exchange(pid, feed_write, input.Descriptor3.value_or(std::string()), error_read, result.ErrorText);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace sys
