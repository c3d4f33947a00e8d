// The export folder and the paths of export files named without a folder.
#include "frame/export_folder.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

#include "frame/strings.h"

namespace frame {

namespace {

namespace fs = std::filesystem;

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir == '/')
    return pw->pw_dir;
  // No home at all (a service account): a folder of its own under the temporary folder.
  return fs::temp_directory_path();
}

fs::path DocumentsFolder() {
  if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR"); docs != nullptr && *docs == '/') return docs;
  return HomeFolder() / "Documents";
}

}  // namespace

std::string ExportFolder(std::string_view setting) {
  const std::string value = AllTrim(setting);
  fs::path folder;
  if (value.empty()) {
    folder = DocumentsFolder() / "GL Export";
  } else if (value == "~" || value.starts_with("~/")) {
    folder = HomeFolder() / value.substr(value.size() > 1 ? 2 : 1);
  } else if (value.front() == '/') {
    folder = value;
  } else {
    folder = HomeFolder() / value;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string text = folder.lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

namespace {

// A drive letter this machine does not map: its folders are not here.
bool UnmappedDrive(std::string_view path, const sys::DriveMap& drives) {
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0]))) return false;
  return drives.count(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))) == 0;
}

}  // namespace

std::string ExportPath(std::string_view stored, std::string_view setting, const sys::DriveMap& drives) {
  const std::string trimmed = AllTrim(stored);
  if (trimmed.empty()) return trimmed;
  const std::string mapped = sys::MapStoredPath(trimmed, drives);
  // The folders of a drive this machine does not map are not here, and the file-system root is no place
  // for an export: the file goes into the export folder by its name.
  const size_t last = mapped.rfind('/');
  if (UnmappedDrive(trimmed, drives) || last == 0) return ExportFolder(setting) + mapped.substr(last + 1);
  // A relative path would land wherever the program was started from.
  if (mapped.empty() || mapped.front() == '/') return mapped;
  return ExportFolder(setting) + mapped;
}

std::string FileNameInFolder(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '/' && c != '\\' && c != ':') out.push_back(c);
  if (out.find_first_not_of('.') == std::string::npos) out.clear();
  return out;
}

std::pair<std::string, std::string> ExpandPathTemplate(
    std::string_view path, const std::function<std::string(std::string_view)>& expand) {
  std::string folder;
  size_t pos = 0;
  for (size_t end = path.find_first_of("\\/"); end != std::string_view::npos;
       end = path.find_first_of("\\/", pos)) {
    const std::string_view part = path.substr(pos, end - pos);
    const std::string expanded = expand(part);
    folder += expanded == part ? CleanFileName(part) : FileNameInFolder(CleanFileName(expanded));
    folder += path[end];
    pos = end + 1;
  }
  return {folder, FileNameInFolder(CleanFileName(expand(path.substr(pos))))};
}

}  // namespace frame
