// Opening a table by name onto a keyset cursor.
#include "platform/db/table.h"

#include "platform/db/cached_cursor.h"
#include "platform/db/table_cursor.h"

namespace db {

// Normalises a table name whenever it is set and looks its definition up only when a cursor is
// made.
std::string StripTableExtension(std::string_view name) {
  std::string n = RightTrim(name);
  // The length must exceed 4, so "pay.adt" becomes "pay" but a bare ".ADT" stays whole.
  if (n.size() > 4 && EqualsNoCase(std::string_view(n).substr(n.size() - 4), ".ADT")) n.resize(n.size() - 4);
  return n;
}

Table::Table(Connection& connection, std::string_view name)
    : Dataset(connection), name_(StripTableExtension(name)) {}

// Closed here because virtual calls from the base destructor would no longer reach Table.
Table::~Table() { CloseIfOpen(); }

void Table::SetTableName(std::string_view name) {
  CloseIfOpen();
  name_ = StripTableExtension(name);
}

std::unique_ptr<detail::Cursor> Table::MakeCursor() {
  if (name_.empty()) throw Error("no table name given");
  if (cached_)
    return std::make_unique<detail::CachedTableCursor>(connection(), connection().GetTableInfo(name_));
  return std::make_unique<detail::TableCursor>(connection(), connection().GetTableInfo(name_));
}

}  // namespace db
