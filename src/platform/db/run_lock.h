// The lock that keeps a payroll recalculation and GL builds on one database apart.
#pragma once

#include <filesystem>

namespace db {

class Connection;

// Builds share it and a recalculation holds it alone, so a build never reads pay headers that a
// recalculation is rewriting, whatever the recalculation's commits. It is an OS lock (flock) on
// "<database file>.runlock" beside the database, made with the database file's permissions: the system
// drops it when its process ends, so a killed run never leaves it held.
class RunLock {
 public:
  enum class Mode { kShared, kExclusive };
  // Opens the lock file of the connection's database; takes nothing yet. Raises Error when the file
  // cannot be opened.
  RunLock(const Connection& connection, Mode mode);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock without waiting: false while another holds it in a way this mode excludes.
  bool TryLock();
  bool Locked() const { return locked_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  Mode mode_;
  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace db
