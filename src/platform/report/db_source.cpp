// Report pipeline over a payroll database dataset.
#include "platform/report/db_source.h"

#include "platform/db/dataset.h"

namespace report {

// Feeds a db::Dataset to a report row by row and converts a field only when Get asks for it. Each
// First reads the field names and money flags again into two parallel vectors, and Get applies one
// index to both, so they must be filled together. A dataset already active has its fields learned
// at construction; a closed one shows no names until First opens it.
DatasetSource::DatasetSource(db::Dataset& dataset, std::vector<std::string> money_fields)
    : dataset_(dataset), money_fields_(std::move(money_fields)) {
  if (dataset_.Active()) LearnFields();
}

void DatasetSource::LearnFields() {
  names_.clear();
  money_.clear();
  for (int i = 0; i < dataset_.FieldCount(); ++i) {
    const std::string& name = dataset_.FieldName(i);
    bool money = dataset_.FieldDef(i).kind == db::ColumnKind::kMoney;
    for (const auto& m : money_fields_) money = money || EqualsIgnoreCase(m, name);
    names_.push_back(name);
    money_.push_back(money);
  }
}

void DatasetSource::First() {
  if (!dataset_.Active()) dataset_.Open();
  LearnFields();
  dataset_.First();
}

void DatasetSource::Next() {
  if (!dataset_.Eof()) dataset_.Next();
}

long DatasetSource::RowCount() {
  return dataset_.Active() ? static_cast<long>(dataset_.RecordCount()) : -1;
}

bool DatasetSource::Eof() const { return !dataset_.Active() || dataset_.Eof(); }

Value DatasetSource::Get(size_t index) const {
  if (Eof() || index >= names_.size()) return {};
  const db::Value v = dataset_.Field(static_cast<int>(index));
  using T = db::Value::Type;
  switch (v.type()) {
    case T::kNull:
      return {};
    case T::kText:
      return v.AsString();
    case T::kInteger:
    case T::kFloat:
      // An integer 5 comes out as Currency when its field is flagged as money, otherwise as the
      // double 5.0.
      if (money_[index]) return v.AsCurrency();
      return v.AsFloat();
    case T::kCurrency:
      return v.AsCurrency();
    case T::kDate:
      return *v.AsDate();
    case T::kDateTime:
    case T::kBoolean:
      return v.AsString();
  }
  return {};
}

}  // namespace report
