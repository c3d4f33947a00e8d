// A table of the payroll database opened by name, with a navigational cursor.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/dataset.h"

namespace db {

// Moves by index seeks (see Dataset); never loads the table. A trailing ".ADT" on the name is
// dropped, as the original names tables with or without it.
class Table : public Dataset {
 public:
  explicit Table(Connection& connection, std::string_view name = {});
  ~Table() override;

  // Closes the table when it is open.
  void SetTableName(std::string_view name);
  const std::string& TableName() const { return name_; }
  // Holds the table in memory, read again whenever it has changed: for small tables that are
  // sought far more often than written. Moves and writes behave as without. Takes effect on Open.
  void SetCached(bool cached) { cached_ = cached; }
  bool Cached() const { return cached_; }

 protected:
  std::unique_ptr<detail::Cursor> MakeCursor() override;
  std::string PasswordTable() const override { return name_; }

 private:
  std::string name_;
  bool cached_ = false;
};

// The table name without a trailing ".ADT" (any case).
std::string StripTableExtension(std::string_view name);

}  // namespace db
