// The import run: checks, then each sheet row positioned by its target's rule, filled through the column
// map and stored under a savepoint; the leave balance import beside it.
#include "utilities/import_run.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/strings.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"
#include "platform/workbook/workbook.h"
#include "utilities/employee_bank.h"
#include "utilities/import_rules.h"
#include "utilities/ot_import.h"
#include "utilities/schema_names.h"
#include "utilities/work_calendar.h"

namespace utilities {

namespace {

constexpr const char* kNotAColumn = "Template field is not a column of ";

// How a sheet row finds or makes its target row.
enum class Position {
  kFindOrSkip,  // find the key; not found: logged and skipped
  kEmpBank,
  kIrdx8a,
  kExrate,
  kGlcode,
  kPsMapCode,
  kCode,
  kCareer,
  kEmployee,  // by the mode
  kAllowance,
  kAppend,
};

struct TargetRule {
  std::string_view target;
  const char* index;  // fields of AdsTable1's index; "" none
  Position position;
  size_t first_assigned;  // the map row from which the field loop runs
};

// First match wins; any other target is appended to without an index.
constexpr TargetRule kTargets[] = {
    {"SETUP", "Empid", Position::kFindOrSkip, 0},
    {"INTPASS", "ID", Position::kFindOrSkip, 0},
    {"EMP_BNK", "EMP_CODE;BANK_CODE", Position::kEmpBank, 0},
    {"IRDX8A", "EMPCODE;YEAR;REC_ID", Position::kIrdx8a, 2},
    {"EXRATE", "CURR;PERIOD;EXCODE", Position::kExrate, 2},
    {"GLCODE", "GLCODE", Position::kGlcode, 0},
    {"PSMAPCODE", "CATEGORY;PSCODE", Position::kPsMapCode, 0},
    {"CODE", "CATEGORY;CODE", Position::kCode, 0},
    {"EMP_PROS", "EMP_CODE;PAY_EFFECTIVE_DATE;ID", Position::kCareer, 0},
    {"EMPLOYEE", "EMP_NO", Position::kEmployee, 1},
    {"EMPMISC", "EMP_NO", Position::kEmployee, 1},
    {"EMPLOYMT", "EMP_NO", Position::kEmployee, 1},
    {"PELUDRAN", "EMP_NO", Position::kEmployee, 1},
    {"ALLOWNCE", "ALLOW_CODE;YEAR", Position::kAllowance, 0},
    {"EMPLEAVE", "EMPCODE;LEAVE_CODE;START_DATE", Position::kAppend, 0},
    {"EMP_ALW", "EMP_NO;ALLOW_CODE;ID", Position::kAppend, 0},
};
constexpr TargetRule kAnyOtherTarget = {"", "", Position::kAppend, 0};

const TargetRule& RuleOf(std::string_view target) {
  for (const TargetRule& r : kTargets)
    if (r.target == target) return r;
  return kAnyOtherTarget;
}

// Categories that must hold a "NONE" code after every import.
constexpr std::string_view kNoneCategories[] = {"MED", "SUB", "SEC", "DIA", "CTY", "MST", "RES",
                                                "GR1", "MAJ", "DEG", "ED",  "EDU", "COU", "SPO"};

struct MapRow {
  std::string seq_no;
  std::string field_code;  // as written
  std::string column;
  std::string map_column;
  std::string map_code;
  std::string code;  // field_code in upper case, asked of every cell
  int col = -1;      // the sheet column of `column`, parsed once; -1: each cell's address is parsed
  bool Dummy() const { return code == "DUMMY"; }
};

// The sheet column of a map row's column letters, or -1 when they are not letters alone (their cells'
// addresses are then parsed as before, with their refusals).
int SheetColumn(const std::string& letters) {
  if (letters.empty() ||
      !std::all_of(letters.begin(), letters.end(), [](unsigned char ch) { return std::isalpha(ch) != 0; }))
    return -1;
  try {
    return workbook::ParseCellRef(letters + "1").col;
  } catch (const workbook::Error&) {
    return -1;
  }
}

using NewRow = std::initializer_list<std::pair<const char*, db::Value>>;

// Edits the row of the key, or appends one with the given fields.
void EditOrAppend(db::Dataset& t, const std::vector<db::Value>& seek, NewRow new_row) {
  if (t.FindKey(seek)) {
    t.Edit();
    return;
  }
  t.Append();
  for (const auto& [field, value] : new_row) t.SetField(field, value);
}

// The refusals of one run: each is a log line naming its file, row and cell; the first is repeated in
// the end message.
class Refusals {
 public:
  explicit Refusals(ImportContext& c) : c_(c) {}
  // A refusal that names no cell of its own (the row's store failed) names the row's key cell.
  void Add(const std::exception& e, const CellPlace& key, const std::string& key_value) {
    const std::string line = RefusalText(e, key, key_value);
    c_.Log(line);
    if (first_.empty()) first_ = line;
  }
  // Where the run's log is, for its end message.
  std::string WhereLogged() const {
    if (c_.LogLines.empty()) return "Nothing was logged.";
    const std::string lines = "The log window lists " + Counted(static_cast<int>(c_.LogLines.size()), "line");
    return first_.empty() ? lines + "." : lines + "; the first refusal: " + first_;
  }

