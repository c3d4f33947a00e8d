// The statistical journals of company VOB: hours, leave and accrued overtime of the run's month posted as
// pairs of statistical lines (one build per report type), their line writer and the leave earned.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/pay_run.h"
#include "glengine/core/work_tables.h"
#include "glengine/journals/employee_rates.h"
#include "platform/db/query.h"
#include "platform/db/value.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

// One journal line of a quantity: the GLLINE row looked up (side, line), the GLLINE written, whether the
// line keeps the row's cost centre, the statistical code (CHAR1), the description, its suffix and the
// message of a missing GLLINE row (nullptr: skipped without one). Texts may hold {line} (the row's line
// code: the leave code, "NSP" read as "NS"), {code} (the leave code as read, or the overtime type),
// {rate} (the overtime rate text) and {period} (the run's month and year, "OCT 2012").
struct StatLine {
  const char* Side;
  // The row looked up and the line written can differ, so that one setup row serves several
  // journal lines: MGTOTHLV is looked up and the leave code is written.
  const char* LookedUp;
  const char* Written;
  // When false, the line is posted with a blank cost centre.
  bool CostCentre;
  const char* StatCode;
  const char* Description;
  const char* Suffix;
  const char* Missing;
};
using StatLines = std::vector<StatLine>;

// PY50(B): leave taken, in dollars.
const StatLines kOtherLeaveDollars = {
    {"D", "{line}", "{line}", true, "4000", "PY50(B)", "{code}", "Unable to locate GL Line : {code}"},
    {"C", "LVTAKEN", "LVTAKEN", true, "4000", "PY50(B) All other leave taken (in $)", "",
     "Unable to locate GL Line : LVTAKEN"},
};
// PY51(A): management hours worked and leave hours.
const StatLines kRegularHours = {
    {"C", "REGWORK", "REGWORK", true, "6000", "PY51(A)", "REGULAR WORK HRS",
     "Unable to locate GL Line : REGWORK DR/CR : C"},
    {"D", "REGWORK", "REGWORK", true, "6000", "PY51(A)", "REGULAR WORK HRS",
     "Unable to locate GL Line : REGWORK DR/CR : D"},
};
const StatLines kNoPayLeaveHours = {
    {"C", "MGTNPL", "MGTNPL", true, "7000", "PY51(A) NPL Taken Hours", "",
     "Unable to locate GL Line :  MGTNPL  DR/CR : C"},
    {"D", "MGTNPL", "MGTNPL", true, "7000", "PY51(A) NPL Taken Hours", "",
     "Unable to locate GL Line :  MGTNPL  DR/CR : D"},
};
// Leave codes without lines of their own share the MGTOTHLV setup rows, yet each is written under
// its own code on both sides.
const StatLines kOtherLeaveHours = {
    {"C", "MGTOTHLV", "{code}", true, "7002", "PY51(A) OTHER Leave Taken Hours", "{code}",
     "Unable to locate GL Line :  MGTOTHLV  DR/CR : C"},
    {"D", "MGTOTHLV", "{code}", true, "7002", "PY51(A) OTHER Leave Taken Hours", "{code}",
     "Unable to locate GL Line :  MGTOTHLV  DR/CR : D"},
};
// PY51(B): productive hours of the time records, overtime hours.
const StatLines kProductiveHours = {
    {"C", "PRODHRS", "OTHRS", true, "1000", "PY51(B)", "PRODUCTIVE HRS",
     "Unable to locate GL Line :  PRODHRS  DR/CR : C"},
    {"D", "PRODHRS", "PRODHRS", true, "1000", "PY51(B)", "PRODUCTIVE HRS",
     "Unable to locate GL Line :  PRODHRS  DR/CR : D"},
};
// The credit gathers the overtime types on OTHRS while the debit splits them: type 2 is written to
// line OTHRS2 with the suffix "OT 1.5".
const StatLines kOvertimeHours = {
    {"C", "OTHRS", "OTHRS", true, "3000", "PY51B", "OT HOURS",
     "Unable to locate GL Line :  OTHRS  DR/CR : C"},
    {"D", "OTHRS", "OTHRS{code}", true, "3000", "PY51B", "{rate}",
     "Unable to locate GL Line :  OTHRS  DR/CR : D"},
};
// PY51(B) computed: paid hours less leave hours, overtime hours.
const StatLines kComputedHours = {
    {"D", "PRODHRS", "PRODHRS", true, "061", "PY51(B)", "COMPUTED HRS",
     "Unable to locate GL Line :  OTHRS  DR/CR : D"},
    {"C", "PRODHRS", "PRODHRS", true, "051", "PY51(B)", "", "Unable to locate GL Line :  OTHRS  DR/CR : C"},
};
// Splits the debit by type like kOvertimeHours, but gives it a statistical code of its own, 3100
// against 3000 on the credit.
const StatLines kComputedOvertimeHours = {
    {"C", "OTHRS", "OTHRS", true, "3000", "PY51(B)", "OT HOURS",
     "Unable to locate GL Line :  OTHRS  DR/CR : C"},
    {"D", "OTHRS", "OTHRS{code}", true, "3100", "PY51(B)", "{rate}",
     "Unable to locate GL Line :  OTHRS  DR/CR : D"},
};
// PY52: accrued overtime hours and dollars.
const StatLines kAccruedOvertimeHours = {
    {"D", "ACC_OT", "ACC_OT{code}", true, "5000", "Accrued OT", "{rate}", nullptr},
    {"C", "ACC_OT", "ACC_OT", false, "5000", "Accrued OT", "", nullptr},
};
// The dollar sign belongs to the line code and is not part of the placeholder: type 2 gives
// ACC_OT$2.
const StatLines kAccruedOvertimeDollars = {
    {"D", "ACC_OT$", "ACC_OT${code}", true, "5100", "Accrued OT$", "{rate}", nullptr},
    {"C", "ACC_OT$", "ACC_OT$", true, "5100", "Accrued OT$", "", nullptr},
};
// PY53: annual leave earned and taken.
const StatLines kAnnualLeaveEarned = {
    {"D", "ANLEARN", "ANLEARN", true, "4000", "PY53 AL Earned {period}", "",
     "Unable to locate GL Line :  ANLEARN  DR/CR : D"},
    {"C", "ANLEARN", "ANLEARN", true, "4000", "PY53 AL Earned {period}", "",
     "Unable to locate GL Line :  ANLEARN  DR/CR : C"},
};
// Posted for employees of any category who have a daily rate; the hours in the next table are
// posted for category MGT only.
const StatLines kAnnualLeaveTakenDollars = {
    {"D", "VACATION$", "VACATION$", true, "6100", "PY53 AL taken $", "",
     "Unable to locate GL Line :  VACATION$  DR/CR : D"},
    {"C", "VACATION$", "VACATION$", true, "6100", "PY53 AL taken $", "",
     "Unable to locate GL Line :  VACATION$  DR/CR : C"},
};
const StatLines kAnnualLeaveTakenHours = {
    {"D", "HR", "HR", true, "8100", "PY53 AL taken hours", "", "Unable to locate GL Line :  HR  DR/CR : D"},
    {"C", "HR", "HR", true, "8100", "PY53 AL taken hours", "", "Unable to locate GL Line :  HR  DR/CR : C"},
};

