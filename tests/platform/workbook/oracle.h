// Helpers of the workbook tests: what the third-party reader (xlrd) sees in a file we wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace wbtest {

// xlrd's reading of a .xls file, one fact per line (see xlrd_dump.py); fails the test when xlrd fails.
inline std::string XlrdDump(const std::filesystem::path& file) {
  std::string out;
  const auto script = testsupport::SourceDir() / "tests/platform/workbook/xlrd_dump.py";
  const int rc = testsupport::RunProgram({testsupport::kSystemPython, script.string(), file.string()}, &out);
  if (rc != 0) return "xlrd failed with exit code " + std::to_string(rc) + ":\n" + out;
  return out;
}

// Runs a small python program with arguments; returns its output (or the failure).
inline std::string Python(const std::string& code, const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv = {testsupport::kSystemPython, "-c", code};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  const int rc = testsupport::RunProgram(argv, &out);
  if (rc != 0) return "python failed with exit code " + std::to_string(rc) + ":\n" + out;
  return out;
}

}  // namespace wbtest