 private:
  ImportContext& c_;
  std::string first_;
};

// The rows of a target without row rules, stored by one INSERT prepared once instead of the dataset's
// append and post. It stores what they store: every column bound, the unset ones with the new row's
// values, the set ones converted as a dataset converts them, and the same statement text, so a refused
// store says the same. Not for a table with a rowid column, whose statement depends on the row.
class PreparedAppend {
 public:
  static bool Serves(db::Connection& connection, const std::string& table) {
    const std::shared_ptr<const db::TableInfo> info = connection.GetTableInfo(table);
    return std::none_of(info->columns.begin(), info->columns.end(),
                        [](const db::ColumnDef& c) { return c.kind == db::ColumnKind::kAutoInc; });
  }

  PreparedAppend(db::Connection& connection, const std::string& table)
      : connection_(connection), info_(connection.GetTableInfo(table)) {
    std::string columns, values;
    for (size_t i = 0; i < info_->columns.size(); ++i) {
      columns += (i ? "," : "") + db::QuoteName(info_->columns[i].name);
      values += (i ? ",?" : "?") + std::to_string(i + 1);
      new_row_.push_back(db::NewRowValue(info_->columns[i]));
    }
    sql_ = "INSERT INTO " + db::QuoteName(info_->name) + " (" + columns + ") VALUES (" + values + ")";
    row_ = new_row_;
  }

  int Column(const std::string& name) const { return info_->Find(name); }
  // Raises as the dataset's SetField does when the value cannot go into the column.
  void Set(int column, const db::Value& value) {
    const size_t i = static_cast<size_t>(column);
    row_[i] = db::ToStored(value, info_->columns[i], connection_.GetDateFormat());
    set_.push_back(i);
  }
  // Stores the row set since the last store, or drops it when the store fails.
  void Store() {
    struct Reset {
      PreparedAppend& a;
      ~Reset() { a.Drop(); }
    } reset{*this};
    connection_.BeforeWrite(info_->name);
    // The connection's cache holds it: the statement is the dataset's own.
    sqlite3_stmt* stmt = connection_.CachedStatement(sql_);
    db::detail::StatementUse use(stmt);
    // Texts are bound without a copy: row_ is left alone until `use` has cleared the bindings.
    for (size_t i = 0; i < row_.size(); ++i) db::detail::BindKept(stmt, static_cast<int>(i) + 1, row_[i]);
    db::detail::Step(stmt);
  }
  void Drop() {
    for (size_t i : set_) row_[i] = new_row_[i];
    set_.clear();
  }

 private:
  db::Connection& connection_;
  std::shared_ptr<const db::TableInfo> info_;
  std::string sql_;
  std::vector<db::Stored> new_row_, row_;
  std::vector<size_t> set_;  // the columns of row_ set since the last store
};

void ReportMissingWeeklySetup(ImportContext& c) {
  const std::vector<std::string>& missing = c.WeeklySetupMissing;
  if (missing.empty()) return;
  c.Log(std::string(kWeeklySetupMissing) + " Employees : " + ShortList(missing, missing.size()));
  ui::Messages().Inform("Information",
                        std::string(kWeeklySetupMissing) + "\nEmployees : " + ShortList(missing));
}

class ColumnMapRun {
 public:
  ColumnMapRun(ImportContext& context, const ImportRunHooks& hooks, std::string table)
      : c_(context),
        hooks_(hooks),
        table_(std::move(table)),
        target_(db::ToUpper(table_)),
        rule_(RuleOf(target_)),
        date_picture_(db::DatePicture(context.connection().GetDateFormat())) {}

  ImportSummary Run();

