#include "support/write_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <sys/stat.h>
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
  const bool needs_mount =
      fault == WriteFault::kDiskFull || (fault == WriteFault::kReadOnly && ::geteuid() == 0);
  if (!needs_mount) return;
  mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, kTmpfsSize) == 0;
  available_ = mounted_;
}

FaultyFolder::~FaultyFolder() {
  Disarm();
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void FaultyFolder::Arm() {
  if (armed_ || !available_) return;
  armed_ = true;
  switch (fault_) {
    case WriteFault::kDiskFull: {
      const int fd = ::open((folder_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const std::string block(4096, 'f');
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
      saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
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

}  // namespace testsupport
