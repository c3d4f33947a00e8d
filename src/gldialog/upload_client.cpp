// The pieces of client upload files fixed in code: heading lines, grouped records, the second journal,
// the interface table of KULMA, BREKUN's semicolon file and MELKORAS's tab-separated payroll file.
#include <array>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame/dates.h"
#include "frame/export_folder.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "gldialog/upload_writer.h"
#include "glengine/core/run_state.h"
#include "platform/db/query.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace gldialog {

namespace {

using frame::TrimmedField;

// The separator goes between parts only, and empty parts keep their place, so columns do not
// shift: "a", "" and "b" joined with ";" give "a;;b". An empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// The columns of layout KEB's import sheet: field name, heading, type.
struct SapColumn {
  const char* Name;
  const char* Heading;
  const char* Type;
};
// The order here is the column order of the sheet, because WriteSapColumnLines takes all three of
// its lines from this one array. The declared size must match the rows: one row too many does not
// compile, while a missing one leaves null pointers that cannot be turned into strings.
constexpr std::array<SapColumn, 19> kSapColumns = {{
    {"BLDAT", "Document date", "Date 8 (DDMY)"},
    {"BUDAT", "Posting date", "Date 8 (DDMY)"},
    {"BLART", "Document type", "Char 2"},
    {"MONAT", "Fiscal period", "N  2"},
    {"BUKRS", "Company code", "Char 4"},
    {"WAERS", "Currency", "Char 5"},
    {"XBLNR", "Reference", "Char 16"},
    {"BKTXT", "Document header text", "Char 25"},
    {"WWERT", "Translation date", "Date 8 (DDMY)"},
    {"NEWKO", "G/L account", "Char 17"},
    {"NEWBS", "Posting Keys", "Char 2"},
    {"NEWUM", "Special G/L Ind.", "Char 1"},
    {"WRBTR", "Amount in doc. curr.", "Amt4 13"},
    {"MWSKZ", "Tax code", "Char 2"},
    {"KOSTL", "Cost center", "Char 10"},
    {"PRCTR", "Profit center", "Char 10"},
    {"AUFNR", "Order number", "Char 12"},
    {"ZUONR", "Assignment", "Char 18"},
    {"SGTXT", "Text", "Char 50"},
}};

// Layout JIB's field names: blanks within a group, a tab between groups.
constexpr std::array<const char*, 4> kJibFieldGroups = {
    "BLDAT BUDAT BLART BUKRS WAERS XBLNR BKTXT BUPLA NEWBS NEWKO NEWUM",
    "WRBTR DMBTR WMWST FWBAS MWSTS HWBAS XSTBA XMWST MWSKZ XREF1 ZTERM ZFBDT",
    "ZLSCH KOSTL PRCTR AUFNR POSID ZUONR SGTXT artnr werks land1 vkorg vtweg spart wwfrs ktgrd",
    "wwaas wwsct pstyv matnr menge meins COBL-werks kvgr1 kndnr pspnr prodh vkbur wwvkg RKE_WWSAR RKE_KUNWE",
};
// One single line built from adjacent literals, with blanks and no tabs. Each literal but the last
// must end in a blank, or two words would run together where the source line breaks.
constexpr const char* kJibHeadings =
    "Document date Posting date Document type Company code Currency Reference Document header text Business "
    "place Posting Keys G/L account Special G/L Ind. Amount in doc. curr. Amount in local curr. Tax amount "
    "in "
    "doc curr Tax base amount in doc curr Tax amount in loc curr Tax base amount in loc curr Determine Tax "
    "base Calculate tax Tax code Ref Key 1 Payment terms Due on/Base. date Payment Method Cost center Profit "
    "center Internal Order WBS element Assignment Doc. text Product Plant Country Sales org Channel Division "
    "FRS Code Acc Ass grp Acc Ass grp Sales Category Item Category Material number Quantity UOM Plant Cust "
    "grp 1 Customer WBS element Prod hierarchy Sales office Sales group Sales Area Ship to Party";

// The interface record's column each field code fills, first match; other codes fill nothing.
struct InterfaceColumn {
  const char* Code;
  const char* Column;
  // Evaluated when a field is filled, not when the table is built, so it reads the writer's state
  // at that moment.
  std::function<db::Value(const TUploadWriter&)> Value;
};
// Built on the first call and kept. ACT#, FIX and AMT all read LastFieldValue, so the context must
// already hold the value of the field being filled. For DR_CR, any detail line other than "C"
// counts as "D".
const std::vector<InterfaceColumn>& InterfaceColumns() {
  static const std::vector<InterfaceColumn> columns = {
      {"DR_CR", "type", [](const TUploadWriter& w) { return db::Value(w.DetailLine() == "C" ? "C" : "D"); }},
      {"BATCH", "TRNNO", [](const TUploadWriter& w) { return db::Value(w.Context().BatchNo); }},
      {"DATE", "TRN_DATE", [](const TUploadWriter& w) { return db::Value(w.Context().InterfaceDate); }},
      {"ACT#", "GLCODE", [](const TUploadWriter& w) { return db::Value(w.Context().LastFieldValue); }},
      {"FIX", "LOCATION", [](const TUploadWriter& w) { return db::Value(w.Context().LastFieldValue); }},
      {"AMT", "AMOUNT", [](const TUploadWriter& w) { return db::Value(w.Context().LastFieldValue); }},
      {"CST", "CLASS", [](const TUploadWriter&) { return db::Value(""); }},
  };
  return columns;
}

// The one way this code reaches the interface table. WriteInterfaceRecords calls it before its
// transaction begins, so a table that is not open stops the run with no row deleted.
db::Table& InterfaceTable(TUploadContext& c) {
  if (c.InterfaceTable == nullptr || !c.InterfaceTable->Active())
    throw std::logic_error("The interface table of layout KULMA is not open.");
  return *c.InterfaceTable;
}

// The name of BREKUN's file from the layout id's GLPARA rows; empty without an ID row.
std::string SemicolonFileName(const glengine::TGLRunState& st) {
  auto param = [&](std::string_view key) { return glengine::FindParam(*st.ParamTable, st.GLID, key); };
  // The ID row only switches the proposal on; its value is not used in the name.
  if (!param("ID")) return {};
  // A missing row and a blank one both give an empty string. The callers below therefore test
  // param first, so that a missing row adds no underscore, while a blank one still does.
  auto part = [&](std::string_view key) -> std::string {
    const auto value = param(key);
    return value ? db::ToUpper(frame::AllTrim(*value)) : std::string();
  };
  // For example, INDCTR "ab/c", COMID "x1", March 2024 and no FREE or SEQ row build
  // "AB/C_X1_202403_NEW.txt", which becomes "ABC_X1_202403_NEW.txt" once the slash is removed.
  std::string name = part("INDCTR");
  if (param("COMID")) name += "_" + part("COMID");
  name += "_" + std::to_string(st.CallerParams.Year) + frame::ZeroPad2(st.CallerParams.Month);
  if (param("FREE")) name += "_" + part("FREE");
  if (param("SEQ")) name += "_" + part("SEQ");
  name += "_NEW.txt";
  // Slashes from the parameter values must go before the name is placed in a folder, where they
  // would read as path separators.
  std::erase(name, '/');
  return frame::FileNameInFolder(frame::CleanFileName(name));
}

// Walks the journal as it stands open: the header record before the first line of each new value of
// field (lines before the first non-empty value form no group), the detail record of every line.
void WriteGroups(TUploadWriter& writer, std::string_view field, const std::function<void()>& group_started,
                 const std::function<void()>& detail_written) {
  // The caller must have opened the journal sorted by field: a value that comes back after another
  // one starts a new group with a second header. Sorted values "", A, A, B give detail, header,
  // detail, detail, header, detail.
  db::Query& journal = *writer.Context().Journal;
  std::string previous;
  for (journal.First(); !journal.Eof(); journal.Next()) {
    const std::string value = journal.FieldByName(field).AsString();
    if (value != previous) {
      // The header record is written while the journal stands on the first line of the new group,
      // so it can take its values from that line. group_started runs after it and before the
      // group's first detail record.
      writer.WriteHeaderRecord();
      previous = value;
      group_started();
    }
    writer.WriteDetailRecord();
    detail_written();
  }
}

}  // namespace

