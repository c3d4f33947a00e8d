// OtImport: the two passes over the first sheet of a time-keeping workbook.
#include "utilities/ot_import.h"

#include <cctype>
#include <charconv>

#include "frame/dates.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "payroll/error_listing.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"
#include "platform/sys/date.h"
#include "platform/workbook/workbook.h"
#include "utilities/import_rules.h"
#include "utilities/schema_names.h"

namespace utilities {

namespace {

// Loads a time-keeping workbook into the entry model's day rows, guided by a template that names a
// sheet column for each field. Run clears the user's error log and calls ProcessData twice: a
// checking pass that stores no day rows and, only if that finds no problem, a writing pass inside
// one transaction. Each pass walks the sheet line by line and the template in its stored order, so
// the employee and date entries must come before the value entries that depend on them. Values go
// through WriteCell, one cell at a time, and both passes share the entry model, the status text
// and the ERRORLOG rows.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Day, month and year cut by position from "dd/mm/yyyy" ("-" read as "/").
sys::Date DateByPosition(std::string text) {
  for (char& c : text)
    if (c == '-') c = '/';
  // Takes a fixed stretch of the text and insists on digits. "05/03/2024" gives 2024, 3 and 5,
  // while "5/3/2024" is too short to hold a year at position 6 and is refused. The separators
  // themselves are not looked at. The ConvertError is what ProcessData catches to add the cell's
  // place.
  const auto part = [&](size_t from, size_t length) {
    const std::string digits = text.size() >= from + length ? text.substr(from, length) : std::string();
    if (digits.empty()) throw sys::ConvertError("'" + text + "' is not a valid date");
    for (char c : digits)
      if (!std::isdigit(static_cast<unsigned char>(c)))
        throw sys::ConvertError("'" + text + "' is not a valid date");
    return std::stoi(digits);
  };
  return sys::Date::FromYmd(part(6, 4), part(3, 2), part(0, 2));
}

// The row number of a cell address ("B1" is 1); 0 without one.
int RowOfCell(const std::string& address) {
  const size_t digits = address.find_first_of("0123456789");
  if (digits == std::string::npos) return 0;
  int row = 0;
  std::from_chars(address.data() + digits, address.data() + address.size(), row);
  return row;
}

// The import sets these itself: a template naming them could move rows into another batch.
bool SetByTheImport(const std::string& upper) {
  // EMP_NO and DATE are listed although templates do carry them: ReadTemplate lets those two
  // through before it asks here, because ProcessData handles them itself.
  return frame::IsOneOf(upper, {"USERID", "PERIOD", "CYCLE", "EMP_NO", "DATE"});
}

}  // namespace

OtImport::OtImport(db::Connection& connection, batchentry::EntryModel& entry, OtImportSettings settings)
    : connection_(connection), entry_(entry), settings_(std::move(settings)) {}

// The text is kept as well as passed on, because ProcessData adds status_ to the error for a
// template row without a column.
void OtImport::Status(const std::string& text) {
  status_ = text;
  if (OnStatus) OnStatus(text);
}

// The entry screen keeps these optional columns as calculated fields where the table lacks them: a
// template naming one still imports, its values are dropped (the run logs that once).
bool OtImport::NotStored(const std::string& upper) const {
  // Compares upper-case names, so callers pass the field code through Upper first.
  return (upper == "COST_CENTRE" && !entry_.StoredCostCentre()) ||
         (upper == "NORMAL" && !entry_.StoredNormal());
}

std::vector<OtImport::TemplateRow> OtImport::ReadTemplate() {
  db::Query rows(connection_);
  rows.Add("SELECT * FROM EXCELTEMPLATE");
  rows.Add("WHERE TABLENAME=:TABLENAME");
  // This order is the order in which ProcessData reads the cells of a line.
  rows.Add("ORDER BY SEQ_NO");
  rows.SetParam("TABLENAME", settings_.template_name);
  rows.Open();
  std::vector<TemplateRow> out;
  for (; !rows.Eof(); rows.Next())
    out.push_back({frame::AllTrim(rows.FieldByName("FIELD_CODE").AsString()),
                   frame::AllTrim(rows.FieldByName("COLUMN_NO").AsString())});
  // An empty template must stop here: with no rows ProcessData would never count an empty cell,
  // and its line loop would not end.
  if (out.empty()) throw db::Error(kTemplateEmpty);
  // The names are checked before the workbook is opened, so a wrong template fails at once and no
  // unknown column reaches WriteCell.
  for (const TemplateRow& row : out) {
    const std::string code = Upper(row.field_code);
    if (code == "EMP_NO" || code == "DATE" || code == "DATECOL" || NotStored(code)) continue;
    if (SetByTheImport(code) || !IsSchemaColumn(connection_, "OTSHIFTREST", code))
      throw db::Error(kNotAnEntryColumn + row.field_code);
  }
  return out;
}

// True only when the writing pass was committed; false when the check found problems. Errors come
// out as exceptions, with the notice that nothing was imported added to those derived from
// std::exception.
bool OtImport::Run() {
  {
    // Needed for the result as well as for tidiness: the check counts this user's log rows, so
    // messages from an earlier run would count as problems of this one.
    db::Query log(connection_);
    log.SetSql("DELETE FROM ERRORLOG WHERE USERID=:USERID");
    log.SetParam("USERID", entry_.UserId);
    log.ExecSQL();
  }
  db::Table& ot = entry_.Ot();
  // A range left on the table would hide rows from the FindKey in WriteCell, which would then add
  // a day that already exists.
  ot.CancelRange();
  bool written = false;
  try {
    if (ProcessData(true)) {
      // All lines or none: a line the entry rules refuse undoes the lines stored before it.
      db::Transaction transaction(connection_);
      written = ProcessData(false);
      transaction.Commit();
    }
  } catch (const std::exception& e) {
    // The cycle is set on every way out, failures included, so the entry model does not depend on
    // how the run ended.
    entry_.SetCycle(settings_.cycle);
    throw db::Error(std::string(e.what()) + "\n" + kNothingImported);
  } catch (...) {
    entry_.SetCycle(settings_.cycle);
    throw;
  }
  entry_.SetCycle(settings_.cycle);
  return written;
}

// Stores a single value and posts it. For a new day with three value columns, the first call adds
// the row and the next two find and edit it. A later line for the same employee and date therefore
// updates that row instead of adding a second one.
void OtImport::WriteCell(const std::string& emp_no, const sys::Date& date, const std::string& field,
                         const std::string& text, const CellPlace& place) {
  db::Table& ot = entry_.Ot();
  const std::string cycle(1, settings_.cycle);
  if (ot.FindKey({entry_.UserId, entry_.PeriodText, cycle, emp_no, date})) {
    ot.Edit();
  } else {
    entry_.NewOt();
    ot.SetField("USERID", entry_.UserId);
    ot.SetField("PERIOD", entry_.PeriodText);
    ot.SetField("CYCLE", cycle);
    entry_.SetOtField("EMP_NO", emp_no);
    entry_.SetOtField("DATE", date);
  }
  try {
    entry_.SetOtField(field, text);
    entry_.PostOt();
  } catch (const std::exception& e) {
    // Leaves edit or insert mode before the error goes on, so the half-filled row is not still
    // pending in the table.
    if (ot.state() != db::Dataset::State::kBrowse) ot.Cancel();
    throw db::Error(std::string(e.what()) + " Value : " + ShownValue(text) + PlaceText(place));
  }
}

// With checking true it returns whether the file may be written; with false it stores the values.
// The template and the workbook are read afresh in each pass.
bool OtImport::ProcessData(bool checking) {
  const std::vector<TemplateRow> rows = ReadTemplate();
  db::Query codes(connection_);
  codes.SetSql("SELECT CODE,CATEGORY,[DESC] ,MAPCODE  FROM CODE");
  codes.SetIndexFields("CATEGORY;CODE");
  codes.Open();
  db::Query log(connection_);
  log.SetLive(true);
  log.SetSql("SELECT * FROM ERRORLOG WHERE USERID=:USERID");
  log.SetParam("USERID", entry_.UserId);
  log.Open();
  const workbook::Workbook book = OpenImportWorkbook(settings_.file);
  const workbook::Sheet& sheet = book.sheet(0);
  db::Table& employees = entry_.Employees();
  // The first day of the payroll month, against which a leaver's last payment date is compared.
  const sys::Date month_start = sys::Date::FromYmd(entry_.CallerParams.Year, entry_.CallerParams.Month, 1);
  // Notes, not problems: they do not stop the writing pass.
  int notes = 0;
  if (checking) {
    for (const TemplateRow& row : rows) {
      if (!NotStored(Upper(row.field_code))) continue;
      frame::WriteErrorLog(log, kColumnNotStored + row.field_code);
      ++notes;
    }
  }

  int line = settings_.start_row == 0 ? 1 : settings_.start_row;
  // Counts empty cells in a row, not empty lines, and carries on across lines.
  int empty = 0;
  int lines_stored = 0;
  // These outlive the line, so a blank DATE cell leaves the date of an earlier line in force.
  std::string emp_no, date_text, date_cell;
  int date_row = 0;  // the sheet row of date_cell
  for (;; ++line) {
    if (empty > 10) break;
    Status("Line : " + std::to_string(line));
    bool line_stored = false;
    for (const TemplateRow& row : rows) {
      const std::string code = Upper(row.field_code);
      if (row.column_no.empty()) throw db::Error(kInvalidColumnNo + status_);
      const std::string address = code == "DATECOL" ? row.column_no : row.column_no + std::to_string(line);
      if (code == "DATECOL") {
        date_cell = address;
        date_row = RowOfCell(address);
      }
      std::string text = sheet.Text(address);
      if (text.empty()) {
        ++empty;
        // Without an employee number the rest of the line belongs to nobody, so it is not read.
        if (code == "EMP_NO") break;
        continue;
      }
      // The DATECOL cell is the same filled cell on each line. If it reset the count, the count
      // could never pass 10 and the loop would not end.
      if (code != "DATECOL") empty = 0;
      // The sheet holds a section code and the table gets its MAPCODE. A code that is unknown or
      // has a blank MAPCODE is logged, which makes the check fail.
      if (code == "COST_CENTRE") {
        if (!codes.FindKey({"SEC", text})) {
          frame::WriteErrorLog(log, "Invalid SECTION Code : " + text);
          text.clear();
        } else if (frame::AllTrim(codes.FieldByName("MAPCODE").AsString()).empty()) {
          frame::WriteErrorLog(log, "Invalid Blank mapcode SECTION code : " + text);
        } else {
          text = codes.FieldByName("MAPCODE").AsString();
        }
      } else if (code == "EMP_NO") {
        // Employees are found on their number's first width characters: a longer one is another's.
        emp_no = ImportCellValue(entry_.Ot(), "EMP_NO", text, {settings_.file, line, address});
        if (frame::AllTrim(emp_no).empty()) {
          ++empty;
          break;
        }
        // Logged rather than thrown, so one check lists all the unknown employees.
        if (!employees.FindKey({emp_no})) {
          frame::WriteErrorLog(log, "Invalid Employee# : " + emp_no + " Column : " + address);
        } else if (employees.FieldByName("TERMINATION_DATE").AsDate()) {
          // An empty last payment date is day 0, before any payroll month.
          const std::optional<sys::Date> last = employees.FieldByName("LAST_PAYMENT_DATE").AsDate();
          // Although worded as a warning, this counts as a problem and stops the writing pass. A
          // leaver last paid within the payroll month or later passes.
          if (!last || *last < month_start)
            frame::WriteErrorLog(log, "Warning. Employee already resigned  : " + emp_no);
        }
        continue;
      } else if (code == "DATECOL") {
        const std::string normal = frame::NormalizeDateText(text);
        try {
          DateByPosition(normal);
        } catch (const sys::ConvertError&) {
          throw db::Error("Invalid date format : " + date_text + " Column : " + date_cell +
                          PlaceText({settings_.file, date_row, date_cell}));
        }
        date_text = normal;
        continue;
      } else if (code == "DATE") {
        // Kept as it stands in the cell and parsed only when a value cell needs it; a DATECOL text
        // is parsed at once.
        date_text = text;
        date_cell = address;
        date_row = line;
        continue;
      }
      Status("Line : " + std::to_string(line) + " Column : " + address + " Value : " + text);
      if (frame::AllTrim(emp_no).empty() || date_text.empty()) continue;
      empty = 0;
      sys::Date date;
      try {
        date = DateByPosition(date_text);
      } catch (const sys::ConvertError& e) {
        throw db::Error(std::string(e.what()) + " Date : " + date_text + " Columns : " + date_cell +
                        PlaceText({settings_.file, date_row, date_cell}));
      }
      // Comes after the date test, so a bad date is reported even on a line whose value is
      // dropped.
      if (NotStored(code)) continue;
      // One row is one day: no hours or counts below 0 or above a day's 24.
      const CellPlace place{settings_.file, line, address};
      text = ImportCellValue(entry_.Ot(), row.field_code, text, place, true);
      // The value has been through the same conversion as in the writing pass, so a bad one raises
      // its error before anything is stored.
      if (checking) continue;
      WriteCell(emp_no, date, row.field_code, text, place);
      line_stored = true;
    }
    if (line_stored) ++lines_stored;
  }

  if (checking) {
    // Reopened to count the rows logged during the pass. Three rows with one note among them leave
    // two problems, and the result is false.
    log.Close();
    log.Open();
    const int problems = log.RecordCount() - notes;
    if (problems <= 0) return true;
    report::ShowPreview(payroll::ErrorLogDocument(payroll::ErrorLogMessages(connection_, entry_.UserId),
                                                  kImportErrorLogTitle),
                        kImportErrorLogTitle);
    if (OnInform)
      OnInform(std::string(kNothingImported) + " The check found " + Counted(problems, "problem") +
               ", listed in the ERROR LOG.");
    return false;
  }
  if (OnInform) {
    ImportTally tally;
    tally.stored = lines_stored;
    OnInform(std::string(kImportCompleted) + "\n" +
             ImportOutcome(tally, notes > 0 ? "The ERROR LOG keeps " + Counted(notes, "note") + "."
                                            : "Nothing was logged."));
  }
  return true;
}

}  // namespace utilities
