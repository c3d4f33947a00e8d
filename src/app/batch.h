// The GL run without windows: what the "GL" button does, with scripted windows and printed messages.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "frame/data_module.h"
#include "platform/sys/currency.h"

namespace app {

struct BatchOptions {
  std::filesystem::path Database;
  std::filesystem::path OutDir;  // reports and export files land here (made when missing)
  std::string Company;           // empty: the database's first company with a GL layout id
  frame::DataModuleOptions DataModule;
  std::ostream* Log = nullptr;  // every message box and its scripted answer; nullptr: stderr
};

struct BatchResult {
  std::string Company;
  std::string Period;
  sys::Currency TotalDebit;
  sys::Currency TotalCredit;
  std::vector<std::filesystem::path> Reports;  // PDF files of the journal reports
  std::vector<std::filesystem::path> Exports;  // files the export wrote
};

// Enters the GL module on the database the way the "GL" button does, picks the period's pay run,
// presses Preview and then Export. Reports go to PDF files, the export to its layout's file, both in
// OutDir. A run that shows an error, or a handler that is missing, raises std::runtime_error with
// its text.
BatchResult RunGlBatch(const BatchOptions& options);

}  // namespace app
