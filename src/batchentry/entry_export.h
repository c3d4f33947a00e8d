// The batch entry's export: the rows of an entry table in its current range into a workbook file.
#pragma once

#include <filesystem>
#include <string>

#include "platform/db/dataset.h"

namespace batchentry {

inline constexpr const char* kExportCompleted = "Export Excel completed!";
// Data rows a sheet takes under its header row; the rows past them go on to a further sheet.
inline constexpr int kRowsPerSheet = 65535;
// The classic button face (silver), as Windows RGB: the fill of the header row.
inline constexpr uint32_t kButtonFace = 0x00C0C0C0;

// Writes every row of dataset from its first (the range stays as set): sheets named after the table
// (the second "<name>_2" and so on), a header row of the field names filled in the button face, then
// the rows. The format follows the extension: .xls, .html/.htm (first sheet) or .rtf (first sheet);
// a path without one gets ".xls". The file is written under a temporary name and renamed when complete.
void ExportRows(db::Dataset& dataset, const std::string& table_name, std::filesystem::path path);

}  // namespace batchentry
