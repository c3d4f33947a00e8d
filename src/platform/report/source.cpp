// Report data sources.
#include "platform/report/source.h"

#include <cctype>

namespace report {

// Implements field lookup by name, the in-memory table and the row copy that handlers read. Names
// are compared through EqualsIgnoreCase in both DataSource and Row, so the two find the same
// field, the first match winning.
bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<size_t> DataSource::FieldIndex(std::string_view name) const {
  const auto& names = FieldNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (EqualsIgnoreCase(names[i], name)) return i;
  return std::nullopt;
}

TableSource::TableSource(std::vector<std::string> fields, std::vector<std::vector<Value>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {
  // Checked once here, so Get can index a row after testing only the field count.
  for (const auto& row : rows_)
    if (row.size() != fields_.size()) throw ReportError("table source row has the wrong number of fields");
}

Value TableSource::Get(size_t index) const {
  // Past the last row or field the result is null, not an error.
  if (Eof() || index >= fields_.size()) return {};
  return rows_[pos_][index];
}

// Copies names and values, so the row stays valid after the source moves on.
Row Row::Capture(const DataSource& source) {
  Row row;
  row.names_ = source.FieldNames();
  row.values_.reserve(row.names_.size());
  for (size_t i = 0; i < row.names_.size(); ++i) row.values_.push_back(source.Get(i));
  return row;
}

bool Row::Has(std::string_view field) const {
  for (const auto& n : names_)
    if (EqualsIgnoreCase(n, field)) return true;
  return false;
}

const Value& Row::Get(std::string_view field) const {
  // names_ and values_ run in parallel, as Capture fills them.
  for (size_t i = 0; i < names_.size(); ++i)
    if (EqualsIgnoreCase(names_[i], field)) return values_[i];
  throw ReportError("Field not found in report data: " + std::string(field));
}

}  // namespace report