// Leave codes PY50(B) leaves to the other journals.
const std::vector<std::string> kLeaveCodesNotInPY50B = {"ABSENT",  "ANNU", "BT", "NPL",
                                                        "NPLHOUR", "PRL3", "UL"};
// Leave codes PY51(A) posts no hours for.
const std::set<std::string> kLeaveCodesNotInPY51A = {"ANNU", "BT", "UL"};

// The overtime rate text of each overtime type.
const std::map<std::string, std::string, std::less<>> kOvertimeRateTexts = {
    {"1", "OT 1.0"}, {"5", "OT 1.0"}, {"2", "OT 1.5"}, {"6", "OT 1.5"},
    {"3", "OT 2.0"}, {"7", "OT 2.0"}, {"8", "OT 3.0"},
};

// Type 6 gives "OT 1.5". A type not in the map, such as 4, gives the caller's text, which is empty
// for PY51(B) and PY52 and "OT HOURS " for the computed journal.
std::string OvertimeRateText(std::string_view type, std::string_view otherwise) {
  const auto it = kOvertimeRateTexts.find(type);
  return it == kOvertimeRateTexts.end() ? std::string(otherwise) : it->second;
}

// The texts of the row in hand that a line's patterns take.
struct RowTexts {
  std::string Line, Code, Rate, Period;
};

// Replaces each placeholder with the matching field of the row, wherever it occurs; a field left
// empty just removes its placeholder. "Unable to locate GL Line : {code}" with code MEDI ends in
// "MEDI".
std::string Expand(std::string_view pattern, const RowTexts& row) {
  static const std::pair<const char*, std::string RowTexts::*> kFields[] = {{"{line}", &RowTexts::Line},
                                                                            {"{code}", &RowTexts::Code},
                                                                            {"{rate}", &RowTexts::Rate},
                                                                            {"{period}", &RowTexts::Period}};
  std::string out(pattern);
  for (const auto& [name, field] : kFields) {
    const std::string_view token(name);
    for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at)) {
      out.replace(at, token.size(), row.*field);
      // The search goes on after the inserted text, so a value that contains its own placeholder
      // cannot make the loop endless.
      at += (row.*field).size();
    }
  }
  return out;
}

// One source query of a journal: the transaction table joined to the user's employees, with the
// transaction table's keys and sums per employee.
struct SourceQuery {
  // Takes the fixed parts of the query; Params and PayRun are filled in afterwards by InList and
  // the condition methods of StatRun, before OpenSource reads them.
  SourceQuery(std::string table, std::vector<std::string> keys, std::string sums,
              std::vector<std::string> conditions = {})
      : Table(std::move(table)),
        Keys(std::move(keys)),
        Sums(std::move(sums)),
        Conditions(std::move(conditions)) {}
  std::string Table;
  std::vector<std::string> Keys;  // columns of Table, grouped and ordered after the employee
  std::string Sums;               // the select's aggregate columns, if any
  std::vector<std::string> Conditions;
  std::vector<std::pair<std::string, db::Value>> Params;
  std::string PayRun;  // the pay-run line, which brings its own " AND "
};

