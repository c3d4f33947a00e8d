// The payroll and CPF journal text files of company 615KLOMB: lines gathered in the user's GLCOST2 rows,
// then written pipe-delimited in the order of the rows' key, only once the build is complete.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/export_folder.h"
#include "frame/strings.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/pay_run.h"
#include "glengine/core/progress_loop.h"
#include "glengine/core/work_tables.h"
#include "platform/db/query.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/codepage.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

// Builds two journal files in the same way: a query delivers the employees, each amount is
// resolved to an account through the GL mapping tables, the posting is added to a GLCOST2 line,
// and WriteFileLines turns those lines into text. FilePosting carries side, description,
// department and cost centre between the steps, so an account method must run before the line
// writer that reads them. The index constants serve twice, as the key on which AddToLine finds a
// line and as the sort order of the file, so changing one alters both grouping and output order.
constexpr const char* kPayrollFileIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE;EMPCODE";
constexpr const char* kCpfFileIndex = "DEBIT_CREDIT;EMPCODE;CHAR2;GLCODE";
// Fills key columns that must not separate lines: with the same text in every row they never split
// a total.
constexpr const char* kNoLine = "NONE";
constexpr const char* kCostCentreIndex = "EMPCODE;PERIOD;COST_CENTRE";

std::string Param(const TDataGL1& d, std::string_view key) { return RunParam(d.RunState, key).value_or(""); }

// A bank account key names the account itself when the company has no row for it.
std::string BankParam(const TDataGL1& d, std::string_view key) {
  return RunParam(d.RunState, key).value_or(std::string(key));
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : "|") + fields[i];
  return line;
}

std::string Amount(sys::Currency amount) { return sys::FormatCurrency("0.00", amount); }

// The user's GLCOST2 rows in the order of the key, one line each (CR LF, Windows-1252), written whole
// to the stored file name; then the user is told the name. Nothing is written when a row fails.
void WriteFileLines(TDataGL1& d, const std::string& stored_name, std::string_view key_fields,
                    const std::function<std::vector<std::string>(const db::Dataset&)>& fields) {
  // Index field lists are separated by semicolons, ORDER BY by commas. The rowid at the end keeps
  // rows with equal keys, as a trial run produces, in a fixed order.
  std::string order(key_fields);
  std::replace(order.begin(), order.end(), ';', ',');
  db::Query rows(d.Connection());
  rows.SetSql("SELECT * FROM GLCOST2 WHERE USERID = :USERID ORDER BY " + order + ",rowid");
  rows.SetParam("USERID", db::Value(d.RunUserId()));
  rows.Open();
  std::string bytes;
  // The whole text is collected before the path is even asked for, so an exception in a row leaves
  // a file already on disk untouched.
  for (rows.First(); !rows.Eof(); rows.Next()) bytes += sys::Utf8ToCp1252(Join(fields(rows))) + "\r\n";
  const std::string path = frame::ExportPath(stored_name, d.DataModule.ExportFolderSetting,
                                             d.DataModule.ExportCompany(), d.Drives);
  // When the user declines to replace the file, the method returns without writing and without the
  // closing message.
  if (!d.DataModule.MayReplaceExport("Information", path)) return;
  sys::WriteFileAtomically(path, bytes);
  ui::Messages().Inform("Information", "File generated. Filename# " + path);
}

// Looks the code up in its CODE category; a missing row or a blank MAPCODE leaves the code as it
// was.
std::string MappedCode(TDataGL1& d, std::string_view category, const std::string& code) {
  const auto mapped = d.CodeText(category, code, "MAPCODE");
  return mapped && !frame::AllTrim(*mapped).empty() ? *mapped : code;
}