// ---- Heading lines ----------------------------------------------------------------------------

void TUploadClientSteps::WriteSapColumnLines(TUploadWriter& writer) {
  std::vector<std::string> names, headings, types;
  for (const SapColumn& column : kSapColumns) {
    names.emplace_back(column.Name);
    headings.emplace_back(column.Heading);
    types.emplace_back(column.Type);
  }
  // Names, headings and types are written in this order, each as one line of tab-separated
  // columns, so a column has the same position in all three.
  for (const auto* line : {&names, &headings, &types}) writer.WriteLine(Join(*line, "\t"));
}

// Field D29 of this file is always the location, whatever the layout row was set to: the row is
// rewritten at every run, and the writer reads the layout again afterwards.
void TUploadClientSteps::WriteJibHeadingLines(TUploadWriter& writer) {
  db::Query update(*writer.Context().Connection);
  update.SetSql(
      "UPDATE OUTGL_D SET FORMULA_CODE = 'LOC', COL_TO = 2 WHERE CODE = 'JIB' AND FIELDTYPE = 'D29'");
  update.ExecSQL();
  // The four groups become one line with three tabs; the blanks inside each group stay as they
  // are.
  writer.WriteLine(Join(std::vector<std::string>(kJibFieldGroups.begin(), kJibFieldGroups.end()), "\t"));
  writer.WriteLine(kJibHeadings);
}

