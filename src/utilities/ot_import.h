// The overtime workbook import: a column template maps sheet cells onto the entry rows of the batch
// entry's user, period and pay run. A checking pass lists every problem; only a clean check writes.
#pragma once

#include <functional>
#include <string>

#include "batchentry/entry_model.h"
#include "platform/db/connection.h"
#include "utilities/import_rules.h"

namespace utilities {

inline constexpr const char* kTemplateEmpty = "Template is empty!";
inline constexpr const char* kInvalidColumnNo = "Invalid ColumnNo!";
inline constexpr const char* kImportCompleted = "- Import Excel completed. -";
inline constexpr const char* kImportErrorLogTitle = "ERROR LOG";
// Said after every import that stopped or refused what it read.
inline constexpr const char* kNothingImported = "Nothing was imported.";
// Followed by the template's field code.
inline constexpr const char* kNotAnEntryColumn =
    "Template field is not an entry column the import may set : ";

// Followed by the template's field code: a column the entry table does not store.
inline constexpr const char* kColumnNotStored =
    "Template field not stored, the entry table has no such column; its values are dropped : ";

struct OtImportSettings {
  std::string template_name;  // "OT1", "OT2", "OT3", "CSV"
  std::string file;
  int start_row = 0;  // 0: line 1
  char cycle = 'E';
};

class OtImport {
 public:
  // Works on the entry model's tables (its rules run for every row written).
  OtImport(db::Connection& connection, batchentry::EntryModel& entry, OtImportSettings settings);

  // Called at the start of each line and with every status text ("Line : 12").
  std::function<void(const std::string& status)> OnStatus;
  // Called when a pass ends with a message for the user: "- Import Excel completed. -" and what was
  // stored, or after a failed check that nothing was imported.
  std::function<void(const std::string& message)> OnInform;

  // The whole import: the user's ERRORLOG rows cleared, the entry table's range lifted, the checking
  // pass and, when it found nothing, the writing pass in one transaction (all lines or none); the range
  // is set again on every path. An error that ends it is raised with "Nothing was imported." after it.
  // Answers whether rows were written.
  bool Run();
  // One pass; true when it ends without problem rows. The checking pass previews the problem list.
  bool ProcessData(bool checking);

 private:
  struct TemplateRow {
    std::string field_code;
    std::string column_no;
  };
  std::vector<TemplateRow> ReadTemplate();
  bool NotStored(const std::string& upper) const;
  void Status(const std::string& text);
  void WriteCell(const std::string& emp_no, const sys::Date& date, const std::string& field,
                 const std::string& text, const CellPlace& place);

  db::Connection& connection_;
  batchentry::EntryModel& entry_;
  OtImportSettings settings_;
  std::string status_;
};

}  // namespace utilities