// The employee columns every source row carries, under the names the builds read.
constexpr const char* kEmployeeColumns[][2] = {{"EMPSERV.CATEGORY", "CATEGORY_CODE"},
                                               {"EMPSERV.SECTION", "SECTION_CODE"},
                                               {"EMPSERV.COST_CENTRE", "COST_CENTRE_CODE"},
                                               {"EMPLOYEE.NEW_SALARY", "NEW_SALARY"},
                                               {"EMPLOYEE.DAY_WORK_PERWEEK", "DAY_WORK_PERWEEK"},
                                               {"EMPLOYEE.PAY_GROUP", "PAY_GROUP"}};

// The names of a list's values as parameters :<prefix>0, :<prefix>1, ... with the values added to source.
std::string InList(SourceQuery& source, const std::string& prefix, const std::vector<std::string>& values) {
  // With prefix SKIP, two values give "(:SKIP0, :SKIP1)" and add two parameters to the source. The
  // list must not be empty, since that would give "()".
  std::string list;
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string name = prefix + std::to_string(i);
    list += (i == 0 ? ":" : ", :") + name;
    source.Params.emplace_back(name, db::Value(values[i]));
  }
  return "(" + list + ")";
}

// The whole month's work of one journal: the frame shared by the six builds.
class StatRun {
 public:
  // Holds references to the data module and its run state, so it must not outlive them;
  // RunStatBuild creates one per build.
  explicit StatRun(TDataGL1& d) : d_(d), s_(d.RunState) {}

  TDataGL1& d() { return d_; }
  int Year() const { return s_.CallerParams.Year; }
  std::string YearText() const { return std::to_string(Year()); }
  // March gives "03", the form in which the MONTH columns are compared.
  std::string MonthText() const { return frame::PadL(std::to_string(s_.CallerParams.Month), 2, '0'); }

  // Empties the user's journal and sets the statistical lines' index.
  void EmptyJournal() {
    // The old rows are deleted while the table is closed; opening it afterwards starts the build
    // with the user's journal empty.
    d_.wwTableGLCOST.Close();
    DeleteUserRows({d_.Connection(), "GLCOST", d_.RunUserId()});
    d_.wwTableGLCOST.SetParam("USERID", db::Value(d_.RunUserId()));
    d_.wwTableGLCOST.SetIndexFields(kGLCostLineIndex);
    d_.wwTableGLCOST.Open();
  }