 private:
  // Stores the current sheet row; false when the target's rule skips it. Raises on a refusal.
  bool StoreRow();
  CellPlace KeyPlace() const { return {c_.FileName, c_.RowNumber, key_cell_}; }
  std::vector<MapRow> ReadMap();
  // The cell's text (the context's CellValue, until the next cell is read).
  const std::string& Cell(const std::string& column);
  const std::string& Cell(const MapRow& m);
  std::string MapCell(size_t map_row) { return map_row < map_.size() ? Cell(map_[map_row]) : std::string(); }
  // The context's CellAddress: the column letters and the row number.
  void SetAddress(const std::string& column);
  // The key cell, read already for the row, as the current cell.
  const std::string& KeyCell();
  void OpenDatasets();
  bool Position();
  bool PositionEmployee(const std::string& key);
  void FieldLoop();
  // The target's column of a map row, found once a run (nullptr: none).
  const db::ColumnDef* TargetColumn(size_t map_row) const {
    const int index = target_fields_[map_row];
    return index < 0 ? nullptr : &c_.AdsTable1.FieldDef(index);
  }
  // The cell of a map row as its target column takes it (ImportCellValue), or its refusal; typed is set
  // to what is stored in place of the text when the text need not be read back (a date cell of a date
  // column, a whole number of a whole-number column).
  std::string CheckedCell(size_t map_row, std::optional<db::Value>& typed);
  // Puts a cell's value into its column of the row being stored.
  void Put(size_t map_row, const db::Value& value);
  // The prepared insert, when the target is appended to without row rules.
  void PrepareAppend();
  void WriteMapValues();
  void EnsureNoneCodes();
  void FindOrAppendCode(const std::string& category, const std::string& code);

