// The report pipeline over a payroll database dataset (a query or a table).
#pragma once

#include <string>
#include <vector>

#include "platform/report/source.h"

namespace db {
class Dataset;
}

namespace report {

// Reads the rows of a db::Dataset for a report. First opens the dataset when it is closed and moves to
// its first row, so the same source can be generated again (two-pass reports, a second print).
// Values keep their types: texts, numbers (integers and floats as double), MONEY columns as Currency,
// dates as Date, NULL as null. Timestamps and logicals become the text the dataset gives for them.
//
// Sums and other expressions have no declared type in SQLite; name them in money_fields to have
// them read as Currency (rounded to four decimals, as MONEY columns are), so group sums of a summary
// query stay exact.
class DatasetSource : public DataSource {
 public:
  explicit DatasetSource(db::Dataset& dataset, std::vector<std::string> money_fields = {});

  void First() override;
  void Next() override;
  bool Eof() const override;
  // The dataset's fields (calculated fields included) as of the last First.
  const std::vector<std::string>& FieldNames() const override { return names_; }
  Value Get(size_t index) const override;
  long RowCount() override;

 private:
  void LearnFields();
  db::Dataset& dataset_;
  std::vector<std::string> money_fields_;
  std::vector<std::string> names_;
  std::vector<bool> money_;
};

}  // namespace report
