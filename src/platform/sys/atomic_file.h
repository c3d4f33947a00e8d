// Files replaced whole: written beside the target under a temporary name and renamed over it when complete.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sys {

// A file that could not be written; the text names the file and the cause.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes go to a new file in the target's folder; Commit() makes them durable and renames that file
// over the target in one step. Until then the target keeps its earlier content, and a file never
// committed (an error, a cancel, an exception in the caller) is removed again: a reader only ever sees
// the earlier file or the complete new one. A target that exists keeps its permissions.
class AtomicFile {
 public:
  // Creates the temporary file; throws FileError when the folder cannot take it.
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Throws FileError; after a failure the file can only be discarded.
  void Write(std::string_view bytes);
  void Commit();
  // Removes the temporary file; the target stays as it was.
  void Discard() noexcept;

  const std::filesystem::path& Target() const { return target_; }
  bool Committed() const { return committed_; }

 private:
  void Flush();
  void WriteOut(std::string_view bytes);
  [[noreturn]] void Fail(int error);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::string buffer_;
  int fd_ = -1;
  bool committed_ = false;
};

// The whole content of target replaced by bytes, as AtomicFile does it.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace sys