  ImportContext& c_;
  const ImportRunHooks& hooks_;
  const std::string table_;   // the schema's spelling
  const std::string target_;  // upper case, for the rules
  const TargetRule& rule_;
  const std::string date_picture_;
  std::string category_;
  std::string key_cell_;
  std::string row_digits_;  // the row number's text, made once a row
  int row_digits_of_ = -1;
  std::vector<MapRow> map_;
  // What the field loop puts in the column map's VALUE (and MAPDESC) by map row, for the row being stored
  // and for the last row stored. The map shows the last stored row's; it is written once, when the run
  // keeps its rows, not once per cell.
  struct MapValues {
    std::string value;
    std::optional<std::string> description;
  };
  std::vector<std::optional<MapValues>> row_values_, stored_values_;
  const workbook::Sheet* sheet_ = nullptr;
  std::vector<int> target_fields_;  // by map row: the field of AdsTable1, -1 none
  std::optional<PreparedAppend> append_;
  std::vector<int> append_columns_;  // by map row: the column of the prepared insert
  // A row's one write is its insert: a refused statement leaves nothing, so the row needs no savepoint.
  bool insert_only_ = false;
};

std::vector<MapRow> ColumnMapRun::ReadMap() {
  db::Query rows(c_.connection());
  rows.Add("SELECT * FROM EXCELTEMPLATE");
  rows.Add("WHERE TABLENAME=:TEMPLATE");
  rows.Add("ORDER BY TABLENAME,SEQ_NO");
  rows.SetParam("TEMPLATE", table_);
  rows.Open();
  std::vector<MapRow> out;
  for (; !rows.Eof(); rows.Next()) {
    std::string field_code = frame::AllTrim(rows.FieldByName("FIELD_CODE").AsString());
    std::string code = db::ToUpper(field_code);
    out.push_back({rows.FieldByName("SEQ_NO").AsString(), std::move(field_code),
                   frame::AllTrim(rows.FieldByName("COLUMN_NO").AsString()),
                   frame::AllTrim(rows.FieldByName("MAP_COLUMN_NO").AsString()),
                   frame::AllTrim(rows.FieldByName("MAPCODE").AsString()), std::move(code)});
  }
  if (out.empty()) throw db::Error(kTemplateEmpty);
  // The field loop names target columns by these codes: each must be a column of the target.
  for (size_t i = rule_.first_assigned; i < out.size(); ++i) {
    if (out[i].Dummy()) continue;
    if (!IsSchemaColumn(c_.connection(), table_, out[i].field_code))
      throw db::Error(kNotAColumn + table_ + " : " + out[i].field_code + " (SEQ_NO " + out[i].seq_no + ")");
  }
  return out;
}

void ColumnMapRun::SetAddress(const std::string& column) {
  if (row_digits_of_ != c_.RowNumber) {
    char digits[16];
    row_digits_.assign(digits, std::to_chars(digits, digits + sizeof digits, c_.RowNumber).ptr);
    row_digits_of_ = c_.RowNumber;
  }
  c_.CellAddress.assign(column).append(row_digits_);
}

const std::string& ColumnMapRun::Cell(const std::string& column) {
  SetAddress(column);
  c_.CellValue = sheet_->Text(c_.CellAddress, date_picture_);
  return c_.CellValue;
}

const std::string& ColumnMapRun::KeyCell() {
  c_.CellAddress = key_cell_;
  c_.CellValue = c_.KeyValue;
  return c_.CellValue;
}

const std::string& ColumnMapRun::Cell(const MapRow& m) {
  if (m.col < 0 || c_.RowNumber > workbook::kMaxRows) return Cell(m.column);
  SetAddress(m.column);
  c_.CellValue = sheet_->Text(c_.RowNumber - 1, m.col, date_picture_);
  return c_.CellValue;
}

void ColumnMapRun::OpenDatasets() {
  if (!c_.wwTableEmpBank.Active()) c_.wwTableEmpBank.Open();
  for (db::Dataset* d :
       std::initializer_list<db::Dataset*>{&c_.AdsTableBank, &c_.AdsTableTRNNO, &c_.AdsTablecode}) {
    d->Close();
    d->Open();
  }
  c_.wwTableTEMPLATE.Close();
  c_.wwTableTEMPLATE.SetParam("TEMPLATE", table_);
  c_.wwTableTEMPLATE.Open();
  c_.AdsTable2.Close();
  c_.AdsTable1.Close();
  c_.AdsTable1.SetTableName(table_);
  c_.AdsTable1.SetIndexFields(rule_.index);
  // The context owns the table, so the hook never outlives what it refers to.
  c_.AdsTable1.SetOnNewRecord([&context = c_](db::Dataset& d) { AdsTable1NewRecord(context, d); });
  c_.AdsTable1.Open();
  for (db::Dataset* d : std::initializer_list<db::Dataset*>{&c_.AdsTableCareer, &c_.AdsTableEMPLOYMT,
                                                            &c_.AdsTableMISC, &c_.AdsTableEmp}) {
    d->Close();
    d->Open();
  }
}

bool ColumnMapRun::PositionEmployee(const std::string& key) {
  db::Table& t = c_.AdsTable1;
  const bool found = c_.Mode != 0 && t.FindKey({key});
  switch (c_.Mode) {
    case 1:
      if (found) break;
      c_.Log("Unable to locate Employee : " + key + " skipped !");
      return false;
    case 2:
      if (found) break;
      t.Append();
      t.SetField("EMP_NO", key);
      return true;
    case 3:
      if (found) {
        c_.Log("located Employee : " + key + " skipped !");
        return false;
      }
      t.Append();
      // Marks the employee for a later career import; only the employee table keeps it.
      if (t.HasField("AGE")) t.SetField("AGE", "999");
      return true;
    default:
      t.Append();
      t.SetField("EMP_NO", key);
      return true;
  }
  t.Edit();
  return true;
}

bool ColumnMapRun::Position() {
  db::Table& t = c_.AdsTable1;
  const std::string& key = c_.KeyValue;
  const auto edit_or_append = [&t](const std::vector<db::Value>& seek, NewRow new_row) {
    EditOrAppend(t, seek, new_row);
  };
  switch (rule_.position) {
    case Position::kFindOrSkip:
      if (t.FindKey({key})) {
        t.Edit();
        return true;
      }
      c_.Log("Unable to locate Employee : " + key + " skipped !");
      return false;
    case Position::kEmpBank:
      edit_or_append({key, key}, {{"EMP_CODE", key}, {"BANK_CODE", key}});
      return true;
    case Position::kIrdx8a:
      c_.PeriodText = MapCell(1);
      edit_or_append({key, c_.PeriodText, "O"}, {{"EMPCODE", key}, {"YEAR", c_.PeriodText}, {"REC_ID", "O"}});
      return true;
    case Position::kExrate: {
      if (!c_.AdsTablecode.FindKey({"CUR", key})) {
        c_.AdsTablecode.Append();
        c_.AdsTablecode.SetField("CATEGORY", "CUR");
        c_.AdsTablecode.SetField("CODE", key);
        c_.AdsTablecode.SetField("DESC", key);
        c_.AdsTablecode.Post();
      }
      const std::string text = MapCell(1);
      const std::optional<sys::Date> date = db::ParseDate(text, c_.connection().GetDateFormat());
      if (!date)
        throw db::Error("'" + ShownValue(text) + "' is not a valid date (" + c_.CellAddress + ")" +
                        PlaceText({c_.FileName, c_.RowNumber, c_.CellAddress}));
      c_.PeriodText = sys::FormatDateTime("yyyymm", *date);
      c_.ExchangeCode = MapCell(2);
      edit_or_append({key, c_.PeriodText, c_.ExchangeCode},
                     {{"CURR", key}, {"PERIOD", c_.PeriodText}, {"EXCODE", c_.ExchangeCode}});
      return true;
    }
    case Position::kGlcode:
      edit_or_append({key}, {{"GLCODE", key}, {"GLTYPE", "P"}});
      return true;
    case Position::kPsMapCode:
      edit_or_append({category_, key}, {});
      return true;
    case Position::kCode:
      edit_or_append({category_, key}, {{"CODE", key}, {"CATEGORY", category_}});
      return true;
    case Position::kCareer:
      if (c_.Mode != 0) {
        if (!c_.AdsTableEmp.FindKey({key})) return false;
        if (c_.AdsTableEmp.FieldByName("AGE").AsInteger() != 999) {
          c_.Log("Unable to locate Employee : " + key + " skipped !");
          return false;
        }
      }
      t.Append();
      return true;
    case Position::kEmployee:
      return PositionEmployee(key);
    case Position::kAllowance:
      // Found on the code alone: the first row of that allowance, whatever its year.
      edit_or_append({key}, {{"IS_VOL", "F"},
                             {"IS_SOCSO", "F"},
                             {"IS_OT", "F"},
                             {"IS_NSP", "F"},
                             {"IS_NPL", "F"},
                             {"IS_GRP", "F"},
                             {"YEAR", std::to_string(c_.CallerParams.Year)}});
      return true;
    case Position::kAppend:
      t.Append();
      return true;
  }
  return false;
}

void ColumnMapRun::FindOrAppendCode(const std::string& category, const std::string& code) {
  EditOrAppend(c_.AdsTablecode, {category, code}, {{"CATEGORY", category}, {"CODE", code}});
}

void ColumnMapRun::FieldLoop() {
  row_values_.resize(map_.size());
  for (size_t i = 0; i < map_.size(); ++i) {
    const MapRow& m = map_[i];
    if (i < rule_.first_assigned || m.Dummy()) continue;
    std::optional<db::Value> typed;
    const std::string value = CheckedCell(i, typed);
    std::optional<MapValues>& shown = row_values_[i];
    if (!shown) shown.emplace();
    shown->value = value;
    shown->description.reset();
    if (!m.map_column.empty()) {
      // The cell's value is a code of the map's category as well, and the next cell its description.
      ImportCellValue(c_.AdsTablecode, "CODE", value, {c_.FileName, c_.RowNumber, c_.CellAddress});
      const std::string description = Cell(m.map_column);
      ImportCellValue(c_.AdsTablecode, "DESC", description, {c_.FileName, c_.RowNumber, c_.CellAddress});
      shown->description = description;
      FindOrAppendCode(m.map_code, value);
      c_.AdsTablecode.SetField("DESC", description);
      c_.AdsTablecode.Post();
    }
    const std::string& code = m.code;
    if (code == "BANK_AC_NO") c_.BankColumns = true;
    if (value.empty()) continue;
    // Only the row rules ask which columns a row set.
    if (!append_) c_.AssignedColumns.insert(code);
    if (code == "CLAIM_APPROVED")
      Put(i, value == "Y" ? "True" : "False");
    else if (typed)
      Put(i, *typed);
    else
      Put(i, value);
  }
}

std::string ColumnMapRun::CheckedCell(size_t map_row, std::optional<db::Value>& typed) {
  const MapRow& m = map_[map_row];
  const db::ColumnDef* column = TargetColumn(map_row);
  const bool whole = column != nullptr && column->kind == db::ColumnKind::kInteger;
  const bool dated = column != nullptr && column->kind == db::ColumnKind::kDate;
  if ((whole || dated) && c_.RowNumber <= workbook::kMaxRows) {
    SetAddress(m.column);
    const workbook::CellRef at =
        m.col < 0 ? workbook::ParseCellRef(c_.CellAddress) : workbook::CellRef{c_.RowNumber - 1, m.col};
    const workbook::Cell* cell = sheet_->Find(at.row, at.col);
    if (cell != nullptr && !cell->no_result && cell->value.IsNumber()) {
      const double number = cell->value.number();
      const bool date_cell = sheet_->IsDate(at.row, at.col);
      // A whole number for a whole-number column: its digits, which its text would be and read back as,
      // without making and reading the text; stored as the number its digits read as.
      if (whole && !date_cell && number == std::floor(number) && std::fabs(number) <= kImportNumberLimit) {
        const auto integer = static_cast<int64_t>(number);
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, integer).ptr;
        c_.CellValue.assign(digits, end);
        typed = integer;
        return c_.CellValue;
      }
      // A date cell for a date column, within the dates Sheet::Text writes as dates: its text as ever (the
      // map shows it), and the date the text reads back as under every date format, stored without
      // reading the text again.
      if (dated && date_cell && number >= 1 && number < 2958466) {
        typed = sys::Date::FromSerial(static_cast<int32_t>(std::floor(number)));
        c_.CellValue = sheet_->Text(at.row, at.col, date_picture_);
        return ImportCellValue(column, c_.CellValue, {c_.FileName, c_.RowNumber, c_.CellAddress});
      }
    }
  }
  // Anything else goes the text's way.
  return ImportCellValue(column, map_row == 0 ? KeyCell() : Cell(m), {c_.FileName, c_.RowNumber, c_.CellAddress});
}

void ColumnMapRun::Put(size_t map_row, const db::Value& value) {
  if (append_)
    append_->Set(append_columns_[map_row], value);
  else
    c_.AdsTable1.SetField(map_[map_row].field_code, value);
}

void ColumnMapRun::PrepareAppend() {
  if (rule_.position != Position::kAppend || HasRowRules(target_) ||
      !PreparedAppend::Serves(c_.connection(), table_))
    return;
  PreparedAppend append(c_.connection(), table_);
  std::vector<int> columns(map_.size(), -1);
  bool codes = false;
  for (size_t i = rule_.first_assigned; i < map_.size(); ++i) {
    if (map_[i].Dummy()) continue;
    columns[i] = append.Column(map_[i].field_code);
    if (columns[i] < 0) return;  // the dataset says what is wrong
    codes = codes || !map_[i].map_column.empty();
  }
  append_.emplace(std::move(append));
  append_columns_ = std::move(columns);
  insert_only_ = !codes;
}

void ColumnMapRun::WriteMapValues() {
  db::Query& map = c_.wwTableTEMPLATE;
  size_t i = 0;
  for (map.First(); !map.Eof() && i < stored_values_.size(); map.Next(), ++i) {
    const std::optional<MapValues>& shown = stored_values_[i];
    if (!shown) continue;
    map.Edit();
    map.SetField("VALUE", shown->value);
    if (shown->description) map.SetField("MAPDESC", *shown->description);
    map.Post();
  }
}

void ColumnMapRun::EnsureNoneCodes() {
  for (std::string_view category : kNoneCategories) {
    FindOrAppendCode(std::string(category), "NONE");
    c_.AdsTablecode.SetField("DESC", "NONE");
    c_.AdsTablecode.Post();
  }
}

bool ColumnMapRun::StoreRow() {
  // The key finds rows on its first width characters: a longer one would edit another row.
  ImportCellValue(TargetColumn(0), c_.KeyValue, KeyPlace());
  if (append_) {
    FieldLoop();
    append_->Store();
    return true;
  }
  if (!Position()) return false;
  FieldLoop();
  AdsTable1BeforePost(c_, c_.AdsTable1);
  c_.AdsTable1.Post();
  if (target_ == "EMPLOYEE" && c_.BankColumns) UpdateEmployeeBank(c_);
  if (target_ == "MEDICAL") {
    ++c_.ClaimRowCount;
    c_.ClaimTotal += c_.AdsTable1.FieldByName("CLAIM_AMOUNT").AsCurrency();
  }
  return true;
}

ImportSummary ColumnMapRun::Run() {
  category_ = frame::AllTrim(c_.BatchText);
  if (target_ == "MEDICAL" && category_.empty()) throw db::Error(kInvalidBlankBatch);
  if ((target_ == "CODE" || target_ == "PSMAPCODE") && category_.empty()) throw db::Error(kInvalidCategory);

  // One transaction: a run that stops or refuses a row leaves the tables as they were, the batch or
  // category it replaces included. Everything is checked before the first delete.
  db::Transaction transaction(c_.connection());
  map_ = ReadMap();
  for (MapRow& m : map_) m.col = SheetColumn(m.column);
  const workbook::Workbook book = OpenImportWorkbook(c_.FileName);
  sheet_ = &book.sheet(0);
  if (target_ == "MEDICAL" || target_ == "PSMAPCODE") {
    db::Query& del = c_.AdsQuery1;
    del.Close();
    del.SetSql(target_ == "MEDICAL" ? "DELETE FROM MEDICAL WHERE BATCH=:BATCH"
                                    : "DELETE FROM PSMAPCODE WHERE CATEGORY=:BATCH");
    del.SetParam("BATCH", category_);
    del.ExecSQL();
  }
  OpenDatasets();
  for (const MapRow& m : map_) target_fields_.push_back(c_.AdsTable1.FieldIndex(m.field_code));
  PrepareAppend();
  PendingRowGuard pending_target(c_.AdsTable1);
  PendingRowGuard pending_map(c_.wwTableTEMPLATE);
  PendingRowGuard pending_code(c_.AdsTablecode);
  c_.BankColumns = false;
  c_.WeeklySetupMissing.clear();
  c_.RowNumber = 1;
  ImportTally tally;
  tally.headings = 1;
  Refusals refusals(c_);
  int rows_read = 0;
  for (;;) {
    ++c_.RowNumber;
    c_.KeyValue = Cell(map_[0]);
    key_cell_ = c_.CellAddress;
    if (c_.KeyValue.empty()) break;
    ++rows_read;
    if (hooks_.Step) hooks_.Step();
    std::optional<db::Savepoint> row;
    if (!insert_only_) row.emplace(c_.connection());
    c_.AssignedColumns.clear();
    const size_t missing_before = c_.WeeklySetupMissing.size();
    try {
      if (!StoreRow()) {
        ++tally.skipped;
        continue;
      }
    } catch (const std::exception& e) {
      // The row is undone with whatever its rules wrote; the rows after it are still checked, so that
      // the log lists every refusal of the file, and nothing is kept.
      pending_target.Drop();
      pending_map.Drop();
      pending_code.Drop();
      if (append_) append_->Drop();
      c_.WeeklySetupMissing.resize(missing_before);
      ++tally.refused;
      refusals.Add(e, KeyPlace(), c_.KeyValue);
      continue;
    }
    if (row) row->Commit();
    stored_values_.swap(row_values_);
    ++tally.stored;
  }
  if (tally.refused == 0) {
    WriteMapValues();
    EnsureNoneCodes();
    transaction.Commit();
    ReportMissingWeeklySetup(c_);
  }
  const std::string count = target_ == "MEDICAL"
                                ? kTotalRecordCount + std::to_string(c_.ClaimRowCount) + kTotalClaim +
                                      sys::FormatFloat("0.00", c_.ClaimTotal.ToDouble())
                                : kTotalRecordCount + std::to_string(rows_read);
  return {count + "\n" + ImportOutcome(tally, refusals.WhereLogged()), tally.refused > 0};
}

// A blank cell counts as "0".
std::string ZeroIfBlank(const std::string& text) { return frame::AllTrim(text).empty() ? "0" : text; }

void StoreLeaveBalance(ImportContext& c, db::Table& balances, const std::vector<std::string>& cells) {
  const std::string year = std::to_string(c.CallerParams.Year);
  const std::string period = std::to_string(c.CallerParams.Period);
  const std::string month = period.size() >= 6 ? period.substr(4, 2) : std::string();
  const std::string& employee = cells[0];
  const std::string& leave = cells[1];
  db::Table& ent = c.AdsTableENT;
  PendingRowGuard pending_ent(ent);
  PendingRowGuard pending_balance(balances);
  EditOrAppend(ent, {employee, year, leave},
               {{"EMPCODE", employee}, {"LEAVE_CODE", leave}, {"FIN_PERIOD", year}});
  ent.SetField("BF", cells[2]);
  ent.Post();

  const sys::Currency previous = PreviousMonthTaken(c, balances, employee, leave);
  EditOrAppend(
      balances, {year, employee, leave, year, month},
      {{"EMPCODE", employee}, {"LEAVE_CODE", leave}, {"FIN_PERIOD", year}, {"YEAR", year}, {"MONTH", month}});
  balances.SetField("TXENTITLE", cells[3]);
  balances.SetField("TXTOTAL", cells[4]);
  balances.SetField("TXTAKE", cells[5]);
  balances.SetField("TXBALANCE", cells[6]);
  balances.SetField("TXBF", cells[2]);
  balances.SetField("TXTAKE", balances.FieldByName("TXTAKE").AsCurrency() + previous);
  balances.Post();
}

}  // namespace

