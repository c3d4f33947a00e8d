// Files replaced whole: written beside the target under a temporary name and renamed over it when complete.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sys {

// Payroll files are owner-only (files 0600, folders 0700) unless the office opens them to others
// (the setting [SETTING] SHARED_FILES): then the user's umask decides, as for any other program.
// Set once from the settings; every file and folder made afterwards follows it.
void SetSharedFiles(bool shared);
bool SharedFiles();

// Makes folder and every missing parent with the folder mode above; an existing folder keeps its mode.
// Throws FileError naming the folder and the system's reason.
void MakeFolders(const std::filesystem::path& folder);

// A file that could not be written; the text names the file and the cause.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& text, std::string cause) : std::runtime_error(text), cause_(std::move(cause)) {}
  // The system's reason alone ("No space left on device").
  const std::string& Cause() const { return cause_; }

 private:
  std::string cause_;
};

// The bytes go to a new file in the target's folder; Commit() makes them durable and renames that file
// over the target in one step. Until then the target keeps its earlier content, and a file never
// committed (an error, a cancel, an exception in the caller) is removed again: a reader only ever sees
// the earlier file or the complete new one. A new file is owner-only unless files are shared; a target
// that exists keeps its permissions, less those for others when files are not shared.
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

// While one lives, the target of every file committed (by any thread) is noted, in order: a batch run
// lists what it wrote, wherever a setting sent it.
class WrittenFiles {
 public:
  WrittenFiles();
  ~WrittenFiles();
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;
  std::vector<std::filesystem::path> Files() const;
};

// The whole content of target replaced by bytes, as AtomicFile does it.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace sys
