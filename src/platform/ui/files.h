// File dialogs (open, save, choose folder) behind one service with a Qt and a scripted form.
#pragma once

#include <deque>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/service.h"

namespace ui {

enum class FileRequest { kOpen, kSave, kFolder };

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Each returns the chosen path, or nullopt when the person cancelled. filter uses Qt's syntax
  // ("Text files (*.txt);;All files (*)").
  virtual std::optional<std::string> OpenFileName(const std::string& caption, const std::string& dir,
                                                  const std::string& filter) = 0;
  virtual std::optional<std::string> SaveFileName(const std::string& caption, const std::string& dir,
                                                  const std::string& filter) = 0;
  virtual std::optional<std::string> ChooseFolder(const std::string& caption, const std::string& dir) = 0;
};

FileDialogs& Files();
FileDialogs* SetCurrent(FileDialogs* service);

class QtFileDialogs : public FileDialogs {
 public:
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& dir,
                                          const std::string& filter) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& dir,
                                          const std::string& filter) override;
  std::optional<std::string> ChooseFolder(const std::string& caption, const std::string& dir) override;
};

struct FileRequestRecord {
  FileRequest kind;
  std::string caption;
  std::string dir;
};

// Answers from a queue (a path, or nullopt for a cancel); a request with an empty queue throws
// ScriptError naming the dialog's caption.
class ScriptedFileDialogs : public FileDialogs {
 public:
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& dir,
                                          const std::string& filter) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& dir,
                                          const std::string& filter) override;
  std::optional<std::string> ChooseFolder(const std::string& caption, const std::string& dir) override;

  void QueueAnswer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }
  const std::vector<FileRequestRecord>& Requests() const { return requests_; }

 private:
  std::optional<std::string> Answer(FileRequest kind, const std::string& caption, const std::string& dir);
  std::deque<std::optional<std::string>> answers_;
  std::vector<FileRequestRecord> requests_;
};

// For runs without windows: a save lands in the run's output folder under the proposed file name; an
// open or a folder choice is cancelled, as nobody is there to choose. Every request and its answer is
// also written to a stream (stderr by default) so nothing is hidden.
class BatchFileDialogs : public FileDialogs {
 public:
  explicit BatchFileDialogs(std::filesystem::path out_dir, std::ostream* out = nullptr);
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& dir,
                                          const std::string& filter) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& dir,
                                          const std::string& filter) override;
  std::optional<std::string> ChooseFolder(const std::string& caption, const std::string& dir) override;

 private:
  std::optional<std::string> Print(const std::string& caption, std::optional<std::string> answer);
  std::filesystem::path out_dir_;
  std::ostream* out_;
};

}  // namespace ui
