// Report data: typed values, the abstract data source a report reads, and an in-memory table source.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace report {

// Every report failure carries the text the user sees.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// null, text, number, money, date.
using Value = std::variant<std::monostate, std::string, double, sys::Currency, sys::Date>;

bool IsNull(const Value& v);

// A forward-only, restartable view of rows with named fields (names compared case-insensitively).
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  virtual const std::vector<std::string>& FieldNames() const = 0;
  virtual Value Get(size_t index) const = 0;
  // How many rows First leads to, once First has been called; -1 when the source cannot tell.
  virtual long RowCount() { return -1; }
  // The first field of that name, ignoring case.
  std::optional<size_t> FieldIndex(std::string_view name) const;
};

// Rows held in memory (tests, small listings).
class TableSource : public DataSource {
 public:
  TableSource(std::vector<std::string> fields, std::vector<std::vector<Value>> rows);
  void First() override { pos_ = 0; }
  void Next() override {
    if (pos_ < rows_.size()) ++pos_;
  }
  bool Eof() const override { return pos_ >= rows_.size(); }
  const std::vector<std::string>& FieldNames() const override { return fields_; }
  Value Get(size_t index) const override;
  long RowCount() override { return static_cast<long>(rows_.size()); }

 private:
  std::vector<std::string> fields_;
  std::vector<std::vector<Value>> rows_;
  size_t pos_ = 0;
};

// A copy of one row, which handlers read while its bands are generated.
class Row {
 public:
  Row() = default;
  static Row Capture(const DataSource& source);
  bool Empty() const { return names_.empty(); }
  bool Has(std::string_view field) const;
  // Throws ReportError naming the field when the data has no such field.
  const Value& Get(std::string_view field) const;

 private:
  std::vector<std::string> names_;
  std::vector<Value> values_;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace report
