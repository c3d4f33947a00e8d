// The export folder and the paths of export files named without a folder.
#include "frame/export_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

#include "frame/secrets.h"
#include "frame/strings.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/format.h"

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

std::string CompanyFolderName(std::string_view company) {
  return FileNameInFolder(CleanFileName(AllTrim(company)));
}

std::string ExportFolder(std::string_view setting, std::string_view company) {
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
  folder /= CompanyFolderName(company);
  try {
    sys::MakeFolders(folder);
  } catch (const sys::FileError&) {
    // Returned all the same: the write into it names the folder and the reason.
  }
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

// The stored path within folder after normalisation; a "..", or a name of dots, that climbs out is
// refused.
std::string InFolder(const std::string& folder, std::string_view relative, std::string_view stored) {
  if (relative.empty()) return folder;
  fs::path base = fs::path(folder).lexically_normal();
  if (base.filename().empty()) base = base.parent_path();  // "/a/b/" has an empty last part
  const fs::path path = (base / fs::path(relative)).lexically_normal();
  const fs::path inside = path.lexically_relative(base);
  if (inside.empty() || *inside.begin() == "..")
    throw UnsafePathError("The file name \"" + sys::CutForMessage(stored) + "\" leads out of the folder " + folder +
                          "; nothing was written.");
  std::string text = path.string();
  // A folder stays a folder: callers join a name to it.
  if (relative.back() == '/' && text.back() != '/') text += '/';
  return text;
}

}  // namespace

std::string ProgramFolder(std::string_view setting) {
  const std::string value = AllTrim(setting);
  fs::path folder;
  if (value == "~" || value.starts_with("~/")) {
    folder = HomeFolder() / value.substr(value.size() > 1 ? 2 : 1);
  } else if (!value.empty() && value.front() == '/') {
    folder = value;
  } else {
    folder = ExecutableDir() / value;
  }
  std::string text = folder.lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

bool SettingIsOn(std::string_view value) {
  const std::string text = AllTrim(value);
  for (const char* on : {"Y", "YES", "T", "TRUE", "1"}) {
    if (text.size() == std::char_traits<char>::length(on) &&
        std::equal(text.begin(), text.end(), on, [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == b;
        }))
      return true;
  }
  return false;
}

std::string ExportPath(std::string_view stored, std::string_view setting, std::string_view company,
                       const sys::DriveMap& drives) {
  const std::string trimmed = AllTrim(stored);
  if (trimmed.empty()) return trimmed;
  const std::string mapped = sys::MapStoredPath(trimmed, drives);
  // The folders of a drive this machine does not map are not here, and the file-system root is no place
  // for an export: the file goes into the export folder by its name.
  const size_t last = mapped.rfind('/');
  if (UnmappedDrive(trimmed, drives) || last == 0)
    return InFolder(ExportFolder(setting, company), mapped.substr(last + 1), trimmed);
  // A relative path would land wherever the program was started from.
  if (mapped.empty() || mapped.front() != '/')
    return InFolder(ExportFolder(setting, company), mapped, trimmed);
  // A path of this machine is the setting's own; a ".." in it may not climb above the folder it names.
  fs::path named;
  for (const fs::path& part : fs::path(mapped)) {
    if (part == "..")
      throw UnsafePathError("The file name \"" + sys::CutForMessage(trimmed) + "\" leads out of the folder " +
                            named.string() + "; nothing was written.");
    named /= part;
  }
  return mapped;
}

std::string FileNameInFolder(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '/' && c != '\\' && c != ':') out.push_back(c);
  // Names of dots alone lead out of the folder; a leading dot hides the file from the user's lists.
  out.erase(0, out.find_first_not_of('.'));
  return out;
}

std::pair<std::string, std::string> ExpandPathTemplate(
    std::string_view path, const std::function<std::string(std::string_view)>& expand) {
  const auto refused = [&path](const char* what) {
    return UnsafePathError(std::string("The ") + what + " made from \"" + sys::CutForMessage(path) +
                           "\" is empty; nothing was written.");
  };
  std::string folder;
  size_t pos = 0;
  for (size_t end = path.find_first_of("\\/"); end != std::string_view::npos;
       end = path.find_first_of("\\/", pos)) {
    const std::string_view part = path.substr(pos, end - pos);
    const std::string expanded = expand(part);
    if (expanded == part) {
      folder += CleanFileName(part);
    } else {
      // A folder emptied by its data would leave "/" behind: the root, or the folder above.
      const std::string name = FileNameInFolder(CleanFileName(expanded));
      if (name.empty()) throw refused("folder name");
      folder += name;
    }
    folder += path[end];
    pos = end + 1;
  }
  const std::string_view last = path.substr(pos);
  const std::string expanded = expand(last);
  std::string name = FileNameInFolder(CleanFileName(expanded));
  // A template without a name stays as it was written: the write says the name is blank.
  if (name.empty() && expanded != last) throw refused("file name");
  return {folder, name};
}

}  // namespace frame
