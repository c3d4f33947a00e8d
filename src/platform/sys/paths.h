// Paths stored in settings and tables (often Windows paths) mapped to paths of this machine.
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <string_view>

namespace sys {

// Drive letter (upper case) to the folder that stands for that drive here.
using DriveMap = std::map<char, std::string>;

// The setting [PATH] DRIVES of VARDO.Ini: "C=/srv/payroll;H=/mnt/home" (letters in either case,
// entries separated by ';', blanks around them ignored). Malformed entries are skipped.
inline DriveMap ParseDriveMap(std::string_view setting) {
  DriveMap drives;
  size_t pos = 0;
  while (pos <= setting.size()) {
    size_t end = setting.find(';', pos);
    if (end == std::string_view::npos) end = setting.size();
    std::string_view entry = setting.substr(pos, end - pos);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.size() >= 3 && entry[1] == '=' && std::isalpha(static_cast<unsigned char>(entry[0]))) {
      std::string folder(entry.substr(2));
      while (!folder.empty() && folder.front() == ' ') folder.erase(folder.begin());
      drives[static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])))] = folder;
    }
    pos = end + 1;
  }
  return drives;
}

// The one mapping of a stored path: every backslash becomes '/'; a leading drive prefix "X:" is
// replaced by the folder mapped to X (one '/' kept between them), or dropped when X is not mapped
// ("C:\GL\a.txt" gives "/GL/a.txt"). Paths without a drive prefix are only given slashes.
inline std::string MapStoredPath(std::string_view stored, const DriveMap& drives) {
  std::string path(stored);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0]))) return path;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  std::string rest = path.substr(2);
  const auto it = drives.find(letter);
  if (it == drives.end()) return rest;
  std::string folder = it->second;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (rest.empty()) return folder;
  if (rest.front() != '/') rest.insert(rest.begin(), '/');
  return folder == "/" ? rest : folder + rest;
}

}  // namespace sys