std::string ResolveTarget(db::Connection& connection, const std::string& typed) {
  const std::string table = SchemaTableName(connection, frame::AllTrim(typed));
  if (table.empty()) throw db::Error(kNotATable + typed);
  return table;
}

ImportSummary RunImport(ImportContext& context, const ImportRunHooks& hooks) {
  context.ClaimRowCount = 0;
  context.ClaimTotal = {};
  context.ClearLog();
  const std::string typed = frame::AllTrim(context.Target);
  if (db::ToUpper(typed) == kLeaveBalanceTarget) {
    const workbook::Workbook book = OpenImportWorkbook(context.FileName);
    return ImportLeaveBalances(context, book, hooks);
  }
  ColumnMapRun run(context, hooks, ResolveTarget(context.connection(), typed));
  return run.Run();
}

void UpdateEmployeeBank(ImportContext& c) {
  const db::Table& employee = c.AdsTable1;
  const std::string emp_no = employee.FieldByName("EMP_NO").AsString();
  const std::string bank_id = employee.FieldByName("BANK_ID").AsString();
  const std::string branch = employee.FieldByName("BANK_BRANCH_CODE").AsString();
  db::Table& banks = c.wwTableEmpBank;
  if (!banks.Active()) banks.Open();
  PendingRowGuard pending_bank(banks);
  EditEmployeeBankRow(banks, emp_no);
  banks.SetField("BANK_ID", bank_id);
  banks.SetField("BANK_AC_NO", employee.FieldByName("BANK_AC_NO").AsString());
  banks.SetField("BANK_BRANCH", branch);
  banks.Post();

  struct BankName {
    std::string_view id;
    const char* name;
  };
  static constexpr BankName kBankNames[] = {
      {"7171", "DBS BANK"}, {"9812", "POSB BANK"}, {"7375", "UOB BANK"}, {"7348", "OCBC BANK"}};
  db::Table& branches = c.AdsTableBank;
  if (!branches.Active()) branches.Open();
  if (branches.FindKey({bank_id, branch})) return;
  PendingRowGuard pending_branch(branches);
  branches.Append();
  branches.SetField("BANK_ID", bank_id);
  branches.SetField("BANK_BRANCH", branch);
  for (const BankName& b : kBankNames)
    if (b.id == bank_id) branches.SetField("BANK_NAME", b.name);
  branches.Post();
}

