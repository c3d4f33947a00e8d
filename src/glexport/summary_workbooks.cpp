// Summaries of the Export Program by cost centre: the journal reports of the second journal, the monthly
// salary summaries, the salary summary with head counts, and the four-sheet payroll summary.
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QLineEdit>

#include "frame/data_module.h"
#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "frame/work_matrix.h"
#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glexport {

namespace {

using frame::TrimmedField;

using Params = std::vector<std::pair<std::string, db::Value>>;

// Changes how a number is shown, not what the cell holds: 1234.5 appears as 1,234.50.
constexpr const char* kAmountFormat = "#,##0.00";
// Pasted as it stands after IN and NOT IN. The deduction sheet of DOKEB leaves these codes out and
// the contribution sheet sums them, so both must use this one list or a code could appear on both
// sheets.
constexpr const char* kFundCodes = "('CDAC', 'MOSQ', 'SINDA', 'COMC', 'EUCF')";

// Stops short of opening the query, because some callers still have to give table passwords
// between the SQL and Open. The parameters go in after the SQL that names them.
void Prepare(db::Query& query, std::string_view sql, const Params& params) {
  query.Close();
  query.SetSql(sql);
  for (const auto& [name, value] : params) query.SetParam(name, value);
}

// Every row of the query, read before the visit starts: the visits write to the tables they read.
void ForEachRow(db::Connection& connection, std::string_view sql, const Params& params,
                const std::function<void(db::Dataset&)>& visit) {
  db::Query query(connection);
  Prepare(query, sql, params);
  query.Open();
  // The visit receives this query itself, standing on the current row, and must leave the moving
  // to the loop. Each call has its own query, so a visit can call ForEachRow again for a nested
  // read.
  for (query.First(); !query.Eof(); query.Next()) visit(query);
}

void Exec(db::Connection& connection, std::string_view sql, const Params& params) {
  db::Query query(connection);
  Prepare(query, sql, params);
  query.ExecSQL();
}

sys::Currency Amount(db::Dataset& row, std::string_view field) { return row.FieldByName(field).AsCurrency(); }

// Two fixed decimals without thousands separators: 1234.5 gives 1234.50, where Plain gives 1234.5.
std::string Money(sys::Currency amount) { return sys::FormatCurrency("0.00", amount); }

// The amount as a plain decimal text ("1234.5").
std::string Plain(sys::Currency amount) { return workbook::NumberText(amount.ToDouble()); }

// Letters of a sheet column, checked: a summary wider than the sheet, or letters from the data that name
// no column, stop the routine before the workbook is saved.
std::string SheetColumn(const std::string& letters) {
  try {
    // Adding a row number makes the letters a full cell reference, so D is parsed as D1 and its
    // column index is turned back into letters. The parser's own error is replaced by one that
    // names the column.
    return workbook::ColumnName(workbook::ParseCellRef(letters + "1").col);
  } catch (const workbook::Error&) {
    throw std::runtime_error("The summary column \"" + letters + "\" is not a column from A to IV.");
  }
}

// One column to the right, with the range check of SheetColumn: B gives C, and a step past IV
// throws.
std::string NextColumn(const std::string& column) { return SheetColumn(frame::ShiftExcelColumn(column, 1)); }

std::string At(const std::string& column, int row) { return column + std::to_string(row); }

// Describes what to add to a cell's style. A false flag or kGeneral means the cell keeps what it
// has.
struct Look {
  bool bold = false;
  bool underline = false;
  workbook::HAlign align = workbook::HAlign::kGeneral;
};
constexpr Look kBoldCentred{true, false, workbook::HAlign::kCenter};
constexpr Look kHeading{true, true, workbook::HAlign::kGeneral};

// Flags are combined with those already set, so dressing a cell twice cannot take bold or
// underline away. The alignment is replaced only when the look names one.
void Dress(workbook::Sheet& sheet, const std::string& cell, Look look) {
  sheet.Format(workbook::ParseRange(cell), [&](workbook::Style& s) {
    s.bold = s.bold || look.bold;
    s.underline = s.underline || look.underline;
    if (look.align != workbook::HAlign::kGeneral) s.align = look.align;
  });
}

// Two cells set as typed, bold and centred: a column's code and description, or a row's.
void PutCentredPair(workbook::Sheet& sheet, const std::string& first, const std::string& first_value,
                    const std::string& second, const std::string& second_value) {
  sheet.SetAsTyped(first, first_value);
  sheet.SetAsTyped(second, second_value);
  Dress(sheet, first, kBoldCentred);
  Dress(sheet, second, kBoldCentred);
}

void AmountFormat(workbook::Sheet& sheet, const std::string& cell) {
  sheet.SetNumberFormat(workbook::ParseRange(cell), kAmountFormat);
}

// What a cell holds as an amount: its number, a decimal text, else nothing.
sys::Currency CellAmount(const workbook::Sheet& sheet, const std::string& cell) {
  const workbook::Value value = sheet.Get(cell);
  if (value.IsNumber()) return sys::Currency::FromDouble(value.number());
  // A text that does not parse counts as zero instead of raising an error, which lets callers add
  // to a cell without testing it first: a cell holding 0.00 plus 12.5 gives 12.50.
  if (value.IsText()) return sys::Currency::Parse(value.text()).value_or(sys::Currency());
  return {};
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Stores the value as text whatever it looks like, so a code such as 0012 keeps its leading zeros.
void PutText(workbook::Sheet& sheet, const std::string& cell, const std::string& text) {
  sheet.Set(cell, workbook::Value::Text(text));
}

// ---- journal reports (native workbook) ----

enum class JournalReport { kPuvane, kGreno };

// First gives every cost centre a column, then writes one row per ledger line and fills it from a
// grouped sum. The finished workbook is left as the current one, and the caller has to save and
// free it.
void WriteJournalReport(JournalReport kind, db::Connection& connection, const std::string& user,
                        const frame::TCallerParams& params) {
  const Params by_user{{"USERID", db::Value(user)}};
  if (kind == JournalReport::kPuvane) {
    // Rewrites the user's rows in the table itself, so the signs are gone for whatever reads them
    // afterwards. It has to come before the sums: amounts of 100 and -40 then total 140 instead of
    // 60.
    Exec(connection, "UPDATE GLCOST2 SET AMOUNT = ABS(AMOUNT) WHERE USERID = :USERID", by_user);
  }
  // The column loop below inserts this run's cost centres and their columns, and rows left from an
  // earlier run of the same user would stand beside them.
  Exec(connection, "DELETE FROM P_HIST1 WHERE USERID = :USERID", by_user);

  NewWorkbook();
  AddSheets({"Journal"});
  workbook::Sheet& sheet = CurrentSheet();
  PutText(sheet, "A1", params.SystemName);
  PutText(sheet, "A2",
          "Journal Report for Month of " + frame::MonthAbbrUpper(params.Month) + " " +
              std::to_string(params.Year));

  // A cost centre with two descriptions gets a column for each; its amounts go under the first.
  std::map<std::string, std::string> columns;
  // The column before the first cost centre. Each row advances it before use, so the first one
  // lands in C, clear of the code and description in A and B.
  std::string last = "B";
  ForEachRow(connection,
             "SELECT DISTINCT COST_CENTRE, CST_DESC FROM GLCOST2 WHERE USERID = :USERID "
             "ORDER BY COST_CENTRE, CST_DESC",
             by_user, [&](db::Dataset& row) {
               last = NextColumn(last);
               const std::string code = TrimmedField(row, "COST_CENTRE");
               // emplace fails for a code already in the map. If one code has two descriptions in
               // C and D, the map keeps C, and D shows its heading with no amounts below.
               if (columns.emplace(code, last).second) {
                 Exec(connection,
                      "INSERT INTO P_HIST1 (USERID, EMPCODE, ALW_CODE) VALUES (:USERID, :CODE, :COL)",
                      {{"USERID", db::Value(user)}, {"CODE", db::Value(code)}, {"COL", db::Value(last)}});
               }
               const std::string desc = TrimmedField(row, "CST_DESC");
               if (kind == JournalReport::kPuvane) {
                 PutText(sheet, At(last, 4), code + " - " + desc);
               } else {
                 PutText(sheet, At(last, 3), code);
                 Dress(sheet, At(last, 3), {false, true});
                 PutText(sheet, At(last, 4), desc);
               }
               Dress(sheet, At(last, 4), {false, true});
             });
  std::string total;
  if (kind == JournalReport::kGreno) {
    // Taken after the loop, when the last cost-centre column is known, so the total stands
    // directly to its right.
    total = NextColumn(last);
    PutText(sheet, At(total, 4), "Grand Total");
    Dress(sheet, At(total, 4), {false, true});
  }

  // The first form sorts by CHAR1 before the line because the row loop starts a new group whenever
  // CHAR1 changes. Another order would repeat group headings.
  const char* lines_sql =
      kind == JournalReport::kPuvane
          ? "SELECT DISTINCT CHAR1, \"LINE\", GLLINE, GLDESC FROM GLCOST2 WHERE USERID = :USERID "
            "ORDER BY CHAR1, \"LINE\""
          : "SELECT DISTINCT GLLINE, \"LINE\", GLDESC, GLCODE FROM GLCOST2 WHERE USERID = :USERID "
            "ORDER BY \"LINE\"";
  // A line shared by two groups shows each group's own amounts.
  const std::string sums_sql =
      std::string(
          "SELECT COST_CENTRE, SUM(AMOUNT) AS AMOUNT FROM GLCOST2 WHERE USERID = :USERID "
          "AND GLDESC = :GLDESC AND \"LINE\" = :LINE AND GLLINE = :GLLINE ") +
      (kind == JournalReport::kPuvane ? "AND CHAR1 = :CHAR1 " : "") + "GROUP BY COST_CENTRE";
  int row = 5;
  bool first = true;
  std::string group;
  ForEachRow(connection, lines_sql, by_user, [&](db::Dataset& line) {
    if (kind == JournalReport::kPuvane) {
      const std::string char1 = TrimmedField(line, "CHAR1");
      // The first flag is needed for a leading group whose CHAR1 is empty: it equals the initial
      // value of group and would otherwise get no heading row.
      if (first || char1 != group) {
        PutText(sheet, At("B", row), char1);
        Dress(sheet, At("B", row), {true});
        ++row;
      }
      first = false;
      group = char1;
    } else {
      PutText(sheet, At("A", row), TrimmedField(line, "GLCODE"));
    }
    PutText(sheet, At("B", row), TrimmedField(line, "GLDESC"));
    // Zeros go in first because the grouped sum returns no row for a cost centre without amounts
    // on this line. Such a cell then shows 0.00 instead of staying blank.
    for (const auto& [code, column] : columns) {
      sheet.Set(At(column, row), workbook::Value::Number(0));
      AmountFormat(sheet, At(column, row));
    }
    // The field values are passed on untrimmed, so the equality tests compare with exactly what
    // the rows hold. Only texts meant for the sheet or the map are trimmed.
    Params sum_params{{"USERID", db::Value(user)},
                      {"GLDESC", line.FieldByName("GLDESC")},
                      {"LINE", line.FieldByName("LINE")},
                      {"GLLINE", line.FieldByName("GLLINE")}};
    if (kind == JournalReport::kPuvane) sum_params.emplace_back("CHAR1", line.FieldByName("CHAR1"));
    ForEachRow(connection, sums_sql, sum_params, [&](db::Dataset& sum) {
      const auto it = columns.find(TrimmedField(sum, "COST_CENTRE"));
      if (it == columns.end()) return;
      sheet.Set(At(it->second, row), workbook::Value::Number(Amount(sum, "AMOUNT").ToDouble()));
    });
    if (kind == JournalReport::kGreno) {
      // In row 5 with the last cost centre in E this is =SUM(C5:E5), placed in F5. Columns of
      // second descriptions fall inside the range but are blank.
      sheet.SetFormula(At(total, row), "=SUM(" + At("C", row) + ":" + At(last, row) + ")");
      AmountFormat(sheet, At(total, row));
    }
    ++row;
  });
}

}  // namespace

void TFormGLexcel2::DOPUVANE(const std::string& file_name) {
  WriteJournalReport(JournalReport::kPuvane, data_module_.AdsConnection1, UserId(),
                     data_module_.CallerParams);
  // Saves the workbook that WriteJournalReport left current, so it must run before FreeWorkbook.
  SaveByName(file_name, false);
  FreeWorkbook();
}

void TFormGLexcel2::DOGRENO(const std::string& file_name) {
  WriteJournalReport(JournalReport::kGreno, data_module_.AdsConnection1, UserId(), data_module_.CallerParams);
  SaveByName(file_name, false);
  FreeWorkbook();
}

// ---- monthly salary summaries (automation-route workbook) ----

std::string TFormGLexcel2::SalarySummaryTitle() const {
  const auto& params = data_module_.CallerParams;
  // The day is fixed at 1 because just the month and year are printed: month 3 of 2024 gives
  // "March 2024", followed by the caller's filter caption.
  return "MONTHLY SALARY SUMMAY REPORT FOR THE MONTH OF :" +
         sys::FormatDateTime("mmmm yyyy", frame::MakeDate(params.Month, params.Year, 1)) + " - " +
         params.FilterCaption;
}

// The sheet's columns are not counted out here but read from GLLINE, whose HEADER field holds
// column letters. Headings go to rows 4 and 5, and the cost centres follow from row 7, each with
// its sums placed through the same letters.
void TFormGLexcel2::DOKY() {
  automation_template_.clear();
  ConnectAutomation();
  CurrentWorkbook().SetActiveSheet(0);
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  db::Connection& connection = data_module_.AdsConnection1;
  const Params by_user{{"USERID", db::Value(UserId())}};
  SetTyped(sheet, "A2", SalarySummaryTitle());
  Dress(sheet, "A2", kBoldCentred);

  ForEachRow(connection,
             "SELECT DISTINCT GLLINE.HEADER, GLLINE.\"DESC\", GLHEADER.GLCODE FROM GLLINE JOIN GLHEADER "
             "ON GLHEADER.\"LINE\" = GLLINE.\"LINE\" WHERE TRIM(GLLINE.HEADER) <> '' ORDER BY GLLINE.HEADER",
             {}, [&](db::Dataset& line) {
               // A HEADER of D puts the GL code in D4 and the description in D5. Letters that name
               // no column throw here, before anything is saved.
               const std::string column = SheetColumn(TrimmedField(line, "HEADER"));
               PutCentredPair(sheet, At(column, 4), TrimmedField(line, "GLCODE"), At(column, 5),
                              TrimmedField(line, "DESC"));
             });

  // The header column of each side and line code.
  std::map<std::pair<std::string, std::string>, std::string> headers;
  // Keyed by side and line together, since the same line code can stand on the debit and the
  // credit side with different columns. If a pair occurs twice, emplace keeps the first.
  ForEachRow(connection, "SELECT DEBIT_CREDIT, \"LINE\", HEADER FROM GLLINE", {}, [&](db::Dataset& line) {
    headers.emplace(std::pair(TrimmedField(line, "DEBIT_CREDIT"), TrimmedField(line, "LINE")),
                    TrimmedField(line, "HEADER"));
  });

  int row = 7;
  ForEachRow(
      connection,
      "SELECT DISTINCT COST_CENTRE, CST_DESC FROM GLCOST WHERE USERID = :USERID AND DEBIT_CREDIT <> 'Z' "
      "ORDER BY COST_CENTRE, CST_DESC",
      by_user, [&](db::Dataset& centre) {
        PutCentredPair(sheet, At("A", row), TrimmedField(centre, "COST_CENTRE"), At("B", row),
                       TrimmedField(centre, "CST_DESC"));
        ForEachRow(connection,
                   "SELECT DEBIT_CREDIT, GLLINE, SUM(AMOUNT) AS AMOUNT FROM GLCOST WHERE USERID = :USERID "
                   "AND COST_CENTRE = :CC GROUP BY DEBIT_CREDIT, GLLINE",
                   {{"USERID", db::Value(UserId())}, {"CC", centre.FieldByName("COST_CENTRE")}},
                   [&](db::Dataset& sum) {
                     const auto it = headers.find(
                         std::pair(TrimmedField(sum, "DEBIT_CREDIT"), TrimmedField(sum, "GLLINE")));
                     // A side and line without a GLLINE row, or with a blank HEADER, has no place
                     // on the sheet and is passed over.
                     if (it == headers.end() || it->second.empty()) return;
                     // Lines that share a header column add up in it.
                     const std::string cell = At(SheetColumn(it->second), row);
                     const sys::Currency amount = Amount(sum, "AMOUNT");
                     // The first amount goes in as it is, and later ones are added to what the
                     // cell holds: 100 followed by 20.5 leaves 120.50.
                     if (sheet.Get(cell).IsEmpty()) {
                       SetTyped(sheet, cell, Plain(amount));
                     } else {
                       SetTyped(sheet, cell, Money(CellAmount(sheet, cell) + amount));
                     }
                   });
        ++row;
      });
  // The name returned by the save is what gets opened, and the automation workbook is let go
  // before that.
  const std::string written = SaveByName(Text(Edit1), false);
  DisconnectAutomation();
  OpenInExcel(written);
}

// Continues from summary_column_, so the caller sets the starting column and the order of calls
// decides the order of sides. The UPDATE is not limited to the department: HEADER fits the current
// department until the next one is assigned, so its sheet must be written before then.
void TFormGLexcel2::AssignLineColumns(char side, const std::string& department) {
  db::Connection& connection = data_module_.AdsConnection1;
  std::vector<std::string> lines;
  // The lines are collected before the updates begin, because the updates change the table this
  // query reads. GLLINE is kept untrimmed so that the UPDATE matches the stored value.
  ForEachRow(connection,
             "SELECT DISTINCT GLLINE FROM GLCOST2 WHERE USERID = :USERID AND DEPARTMENT = :DEPT "
             "AND DEBIT_CREDIT = :SIDE ORDER BY GLLINE",
             {{"USERID", db::Value(UserId())},
              {"DEPT", db::Value(department)},
              {"SIDE", db::Value(std::string(1, side))}},
             [&](db::Dataset& row) { lines.push_back(row.FieldByName("GLLINE").AsString()); });
  for (const std::string& line : lines) {
    // Advanced before use: starting from B, three debit lines take C, D and E, and the first
    // credit line then takes F.
    summary_column_ = NextColumn(summary_column_);
    Exec(connection,
         "UPDATE GLCOST2 SET HEADER = :HEADER WHERE USERID = :USERID AND GLLINE = :GLLINE AND DEBIT_CREDIT = "
         ":SIDE",
         {{"HEADER", db::Value(summary_column_)},
          {"USERID", db::Value(UserId())},
          {"GLLINE", db::Value(line)},
          {"SIDE", db::Value(std::string(1, side))}});
  }
}

// Writes to the active sheet and takes each line's column from HEADER, so the right sheet must be
// active and AssignLineColumns must have run for both sides of this department.
void TFormGLexcel2::WriteDepartmentSheet(const std::string& department) {
  workbook::Sheet& sheet = CurrentWorkbook().ActiveSheet();
  db::Connection& connection = data_module_.AdsConnection1;
  const Params by_department{{"USERID", db::Value(UserId())}, {"DEPT", db::Value(department)}};
  ForEachRow(
      connection,
      "SELECT DISTINCT GLDESC, GLCODE, HEADER FROM GLCOST2 WHERE USERID = :USERID AND DEPARTMENT = :DEPT "
      "ORDER BY HEADER",
      by_department, [&](db::Dataset& line) {
        const std::string header = TrimmedField(line, "HEADER");
        // A line without column letters gets no heading, and the sums below skip it in the same
        // way. The text order of HEADER, with AA before B, does no harm because the letters
        // themselves give the cell.
        if (header.empty()) return;
        const std::string column = SheetColumn(header);
        PutCentredPair(sheet, At(column, 4), TrimmedField(line, "GLCODE"), At(column, 5),
                       TrimmedField(line, "GLDESC"));
      });
  // Starts again at row 7 for every department, since each one has its own sheet.
  summary_row_ = 7;
  ForEachRow(
      connection,
      "SELECT DISTINCT COST_CENTRE, CST_DESC FROM GLCOST2 WHERE USERID = :USERID AND DEPARTMENT = :DEPT "
      "ORDER BY COST_CENTRE, CST_DESC",
      by_department, [&](db::Dataset& centre) {
        PutCentredPair(sheet, At("A", summary_row_), TrimmedField(centre, "COST_CENTRE"),
                       At("B", summary_row_), TrimmedField(centre, "CST_DESC"));
        ForEachRow(connection,
                   "SELECT HEADER, SUM(AMOUNT) AS AMOUNT FROM GLCOST2 WHERE USERID = :USERID "
                   "AND DEPARTMENT = :DEPT AND COST_CENTRE = :CC GROUP BY HEADER",
                   {{"USERID", db::Value(UserId())},
                    {"DEPT", db::Value(department)},
                    {"CC", centre.FieldByName("COST_CENTRE")}},
                   [&](db::Dataset& sum) {
                     const std::string header = TrimmedField(sum, "HEADER");
                     if (header.empty()) return;
                     // Grouping by HEADER has already added up the lines that share a column, so
                     // the cell is written once and needs no adding as in DOKY.
                     SetTyped(sheet, At(SheetColumn(header), summary_row_), Plain(Amount(sum, "AMOUNT")));
                   });
        ++summary_row_;
      });
}

void TFormGLexcel2::DOKAF() {
  automation_template_.clear();
  ConnectAutomation();
  workbook::Workbook& book = CurrentWorkbook();
  book.SetActiveSheet(0);
  std::vector<std::string> departments;
  // The names are read into a list first because the loop below updates GLCOST2. They stay
  // untrimmed for use as query parameters, and only the sheet's A3 text is trimmed.
  ForEachRow(data_module_.AdsConnection1,
             "SELECT DISTINCT DEPARTMENT FROM GLCOST2 WHERE USERID = :USERID AND TRIM(DEPARTMENT) <> '' "
             "ORDER BY DEPARTMENT",
             {{"USERID", db::Value(UserId())}},
             [&](db::Dataset& row) { departments.push_back(row.FieldByName("DEPARTMENT").AsString()); });
  int sheet_index = 0;
  for (const std::string& department : departments) {
    // Each department starts again from column C, with its debit lines to the left of its credit
    // lines.
    summary_column_ = "B";
    AssignLineColumns('D', department);
    AssignLineColumns('C', department);
    // Past the four starting sheets each department gets a sheet of its own.
    if (sheet_index >= book.SheetCount()) book.AddSheet("Sheet" + std::to_string(sheet_index + 1));
    // WriteDepartmentSheet takes whichever sheet is active, so this must come before it.
    book.SetActiveSheet(sheet_index);
    workbook::Sheet& sheet = book.ActiveSheet();
    SetTyped(sheet, "A2", SalarySummaryTitle());
    SetTyped(sheet, "A3", "GROUP BY :" + frame::AllTrim(department));
    Dress(sheet, "A2", kBoldCentred);
    Dress(sheet, "A3", kBoldCentred);
    WriteDepartmentSheet(department);
    ++sheet_index;
  }
  // The loop leaves the last department's sheet active, and this returns to the first before
  // saving.
  book.SetActiveSheet(0);
  const std::string written = SaveByName(Text(Edit1), false);
  DisconnectAutomation();
  OpenInExcel(written);
}

// ---- monthly salary summary with head counts ----

namespace {

// The found flag tells a missing code row from one whose texts are empty. The heading does not
// care, but DOKESTOL reports the missing row to the user.
struct CostCentreCode {
  bool found = false;
  std::string map_code;
  std::string desc;
};

// The cost centre's CST code row: its map code and description.
CostCentreCode FindCostCentreCode(db::Connection& connection, const std::string& code) {
  CostCentreCode result;
  ForEachRow(connection, "SELECT MAPCODE, \"DESC\" FROM CODE WHERE CATEGORY = 'CST' AND CODE = :CODE",
             {{"CODE", db::Value(code)}}, [&](db::Dataset& row) {
               // If the code has several rows, the first one read is kept.
               if (result.found) return;
               result = {true, TrimmedField(row, "MAPCODE"), TrimmedField(row, "DESC")};
             });
  return result;
}

// A cost centre's heading: the map code of its CST row, else its own code.
std::string CostCentreHeading(const CostCentreCode& code, const std::string& centre) {
  return code.map_code.empty() ? centre : code.map_code;
}

// With with_empty the debit lines lacking a cost centre count as a column of their own. For a
// blank code and two named ones the list has three entries, otherwise two, so the same cost centre
// can stand in different columns in the two blocks that use this.
std::string DebitCostCentresSql(bool with_empty) {
  return std::string(
             "SELECT DISTINCT COST_CENTRE FROM GLCOST WHERE USERID = :USERID AND DEBIT_CREDIT = 'D'") +
         (with_empty ? "" : " AND TRIM(COST_CENTRE) <> ''") + " ORDER BY COST_CENTRE";
}

}  // namespace

// Lays out one row per MAP code and one column per cost centre, then looks each cell up in P_HIST3
// by user, row code and cost centre. It fills summary_columns_ for its own use and leaves
// summary_row_ on its total row, from which DOKESTOL works out where the next block starts.
void TFormGLexcel2::WriteHeadCountMatrix() {
  db::Connection& connection = data_module_.AdsConnection1;
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  const std::string user = UserId();
  db::Table matrix(connection, "P_HIST3");
  matrix.SetIndexFields(frame::kWorkMatrixIndex);
  matrix.Open();

  // Debit lines without a cost centre count as one more, the empty code, first in order.
  summary_columns_.clear();
  summary_column_ = "B";
  ForEachRow(connection, DebitCostCentresSql(true), {{"USERID", db::Value(user)}}, [&](db::Dataset& row) {
    const std::string centre = TrimmedField(row, "COST_CENTRE");
    summary_column_ = NextColumn(summary_column_);
    summary_columns_.emplace(centre, summary_column_);
    // The column is stored under the cost centre's own code, while the heading may show its map
    // code. The matrix lookups below need the former.
    SetTyped(sheet, At(summary_column_, 3),
             CostCentreHeading(FindCostCentreCode(connection, centre), centre));
    Dress(sheet, At(summary_column_, 3), kBoldCentred);
  });
  const std::string last = summary_column_;
  const std::string total = NextColumn(last);
  SetTyped(sheet, At(total, 3), "TOTAL");
  Dress(sheet, At(total, 3), kBoldCentred);

  summary_row_ = 4;
  ForEachRow(
      connection, "SELECT CODE, \"DESC\" FROM CODE WHERE CATEGORY = 'MAP' ORDER BY CODE", {},
      [&](db::Dataset& category) {
        const std::string code = TrimmedField(category, "CODE");
        SetTyped(sheet, At("A", summary_row_), TrimmedField(category, "DESC"));
        Dress(sheet, At("A", summary_row_), kBoldCentred);
        const auto put = [&](const std::string& column, const std::string& centre) {
          const std::string cell = At(column, summary_row_);
          SetTyped(sheet, cell, Money(frame::WorkMatrixCell(matrix, {user, code, centre}, "COL_VAL1")));
          Dress(sheet, cell, kBoldCentred);
        };
        for (const auto& [centre, column] : summary_columns_) put(column, centre);
        // The key #01 stands for a total: in the cost-centre place it gives the total of a row,
        // and in the row-code place, as used below, the total of a column.
        put(total, "#01");
        ++summary_row_;
      });
  // Leaves one blank row. With three MAP codes in rows 4 to 6 the total goes to row 8.
  ++summary_row_;
  SetTyped(sheet, At("A", summary_row_), "Total");
  for (const auto& [centre, column] : summary_columns_) {
    // A cost centre without a total in the matrix keeps a blank cell, which the SUM in the last
    // column passes over.
    if (const auto value = frame::FindWorkMatrixCell(matrix, {user, "#01", centre}, "COL_VAL1")) {
      SetTyped(sheet, At(column, summary_row_), Money(*value));
    }
  }
  const std::string r = std::to_string(summary_row_);
  // The grand total is a formula over the column totals: with row 8 and the last cost centre in E,
  // F8 holds =SUM(C$8:E$8).
  SetTyped(sheet, At(total, summary_row_), "=SUM(C$" + r + ":" + last + "$" + r + ")");
}

// Builds the sheet from top to bottom as four blocks: head counts, debit amounts by GL code and
// cost centre, the payment breakdown, and the check that both sides agree. Each block's first row
// is computed from the end of the one before, so the blocks cannot be written in another order.
void TFormGLexcel2::DOKESTOL() {
  automation_template_.clear();
  ConnectAutomation();
  CurrentWorkbook().SetActiveSheet(0);
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  db::Connection& connection = data_module_.AdsConnection1;
  const std::string user = UserId();
  const Params by_user{{"USERID", db::Value(user)}};
  SetTyped(sheet, "A2", SalarySummaryTitle());
  Dress(sheet, "A2", kBoldCentred);

  // The column map stays in memory: runs of other users never see it.
  WriteHeadCountMatrix();
  // Equals the number of MAP rows: three of them leave summary_row_ at 8, so m is 3, the shop
  // numbers go to row 10, the account codes to row 11 and the first GL code to row 12.
  const int m = summary_row_ - 5;

  const int shop_row = 7 + m;
  const int code_row = 8 + m;
  SetTyped(sheet, At("A", shop_row), "SHOP NO");
  Dress(sheet, At("A", shop_row), {true, false, workbook::HAlign::kLeft});
  SetTyped(sheet, At("B", code_row), "A/C CODE");
  Dress(sheet, At("B", code_row), kBoldCentred);
  // The map of the head-count block is thrown away because it can hold a column for the empty cost
  // centre, which this block leaves out. Reusing it could shift every amount by one column.
  summary_columns_.clear();
  summary_column_ = "B";
  ForEachRow(connection, DebitCostCentresSql(false), by_user, [&](db::Dataset& row) {
    const std::string centre = TrimmedField(row, "COST_CENTRE");
    summary_column_ = NextColumn(summary_column_);
    summary_columns_.emplace(centre, summary_column_);
    const CostCentreCode code = FindCostCentreCode(connection, centre);
    SetTyped(sheet, At(summary_column_, shop_row), CostCentreHeading(code, centre));
    Dress(sheet, At(summary_column_, shop_row), kBoldCentred);
    if (code.found) {
      SetTyped(sheet, At(summary_column_, code_row), code.desc);
      Dress(sheet, At(summary_column_, code_row), {true, true, workbook::HAlign::kCenter});
    } else {
      // A missing code row is reported but does not stop the run: the column stays, headed by the
      // cost centre's own code, and its description cell remains blank.
      ui::Messages().Inform("Information", "unable to locate Code : " + centre);
    }
  });
  const std::string last = summary_column_;
  const std::string total = NextColumn(last);
  SetTyped(sheet, At(total, code_row), "TOTAL");
  Dress(sheet, At(total, code_row), kBoldCentred);

  const int first_row = 9 + m;
  std::map<std::string, int> code_rows;
  summary_row_ = first_row;
  ForEachRow(
      connection,
      "SELECT DISTINCT GLCOST.GLCODE, GLCOST.GLLINE, GLCODE.SEQ, GLCODE.\"DESC\" FROM GLCOST JOIN GLCODE "
      "ON GLCODE.GLCODE = GLCOST.GLCODE WHERE GLCOST.USERID = :USERID AND GLCOST.DEBIT_CREDIT = 'D' "
      "ORDER BY GLCODE.SEQ, GLCOST.GLCODE",
      by_user, [&](db::Dataset& line) {
        const std::string code = TrimmedField(line, "GLCODE");
        // The leading apostrophe makes a typed entry text, so a GL code such as 0400 is not turned
        // into the number 400.
        PutCentredPair(sheet, At("A", summary_row_), TrimmedField(line, "DESC"), At("B", summary_row_),
                       "'" + code);
        // Every cell of the row starts at zero, so cost centres without an amount show 0.00 and
        // the adding below has a value to start from.
        for (const auto& [centre, column] : summary_columns_)
          SetTyped(sheet, At(column, summary_row_), "0.00");
        // The query is distinct by GLLINE as well, so a GL code with two lines takes two rows. The
        // map keeps the later one, which receives the amounts, while the earlier stays at zero.
        code_rows[code] = summary_row_;
        Exec(connection, "UPDATE GLCODE SET CELL = :CELL WHERE GLCODE = :GLCODE",
             {{"CELL", db::Value(summary_row_)}, {"GLCODE", line.FieldByName("GLCODE")}});
        ++summary_row_;
      });
  // The last GL-code row: two codes starting at row 12 leave summary_row_ at 14 and g at 13. All
  // rows further down are counted from g.
  const int g = summary_row_ - 1;
  ForEachRow(connection,
             "SELECT GLCOST.COST_CENTRE, GLCOST.GLCODE, SUM(GLCOST.AMOUNT) AS AMOUNT FROM GLCOST JOIN GLCODE "
             "ON GLCODE.GLCODE = GLCOST.GLCODE WHERE GLCOST.USERID = :USERID AND GLCOST.DEBIT_CREDIT = 'D' "
             "GROUP BY GLCOST.COST_CENTRE, GLCOST.GLCODE ORDER BY MIN(GLCODE.SEQ), GLCOST.GLCODE",
             by_user, [&](db::Dataset& sum) {
               // The lookup cannot miss on unchanged data, because this query has the same join
               // and conditions as the one that filled code_rows. If the conditions of one are
               // changed, the other must follow, or at throws.
               const int row = code_rows.at(TrimmedField(sum, "GLCODE"));
               // Lines without a cost centre have no salary column: only the row total is written.
               if (const auto it = summary_columns_.find(TrimmedField(sum, "COST_CENTRE"));
                   it != summary_columns_.end()) {
                 const std::string cell = At(it->second, row);
                 SetTyped(sheet, cell, Money(CellAmount(sheet, cell) + Amount(sum, "AMOUNT")));
               }
               const std::string r = std::to_string(row);
               // Written again for each cost centre of the row, but with the same text every time.
               // For row 12 and a last cost centre in E it is =SUM(C$12:E$12).
               SetTyped(sheet, At(total, row), "=SUM(C$" + r + ":" + last + "$" + r + ")");
               AmountFormat(sheet, At(total, row));
             });

  // The column totals cover exactly the GL-code rows, wherever the head-count block ends.
  const int total_row = g + 1;
  SetTyped(sheet, At("A", total_row), "TOTAL");
  Dress(sheet, At("A", total_row), {true, false, workbook::HAlign::kLeft});
  // Runs through the TOTAL column itself, so the grand total is a sum of row totals. The loop is
  // sure to end: with no cost centre at all TOTAL stands in C, where the loop begins.
  for (std::string column = "C";; column = NextColumn(column)) {
    SetTyped(
        sheet, At(column, total_row),
        "=SUM(" + column + "$" + std::to_string(first_row) + ":" + column + "$" + std::to_string(g) + ")");
    AmountFormat(sheet, At(column, total_row));
    if (column == total) break;
  }

  const int heading_row = g + 4;
  for (const auto& [column, text] :
       {std::pair("A", "PAYMENT BREAKDOWN"), {"B", "AMOUNT"}, {"C", "CREDIT ENTRY"}}) {
    SetTyped(sheet, At(column, heading_row), text);
    Dress(sheet, At(column, heading_row), kHeading);
  }
  // Leaves row g + 5 blank under the headings: with g at 13 the headings are in row 17 and the
  // first payment is in row 19.
  int row = g + 6;
  ForEachRow(connection,
             "SELECT GLDESC, CHAR1, AMOUNT, GLCODE FROM GLCOST WHERE USERID = :USERID AND DEBIT_CREDIT = 'C' "
             "ORDER BY GLCODE, GLDESC",
             by_user, [&](db::Dataset& line) {
               // The two texts are joined without a space between them. Each credit line keeps a
               // row of its own, with no grouping.
               SetTyped(sheet, At("A", row), TrimmedField(line, "GLDESC") + TrimmedField(line, "CHAR1"));
               Dress(sheet, At("A", row), {true});
               SetTyped(sheet, At("B", row), Money(Amount(line, "AMOUNT")));
               AmountFormat(sheet, At("B", row));
               SetTyped(sheet, At("C", row), TrimmedField(line, "GLCODE"));
               Dress(sheet, At("C", row), {true});
               ++row;
             });
  const int p = row;
  SetTyped(sheet, At("A", p), "TOTAL SALARIES & CPF : ");
  // The range starts at the blank row g + 5, which adds nothing but keeps the formula valid
  // without payments: p is then g + 6 and the range is that one blank row. Starting at g + 6 would
  // make the cell include itself.
  SetTyped(sheet, At("B", p), "=SUM(B$" + std::to_string(g + 5) + ":B$" + std::to_string(p - 1) + ")");
  AmountFormat(sheet, At("B", p));
  SetTyped(sheet, At("A", p + 2), "Difference must be zero : ");
  // Sets the debit grand total against the credit total: with TOTAL in F, its row at 14 and
  // payments in rows 19 and 20, B23 holds =F14-B21.
  SetTyped(sheet, At("B", p + 2), "=" + At(total, total_row) + "-" + At("B", p));
  AmountFormat(sheet, At("B", p + 2));
  // Column indexes count from 0, so this is B. It comes last because the fit depends on the
  // contents.
  sheet.AutoFitColumn(1);

  CurrentWorkbook().RenameSheet(0, "MONTHLY SALARY SUMMARY");
  SaveByName(Text(Edit1), false);
  DisconnectAutomation();
}

// ---- payroll summary ----

namespace {

// Must run after the SQL is set and before Open. A dictionary connection is passed over, and
// otherwise every listed table gets the same password, so the list has to name each table of the
// query, those of its subselects included.
void GiveTablePasswords(db::Query& query, std::initializer_list<const char*> tables) {
  if (query.connection().IsDictionary()) return;
  const std::string password = frame::GetTablePassword();
  for (const char* table : tables) query.SetTablePassword(table, password);
}

}  // namespace

// EMPSERV does not appear in the deduction SQL itself but comes in through the subselect of
// KebEmployees.
void TFormGLexcel2::AdsQueryALLWBeforeOpen(db::Query& query) {
  GiveTablePasswords(query, {"EMPLOYEE", "P_DTRXAW", "EMPSERV"});
}

void TFormGLexcel2::AdsQueryBankBeforeOpen(db::Query& query) {
  GiveTablePasswords(query, {"EMPLOYEE", "P_HTRX", "EMPSERV"});
}

void TFormGLexcel2::AdsQueryAWBeforeOpen(db::Query& query) {
  GiveTablePasswords(query, {"EMPLOYEE", "P_DTRXAW", "EMPSERV"});
}

// Gives a bare SELECT for use inside IN ( ), so callers add the parentheses and must set USERID.
// The filter lines follow a finished condition, so a filter that is not empty has to carry on from
// there, for example with AND.
std::string TFormGLexcel2::KebEmployees() const {
  // The caller's filter lines are SQL by contract and go in as they stand.
  const auto& params = data_module_.CallerParams;
  return "SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE JOIN EMPSERV ON EMPLOYEE.EMP_NO = EMPSERV.EMP_NO "
         "WHERE EMPSERV.USERID = :USERID " +
         params.EmpFilterSQL + " " + params.EmpFilterSQL2;
}

void TFormGLexcel2::WriteCpfContributionSheet() {
  workbook::Sheet& sheet = CurrentWorkbook().sheet(3);
  const Params by_period{{"USERID", db::Value(UserId())},
                         {"PERIOD", db::Value(std::to_string(data_module_.CallerParams.Period))}};
  SetTyped(sheet, "A1", "DESCRIPTION");
  SetTyped(sheet, "B1", "AMOUNT");
  Dress(sheet, "A1", kHeading);
  Dress(sheet, "B1", kHeading);
  int row = 2;
  db::Query funds(data_module_.AdsConnection1);
  Prepare(funds,
          "SELECT ALLW_DED_CODE, SUM(AMOUNT) AS AMOUNT FROM P_DTRXAW WHERE PERIOD = :PERIOD AND "
          "ALLW_DED_CODE IN " +
              std::string(kFundCodes) + " AND EMPCODE IN (" + KebEmployees() +
              ") GROUP BY ALLW_DED_CODE ORDER BY ALLW_DED_CODE",
          by_period);
  // The password step has to stand between Prepare and Open.
  AdsQueryAWBeforeOpen(funds);
  funds.Open();
  for (funds.First(); !funds.Eof(); funds.Next(), ++row) {
    SetTyped(sheet, At("A", row), TrimmedField(funds, "ALLW_DED_CODE"));
    // The sign is dropped after summing, so entries of opposite sign within one code still offset
    // each other before the result is shown as positive.
    SetTyped(sheet, At("B", row), Money(Amount(funds, "AMOUNT").Abs()));
  }
  db::Query pay(data_module_.AdsConnection1);
  Prepare(pay,
          "SELECT SUM(SDF) AS SDF, SUM(FWL) AS FWL, SUM(TOTAL_CPF) AS TOTAL_CPF, SUM(NETT_WAGE) AS NETT_WAGE "
          "FROM P_HTRX WHERE PERIOD = :PERIOD AND EMPCODE IN (" +
              KebEmployees() + ")",
          by_period);
  AdsQueryBankBeforeOpen(pay);
  // A sum without GROUP BY returns exactly one row, so the fields are read without a loop.
  pay.Open();
  // The skills development fund counts in whole dollars, cut towards zero.
  const sys::Currency sdf = sys::Currency::FromUnits(Amount(pay, "SDF").Raw() / sys::Currency::kScale);
  // These four rows follow directly below the funds, because row still points at the first free
  // one: after two funds in rows 2 and 3 they take rows 4 to 7.
  for (const auto& [text, amount] : {std::pair("Skilled Development Fund", sdf),
                                     {"Foreign Worker Levy", Amount(pay, "FWL")},
                                     {"CPF Contribution", Amount(pay, "TOTAL_CPF")},
                                     {"Accrued Nett Pay", Amount(pay, "NETT_WAGE")}}) {
    SetTyped(sheet, At("A", row), text);
    SetTyped(sheet, At("B", row), Money(amount));
    ++row;
  }
}

// Fills four sheets addressed by position: deductions in 1, payments in 2, the allocation in 0 and
// the contributions in 3. The workbook must therefore start with at least four sheets, and they
// are named only at the end.
void TFormGLexcel2::DOKEB() {
  automation_template_.clear();
  ConnectAutomation();
  workbook::Workbook& book = CurrentWorkbook();
  db::Connection& connection = data_module_.AdsConnection1;
  const std::string user = UserId();
  const Params by_period{{"USERID", db::Value(user)},
                         {"PERIOD", db::Value(std::to_string(data_module_.CallerParams.Period))}};

  // Deductions: the four columns named in row 1, the rows below, the columns fitted.
  {
    workbook::Sheet& sheet = book.sheet(1);
    db::Query deductions(connection);
    Prepare(
        deductions,
        "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, P_DTRXAW.ALLW_DED_CODE, SUM(P_DTRXAW.AMOUNT) AS AMOUNT "
        "FROM P_DTRXAW JOIN EMPLOYEE ON EMPLOYEE.EMP_NO = P_DTRXAW.EMPCODE WHERE P_DTRXAW.PERIOD = :PERIOD "
        "AND P_DTRXAW.AMOUNT < 0 AND P_DTRXAW.ALLW_DED_CODE NOT IN " +
            std::string(kFundCodes) + " AND P_DTRXAW.EMPCODE IN (" + KebEmployees() +
            ") GROUP BY EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, P_DTRXAW.ALLW_DED_CODE "
            "ORDER BY EMPLOYEE.EMP_NAME, P_DTRXAW.ALLW_DED_CODE",
        by_period);
    AdsQueryALLWBeforeOpen(deductions);
    deductions.Open();
    // An empty result leaves the sheet blank, headings included. The same happens when the first
    // row has no employee name.
    if (!deductions.Eof() && !TrimmedField(deductions, "EMP_NAME").empty()) {
      const char* names[] = {"EMP_NO", "EMP_NAME", "ALLW_DED_CODE", "AMOUNT"};
      for (int col = 0; col < 4; ++col) sheet.SetText(0, col, names[col]);
      // SetText and SetCurrency count rows and columns from 0, unlike the cell names used
      // elsewhere, so row 1 here is the second line of the sheet, just under the headings.
      for (int row = 1; !deductions.Eof(); deductions.Next(), ++row) {
        for (int col = 0; col < 3; ++col) sheet.SetText(row, col, TrimmedField(deductions, names[col]));
        sheet.SetCurrency(row, 3, Amount(deductions, "AMOUNT"));
      }
      for (int col = 0; col < 4; ++col) sheet.AutoFitColumn(col);
    }
  }
  book.SetActiveSheet(0);

  // Salary payments: cheque payees one by one, everyone else as one bank transfer.
  {
    workbook::Sheet& sheet = book.sheet(2);
    int col = 0;
    for (const char* text : {"EMPLOYEE#", "EMPLOYEE NAME", "BANK CODE", "REFERENCE", "NETT WAGE"}) {
      const std::string cell = workbook::CellName(0, col++);
      SetTyped(sheet, cell, text);
      Dress(sheet, cell, kHeading);
    }
    // Shared by both payment queries so that they cover the same employees and period. It ends
    // inside the WHERE clause, and each query adds its own BANK_ID condition.
    const std::string pay_sql =
        " FROM P_HTRX JOIN EMPLOYEE ON EMPLOYEE.EMP_NO = P_HTRX.EMPCODE WHERE P_HTRX.PERIOD = :PERIOD "
        "AND P_HTRX.EMPCODE IN (" +
        KebEmployees() + ") ";
    db::Query bank(connection);
    Prepare(bank, "SELECT SUM(P_HTRX.NETT_WAGE) AS NETT_WAGE" + pay_sql + "AND EMPLOYEE.BANK_ID <> 'CHEQ'",
            by_period);
    AdsQueryBankBeforeOpen(bank);
    bank.Open();
    const sys::Currency giro = Amount(bank, "NETT_WAGE");
    db::Query cheques(connection);
    Prepare(cheques,
            "SELECT EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, P_HTRX.REFERENCE_NO, "
            "EMPLOYEE.BANK_ID, SUM(P_HTRX.NETT_WAGE) AS NETT_WAGE" +
                pay_sql +
                "AND EMPLOYEE.BANK_ID = 'CHEQ' GROUP BY EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.EMP_NO, "
                "EMPLOYEE.EMP_NAME, P_HTRX.REFERENCE_NO, EMPLOYEE.BANK_ID ORDER BY P_HTRX.REFERENCE_NO, "
                "EMPLOYEE.EMP_NAME",
            by_period);
    AdsQueryBankBeforeOpen(cheques);
    cheques.Open();
    int row = 2;
    for (cheques.First(); !cheques.Eof(); cheques.Next(), ++row) {
      SetTyped(sheet, At("A", row), TrimmedField(cheques, "EMP_NO"));
      SetTyped(sheet, At("B", row), TrimmedField(cheques, "EMP_NAME"));
      SetTyped(sheet, At("C", row), TrimmedField(cheques, "BANK_ID"));
      SetTyped(sheet, At("D", row), TrimmedField(cheques, "REFERENCE_NO"));
      SetTyped(sheet, At("E", row), Plain(Amount(cheques, "NETT_WAGE")));
    }
    // Stands in the row after the last cheque: with three cheques in rows 2 to 4 the transfer is
    // in row 5, and without cheques it is in row 2.
    SetTyped(sheet, At("A", row), "BANK GIRO");
    SetTyped(sheet, At("C", row), "BANK GIRO");
    SetTyped(sheet, At("E", row), Money(giro));
  }

  // Cost-centre allocation: a row per GL code, a column per cost centre, every line added in.
  workbook::Sheet& sheet = book.sheet(0);
  SetTyped(sheet, "A1", "GLCODE");
  SetTyped(sheet, "B1", "DESCRIPTION");
  Dress(sheet, "A1", kHeading);
  Dress(sheet, "B1", kHeading);
  const Params by_user{{"USERID", db::Value(user)}};
  std::map<std::string, std::string> columns;
  std::string column = "B";
  ForEachRow(connection,
             "SELECT DISTINCT COST_CENTRE FROM GLCOST WHERE USERID = :USERID ORDER BY COST_CENTRE", by_user,
             [&](db::Dataset& row) {
               column = NextColumn(column);
               const std::string centre = TrimmedField(row, "COST_CENTRE");
               columns.emplace(centre, column);
               SetTyped(sheet, At(column, 1), centre);
               Dress(sheet, At(column, 1), kHeading);
             });
  // The same query runs twice. The first pass gives each GL code its row and sets the zeros, and
  // the second adds every line into its cell.
  const std::string lines_sql =
      "SELECT GLCOST.GLCODE, GLCOST.GLDESC, GLCOST.COST_CENTRE, GLCOST.AMOUNT FROM GLCOST JOIN GLCODE "
      "ON GLCODE.GLCODE = GLCOST.GLCODE WHERE GLCOST.USERID = :USERID ORDER BY GLCODE.SEQ, GLCOST.GLCODE";
  std::map<std::string, int> code_rows;
  int row = 1;
  // Starts without a value rather than as an empty text, so that a first line with an empty GL
  // code still counts as new. Comparing with just the previous code relies on the ORDER BY to keep
  // the lines of one code together.
  std::optional<std::string> previous;
  ForEachRow(connection, lines_sql, by_user, [&](db::Dataset& line) {
    const std::string code = TrimmedField(line, "GLCODE");
    if (code == previous) return;
    previous = code;
    // Raised before use, so the first GL code goes to row 2, below the headings.
    ++row;
    code_rows[code] = row;
    SetTyped(sheet, At("A", row), code);
    SetTyped(sheet, At("B", row), TrimmedField(line, "GLDESC"));
    for (const auto& [centre, letters] : columns) SetTyped(sheet, At(letters, row), "0.00");
  });
  std::string last_cell;
  ForEachRow(connection, lines_sql, by_user, [&](db::Dataset& line) {
    const auto it = columns.find(TrimmedField(line, "COST_CENTRE"));
    if (it == columns.end()) return;
    last_cell = At(it->second, code_rows.at(TrimmedField(line, "GLCODE")));
    // Each line is rounded to two decimals before it is added, in keeping with the cell, which
    // holds its running sum as a text of two decimals.
    const sys::Currency amount =
        sys::Currency::FromDouble(frame::RoundDec(Amount(line, "AMOUNT").ToLongDouble(), 2));
    SetTyped(sheet, last_cell, Money(CellAmount(sheet, last_cell) + amount));
  });

  WriteCpfContributionSheet();

  // Fits one column, that of the last amount written. Without amounts there is no cell name to
  // parse, hence the test.
  if (!last_cell.empty()) sheet.AutoFitColumn(workbook::ParseCellRef(last_cell).col);
  book.SetActiveSheet(0);
  int index = 0;
  // The order of the names must follow the sheet positions used above, since the index is all that
  // links a name to its contents.
  for (const char* name : {"Cost Centre Allocation", "Deduction", "Salary Payment", "CPF Contribution"}) {
    book.RenameSheet(index++, name);
  }
  SaveByName(Text(Edit1), false);
  DisconnectAutomation();
}

}  // namespace glexport
