// GLPARA, the GL settings of each company as key/value rows: look-ups, seeded rows and the AUTO counter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glengine/core/run_state.h"
#include "payroll/param_values.h"
#include "platform/db/dataset.h"

namespace gldialog {

// A setting is the PARAMETER of the row (code, key) found exactly on the index CODE;KEY; a missing
// row means "not set". Readers go through glengine::FindParam; these add the two other readings.

// The row exists (PIVOTREP, FWLOPT, CSTREP count as set whatever their value).
bool ParamExists(db::Dataset& table, std::string_view code, std::string_view key);
// A flag: the row exists and its PARAMETER is exactly "YES".
bool ParamFlag(db::Dataset& table, std::string_view code, std::string_view key);

// A GLPARA value read as an integer (see payroll::ParamInteger).
using payroll::ParamInteger;

// A row the setup windows make sure exists.
struct SeedRow {
  int32_t id;
  const char* key;
  const char* desc;
};

// The control reclassification rows of company PLUV.
const std::vector<SeedRow>& PluvSeedRows();
// The workbook row markers of layout UROK (stored under the layout id).
const std::vector<SeedRow>& UrokSeedRows();

// Appends (code, ID, KEY, DESC) with an empty PARAMETER when no row (code, key) exists; true when it
// appended. The table's current index becomes CODE;KEY and any range is dropped.
bool SeedParameterRow(db::Dataset& table, std::string_view code, const SeedRow& row);

// The company's AUTO running number: read as an integer, raised by one and written back as text.
// The new number, or nullopt when the company has no AUTO row.
std::optional<int32_t> IncrementAutoNumber(db::Dataset& table, std::string_view code);

}  // namespace gldialog