// Department and cost centre of the posting from the employee's COSTCTR row of the run period, each
// replaced by its CODE map code; both empty, after the message, when the employee has no row.
void ReadFileCostCentre(TDataGL1& d, const std::string& missing_message) {
  auto& p = d.FilePosting;
  // FilePosting outlives the employee, so both fields are cleared before the search; otherwise a
  // missing row would post to the previous employee's cost centre.
  p.Department.clear();
  p.CostCentre.clear();
  UseIndex(d.wwTableCostTable, kCostCentreIndex);
  // Only the first two of the three index fields are given, as the cost centre is what the row has
  // to supply.
  if (!d.wwTableCostTable.FindKey({db::Value(d.CurrentEmpCode), db::Value(d.RunPeriod)})) {
    ui::Messages().Inform("Information", missing_message);
    return;
  }
  p.Department = MappedCode(d, "DEP", TDataGL1::CurrentText(d.wwTableCostTable, "DEPARTMENT"));
  p.CostCentre = MappedCode(d, "CST", TDataGL1::CurrentText(d.wwTableCostTable, "COST_CENTRE"));
}

// A profit-and-loss account carries the posting's department and cost centre; the account's GLCODE row
// is left found for the caller.
std::string WithCostCentre(TDataGL1& d, std::string account) {
  // With department HR and cost centre 10, a "P" account 6100 becomes "6100-HR-10"; other types,
  // and accounts without a GLCODE row, keep the plain number.
  if (d.SeekAccount(account) && d.AccountText("GLTYPE") == "P")
    account += "-" + d.FilePosting.Department + "-" + d.FilePosting.CostCentre;
  return account;
}

sys::Currency Money(const db::Dataset& row, std::string_view column) {
  return row.FieldByName(column).AsCurrency();
}