sys::Currency PreviousMonthTaken(ImportContext& c, db::Table& balances, const std::string& employee,
                                 const std::string& leave) {
  if (c.CallerParams.Month <= 1) return {};
  const std::string year = std::to_string(c.CallerParams.Year);
  if (!balances.FindKey({year, employee, leave, year, frame::ZeroPad2(c.CallerParams.Month - 1)})) return {};
  return balances.FieldByName("TXTAKE").AsCurrency();
}

ImportSummary ImportLeaveBalances(ImportContext& c, const workbook::Workbook& book,
                                  const ImportRunHooks& hooks) {
  // All rows or none: a file refused half way is mended and imported again, never half kept.
  db::Transaction transaction(c.connection());
  if (!c.AdsTableENT.Active()) c.AdsTableENT.Open();
  // A cursor of its own: the window's LEAV_TRX dataset stays on the day rows.
  db::Table balances(c.connection(), "EMP_LVTX");
  balances.SetIndexFields("FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH");
  balances.Open();
  const workbook::Sheet& sheet = book.sheet(0);
  if (hooks.ShowLog) hooks.ShowLog();
  struct CloseLog {
    const ImportRunHooks& hooks;
    ~CloseLog() {
      if (hooks.CloseLog) hooks.CloseLog();
    }
  } close_log{hooks};
  static constexpr const char* kColumns[] = {"A", "B", "C", "D", "E", "F", "G"};
  // The EMP_LVTX column each cell is stored in (C goes to EMPENT's BF as well).
  static constexpr const char* kStoredIn[] = {"EMPCODE", "LEAVE_CODE", "TXBF",     "TXENTITLE",
                                              "TXTOTAL", "TXTAKE",     "TXBALANCE"};
  ImportTally tally;
  tally.headings = 1;
  Refusals refusals(c);
  for (c.RowNumber = 2;; ++c.RowNumber) {
    const std::string employee_cell = "A" + std::to_string(c.RowNumber);
    const std::string employee = sheet.Text(employee_cell);
    if (employee.empty()) break;
    c.Log(" Process Employee : " + employee);
    // An employee's two rows go in together.
    db::Savepoint row(c.connection());
    try {
      std::vector<std::string> cells;
      for (size_t i = 0; i < std::size(kColumns); ++i) {
        const std::string address = kColumns[i] + std::to_string(c.RowNumber);
        const std::string text = sheet.Text(address);
        const CellPlace place{c.FileName, c.RowNumber, address};
        if (i < 2) ImportCellValue(c.AdsTableENT, kStoredIn[i], text, place);
        cells.push_back(ImportCellValue(balances, kStoredIn[i], i >= 2 ? ZeroIfBlank(text) : text, place));
      }
      StoreLeaveBalance(c, balances, cells);
    } catch (const std::exception& e) {
      ++tally.refused;
      refusals.Add(e, {c.FileName, c.RowNumber, employee_cell}, employee);
      continue;
    }
    row.Commit();
    ++tally.stored;
  }
  if (tally.refused == 0) transaction.Commit();
  return {ImportOutcome(tally, refusals.WhereLogged()), tally.refused > 0};
}

}  // namespace utilities