// ---- Grouped records and the second journal ---------------------------------------------------

void TUploadClientSteps::WriteProjectGroups(TUploadWriter& writer) {
  TUploadContext& c = writer.Context();
  writer.WriteFixedLines();
  writer.OpenJournal("GLCOST", "PROJECT, rowid");
  // Lines before the first project are numbered like a group of their own, whatever an earlier file
  // left in the counter.
  c.SequenceNo = 1;
  // The counter goes up after each detail record, so a record sees its own number. Two lines
  // without a project, then two of project A and one of B, are numbered 1, 2, then 1, 2, then 1.
  WriteGroups(
      writer, "PROJECT", [&c] { c.SequenceNo = 1; }, [&c] { ++c.SequenceNo; });
}

void TUploadClientSteps::WriteEmployeeGroups(TUploadWriter& writer) {
  // The order must keep the lines of one EMPCODE together, as WriteGroups compares each line only
  // with the one before it. No counter is kept for these groups.
  writer.OpenJournal("GLCOST", kEmployeeLineOrder);
  WriteGroups(
      writer, "EMPCODE", [] {}, [] {});
}

void TUploadClientSteps::WriteSecondJournal(TUploadWriter& writer) {
  TUploadContext& c = writer.Context();
  // The count and the source are set before the journal is opened and its records are written, so
  // nothing from the first journal carries over into them.
  c.JournalLineCount = 0;
  c.JournalSource = "GCF";
  writer.OpenJournal("GLCOST2", "rowid");
  // Taken after OpenJournal, so that the loop runs on the query the context holds for this
  // journal.
  db::Query& journal = *c.Journal;
  for (journal.First(); !journal.Eof(); journal.Next()) {
    // Counted before the record is written: the first detail record sees 1, and the trailer record
    // sees the total. With an empty journal the trailer and the "end" line are still written, with
    // a count of 0.
    ++c.JournalLineCount;
    writer.WriteDetailRecord();
  }
  writer.WriteTrailerRecord();
  writer.WriteLine("end");
}

// ---- Interface table of layout KULMA -----------------------------------------------------------

// The table is emptied and filled in one transaction: a record that fails leaves the accounting
// system the rows of the last complete run, never half a journal.
void TUploadClientSteps::WriteInterfaceRecords(TUploadWriter& writer) {
  TUploadContext& c = writer.Context();
  db::Table& table = InterfaceTable(c);
  // The transaction runs on the table's own connection, which need not be the one the journal is
  // read from.
  db::Connection& connection = table.connection();
  db::Query& journal = *c.Journal;
  // Reopening runs the journal query again, so the records come from its present rows. This is
  // done before the transaction starts.
  journal.Close();
  journal.Open();
  connection.BeginTransaction();
  try {
    // There is no Next here because Delete leaves the table on the following record; stepping as
    // well would skip every second row.
    for (table.First(); !table.Eof();) table.Delete();
    for (journal.First(); !journal.Eof(); journal.Next()) {
      table.Append();
      if (journal.FieldByName("AMOUNT").AsCurrency() != sys::Currency()) writer.WriteDetailRecord();
      table.Post();
    }
    connection.Commit();
  } catch (...) {
    // A record still being inserted is dropped first, so that no half-filled row is pending on the
    // table when the transaction is rolled back. The exception then goes on to the caller.
    if (table.state() == db::Dataset::State::kInsert) table.Cancel();
    if (connection.InTransaction()) connection.Rollback();
    throw;
  }
}

