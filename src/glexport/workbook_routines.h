// Routines around the workbook model that the client workbook exports share: one current workbook.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/value.h"
#include "platform/workbook/workbook.h"

namespace glexport {

// Starts a new, empty current workbook (the previous one is discarded).
void NewWorkbook();
// Makes the given workbook current (a template read from a file).
void SetCurrentWorkbook(workbook::Workbook book);
// The current workbook; workbook::Error when there is none.
workbook::Workbook& CurrentWorkbook();
bool HasCurrentWorkbook();
// Adds a sheet for each name that is not blank after trimming; the last one added is current.
void AddSheets(const std::vector<std::string>& names);
// The current worksheet (the sheet last added or addressed by name).
workbook::Sheet& CurrentSheet();

// "AB12" gives "AB"; every character that is not a digit, in order.
std::string CellColumn(std::string_view cell);
// "AB12" gives 12; -1 when the text after the letters is not all digits.
int CellRow(std::string_view cell);

// Sets the value of the range first..last on the sheet whose name equals the trimmed sheet name
// (exact case), which becomes current. Texts stay texts, numbers and amounts numbers, dates dates.
// A sheet name that no sheet bears is a workbook::Error naming it.
void PutCell(std::string_view sheet, std::string_view first, std::string_view last, const db::Value& value);
// Writes the values one after the other from start: across (direction 0) or down (1). A value of six
// or more characters that begins with "@SKIP" moves on by the number after it and writes nothing
// (sys::ConvertError when that is no integer). last_cell receives the last cell written.
void PutRow(std::string_view sheet, std::string_view start, const std::vector<db::Value>& values,
            std::string& last_cell, int direction);
// Fill and font colours (Windows RGB) of a range of the sheet.
void FormatRange(std::string_view sheet, std::string_view first, std::string_view last, uint32_t fill,
                 uint32_t font);
// The first column from column on that no entry of skip names, repeating passes until none moves it.
std::string NextFreeColumn(std::string_view column, const std::vector<std::string>& skip);
// Writes every row of the query into the sheet from start_column/start_row, fields in order into the
// next free columns; info receives the column after the last written one and the query's row count.
void DumpQueryToSheet(db::Dataset& query, std::string_view sheet, std::string_view start_column,
                      std::vector<std::string>& info, std::string_view empty_text, std::string_view zero_text,
                      const std::vector<std::string>& skip, int row_numbers, int start_row);
// Saves the current workbook under the trimmed path in the numbered format; a blank path warns
// "File path cannot blank", saves nothing and gives false.
bool SaveWorkbook(std::string_view path, int format);
// Opens the trimmed path with the desktop's default application.
void OpenInExcel(std::string_view path);
// Discards the current workbook.
void FreeWorkbook();

}  // namespace glexport
