// Appending records with text assignments converted to the target columns' types.
#include "platform/odbc/table_record.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement.h"

namespace odbc {

// Collects values for one row of a table and inserts them through prepared statements. Set
// converts text by the column's type and SetValue stores it; both Post forms choose the columns
// and hand them to Insert, which binds, executes and clears the values. Assignments are keyed by
// pointers into columns_, which must therefore stay unchanged for the life of the record.
TableRecord::TableRecord(Connection& connection, std::string_view table)
    : connection_(connection), columns_(TableColumns::Read(connection, table)) {}

// Defined here because destroying the unique_ptr members needs the complete Statement, which the
// header only declares.
TableRecord::~TableRecord() = default;

void TableRecord::Set(std::string_view column, std::string_view text) {
  // The error of a bad value names the column as the caller wrote it, not as the driver folded it.
  ColumnInfo named = columns_.Get(column);
  named.name = std::string(column);
  // Conversion comes first, so a bad text leaves an earlier assignment in place.
  SetValue(column, ConvertText(named, text));
}

void TableRecord::SetValue(std::string_view column, const Value& value) {
  const ColumnInfo* info = &columns_.Get(column);
  for (auto& [c, v] : values_) {
    if (c == info) {
      v = value;
      return;
    }
  }
  values_.emplace_back(info, value);
}

bool TableRecord::IsAssigned(std::string_view column) const {
  const ColumnInfo* info = columns_.Find(column);
  for (const auto& [c, v] : values_)
    if (c == info) return true;
  return false;
}

Value TableRecord::Get(std::string_view column) const {
  const ColumnInfo* info = &columns_.Get(column);
  for (const auto& [c, v] : values_)
    if (c == info) return v;
  return Value();
}

void TableRecord::Post() {
  if (values_.empty()) throw Error("insert into " + columns_.table(), "no column is assigned");
  std::vector<const ColumnInfo*> list;
  for (const auto& [c, v] : values_) list.push_back(c);
  Insert(list);
}

void TableRecord::Post(const std::vector<std::string>& column_list) {
  std::vector<const ColumnInfo*> list;
  for (const auto& name : column_list) list.push_back(&columns_.Get(name));
  Insert(list);
}

void TableRecord::Insert(const std::vector<const ColumnInfo*>& list) {
  std::string names, markers;
  for (const ColumnInfo* c : list) {
    if (!names.empty()) {
      names += ", ";
      markers += ", ";
    }
    names += connection_.QuoteIdentifier(c->name);
    markers += '?';
  }
  // One prepared statement is kept per column list. The same columns in another order make another
  // key, as their markers stand in another order.
  auto& statement = inserts_[names];
  if (!statement) {
    statement = std::make_unique<Statement>(connection_);
    statement->Prepare("INSERT INTO " + columns_.table() + " (" + names + ") VALUES (" + markers + ")");
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // Starts as NULL for each column. It must be bound even when unassigned, since the statement
    // still holds the value of the previous row.
    Value value;
    for (const auto& [c, v] : values_)
      if (c == list[i]) value = v;
    statement->Bind(static_cast<int>(i + 1), value);
  }
  statement->Execute();
  // Reached only after a successful insert; when Execute throws, the values remain.
  values_.clear();
}

}  // namespace odbc
