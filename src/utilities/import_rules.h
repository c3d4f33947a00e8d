// What the import run does to a row of its target as it adds and stores it, chosen by the target's name.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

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
// Whether the target (upper case) has a new-row or a before-store rule: without, a row is stored as filled.
bool HasRowRules(std::string_view target);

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
// A text longer than its text column's width, or holding a NUL byte, raises db::Error naming the
// column, its width and the value (cut to 60 characters): the store would cut it in silence.
void CheckImportText(const db::ColumnDef& column, const std::string& text);
// Where a cell was read, for refusals: " File : F Row : N Cell : B2".
struct CellPlace {
  const std::string& file;
  int row;
  const std::string& cell;
};
std::string PlaceText(const CellPlace& place);
// A refusal's log line: the error as it is when it names its cell already, else followed by the place
// and, when not empty, " Value : " and the value.
std::string RefusalText(const std::exception& error, const CellPlace& place, const std::string& value = {});
// A value in a refusal: cut to 60 characters ("..." behind), a NUL byte shown as "\0".
std::string ShownValue(const std::string& text);
// The cell's text for the target's field, checked as ImportNumberText and CheckImportText do (a name the
// target lacks keeps its text); a refusal names the cell's place.
std::string ImportCellValue(const db::Dataset& target, const std::string& field, const std::string& text,
                            const CellPlace& place, bool day_entry = false);
// The same for a column found before (nullptr: a name the target lacks).
std::string ImportCellValue(const db::ColumnDef* column, const std::string& text, const CellPlace& place,
                            bool day_entry = false);

// What one import did, for its end message. Every import says the same sentences.
struct ImportTally {
  int stored = 0;    // sheet rows stored
  int refused = 0;   // sheet rows refused
  int skipped = 0;   // sheet rows left out by the import's own rules (logged)
  int headings = 0;  // heading rows read and not imported
};
// "3 rows stored, none refused. 1 heading row not imported." or, after a refusal, "Nothing was imported:
// 1 row refused, 3 rows not stored with it.", followed by where_logged (where the log is).
std::string ImportOutcome(const ImportTally& tally, const std::string& where_logged);
// "1 row", "2 rows".
std::string Counted(int count, const std::string& noun);
// A list of names for one message: at most `shown` of them, then "and N more".
std::string ShortList(const std::vector<std::string>& names, size_t shown = 20);

// The workbook of an import; no name says that no file was chosen, other faults name the file.
workbook::Workbook OpenImportWorkbook(const std::string& file_name);
inline constexpr const char* kNoFileChosen = "No file was chosen: choose the workbook to import.";

}  // namespace utilities