  // Opens query on the source: the caller's two selection lines appended as they are.
  void OpenSource(db::Query& query, const SourceQuery& source) {
    // Builds one grouped SELECT from the parts of the source, giving one row per employee and key
    // value. Key and employee columns are added to the select list and to GROUP BY together,
    // because SQL wants the columns outside the sums grouped.
    const std::string& t = source.Table;
    std::string columns = t + ".EMPCODE AS EMPCODE";
    std::string group = t + ".EMPCODE";
    std::string order = "EMPCODE";
    for (const auto& key : source.Keys) {
      columns += ", " + t + "." + key + " AS " + key;
      group += ", " + t + "." + key;
      order += ", " + key;
    }
    for (const auto& [column, name] : kEmployeeColumns) {
      columns += ", " + std::string(column) + " AS " + name;
      group += ", " + std::string(column);
    }
    query.Close();
    query.Clear();
    // A source without sums adds no comma; its query then only lists the employees that have
    // matching rows.
    query.Add("SELECT " + columns + (source.Sums.empty() ? "" : ", " + source.Sums));
    query.Add("FROM " + t + ", EMPLOYEE, EMPSERV");
    query.Add("WHERE " + t + ".EMPCODE = EMPLOYEE.EMP_NO AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
    query.Add("  AND EMPSERV.USERID = :USERID");
    // The source's conditions get their AND here, while the pay-run line and the caller's filters
    // are added as they stand and must bring their own.
    for (const auto& condition : source.Conditions) query.Add("  AND " + condition);
    if (!source.PayRun.empty()) query.Add(source.PayRun);
    const auto& caller = s_.CallerParams;
    if (!caller.EmpFilterSQL.empty()) query.Add(caller.EmpFilterSQL);
    if (!caller.EmpFilterSQL2.empty()) query.Add(caller.EmpFilterSQL2);
    query.Add("GROUP BY " + group);
    query.Add("ORDER BY " + order);
    query.ClearParams();
    query.SetParam("USERID", db::Value(d_.RunUserId()));
    // Each name bound here must occur in the conditions. The methods below keep the two in step by
    // adding a condition and its parameters together.
    for (const auto& [name, value] : source.Params) query.SetParam(name, value);
    query.Open();
  }

  // The condition on a table's YEAR and MONTH (two-digit text) of the run, with its parameters.
  void RunMonth(SourceQuery& source) {
    source.Conditions.push_back(source.Table + ".\"YEAR\" = :RUN_YEAR AND " + source.Table +
                                ".\"MONTH\" = :RUN_MONTH");
    source.Params.emplace_back("RUN_YEAR", db::Value(YearText()));
    source.Params.emplace_back("RUN_MONTH", db::Value(MonthText()));
  }
  // Employees not terminated before the first day of the run's month.
  void NotTerminatedBeforeMonth(SourceQuery& source) {
    // A null or empty date counts as still employed. For October 2012 the limit is 1 October:
    // someone who left on that day is included, someone who left on 30 September is not.
    source.Conditions.push_back(
        "(COALESCE(EMPLOYEE.TERMINATION_DATE, '') = '' OR EMPLOYEE.TERMINATION_DATE >= :MONTH_START)");
    source.Params.emplace_back("MONTH_START", db::Value(frame::MakeDate(s_.CallerParams.Month, Year(), 1)));
  }
  void RunPeriod(SourceQuery& source) {
    source.Conditions.push_back(source.Table + ".PERIOD = :RUN_PERIOD");
    source.Params.emplace_back("RUN_PERIOD", db::Value(s_.PeriodText));
  }
  void PayRun(SourceQuery& source) {
    // Kept apart from Conditions because the text brings its own AND; an empty one adds no line.
    source.PayRun = PayRunCondition(source.Table + ".\"CYCLE\"", s_.PeriodItem, s_.CompanyCode, false);
  }

  // Steps through the rows of query under the progress message: the employee and category key of each
  // row set, then row(). False once the user cancelled (the loop ends there).
  bool ForEachRow(db::Query& query, const std::string& message, const std::function<void()>& row) {
    // Without a message form the rows run through with no progress shown and no way to cancel.
    if (frame::FormMsg != nullptr) frame::ShowProgress(static_cast<int>(query.RecordCount()), message);
    for (query.First(); !query.Eof(); query.Next()) {
      // Cancelling is checked before the row is handled, so the current row is not posted, but
      // this method does not take back the lines of earlier rows.
      if (frame::FormMsg != nullptr && !frame::StepProgress()) return false;
      // Both members are set before row() runs, since the posting, the leave lookups and the error
      // messages read them instead of taking parameters. The category key joins three codes, as in
      // "MGT-S1-100".
      d_.CurrentEmpCode = Text(query, "EMPCODE");
      d_.CategoryKey = Text(query, "CATEGORY_CODE") + "-" + Text(query, "SECTION_CODE") + "-" +
                       Text(query, "COST_CENTRE_CODE");
      row();
    }
    return true;
  }

  // Each line of the table: its GLLINE row, the GL header, then the line writer.
  void Post(const StatLines& lines, sys::Currency amount, const std::string& cost_centre,
            const RowTexts& row) {
    // Each line of the pair is handled on its own: a missing setup row or GL header skips that
    // line and the other can still be posted. wwTableGLline must stay on the row found here,
    // because PostStatLine adds its DESC to the description.
    for (const StatLine& line : lines) {
      UseIndex(d_.wwTableGLline, kGLLineIndex);
      if (!d_.wwTableGLline.FindKey({db::Value(line.Side), db::Value(Expand(line.LookedUp, row))})) {
        if (line.Missing != nullptr) d_.LogError(Expand(line.Missing, row));
        continue;
      }
      // Nothing is logged at this point when no header is found.
      if (!d_.FindGLHeader()) continue;
      d_.PostStatLine(Expand(line.Description, row), line.CostCentre ? cost_centre : std::string(),
                      line.StatCode, line.Side, TDataGL1::CurrentText(d_.wwTableGLheader, "GLCODE"),
                      Expand(line.Written, row), amount, Expand(line.Suffix, row));
    }
  }

  // The daily rate of the source row's employee; none for a working week of 0 days, logged once per
  // employee and build.
  std::optional<double> DailyRateOf(const db::Dataset& source) {
    // The rate comes back rounded to 2 decimals, so amounts are days times a rounded rate.
    const auto rate = DailyRate(source.FieldByName("NEW_SALARY").AsCurrency(),
                                source.FieldByName("DAY_WORK_PERWEEK").AsFloat());
    // insert().second is true only the first time a code goes into the set. An employee with
    // several leave codes is therefore reported once, and the set starts empty with each build's
    // StatRun.
    if (!rate && invalid_week_logged_.insert(d_.CurrentEmpCode).second) {
      d_.LogError("Empcode " + d_.CurrentEmpCode + " Invalid working days per week!");
    }
    return rate;
  }
  double HoursPerDayOf(const db::Dataset& source) {
    return HoursPerDay(d_.AdsTableGroup, Text(source, "PAY_GROUP"), Year());
  }

  static std::string Text(const db::Dataset& ds, std::string_view column) {
    return TDataGL1::CurrentText(ds, column);
  }

 private:
  TDataGL1& d_;
  const TGLRunState& s_;
  std::set<std::string> invalid_week_logged_;
};

// Rounds to 2 decimals before the conversion to currency, so 7.125 hours are not carried on with
// their third decimal.
sys::Currency Amount(long double value) { return sys::Currency::FromDouble(frame::RoundDec(value, 2)); }

// The frame of a statistical build: the journal emptied, the passes, the progress closed and the listing
// where the journal prints it; done, or cancelled when a pass was.
void RunStatBuild(TDataGL1& d, bool prints_log, const std::function<bool(StatRun&)>& passes) {
  // Each pass function must return false when the user cancelled. The progress window is closed
  // before the listing is shown, and a journal that prints the listing shows it after a cancelled
  // run too.
  RunRecordedBuild(
      d, {"GLCOST"},
      [&] {
        StatRun run(d);
        run.EmptyJournal();
        const bool done = passes(run);
        frame::CloseProgressIfAny();
        if (prints_log) d.ShowErrorListing();
        return done ? TDataGL1::BuildOutcome::kDone : TDataGL1::BuildOutcome::kCancelled;
      },
      JournalNature::kStatistical);
}

// The overtime hours of PY51(B) and PY51(B) computed.
bool PostOvertimeHours(StatRun& run, const StatLines& lines, std::string_view rate_otherwise) {
  // Sums the period's overtime per employee and type and posts one pair of lines for each. It uses
  // adsqry2, and both callers run it only after their first pass over adsqry1 is complete.
  TDataGL1& d = run.d();
  SourceQuery source("P_DTRXOT", {"OTTYPE"}, "SUM(P_DTRXOT.OTHRS) AS OTHRS, SUM(P_DTRXOT.OTAMT) AS OTAMT");
  run.RunPeriod(source);
  run.PayRun(source);
  run.OpenSource(d.adsqry2, source);
  return run.ForEachRow(d.adsqry2, "Process PY51 Overtime data...", [&] {
    const db::Query& q = d.adsqry2;
    const std::string type = StatRun::Text(q, "OTTYPE");
    const RowTexts texts{"", type, OvertimeRateText(type, rate_otherwise), ""};
    run.Post(lines, Amount(q.FieldByName("OTHRS").AsFloat()), StatRun::Text(q, "COST_CENTRE_CODE"), texts);
  });
}

}  // namespace

