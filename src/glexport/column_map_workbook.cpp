// The column-map workbook of layout XXX: a table's columns chosen and titled in a group of the Excel
// column map, one sheet, beside the program.
#include <stdexcept>

#include "frame/export_folder.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"

namespace glexport {

namespace {

// The group's rows of its first table in the database's order: (table, column names, titles), in
// COLUMN_ORDER (ties in the database's order). No rows: an empty table name.
struct ColumnMap {
  std::string table;
  std::vector<std::string> columns;
  std::vector<std::string> titles;
};

ColumnMap ReadColumnMap(db::Connection& connection, const std::string& group) {
  ColumnMap map;
  db::Query rows(connection);
  rows.SetSql(
      "SELECT TABLE_NAME FROM COLUMN_TO_XLS_MAP_SETUP WHERE GROUP_CODE=:GROUP_CODE ORDER BY rowid LIMIT 1");
  rows.SetParam("GROUP_CODE", db::Value(group));
  rows.Open();
  if (rows.Eof()) return map;
  map.table = frame::AllTrim(rows.FieldByName("TABLE_NAME").AsString());
  rows.SetSql(
      "SELECT COLUMN_NAME, EXCEL_COLUMN_NAME FROM COLUMN_TO_XLS_MAP_SETUP "
      "WHERE GROUP_CODE=:GROUP_CODE AND TABLE_NAME=:TABLE_NAME ORDER BY COLUMN_ORDER, rowid");
  rows.SetParam("TABLE_NAME", db::Value(map.table));
  rows.Open();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    map.columns.push_back(frame::AllTrim(rows.FieldByName("COLUMN_NAME").AsString()));
    map.titles.push_back(frame::AllTrim(rows.FieldByName("EXCEL_COLUMN_NAME").AsString()));
  }
  return map;
}

}  // namespace

bool TFormGLexcel2::MapHeaderQuery(const std::string& group) {
  const ColumnMap map = ReadColumnMap(data_module_.AdsConnection1, group);
  if (map.table.empty() || map.titles.empty()) return false;
  // The titles as the one row of the table's first record: a table without rows gives no title row.
  std::string sql = "SELECT ";
  AdsQuerySupport.ClearParams();
  for (size_t i = 0; i < map.titles.size(); ++i) {
    const std::string name = "TITLE" + std::to_string(i);
    sql += (i > 0 ? ", :" : ":") + name + " AS " + name;
    AdsQuerySupport.SetParam(name, db::Value(map.titles[i]));
  }
  sql += " FROM " + frame::QuotedIdentifier(map.table) + " LIMIT 1";
  return frame::RunSQL(AdsQuerySupport, sql, 0);
}

void TFormGLexcel2::MapDataQuery(const std::string& group) {
  const ColumnMap map = ReadColumnMap(data_module_.AdsConnection1, group);
  std::string sql = "SELECT ";
  for (size_t i = 0; i < map.columns.size(); ++i)
    sql += (i > 0 ? ", " : "") + frame::QuotedIdentifier(map.columns[i]);
  sql += " FROM " + frame::QuotedIdentifier(map.table);
  AdsQuerySupport.ClearParams();
  // A rejected query has been shown by RunSQL; the dump writes what the query holds (nothing).
  if (!frame::RunSQL(AdsQuerySupport, sql, 0)) AdsQuerySupport.Close();
}

std::string TFormGLexcel2::GenerateExcelReport(const std::string& group, const std::string& sheet,
                                               const std::string& file_name) {
  if (!MapHeaderQuery(group)) throw std::runtime_error("Excel group mapping not found!");
  NewWorkbook();
  AddSheets({sheet});
  std::vector<std::string> info;
  DumpQueryToSheet(AdsQuerySupport, sheet, "A", info, "", "", {}, 0, 1);
  MapDataQuery(group);
  if (AdsQuerySupport.Active()) DumpQueryToSheet(AdsQuerySupport, sheet, "A", info, "", "", {}, 0, 2);
  AdsQuerySupport.Close();
  // The group names the file: it stays a name in the export folder whatever the group holds.
  const std::string path =
      frame::ExportFolder(data_module_.ExportFolderSetting, data_module_.ExportCompany()) +
      frame::FileNameInFolder(file_name);
  if (!MayReplace(path)) {
    FreeWorkbook();
    throw NothingSaved();
  }
  SaveWorkbook(path, 2);
  FreeWorkbook();
  OpenInExcel(path);
  return path;
}

}  // namespace glexport
