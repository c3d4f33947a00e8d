// Qt and scripted forms of the file dialog service.
#include "platform/ui/files.h"

#include <QFileDialog>

namespace ui {

FileDialogs& Files() { return CurrentSlot<FileDialogs, QtFileDialogs>::Get(); }
FileDialogs* SetCurrent(FileDialogs* service) {
  return CurrentSlot<FileDialogs, QtFileDialogs>::Set(service);
}

namespace {

std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::optional<std::string> QtFileDialogs::OpenFileName(const std::string& caption, const std::string& dir,
                                                       const std::string& filter) {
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

std::optional<std::string> ScriptedFileDialogs::Answer(FileRequest kind, const std::string& caption,
                                                       const std::string& dir) {
  requests_.push_back({kind, caption, dir});
  if (answers_.empty()) throw ScriptError("unexpected file dialog (no scripted answer): " + caption);
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

}  // namespace ui