// Sets one column of the record that WriteInterfaceRecords has appended and not yet posted;
// posting is left to that method. A layout row whose code is not in the table leaves the record as
// it is.
void TUploadClientSteps::FillInterfaceColumn(TUploadWriter& writer, const TUploadField& row) {
  for (const InterfaceColumn& column : InterfaceColumns()) {
    if (row.FormulaCode != column.Code) continue;
    InterfaceTable(writer.Context()).SetField(column.Column, column.Value(writer));
    return;
  }
}

// ---- BREKUN's semicolon file -------------------------------------------------------------------

void TUploadClientSteps::WriteSemicolonFile(TUploadWriter& writer) {
  TUploadContext& c = writer.Context();
  TUploadFileName proposal;
  proposal.Folder = frame::ExportFolder(c.ExportFolder, c.ExportCompany);
  proposal.Name = SemicolonFileName(*c.State);
  const std::optional<std::string> chosen = writer.ChooseFile(proposal);
  // No chosen name means the user gave up the export: no file is written and ChosenFileName keeps
  // its earlier value.
  if (!chosen) {
    ui::Messages().Inform("Information", kExportFileNotGenerated);
    return;
  }
  c.ChosenFileName = *chosen;
  writer.WriteFile(*chosen, false, [&] { WriteSemicolonLines(writer); });
  // Said once the file is complete, so no message tells of a file that then failed.
  ui::Messages().Inform("Information", "exported done\n" + *chosen);
  ui::Messages().Inform("Information", " - EXPORT GL FILE COMPLETED - ");
}

// Writes one line for each journal row, then the record count and the checksum. It reads GLCOST
// through a query of its own, filtered by the user and sorted by account, so the context's Journal
// is neither moved nor reordered.
void TUploadClientSteps::WriteSemicolonLines(TUploadWriter& writer) {
  TUploadContext& c = writer.Context();
  const glengine::TGLRunState& st = *c.State;
  db::Query custom(*c.Connection);
  custom.SetSql("SELECT PARAMETER FROM CUSTOM WHERE PROGRAM = :PROGRAM ORDER BY rowid LIMIT 1");
  custom.SetParam("PROGRAM", "BREKUNPW");
  custom.Open();
  // Stays empty when CUSTOM has no row for the program, which selects the second field order
  // below. Only the exact text "YES" selects the first.
  std::string order_switch;
  if (!custom.IsEmpty()) {
    custom.First();
    order_switch = TrimmedField(custom, "PARAMETER");
  }
  // Read once, since every line carries the same date; without a DATE row the first field of each
  // line is empty.
  const std::string date = frame::AllTrim(glengine::FindParam(*st.ParamTable, st.GLID, "DATE").value_or(""));

  db::Query journal(*c.Connection);
  journal.SetSql(
      "SELECT GLCODE, COST_CENTRE, DEPARTMENT, DEBIT_CREDIT, CHAR1, AMOUNT FROM GLCOST WHERE USERID = "
      ":USERID "
      "ORDER BY GLCODE, COST_CENTRE, DEPARTMENT, DEBIT_CREDIT, CHAR1");
  journal.SetParam("USERID", st.CallerParams.UserId);
  journal.Open();
  int64_t count = 0;
  sys::Currency total;
  for (journal.First(); !journal.Eof(); journal.Next()) {
    // The sign is dropped because the side has its own field, DEBIT_CREDIT. The checksum is
    // therefore a sum of sizes, not a balance: a debit of 100 and a credit of 100 give 200.00.
    const sys::Currency amount = journal.FieldByName("AMOUNT").AsCurrency().Abs();
    std::vector<std::string> fields = {date,
                                       TrimmedField(journal, "GLCODE"),
                                       sys::FormatCurrency("0.00", amount),
                                       TrimmedField(journal, "COST_CENTRE"),
                                       "",
                                       TrimmedField(journal, "DEPARTMENT"),
                                       TrimmedField(journal, "DEBIT_CREDIT")};
    // Both branches add two fields, so a line has nine either way and only the place of CHAR1
    // changes. With side D and CHAR1 "X", the line ends in "D;X;;" for YES and in "D;;X;"
    // otherwise.
    if (order_switch == "YES") {
      fields.insert(fields.end(), {TrimmedField(journal, "CHAR1"), ""});
    } else {
      fields.insert(fields.end(), {"", TrimmedField(journal, "CHAR1")});
    }
    // Join puts nothing after the last field, so the closing semicolon is added here.
    writer.WriteLine(Join(fields, ";") + ";");
    ++count;
    // The checksum adds the amounts as written, so it always agrees with the lines.
    total += PrintedAmount(amount);
  }
  // Both closing lines are written for an empty journal too, with a count of 0 and a zero total.
  writer.WriteLine("#records:" + std::to_string(count));
  writer.WriteLine("checksum:" + sys::FormatCurrency("0.00", total));
}

