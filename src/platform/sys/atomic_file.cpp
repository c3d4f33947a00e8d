// Files replaced whole: written beside the target under a temporary name and renamed over it when complete.
#include "platform/sys/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <atomic>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// Atomic, as it is read without a lock whenever a file or folder is made.
std::atomic<bool> g_shared_files{false};

std::mutex g_written_mutex;
int g_written_listeners = 0;
std::vector<std::filesystem::path> g_written;

// The path is made absolute at commit time, so a later change of the working folder cannot alter
// what it means. With no listener nothing is kept, or the list would grow for the whole run.
void NoteWritten(const std::filesystem::path& target) {
  const std::lock_guard<std::mutex> lock(g_written_mutex);
  std::error_code ec;
  if (g_written_listeners > 0) g_written.push_back(std::filesystem::absolute(target, ec).lexically_normal());
}

std::string Cause(int error) { return std::strerror(error); }

// Makes the rename itself survive a crash; a folder that refuses (some network mounts) is not an error
// of the file, whose data are already on disk.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void SetSharedFiles(bool shared) { g_shared_files = shared; }
bool SharedFiles() { return g_shared_files; }

void MakeFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return;
  const std::filesystem::path parent = folder.parent_path();
  // The root is its own parent; the comparison ends the recursion there.
  if (!parent.empty() && parent != folder) MakeFolders(parent);
  // EEXIST is accepted because another process may have made the folder since the check above.
  if (::mkdir(folder.c_str(), SharedFiles() ? 0777 : 0700) != 0 && errno != EEXIST) {
    const int error = errno;
    throw FileError("Cannot create the folder " + folder.string() + ": " + Cause(error), Cause(error));
  }
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
  const std::string name = target_.filename().string();
  if (name.empty() || name == "." || name == "..")
    throw FileError("Cannot write the file " + target_.string() + ": it names no file", "it names no file");
  std::random_device random;
  // O_EXCL refuses a name already taken, so another writer's temporary file is not overwritten;
  // only that collision is worth a new suffix.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    // A dot name keeps the unfinished file out of the users' file lists.
    temporary_ = target_.parent_path() / ("." + name + "." + suffix + ".tmp");
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, SharedFiles() ? 0666 : 0600);
    if (fd_ >= 0) break;
    if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();  // not ours to remove
    Fail(error);
  }
  // The rename puts a new file in the target's place, so the earlier permissions are carried over
  // here. When files are not shared, 0644 becomes 0644 & 0700 = 0600.
  struct stat earlier {};
  if (::stat(target_.c_str(), &earlier) == 0)
    ::fchmod(fd_, earlier.st_mode & (SharedFiles() ? 07777 : 0700));
  buffer_.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() { Discard(); }

// The error arrives by value, so the close and unlink in Discard cannot change the cause reported.
void AtomicFile::Fail(int error) {
  Discard();
  throw FileError("Cannot write the file " + target_.string() + ": " + Cause(error), Cause(error));
}

// The cleared name makes a second call do nothing, and fd_ at -1 makes later writes refuse.
void AtomicFile::Discard() noexcept {
  if (committed_ || temporary_.empty()) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

void AtomicFile::WriteOut(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno);
    done += static_cast<size_t>(n);
  }
}

void AtomicFile::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

// Small pieces gather in buffer_: with 60000 bytes held, 10000 more would pass 65536, so the 60000
// go out first and the 10000 start the buffer again.
void AtomicFile::Write(std::string_view bytes) {
  if (committed_) throw std::logic_error("The file " + target_.string() + " is already complete.");
  if (fd_ < 0) throw FileError("Cannot write the file " + target_.string() + ": an earlier write failed",
                              "an earlier write failed");
  if (buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() >= kBufferSize) {
      WriteOut(bytes);  // large enough to go as it is, without a copy
      return;
    }
  }
  buffer_.append(bytes);
}

// The data are synced before the rename; otherwise a crash could leave the target's name on
// incomplete content. Failures up to the rename leave the target untouched.
void AtomicFile::Commit() {
  if (committed_) return;
  if (fd_ < 0) throw FileError("Cannot write the file " + target_.string() + ": an earlier write failed",
                              "an earlier write failed");
  Flush();
  if (::fsync(fd_) != 0) Fail(errno);
  const int closed = ::close(fd_);
  // Reset before the check, so that Discard does not close the descriptor twice.
  fd_ = -1;
  if (closed != 0) Fail(errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  committed_ = true;
  SyncFolder(target_.parent_path());
  NoteWritten(target_);
}

// Listeners share one list: the first starts it empty, and a nested one also sees the paths noted
// before it.
WrittenFiles::WrittenFiles() {
  const std::lock_guard<std::mutex> lock(g_written_mutex);
  if (g_written_listeners++ == 0) g_written.clear();
}

WrittenFiles::~WrittenFiles() {
  const std::lock_guard<std::mutex> lock(g_written_mutex);
  if (--g_written_listeners == 0) g_written.clear();
}

std::vector<std::filesystem::path> WrittenFiles::Files() const {
  const std::lock_guard<std::mutex> lock(g_written_mutex);
  return g_written;
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  AtomicFile file(target);
  file.Write(bytes);
  file.Commit();
}

}  // namespace sys
