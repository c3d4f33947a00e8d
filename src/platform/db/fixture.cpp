// Temporary databases for tests.
#include "platform/db/fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace db {

// mkdtemp replaces the XXXXXX inside pattern itself, so pattern names the real folder only after
// the call.
Fixture::Fixture() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gldb-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw Error("cannot create a temporary folder");
  folder_ = pattern;
}

// Disconnects first so that the database is no longer open when its folder goes; the error_code
// form keeps a failed removal from throwing out of the destructor.
Fixture::~Fixture() {
  connection_.Disconnect();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void Fixture::Finish(std::string_view rows_sql) {
  connection_.SetConnectPath(folder_.string());
  connection_.Connect();
  if (!rows_sql.empty()) connection_.ExecScript(rows_sql);
}

std::unique_ptr<Fixture> Fixture::FromSql(std::string_view schema_sql, std::string_view rows_sql) {
  std::unique_ptr<Fixture> f(new Fixture());
  auto schema_dir = f->folder_ / "schema";
  std::filesystem::create_directory(schema_dir);
  // The unnamed stream is closed at the end of this statement, so the text is on file before
  // CreateDatabase reads the folder.
  std::ofstream(schema_dir / "schema.sql", std::ios::binary) << schema_sql;
  CreateDatabase(f->file(), schema_dir);
  f->Finish(rows_sql);
  return f;
}

std::unique_ptr<Fixture> Fixture::FromSchemaDir(const std::filesystem::path& schema_dir,
                                                std::string_view rows_sql) {
  std::unique_ptr<Fixture> f(new Fixture());
  CreateDatabase(f->file(), schema_dir);
  f->Finish(rows_sql);
  return f;
}

// Binary mode keeps line endings as stored; an empty file gives an empty string.
std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot read " + path.string());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace db