// Completes the description and the key of one line and passes them to WriteStatLine. Zero amounts
// end here, so callers need not test for them. wwTableGLline has to stand on the line's setup row.
void TDataGL1::PostStatLine(std::string description, std::string cost_centre, std::string_view stat_code,
                            std::string_view side, std::string_view gl_code, std::string_view line_code,
                            sys::Currency amount, std::string_view suffix) {
  if (amount == sys::Currency()) return;
  if (SeekAccount(gl_code)) {
    // A type B account takes no cost centre, and with it the line also loses the cost centre text
    // and the suffix.
    if (AccountText("GLTYPE") == "B") {
      cost_centre.clear();
    } else if (!cost_centre.empty()) {
      // The suffix is added only together with a cost centre description: "PY51(A)" with cost
      // centre 100 named Admin becomes "PY51(A) 100 Admin REGULAR WORK HRS".
      if (const auto text = CodeText("CST", cost_centre, "DESC")) {
        description += " " + cost_centre + " " + *text + " " + std::string(suffix);
      }
    }
  } else {
    // The missing account is only logged; the line is still written with the code and cost centre
    // as given.
    LogError("Unable to locate GLcode :" + std::string(gl_code));
  }
  description += " " + CurrentText(wwTableGLline, "DESC");
  // The seven values must keep the order of kGLCostLineIndex, including the two blanks, or lines
  // would be matched on the wrong fields.
  WriteStatLine({db::Value(side), db::Value(cost_centre), db::Value(gl_code), db::Value(stat_code),
                 db::Value(""), db::Value(line_code), db::Value("")},
                amount, description, side, nullptr);
}

// Adds the amount to the line with this key or starts a new one. Outside a trial run, employees
// who share the key share the line, which is how the totals per cost centre come about.
void TDataGL1::WriteStatLine(std::vector<db::Value> key, sys::Currency amount, const std::string& description,
                             std::string_view side, const std::function<void(db::Dataset&)>& more) {
  UseIndex(wwTableGLCOST, kGLCostLineIndex);
  LineWrite write;
  write.Key = std::move(key);
  write.ForceNew = RunState.TrialCheck;  // a trial run keeps one line per call
  write.Amount = RoundToCents(amount);
  // JDTNUM exists only in some GLCOST tables, so the numbering depends on the column being there.
  const bool numbered = wwTableGLCOST.HasField("JDTNUM");
  write.Fill = [&](db::Dataset& line, bool new_line) {
    if (new_line && RunState.TrialCheck) line.SetField("EMPCODE", db::Value(CurrentEmpCode));
  };
  write.AfterAmount = [&](db::Dataset& line, bool) {
    line.SetField("DESCR", db::Value(description));
    line.SetField("GLDESC", db::Value(description));
    // AMOUNT is the running total: after 8.00 and then 4.00 on one key the column shows 12.00.
    line.SetField(side == "D" ? "DEBIT" : "CREDIT", db::Value(line.FieldByName("AMOUNT").AsCurrency()));
    if (numbered) {
      // The number goes up with every write, so a line that is added to again carries the number
      // of its latest write, and LINE is 1 each time.
      ++JournalNo;
      JournalLineNo = 1;
      line.SetField("JDTNUM", db::Value(JournalNo));
      line.SetField("LINE", db::Value(JournalLineNo));
    }
    // Runs last, so a caller's additions can replace what was set above.
    if (more) more(line);
  };
  AddToLine(wwTableGLCOST, write);
}

