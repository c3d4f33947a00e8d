// Folders whose writes fail on purpose: a full disk, a read-only folder, a file-size limit.
#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "support/test_paths.h"

namespace testsupport {

enum class WriteFault { kDiskFull, kReadOnly, kFileSizeLimit };

std::string FaultName(WriteFault fault);

// Holds the earlier files of a test in path(); Arm() makes every later write of a file into it fail.
// A full disk and a read-only folder for the superuser need a small tmpfs of their own: where the
// process may not mount one, Available() is false and the case is skipped.
class FaultyFolder {
 public:
  explicit FaultyFolder(WriteFault fault);
  ~FaultyFolder();
  FaultyFolder(const FaultyFolder&) = delete;
  FaultyFolder& operator=(const FaultyFolder&) = delete;

  bool Available() const { return available_; }
  const std::filesystem::path& path() const { return folder_; }
  std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }
  void Arm();
  void Disarm();
  // The names of the files in the folder, sorted, without the one that fills the disk.
  std::vector<std::string> Names() const;
  // The cause the error of a failed write names.
  std::string Cause() const;

 private:
  WriteFault fault_;
  TempDir dir_;
  std::filesystem::path folder_;
  bool mounted_ = false;
  bool available_ = true;
  bool armed_ = false;
  rlimit saved_limit_{};
  void (*saved_handler_)(int) = SIG_DFL;
};

std::string ReadFile(const std::filesystem::path& path);

// Runs write in a forked child whose file-size limit is limit bytes, with SIGXFSZ ignored, so that a
// write past it fails with EFBIG as on a full disk, without root and without touching this process.
// Gives the text of what write threw ("" when nothing), or "<child ended abnormally>".
std::string ErrorInChildWithFileSizeLimit(rlim_t limit, const std::function<void()>& write);

}  // namespace testsupport
