#include "platform/db/db_test_util.h"

#include "support/test_paths.h"

namespace dbtest {

std::unique_ptr<db::Fixture> MakeDb(std::string_view rows_sql) {
  return db::Fixture::FromSchemaDir(testsupport::SourceDir() / "tests/fixtures/db/schema", rows_sql);
}

std::string GlRows() { return db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/db/gl_rows.sql"); }

std::string Walk(db::Dataset& ds, std::string_view field) {
  std::string out;
  for (bool first = true; !ds.Eof(); ds.Next(), first = false) {
    if (!first) out += '|';
    out += ds.FieldByName(field).AsString();
  }
  return out;
}

std::string WalkBack(db::Dataset& ds, std::string_view field) {
  std::string out;
  for (ds.Last(); !ds.Bof(); ds.Prior()) out += ds.FieldByName(field).AsString();
  return out;
}

}  // namespace dbtest