// Gets the change in the TXTOTAL balance of leave code ANNU for the run's month and
// CurrentEmpCode. The index must be set first for the helper's search, and the month is passed
// without a leading zero, unlike the two-digit MonthText.
sys::Currency TDataGL1::AnnualLeaveEarnedInMonth() {
  UseIndex(AdsEmpLVTX, "FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH");
  const std::string year = std::to_string(RunState.CallerParams.Year);
  return frame::MonthBalanceChange(AdsEmpLVTX, year, std::to_string(RunState.CallerParams.Month), "ANNU",
                                   CurrentEmpCode, "TXTOTAL");
}

// Values the approved leave days of the month at the daily rate, per employee and leave code: 2
// days at 120.00 post 240.00 on both sides.
void TDataGL1::BuildStatJournalPY50B() {
  RunStatBuild(*this, true, [this](StatRun& run) {
    SourceQuery source("LEAV_TRX", {"LEAVE_CODE"}, "SUM(LEAV_TRX.\"DAY\") AS DAYS");
    run.RunMonth(source);
    source.Conditions.push_back("LEAV_TRX.APPROVED = 'Y'");
    source.Conditions.push_back("LEAV_TRX.LEAVE_CODE NOT IN " +
                                InList(source, "SKIP", kLeaveCodesNotInPY50B));
    run.NotTerminatedBeforeMonth(source);
    run.OpenSource(adsqry1, source);
    return run.ForEachRow(adsqry1, "Process PY50B data...", [&] {
      const double days = adsqry1.FieldByName("DAYS").AsFloat();
      // Tested before the rate, so an employee whose days add up to zero is not reported for an
      // invalid working week.
      if (days == 0) return;
      const auto rate = run.DailyRateOf(adsqry1);
      if (!rate) return;
      const std::string code = StatRun::Text(adsqry1, "LEAVE_CODE");
      // For NSP the debit is looked up and written as NS, while the suffix and the error message
      // still show NSP.
      const RowTexts texts{code == "NSP" ? "NS" : code, code, "", ""};
      run.Post(kOtherLeaveDollars, Amount(static_cast<long double>(days) * *rate),
               StatRun::Text(adsqry1, "COST_CENTRE_CODE"), texts);
    });
  });
}

// Posts the hours of MGT employees: first paid days times daily hours, then the approved leave by
// code. The leave comes from a second query, adsqryLV, opened again for each employee of adsqry1.
void TDataGL1::BuildStatJournalPY51A() {
  RunStatBuild(*this, true, [this](StatRun& run) {
    SourceQuery source("P_HTRX", {}, "SUM(P_HTRX.PAYDAY) AS PAYDAY", {"EMPSERV.CATEGORY = 'MGT'"});
    run.RunPeriod(source);
    run.OpenSource(adsqry1, source);
    // The SQL is set once before the loop; per employee only the parameters change.
    adsqryLV.SetSql(
        "SELECT LEAVE_CODE, SUM(\"DAY\") AS DAYS FROM LEAV_TRX WHERE EMPCODE = :EMPCODE AND \"YEAR\" = "
        ":RUN_YEAR"
        " AND \"MONTH\" = :RUN_MONTH AND APPROVED = 'Y' GROUP BY LEAVE_CODE ORDER BY LEAVE_CODE");
    return run.ForEachRow(adsqry1, "Process PY51A data...", [&] {
      const std::string cost_centre = StatRun::Text(adsqry1, "COST_CENTRE_CODE");
      const double hours_per_day = run.HoursPerDayOf(adsqry1);
      const long double paydays = adsqry1.FieldByName("PAYDAY").AsCurrency().ToLongDouble();
      // 22 paid days at 8 hours post 176.00 regular hours. Leave hours are posted beside them and
      // are not subtracted here.
      run.Post(kRegularHours, Amount(paydays * hours_per_day), cost_centre, {});
      adsqryLV.Close();
      adsqryLV.ClearParams();
      adsqryLV.SetParam("EMPCODE", db::Value(CurrentEmpCode));
      adsqryLV.SetParam("RUN_YEAR", db::Value(run.YearText()));
      adsqryLV.SetParam("RUN_MONTH", db::Value(run.MonthText()));
      adsqryLV.Open();
      for (adsqryLV.First(); !adsqryLV.Eof(); adsqryLV.Next()) {
        const std::string code = StatRun::Text(adsqryLV, "LEAVE_CODE");
        if (kLeaveCodesNotInPY51A.contains(code)) continue;
        const sys::Currency hours =
            Amount(static_cast<long double>(adsqryLV.FieldByName("DAYS").AsFloat()) * hours_per_day);
        // NPL goes to its own pair of lines and the remaining codes to the shared pair, with the
        // code filling their placeholders.
        run.Post(code == "NPL" ? kNoPayLeaveHours : kOtherLeaveHours, hours, cost_centre, {"", code, "", ""});
      }
      adsqryLV.Close();
    });
  });
}

// Runs two passes, the REG time records of category R&F and then the overtime records, which are
// not limited to a category. The amounts in VOBTRANS are taken as hours directly, without
// multiplying by daily hours.
void TDataGL1::BuildStatJournalPY51B() {
  RunStatBuild(*this, false, [this](StatRun& run) {
    SourceQuery source("VOBTRANS", {}, "SUM(VOBTRANS.AMOUNT) AS OTHRS",
                       {"VOBTRANS.TRANS_CODE = 'REG'", "EMPSERV.CATEGORY = 'R&F'"});
    run.RunPeriod(source);
    run.OpenSource(adsqry1, source);
    const bool done = run.ForEachRow(adsqry1, "Process PY51 Overtime data...", [&] {
      run.Post(kProductiveHours, Amount(adsqry1.FieldByName("OTHRS").AsFloat()),
               StatRun::Text(adsqry1, "COST_CENTRE_CODE"), {});
    });
    // A cancelled first pass skips the second, because && stops at false.
    return done && PostOvertimeHours(run, kOvertimeHours, "");
  });
}

// Derives productive hours as paid days less leave days, times daily hours, for employees outside
// MGT, then posts the overtime. The leave is read into a map beforehand, so the main loop needs no
// query per employee.
void TDataGL1::BuildStatJournalPY51BComputed() {
  RunStatBuild(*this, true, [this](StatRun& run) {
    // Leave days of the month per employee, found by the employee code in any letter case.
    adsqryLV.Close();
    adsqryLV.SetSql(
        "SELECT EMPCODE, SUM(\"DAY\") AS DAYS FROM LEAV_TRX WHERE \"YEAR\" = :RUN_YEAR AND \"MONTH\" = "
        ":RUN_MONTH"
        " AND APPROVED = 'Y' GROUP BY EMPCODE ORDER BY EMPCODE");
    adsqryLV.ClearParams();
    adsqryLV.SetParam("RUN_YEAR", db::Value(run.YearText()));
    adsqryLV.SetParam("RUN_MONTH", db::Value(run.MonthText()));
    adsqryLV.Open();
    std::map<std::string, double> leave_days;
    for (adsqryLV.First(); !adsqryLV.Eof(); adsqryLV.Next()) {
      // Rows whose codes differ only in case are added together: 1 day under "a01" and 2 under
      // "A01" give 3 for "A01".
      leave_days[db::ToUpper(StatRun::Text(adsqryLV, "EMPCODE"))] += adsqryLV.FieldByName("DAYS").AsFloat();
    }
    adsqryLV.Close();

    SourceQuery source("P_HTRX", {}, "SUM(P_HTRX.PAYDAY) AS PAYDAY");
    run.RunPeriod(source);
    run.OpenSource(adsqry1, source);
    const bool super_user = frame::IsConfiguredUser(frame::secret::kSuperUserId, RunUserId());
    const bool done = run.ForEachRow(adsqry1, "Process PY51B Leave data...", [&] {
      if (StatRun::Text(adsqry1, "CATEGORY_CODE") == "MGT") return;
      const double hours_per_day = run.HoursPerDayOf(adsqry1);
      sys::Currency hours = Amount(adsqry1.FieldByName("PAYDAY").AsCurrency().ToLongDouble() * hours_per_day);
      const auto leave = leave_days.find(db::ToUpper(CurrentEmpCode));
      const double days = leave == leave_days.end() ? 0 : leave->second;
      // 22 paid days and 2 leave days at 8 hours give 176.00 - 16.00 = 160.00. Each product is
      // rounded before the subtraction.
      if (leave != leave_days.end()) hours -= Amount(static_cast<long double>(days) * hours_per_day);
      // For this user the error log also receives the figures of each calculation, so entries
      // there do not necessarily mean a problem.
      if (super_user) {
        LogError("EMPLOYEE " + CurrentEmpCode + " PAYDAY " + sys::FormatCurrency("", hours) + " LVDAY " +
                 sys::FormatFloat("", days) + "  NHOUR " + sys::FormatFloat("", hours_per_day));
      }
      // More leave than paid days gives a negative result, which is shown to the user and not
      // posted. A result of exactly zero goes on and is dropped by PostStatLine.
      if (hours < sys::Currency()) {
        ui::Messages().Inform("Information", "Employee#" + CurrentEmpCode + " PAY DAYS " +
                                                 sys::FormatCurrency("0.00", hours) + " LV DAYS " +
                                                 sys::FormatFloat("", days));
        return;
      }
      run.Post(kComputedHours, hours, StatRun::Text(adsqry1, "COST_CENTRE_CODE"), {});
    });
    return done && PostOvertimeHours(run, kComputedOvertimeHours, "OT HOURS ");
  });
}

// Posts two pairs per employee and overtime type, one in hours and one in dollars. The dollars are
// the stored OTAMT sums and are not worked out from a rate.
void TDataGL1::BuildStatJournalPY52() {
  RunStatBuild(*this, false, [this](StatRun& run) {
    // The condition is applied to single records before they are summed, so a record without hours
    // adds nothing to the dollars either.
    SourceQuery source("P_DTRXOT", {"OTTYPE"}, "SUM(P_DTRXOT.OTAMT) AS OTAMT, SUM(P_DTRXOT.OTHRS) AS OTHRS",
                       {"ROUND(P_DTRXOT.OTHRS, 4) <> 0"});
    run.RunPeriod(source);
    run.PayRun(source);
    run.OpenSource(adsqry1, source);
    return run.ForEachRow(adsqry1, "Process PY52 data...", [&] {
      const std::string type = StatRun::Text(adsqry1, "OTTYPE");
      const RowTexts texts{"", type, OvertimeRateText(type, ""), ""};
      const std::string cost_centre = StatRun::Text(adsqry1, "COST_CENTRE_CODE");
      run.Post(kAccruedOvertimeHours, Amount(adsqry1.FieldByName("OTHRS").AsFloat()), cost_centre, texts);
      run.Post(kAccruedOvertimeDollars, adsqry1.FieldByName("OTAMT").AsCurrency(), cost_centre, texts);
    });
  });
}

// Posts the annual leave earned in the month and, in a second pass, the annual leave taken. Both
// passes value days at the daily rate; the second also posts hours for category MGT.
void TDataGL1::BuildStatJournalPY53() {
  RunStatBuild(*this, true, [this](StatRun& run) {
    const RowTexts period{"", "", "",
                          frame::MonthAbbrUpper(RunState.CallerParams.Month) + " " + run.YearText()};
    // This source has no sums: it only selects the employees with an ANNU row in the month, and
    // the days come from AnnualLeaveEarnedInMonth.
    SourceQuery earned("EMP_LVTX", {}, "", {"EMP_LVTX.LEAVE_CODE = 'ANNU'"});
    run.RunMonth(earned);
    run.NotTerminatedBeforeMonth(earned);
    run.OpenSource(adsqry1, earned);
    const bool done = run.ForEachRow(adsqry1, "Process PY53 data...", [&] {
      const auto rate = run.DailyRateOf(adsqry1);
      if (!rate) return;
      // 1.25 days earned at a rate of 120.00 give 150.00.
      const sys::Currency value = Amount(AnnualLeaveEarnedInMonth().ToLongDouble() * *rate);
      if (value == sys::Currency()) return;
      run.Post(kAnnualLeaveEarned, value, StatRun::Text(adsqry1, "COST_CENTRE_CODE"), period);
    });
    // A cancelled first pass ends the build before the second query is opened.
    if (!done) return false;

    SourceQuery taken("LEAV_TRX", {}, "SUM(LEAV_TRX.\"DAY\") AS DAYS",
                      {"LEAV_TRX.APPROVED = 'Y'", "LEAV_TRX.LEAVE_CODE = 'ANNU'"});
    run.RunMonth(taken);
    run.OpenSource(adsqry2, taken);
    // Set once before the loop, because LeaveTakenInMonth searches this table for each row.
    UseIndex(wwTableLVref, "FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH");
    return run.ForEachRow(adsqry2, "Process PY53 ANNU data...", [&] {
      const double days = adsqry2.FieldByName("DAYS").AsFloat();
      const sys::Currency recorded =
          frame::LeaveTakenInMonth(wwTableLVref, run.YearText(), run.MonthText(), "ANNU", CurrentEmpCode);
      // Compares the transactions with the leave table as currency values. A difference is only
      // logged, and the posting goes on with the days of the transactions.
      if (sys::Currency::FromDouble(days) != recorded) {
        LogError("Employee : " + CurrentEmpCode +
                 " Annual Leave taken not tally!. Please runs the leave utility to re-calculate the leave "
                 "entitlement.");
      }
      const std::string cost_centre = StatRun::Text(adsqry2, "COST_CENTRE_CODE");
      // Without a valid working week only the dollar lines are left out; an MGT employee still
      // gets the hours below, which need no daily rate.
      if (const auto rate = run.DailyRateOf(adsqry2)) {
        run.Post(kAnnualLeaveTakenDollars, Amount(*rate * frame::RoundDec(days, 2)), cost_centre, {});
      }
      if (StatRun::Text(adsqry2, "CATEGORY_CODE") == "MGT") {
        run.Post(kAnnualLeaveTakenHours, Amount(static_cast<long double>(days) * run.HoursPerDayOf(adsqry2)),
                 cost_centre, {});
      }
    });
  });
}

}  // namespace glengine
