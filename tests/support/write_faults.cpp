/*
 * Makes writes fail with real system errors, either in a folder of this process or in a forked
 * child. A FaultyFolder is built writable so that a test can place its earlier files; Arm() then
 * brings the fault on and Disarm() takes it back, with armed_ keeping the two paired. The file
 * size fault changes the limit and signal handling of the whole process, so it reaches writes
 * outside the folder too while armed.
 */
#include "support/write_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kFiller = ".filler";
constexpr const char* kTmpfsSize = "size=256k";

}  // namespace

std::string FaultName(WriteFault fault) {
  switch (fault) {
    case WriteFault::kDiskFull:
      return "disk full";
    case WriteFault::kReadOnly:
      return "read-only folder";
    case WriteFault::kFileSizeLimit:
      return "file size limit";
  }
  return "?";
}

FaultyFolder::FaultyFolder(WriteFault fault) : fault_(fault), folder_(dir_ / "folder") {
  std::filesystem::create_directory(folder_);
  // Permission bits do not stop root, so for root the read-only case needs a mount that can be
  // made read-only.
  const bool needs_mount =
      fault == WriteFault::kDiskFull || (fault == WriteFault::kReadOnly && ::geteuid() == 0);
  if (!needs_mount) return;
  mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, kTmpfsSize) == 0;
  available_ = mounted_;
}

FaultyFolder::~FaultyFolder() {
  // The folder must be writable again before dir_, destroyed after this body, removes it.
  Disarm();
  // A detached unmount works even while a file in the folder is still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void FaultyFolder::Arm() {
  if (armed_ || !available_) return;
  armed_ = true;
  switch (fault_) {
    case WriteFault::kDiskFull: {
      const int fd = ::open((folder_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const std::string block(4096, 'f');
      // Writes until one fails: 256k holds at most 64 of these 4096-byte blocks.
      while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
      }
      if (fd >= 0) ::close(fd);
      break;
    }
    case WriteFault::kReadOnly:
      if (mounted_) {
        ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, kTmpfsSize);
      } else {
        ::chmod(folder_.c_str(), 0555);
      }
      break;
    case WriteFault::kFileSizeLimit: {
      ::getrlimit(RLIMIT_FSIZE, &saved_limit_);
      // By default SIGXFSZ ends the process; ignored, the write returns EFBIG instead.
      saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
      // Only the soft limit is lowered. The hard limit stays as it was, so Disarm() can raise the
      // soft one again without privileges.
      rlimit small = saved_limit_;
      small.rlim_cur = 16;  // less than any file the writers make
      ::setrlimit(RLIMIT_FSIZE, &small);
      break;
    }
  }
}

void FaultyFolder::Disarm() {
  if (!armed_) return;
  armed_ = false;
  switch (fault_) {
    case WriteFault::kDiskFull:
      ::unlink((folder_ / kFiller).c_str());
      break;
    case WriteFault::kReadOnly:
      if (mounted_) {
        ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, kTmpfsSize);
      } else {
        ::chmod(folder_.c_str(), 0755);
      }
      break;
    case WriteFault::kFileSizeLimit:
      ::setrlimit(RLIMIT_FSIZE, &saved_limit_);
      std::signal(SIGXFSZ, saved_handler_);
      break;
  }
}

std::vector<std::string> FaultyFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    if (name != kFiller) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string FaultyFolder::Cause() const {
  switch (fault_) {
    case WriteFault::kDiskFull:
      return std::strerror(ENOSPC);
    case WriteFault::kReadOnly:
      // A read-only mount and a folder without write permission fail with different errors.
      return std::strerror(mounted_ ? EROFS : EACCES);
    case WriteFault::kFileSizeLimit:
      return std::strerror(EFBIG);
  }
  return {};
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ErrorInChildWithFileSizeLimit(rlim_t limit, const std::function<void()>& write) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return "<no child>";
  }
  if (pid == 0) {
    ::close(fds[0]);
    // Set in the child alone, so the caller's handler and limit stay untouched.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string text;
    try {
      write();
    } catch (const std::exception& e) {
      text = e.what();
    }
    // A pipe is not subject to the file size limit, so the text gets through even with a limit of
    // 0; the loop handles partial writes.
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);  // no exit handlers: they belong to the test process
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  // Zero is the end of the pipe, reached once the child has closed its end; an interrupted read is
  // repeated.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The child exits with 0 even when write threw, so another ending means it broke down and its
  // text is not used.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child ended abnormally>";
  return text;
}

}  // namespace testsupport