// ---- MELKORAS's tab-separated payroll file ------------------------------------------------------

void WriteTabPayrollFile(TUploadContext& context, const std::string& path) {
  // A writer made for this file alone, working on the caller's context. The context's Journal must
  // already be open, since this function only moves it to its first row and reads on from there.
  TUploadWriter writer(context);
  const glengine::TGLRunState& st = *context.State;
  // The slices take PeriodText as year and month with positions counted from 1: "202403" gives
  // month 3 here and the year digits "24" below.
  const std::string month = frame::MonthNameEx(std::atoi(frame::SubStr(st.PeriodText, 5, 2).c_str()), true);
  const std::string period = month + "'" + frame::SubStr(st.PeriodText, 3, 2);
  const std::optional<std::string> posting_date = glengine::RunParam(st, "DATE");
  db::Query& journal = *context.Journal;
  db::Query cost_centre(*context.Connection);
  // The text is set once and the query is reopened with a new code for each journal line. DESC is
  // an SQL keyword, so the column name has to be quoted.
  cost_centre.SetSql("SELECT \"DESC\" FROM CODE WHERE CATEGORY = 'CST' AND CODE = :CODE");

  writer.WriteFile(path, false, [&] {
    writer.WriteLine("Type\tGL Account\tJournal Memo\tDebit\tCredit\tCost Centre\tPosting Date");
    writer.WriteLine("H\t\tPayroll for " + period);
    for (journal.First(); !journal.Eof(); journal.Next()) {
      const std::string centre = TrimmedField(journal, "COST_CENTRE");
      // The result for the previous line must be closed before the parameter changes, otherwise
      // the old description would stay in view.
      cost_centre.Close();
      cost_centre.SetParam("CODE", centre);
      cost_centre.Open();
      std::string description;
      // A cost centre without a CODE row is no error; the memo then ends after the period.
      if (!cost_centre.IsEmpty()) {
        cost_centre.First();
        description = TrimmedField(cost_centre, "DESC");
      }
      std::string memo = TrimmedField(journal, "DESCR") + " - " + period;
      if (!description.empty()) memo += " - " + description;
      const std::string side = journal.FieldByName("DEBIT_CREDIT").AsString();
      // Gives the amount only in the column of the line's own side, and an empty text in the other
      // rather than 0.00. A debit of 12.5 gives "12.50" under Debit and nothing under Credit.
      auto amount = [&](const char* field, const char* own_side) {
        return side == own_side ? sys::FormatCurrency("###0.00", journal.FieldByName(field).AsCurrency())
                                : std::string();
      };
      // The empty texts keep their tabs, so each detail line has the seven columns of the heading
      // even when the side, the centre or the posting date is missing.
      writer.WriteLine(Join({"L", TrimmedField(journal, "GLCODE"), FitText(memo, 50), amount("DEBIT", "D"),
                             amount("CREDIT", "C"), centre, posting_date.value_or("")},
                            "\t"));
    }
  });
}

}  // namespace gldialog
