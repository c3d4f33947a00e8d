// RunLock over flock(2).
#include "platform/db/run_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/connection.h"
#include "platform/db/value.h"

namespace db {

// Opens a lock file named after the database file and takes a non-blocking flock on its
// descriptor, shared or exclusive by mode; the lock lasts until the destructor closes that
// descriptor.
RunLock::RunLock(const Connection& connection, Mode mode) : mode_(mode) {
  file_ = connection.DatabaseFile();
  file_ += ".runlock";
  mode_t permissions = S_IRUSR | S_IWUSR;
  struct stat database {};
  // If stat fails, the owner-only bits stand. The mode counts only when open creates the file, and
  // the umask may narrow it.
  if (::stat(connection.DatabaseFile().c_str(), &database) == 0)
    permissions = database.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, permissions);
  if (fd_ < 0) throw Error("Cannot open " + file_.string() + ": " + std::strerror(errno));
}

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file releases the lock
}

bool RunLock::TryLock() {
  if (locked_) return true;
  const int operation = (mode_ == Mode::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  int result = 0;
  do {
    result = ::flock(fd_, operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // LOCK_NB turns a conflicting holder into EWOULDBLOCK, an ordinary answer the caller may
    // retry.
    if (errno == EWOULDBLOCK) return false;
    throw Error("Cannot lock " + file_.string() + ": " + std::strerror(errno));
  }
  locked_ = true;
  return true;
}

}  // namespace db
