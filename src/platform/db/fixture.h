// Throw-away payroll databases for tests: a schema and a few rows in a temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace db {

// A free-table database (<temporary folder>/payroll.db) made from schema SQL text or from every
// *.sql file of a schema folder, then filled by rows SQL text; connected, removed on destruction.
class Fixture {
 public:
  static std::unique_ptr<Fixture> FromSql(std::string_view schema_sql, std::string_view rows_sql = {});
  static std::unique_ptr<Fixture> FromSchemaDir(const std::filesystem::path& schema_dir,
                                                std::string_view rows_sql = {});
  ~Fixture();
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file() const { return folder_ / "payroll.db"; }
  Connection& connection() { return connection_; }

 private:
  Fixture();
  void Finish(std::string_view rows_sql);

  std::filesystem::path folder_;
  Connection connection_;
};

// The whole text of a file (fixture SQL); raises Error naming the path when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);

}  // namespace db