// Gathers the mid-month pay of the selected employees and writes it out. The order matters: run
// period and queries come first, then the GLCOST2 index on which lines are searched, then the
// posting loop, and the file last.
TDataGL1::BuildOutcome WritePayrollFile(TDataGL1& d) {
  using Outcome = TDataGL1::BuildOutcome;
  // AddPayrollFileLine sets this flag to "T" for a trial run but does not reset it, so each build
  // has to start with it empty.
  d.ControlFlag.clear();
  // 2-3.
  d.RunPeriod = std::to_string(d.RunState.CallerParams.Period);
  const std::string mid_month = PayRunCondition("P_HTRX.CYCLE", 0, d.RunState.CompanyCode);
  d.OpenBankQuery(mid_month);
  // 4.
  db::Query& employees = d.wwQueryHTRX;
  employees.Close();
  employees.Clear();
  employees.Add("SELECT P_HTRX.EMPCODE AS EMPCODE, EMPLOYEE.EMP_NAME AS EMP_NAME, P_HTRX.BASIC AS BASIC,");
  employees.Add("  P_HTRX.TOTAL_NPL AS TOTAL_NPL, P_HTRX.OTAMT AS OTAMT, P_HTRX.SHIFTAMT AS SHIFTAMT,");
  employees.Add("  P_HTRX.RESTAMT AS RESTAMT, P_HTRX.CPFEMPEE AS CPFEMPEE, P_HTRX.BANKAMT AS BANKAMT,");
  employees.Add("  P_HTRX.CASHAMT AS CASHAMT, P_HTRX.CHEQAMT AS CHEQAMT");
  employees.Add("FROM P_HTRX, EMPLOYEE, EMPSERV");
  employees.Add("WHERE P_HTRX.EMPCODE = EMPLOYEE.EMP_NO AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
  employees.Add("  AND EMPSERV.USERID = :USERID AND P_HTRX.PERIOD = :PERIOD");
  employees.Add(mid_month);
  const auto& caller = d.RunState.CallerParams;
  // The caller's filters are appended to the WHERE clause, so they have to come before ORDER BY.
  if (!caller.EmpFilterSQL.empty()) employees.Add(caller.EmpFilterSQL);
  if (!caller.EmpFilterSQL2.empty()) employees.Add(caller.EmpFilterSQL2);
  employees.Add("ORDER BY P_HTRX.EMPCODE");
  employees.ClearParams();
  employees.SetParam("USERID", db::Value(d.RunUserId()));
  employees.SetParam("PERIOD", db::Value(d.RunPeriod));
  employees.Open();
  db::Query& items = d.adsqry1;
  items.Close();
  // The pay items of all employees are read in one query. PostPayrollFileEmployee relies on the
  // sort and the EMPCODE index: it seeks an employee's first item and walks on until the code
  // changes.
  items.SetSql(
      "SELECT EMPCODE, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW WHERE PERIOD = :PERIOD AND CYCLE = 'M' "
      "ORDER BY EMPCODE, ALLW_DED_CODE");
  items.ClearParams();
  items.SetParam("PERIOD", db::Value(d.RunPeriod));
  items.SetIndexFields("EMPCODE");
  items.Open();
  // 5.
  const std::string posting_date = Param(d, "PDATE");
  const std::string file_name = Param(d, "APPAYROLL");
  d.PointCost2AtGLCOST2(kPayrollFileIndex);
  DeleteUserRows({d.Connection(), "GLCOST", d.RunUserId()});
  // 6.
  const bool completed = ForEachRowInProgress(employees, "Process Transaction...", [&d, &employees] {
    // The account and line methods read CurrentEmpCode instead of taking a parameter, so it has to
    // be set before any posting.
    d.CurrentEmpCode = TDataGL1::CurrentText(employees, "EMPCODE");
    d.SplitNetPay();
    // One mode takes the employee's whole pay, tested in the order cash, bank, cheque. Someone
    // with 100.00 in cash and 900.00 by bank is posted entirely under "3"; someone whose three
    // totals are zero is not posted.
    if (!d.CashTotal.IsZero()) {
      d.PostPayrollFileEmployee("3");
    } else if (!d.BankTotal.IsZero()) {
      d.PostPayrollFileEmployee("2");
    } else if (!d.ChequeTotal.IsZero()) {
      d.PostPayrollFileEmployee("1");
    }
  });
  // A cancelled build writes no file: the lines gathered so far are not the run's journal.
  if (!completed) return Outcome::kCancelled;
  // 7.
  WriteFileLines(d, file_name, kPayrollFileIndex, [&posting_date](const db::Dataset& row) {
    // DEBIT_CREDIT holds the payment mode here, not a side, because AddPayrollFileLine puts it in
    // the first key column. The lines are therefore sorted cheque "1", giro "2", cash "3".
    return std::vector<std::string>{TDataGL1::CurrentText(row, "DEBIT_CREDIT"),
                                    "",
                                    TDataGL1::CurrentText(row, "CHAR2"),
                                    TDataGL1::CurrentText(row, "CHAR1"),
                                    posting_date,
                                    TDataGL1::CurrentText(row, "GLCODE"),
                                    TDataGL1::CurrentText(row, "DESCR"),
                                    Amount(Money(row, "AMOUNT"))};
  });
  return Outcome::kDone;
}

// The pay-run line of the CPF file's queries for its cycle; any other letter takes the runs after the
// mid month.
std::string CpfRunCondition(std::string_view column, std::string_view cycle) {
  const std::string col(column);
  // Cycle "M" on P_HTRX.CYCLE gives " AND P_HTRX.CYCLE = 'M'". Only a listed letter is placed in
  // the SQL text; anything else selects the fixed list below.
  if (frame::IsOneOf(cycle, {"M", "E", "S", "B"})) return " AND " + col + " = '" + std::string(cycle) + "'";
  return " AND " + col + " IN ('E','S','B')";
}

// "7" for "201307".
std::string MonthOfPeriod(const std::string& period) {
  // A period shorter than six characters gives an empty month. The loop stops at one character, so
  // "07" becomes "7" and "12" stays whole.
  std::string month = period.size() >= 6 ? period.substr(4, 2) : "";
  while (month.size() > 1 && month.front() == '0') month.erase(month.begin());
  return month;
}

// Posts each contribution total of an employee twice, as debit and as credit, then writes the
// lines with signed amounts. A BuildError from a missing GL line leaves the method before any file
// is written.
TDataGL1::BuildOutcome WriteCpfFile(TDataGL1& d, const std::string& cycle) {
  using Outcome = TDataGL1::BuildOutcome;
  // 1.
  const std::string reference_date = Param(d, "REFD");
  const std::string reference_number = Param(d, "REFN");
  const std::string file_name = cycle == "M"   ? Param(d, "APPAYROLL_MID")
                                : cycle == "E" ? Param(d, "APPAYROLL_END")
                                               : std::string();
  // Without a general build before it the run period is the dialog's.
  if (d.RunPeriod.empty()) d.RunPeriod = d.RunState.PeriodText;
  // 2.
  d.PointCost2AtGLCOST2(kCpfFileIndex);
  // 3.
  const auto& caller = d.DataModule.CallerParams;
  db::Query& employees = d.adsqry1;
  employees.Close();
  employees.Clear();
  // The sums make one row per employee even when the cycle condition takes in several pay runs of
  // the period.
  employees.Add("SELECT P_HTRX.EMPCODE AS EMPCODE, SUM(P_HTRX.TOTAL_CPF) AS TOTAL_CPF,");
  employees.Add(
      "  SUM(P_HTRX.CPFEMPER) AS CPFEMPER, SUM(P_HTRX.CPFEMPEE) AS CPFEMPEE, SUM(P_HTRX.FWL) AS FWL,");
  employees.Add("  SUM(P_HTRX.SDF) AS SDF");
  employees.Add("FROM P_HTRX, EMPLOYEE, EMPSERV");
  employees.Add("WHERE P_HTRX.EMPCODE = EMPLOYEE.EMP_NO AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
  employees.Add("  AND EMPSERV.USERID = :USERID AND P_HTRX.PERIOD = :PERIOD");
  employees.Add(CpfRunCondition("P_HTRX.CYCLE", cycle));
  if (!caller.EmpFilterSQL.empty()) employees.Add(caller.EmpFilterSQL);
  employees.Add("GROUP BY P_HTRX.EMPCODE ORDER BY P_HTRX.EMPCODE");
  employees.ClearParams();
  employees.SetParam("USERID", db::Value(caller.UserId));
  employees.SetParam("PERIOD", db::Value(std::to_string(caller.Period)));
  employees.Open();
  // 4.
  db::Query& funds = d.adsqry2;
  funds.Close();
  funds.Clear();
  // The SQL is set once; the loop below closes the query, binds the next employee and opens it
  // again.
  funds.Add("SELECT ALLW_DED_CODE, SUM(AMOUNT) AS AMOUNT FROM P_DTRXAW");
  funds.Add(
      "WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD AND ALLW_DED_CODE IN ('CDAC','SINDA','EUCF','MOSQ')");
  funds.Add(CpfRunCondition("CYCLE", cycle));
  funds.Add("GROUP BY ALLW_DED_CODE ORDER BY ALLW_DED_CODE");
  // 5.
  const auto post = [&d](std::string_view line, sys::Currency amount, std::string_view credit_text) {
    // A zero amount returns before the lookups, so a contribution nobody has needs no GL line,
    // whose absence would otherwise raise a BuildError.
    if (amount.IsZero()) return;
    for (const char* side : {"D", "C"}) {
      const std::string account = d.CpfFileAccount(side, line);
      // Has to follow CpfFileAccount, which overwrites the description. AddCpfFileLine may still
      // replace this text with the account's own description.
      if (side == std::string_view("C") && !credit_text.empty()) d.FilePosting.Description = credit_text;
      d.AddCpfFileLine(account, amount);
    }
  };
  const bool completed = ForEachRowInProgress(employees, "Process Transaction...", [&] {
    d.CurrentEmpCode = TDataGL1::CurrentText(employees, "EMPCODE");
    post("TOTA", Money(employees, "TOTAL_CPF"), "");
    post("@FWL", Money(employees, "FWL"), "");
    post("@SDF", Money(employees, "SDF"), "");
    // Parameters of the previous employee must go before the query is opened for the next one.
    funds.Close();
    funds.ClearParams();
    funds.SetParam("EMPCODE", db::Value(d.CurrentEmpCode));
    funds.SetParam("PERIOD", db::Value(std::to_string(caller.Period)));
    funds.Open();
    for (funds.First(); !funds.Eof(); funds.Next()) {
      const std::string item = TDataGL1::CurrentText(funds, "ALLW_DED_CODE");
      if (!item.empty()) post(item, Money(funds, "AMOUNT"), "CDAC/SINDA/EUCF/MOSQ Contributions");
    }
  });
  // 6.
  if (!completed) return Outcome::kCancelled;
  const std::string year = d.RunPeriod.substr(0, 4);
  const std::string month = MonthOfPeriod(d.RunPeriod);
  WriteFileLines(d, file_name, kCpfFileIndex, [&](const db::Dataset& row) {
    const sys::Currency amount = Money(row, "AMOUNT");
    // Lines are stored as positive amounts, so the side alone decides the sign: 125.00 is written
    // as 125.00 for a debit and as -125.00 for a credit.
    return std::vector<std::string>{
        reference_date,
        year,
        month,
        TDataGL1::CurrentText(row, "GLCODE"),
        reference_number,
        TDataGL1::CurrentText(row, "DESCR"),
        Amount(TDataGL1::CurrentText(row, "DEBIT_CREDIT") == "D" ? amount : -amount)};
  });
  return Outcome::kDone;
}

}  // namespace

void TDataGL1::WritePayrollJournalFile() {
  // GLCOST is named along with GLCOST2 because this build deletes the user's rows there too.
  RunRecordedBuild(*this, {"GLCOST", "GLCOST2"}, [this] { return WritePayrollFile(*this); });
}

void TDataGL1::WriteCpfJournalFile(std::string_view cycle) {
  RunRecordedBuild(*this, {"GLCOST2"}, [this, run = std::string(cycle)] { return WriteCpfFile(*this, run); });
}

void TDataGL1::PostPayrollFileEmployee(std::string_view mode) {
  // A reference, not a copy: the account and line methods called below read what is set here.
  JournalFilePosting& p = FilePosting;
  // 1. Giro employees share their lines; cheque and cash lines name the employee.
  if (mode == "2") {
    p.Char2 = BankParam(*this, "BKBANK");
    // EMPCODE is the last key field, so an empty value lets giro employees with the same account
    // meet on one line.
    p.EmpCode.clear();
    p.Char1 = Param(*this, "GIROACT");
  } else {
    p.Char2 = BankParam(*this, mode == "3" ? "BKCASH" : "BKCHEQ");
    p.EmpCode = CurrentEmpCode;
    p.Char1 = CurrentText(wwQueryHTRX, "EMP_NAME");
  }
  // 2.
  p.Mode = mode;
  // Resolving the account must come first, as it fills the FilePosting fields that
  // AddPayrollFileLine copies.
  const auto post = [this](std::string_view code, sys::Currency amount) {
    // Nothing to post, nothing to look up (and no message about its mapping).
    if (amount.IsZero()) return;
    FilePosting.PayCode = code;
    AddPayrollFileLine(PayrollFileAccount("GL", code), amount);
  };
  const db::Dataset& row = wwQueryHTRX;
  // TOTAL_NPL is added with its stored sign: 3000.00 and -150.00 post 2850.00.
  post("BASIC", Money(row, "BASIC") + Money(row, "TOTAL_NPL"));
  post("OTAMT", Money(row, "OTAMT"));
  post("SHIFTAMT", Money(row, "SHIFTAMT"));
  post("RESTAMT", Money(row, "RESTAMT"));
  post("CPFEE", Money(row, "CPFEMPEE"));
  // An employee without pay items is finished here, with the amounts above already posted.
  if (!adsqry1.FindKey({db::Value(CurrentEmpCode)})) return;
  for (; !adsqry1.Eof(); adsqry1.Next()) {
    // The rows are sorted by employee, so the first other code ends this employee's items.
    if (CurrentText(adsqry1, "EMPCODE") != CurrentEmpCode) break;
    post(CurrentText(adsqry1, "ALLW_DED_CODE"), Money(adsqry1, "AMOUNT"));
  }
}

// Resolves a pay code in steps: the body table gives side and line, the line table a description,
// the header table the account, and the employee's cost centre completes it. When no header
// matches, the code itself serves as the account.
std::string TDataGL1::PayrollFileAccount(std::string_view kind, std::string_view pay_code) {
  JournalFilePosting& p = FilePosting;
  // 1. Side and line start empty at every call: a pay code without mapping takes nothing of the one before.
  p.Description.clear();
  p.Side.clear();
  p.LineCode.clear();
  std::string code(pay_code);
  std::string account;
  // Any other kind treats the code as a parameter key and falls back to the code itself.
  if (kind != "GL") {
    account = RunParam(RunState, code).value_or(code);
  } else {
    // 2.
    if (frame::IsOneOf(code, {"CDAC", "MOSQ", "SINDA", "EUCF"})) {
      // The funds are mapped under a prefixed code: "SINDA" becomes "@SINDA" with side "C" and
      // line "@SINDA". These are defaults, which a matching body row replaces below.
      code = "@" + code;
      p.Side = "C";
      p.LineCode = code;
    } else if (code == "CPFEE") {
      code = "@CPFEE";
      p.Side = "C";
    }
    UseIndex(AdsTable1, kGLBodyItemIndex);
    if (AdsTable1.FindKey({db::Value(code)})) {
      p.Side = CurrentText(AdsTable1, "DEBIT_CREDIT");
      p.LineCode = CurrentText(AdsTable1, "LINE");
    }
    UseIndex(wwTableGLline, kGLLineIndex);
    if (wwTableGLline.FindKey({db::Value(p.Side), db::Value(p.LineCode)})) {
      p.Description = CurrentText(wwTableGLline, "DESC");
    } else {
      // A missing line is logged and the build goes on, whereas the CPF file raises an error in
      // the same case.
      LogError("Unable to locate GL Line :" + p.LineCode);
    }
    // 3.
    account = SeekGLHeader(wwTableGLheader, p.Side, kDefaultCategoryKey, p.LineCode)
                  ? CurrentText(wwTableGLheader, "GLCODE")
                  : code;
  }
  // 4.
  ReadFileCostCentre(*this,
                     "ERR 2000. Unable to locate employee : " + CurrentEmpCode + " Cost Centre Table!");
  // 5.
  p.LineCode = kNoLine;
  // 6.
  account = WithCostCentre(*this, account);
  // WithCostCentre has just sought the account, so AccountText reads that row. A GLCODE row's
  // description wins over the one from the GL line.
  if (!AccountText("GLCODE").empty()) p.Description = AccountText("DESC");
  return account;
}

void TDataGL1::AddPayrollFileLine(const std::string& account, sys::Currency amount) {
  if (amount.IsZero()) return;
  if (RunState.TrialCheck) ControlFlag = "T";
  // Copied so that the fill callback works on this posting's values and not on the shared
  // FilePosting.
  const JournalFilePosting p = FilePosting;
  const bool trial = ControlFlag == "T";
  LineWrite write;
  // The values must follow the field order of kPayrollFileIndex. The line code is "NONE" by now,
  // so basic pay and overtime mapped to one account add up on a single giro line.
  write.Key = {db::Value(p.Mode),  db::Value(""),         db::Value(account),  db::Value(p.Char1),
               db::Value(p.Char2), db::Value(p.LineCode), db::Value(p.EmpCode)};
  write.Amount = amount;
  // A trial run keeps every posting on a row of its own, with what it came from.
  write.ForceNew = trial;
  write.Fill = [this, p, trial](db::Dataset& row, bool new_line) {
    // A line found again keeps the description of its first posting; only its amount grows.
    if (!new_line) return;
    row.SetField("USERID", db::Value(RunUserId()));
    row.SetField("DESCR", db::Value(p.Description));
    if (!trial) return;
    // A trial row gets the real cost centre and employee in place of the key values, which are
    // empty for giro. That is possible because ForceNew skips the search on those columns.
    row.SetField("COST_CENTRE", db::Value(p.CostCentre));
    row.SetField("DEPARTMENT", db::Value(p.Department));
    row.SetField("EMPCODE", db::Value(CurrentEmpCode));
    row.SetField("PAYCODE", db::Value(p.PayCode));
  };
  AddToLine(wwTaBleGLcost2, write);
}

// Finds the account of one side of a contribution and fills FilePosting for AddCpfFileLine. Unlike
// the payroll variant, side and line are given by the caller, so no body lookup takes place.
std::string TDataGL1::CpfFileAccount(std::string_view side, std::string_view line_code) {
  JournalFilePosting& p = FilePosting;
  // 1.
  p.Description.clear();
  p.Side = side;
  p.LineCode = line_code;
  std::string account;
  if (side != "D" && side != "C") {
    account = RunParam(RunState, line_code).value_or(std::string(line_code));
  } else {
    // 2.
    UseIndex(wwTableGLline, kGLLineIndex);
    // A contribution without a GL line stops the build, because there is no line to describe the
    // posting.
    if (!wwTableGLline.FindKey({db::Value(side), db::Value(line_code)}))
      throw BuildError("Unable to locate Linecode : " + std::string(line_code) + "DR/CR" + std::string(side));
    p.Description = CurrentText(wwTableGLline, "DESC");
    // 3.
    if (SeekGLHeader(wwTableGLheader, side, kDefaultCategoryKey, line_code)) {
      account = CurrentText(wwTableGLheader, "GLCODE");
    } else {
      // A missing header does not stop the build: the user is told, and the line code stands in as
      // the account.
      ui::Messages().Inform(
          "Information", "ERR 2001. Unable to locate AdsTableGLHeader Line Code : " + std::string(line_code));
      account = line_code;
    }
  }
  // 4.
  ReadFileCostCentre(*this, "ERR 2000. Unable to locate employee : " + CurrentEmpCode);
  return WithCostCentre(*this, account);
}

void TDataGL1::AddCpfFileLine(const std::string& account, sys::Currency amount) {
  if (amount.IsZero()) return;
  // Searched with the full account, including any cost centre suffix. Without such a row the
  // description set by the caller stays.
  if (SeekAccount(account)) FilePosting.Description = AccountText("DESC");
  const JournalFilePosting p = FilePosting;
  // The side already says which way the amount goes, so it is stored without its sign.
  const sys::Currency added = amount.Abs();
  LineWrite write;
  // Employee and CHAR2 are both "NONE", so all employees share one line per side and account:
  // 200.00 and 300.00 on the same debit account become one line of 500.00.
  write.Key = {db::Value(p.Side), db::Value(kNoLine), db::Value(kNoLine), db::Value(account)};
  write.Amount = added;
  write.Fill = [this, p, added](db::Dataset& row, bool new_line) {
    if (new_line) {
      // WriteFileLines selects on USERID, so a row without it would be left out of the file.
      row.SetField("USERID", db::Value(RunUserId()));
      row.SetField("DESCR", db::Value(p.Description));
    }
    // AddToLine itself adds only to AMOUNT, so the side's own column is raised here, on new and
    // found lines alike.
    const char* column = p.Side == "D" ? "DEBIT" : "CREDIT";
    row.SetField(column, db::Value(row.FieldByName(column).AsCurrency() + added));
  };
  AddToLine(wwTaBleGLcost2, write);
}

}  // namespace glengine
