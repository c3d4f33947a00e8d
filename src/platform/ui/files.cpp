// Qt and scripted forms of the file dialog service.
#include "platform/ui/files.h"

#include <iostream>

#include <QFileDialog>

namespace ui {

FileDialogs& Files() { return CurrentSlot<FileDialogs, QtFileDialogs>::Get(); }
FileDialogs* SetCurrent(FileDialogs* service) {
  return CurrentSlot<FileDialogs, QtFileDialogs>::Set(service);
}

namespace {

// Qt's file dialogs report a cancel as an empty path; this turns it into the nullopt that the
// service promises.
std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::optional<std::string> QtFileDialogs::OpenFileName(const std::string& caption, const std::string& dir,
                                                       const std::string& filter) {
  // With no parent widget the dialog is a top-level window of its own, not tied to one of the
  // program's windows.
  return Chosen(QFileDialog::getOpenFileName(nullptr, Q(caption), Q(dir), Q(filter)));
}
std::optional<std::string> QtFileDialogs::SaveFileName(const std::string& caption, const std::string& dir,
                                                       const std::string& filter) {
  return Chosen(QFileDialog::getSaveFileName(nullptr, Q(caption), Q(dir), Q(filter)));
}
std::optional<std::string> QtFileDialogs::ChooseFolder(const std::string& caption, const std::string& dir) {
  return Chosen(QFileDialog::getExistingDirectory(nullptr, Q(caption), Q(dir)));
}

std::optional<std::string> ScriptedFileDialogs::OpenFileName(const std::string& caption,
                                                             const std::string& dir, const std::string&) {
  // The filter is dropped: a record holds only the kind, the caption and the folder.
  return Answer(FileRequest::kOpen, caption, dir);
}
std::optional<std::string> ScriptedFileDialogs::SaveFileName(const std::string& caption,
                                                             const std::string& dir, const std::string&) {
  return Answer(FileRequest::kSave, caption, dir);
}
std::optional<std::string> ScriptedFileDialogs::ChooseFolder(const std::string& caption,
                                                             const std::string& dir) {
  return Answer(FileRequest::kFolder, caption, dir);
}

// Serves all three kinds from one queue, so answers must be queued in the order the dialogs will
// be requested, whatever their kind.
std::optional<std::string> ScriptedFileDialogs::Answer(FileRequest kind, const std::string& caption,
                                                       const std::string& dir) {
  // Recorded before the queue is checked, so Requests() also shows the request that ends in a
  // ScriptError.
  requests_.push_back({kind, caption, dir});
  if (answers_.empty()) throw ScriptError("unexpected file dialog (no scripted answer): " + caption);
  // The answer is moved out first because pop_front destroys the element. A queued nullopt is a
  // real answer, a cancel, and differs from an empty queue.
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// A null stream means stderr. Only the pointer is kept, so a stream passed in must outlive this
// object.
BatchFileDialogs::BatchFileDialogs(std::filesystem::path out_dir, std::ostream* out)
    : out_dir_(std::move(out_dir)), out_(out ? out : &std::cerr) {}

std::optional<std::string> BatchFileDialogs::OpenFileName(const std::string& caption, const std::string&,
                                                          const std::string&) {
  return Print(caption, std::nullopt);
}

// Only the last part of the proposal is used: C:\Data\june.txt with the output folder out gives
// june.txt inside out, and the proposed folder is ignored.
std::optional<std::string> BatchFileDialogs::SaveFileName(const std::string& caption, const std::string& dir,
                                                          const std::string&) {
  // The proposal may be a stored Windows path: its name is what follows the last separator.
  const size_t separator = dir.find_last_of("/\\");
  const std::string name = separator == std::string::npos ? dir : dir.substr(separator + 1);
  // A proposal ending in a separator leaves an empty name, and the dot names mean the folder
  // itself or its parent. None of them names a file inside the output folder, so the save counts
  // as cancelled.
  if (name.empty() || name == "." || name == "..") return Print(caption, std::nullopt);
  return Print(caption, (out_dir_ / name).string());
}

std::optional<std::string> BatchFileDialogs::ChooseFolder(const std::string& caption, const std::string&) {
  return Print(caption, std::nullopt);
}

// Hands the answer back unchanged, so each dialog method can log and return in one expression.
std::optional<std::string> BatchFileDialogs::Print(const std::string& caption,
                                                   std::optional<std::string> answer) {
  *out_ << "File dialog [" << caption << "]: " << (answer ? "answered " + *answer : std::string("cancelled"))
        << '\n';
  return answer;
}

}  // namespace ui
