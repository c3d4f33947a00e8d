// What the utility benchmarks share: the services of a run without a person, fresh copies of one generated
// company, medians.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_args.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"

namespace bench {

// The secrets, messages and progress window a utility run without a person needs, for as long as this
// lives.
class HeadlessUtility {
 public:
  HeadlessUtility() : secrets_(RunSecrets()), secrets_guard_(&secrets_), messages_(true) {
    frame::FormMsg = &progress_;
  }
  ~HeadlessUtility() { frame::FormMsg = nullptr; }
  HeadlessUtility(const HeadlessUtility&) = delete;
  HeadlessUtility& operator=(const HeadlessUtility&) = delete;

 private:
  frame::Secrets secrets_;
  frame::ScopedSecrets secrets_guard_;
  ui::BatchMessages messages_;
  ui::ScopedService<ui::MessageService> messages_guard_{&messages_};
  ui::HeadlessProgress progress_;
};

// A folder of this process's own under the temporary folder (other runs may be going on), made empty.
inline std::filesystem::path ScratchFolder(const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// dir made empty, holding a copy of the company as payroll.db (its free-table connection path).
inline void FreshCopy(const std::filesystem::path& company, const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(company, dir / "payroll.db");
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench
