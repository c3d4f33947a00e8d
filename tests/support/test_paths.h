// Where tests find the source tree's files and make scratch folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Root of the source tree (fixtures, schema, golden files).
std::filesystem::path SourceDir();

// A fresh empty folder under the system temp dir, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The Debian system python3, whose xlrd/openpyxl the format tests use as oracles.
inline constexpr const char* kSystemPython = "/usr/bin/python3";

// Runs a program with an argument vector (no shell); returns its exit code and fills out with stdout.
int RunProgram(const std::vector<std::string>& argv, std::string* out);

}  // namespace testsupport
