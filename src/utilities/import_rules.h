// What the import run does to a row of its target as it adds and stores it, chosen by the target's name.
#pragma once

#include <string>

#include "platform/db/column.h"
#include "platform/db/dataset.h"
#include "platform/workbook/workbook.h"
#include "utilities/import_context.h"

namespace utilities {

// A row was added to the target (AdsTable1's new-row hook).
void AdsTable1NewRecord(ImportContext& context, db::Dataset& target);
// A row of the target is about to be stored: the rules work on the pending row, which the caller stores
// after them; what they write elsewhere belongs to the caller's savepoint.
void AdsTable1BeforePost(ImportContext& context, db::Dataset& target);

// Largest magnitude an imported money or decimal value may have: the 12-place "999,999,999.99" the
// reports print.
inline constexpr double kImportNumberLimit = 999999999.99;
// Most hours (or counts) one day's entry row can hold.
inline constexpr double kDayEntryLimit = 24;

// A cell's text for a number column, in the plain decimal form the column stores ("5.6E-14" read as
// 0.0000 for money); other columns' text unchanged. A value that is not a number, does not fit the
// column, or for a day's entry (day_entry) is negative or above kDayEntryLimit raises db::Error
// naming the column and the value (cut to 60 characters); the caller adds the file and cell.
std::string ImportNumberText(const db::ColumnDef& column, const std::string& text, bool day_entry = false);
// Where a cell was read, for refusals: " File : F Row : N Cell : B2".
struct CellPlace {
  const std::string& file;
  int row;
  const std::string& cell;
};
// ImportNumberText for the target's field (a name the target lacks keeps its text), a refusal naming the
// cell's place.
std::string ImportCellNumber(const db::Dataset& target, const std::string& field, const std::string& text,
                             const CellPlace& place, bool day_entry = false);
// The workbook of an import; no name says that no file was chosen, other faults name the file.
workbook::Workbook OpenImportWorkbook(const std::string& file_name);
inline constexpr const char* kNoFileChosen = "No file was chosen: choose the workbook to import.";

}  // namespace utilities
