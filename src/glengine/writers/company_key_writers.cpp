// Line writers of client layouts whose lines are keyed on segment, company and tax codes: the segment
// layout JEV, GANDERO's composite account codes, PORTIVAN's company and tax lines with their unsummed
// detail copy, and FOLBAT's profit-centre lines.
#include <string>
#include <string_view>
#include <vector>

#include "frame/dates.h"
#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/line_rules.h"
#include "platform/sys/format.h"

namespace glengine {
namespace {

// Turns the current payroll summary row, with its GL line, GL header, account and employee, into
// journal rows for several client layouts. Four of the posting methods settle the key values and
// amount first and then hand a LineWrite to AddToLine; the detail copy appends its row directly.
// The account has to be sought before AccountText is read, and the employee found before
// EmployeeText is read. Char1Value, Char2Value, ControlFlag and ItemText live on the data module
// and outlast a call, so a method resets the ones it keys on before filling them again.
constexpr const char* kSegmentIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE";
// Extends the segment index by COMPANY and TAXCODE. Key values are matched by position, so the
// keys built for this index must list the company map code seventh and the tax code eighth.
constexpr const char* kCompanyTaxIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE;COMPANY;TAXCODE";

std::string Summary(const TDataGL1& d, std::string_view column) {
  return TDataGL1::CurrentText(d.wwQueryHTRX, column);
}
std::string GLLine(const TDataGL1& d, std::string_view column) {
  return TDataGL1::CurrentText(d.wwTableGLline, column);
}
std::string Header(const TDataGL1& d, std::string_view column) {
  return TDataGL1::CurrentText(d.wwTableGLheader, column);
}

// (G): the account of the line; the company writers name the line and pay item in the message.
void SeekLineAccount(TDataGL1& d, std::string_view gl_code, std::string_view line = {},
                     bool long_message = false) {
  // A missing account is not fatal here: the message is logged and the caller goes on to read the
  // account's columns.
  if (d.SeekAccount(gl_code)) return;
  std::string msg = "Unable to locate GLcode :" + std::string(gl_code);
  if (long_message) msg += " Lines " + std::string(line) + " Field " + d.CurrentPayItem;
  d.LogError(msg);
}

// (B): a profit-and-loss debit without cost centre is logged and still written.
void CheckBlankCostCentre(TDataGL1& d, std::string_view cost_centre, std::string_view gl_code,
                          std::string_view line) {
  // GLTYPE comes from the account last sought, so this check belongs after SeekLineAccount. It
  // looks at the cost centre before CTRSETUP mapping.
  if (d.AccountText("GLTYPE") == "P" && d.CurrentSide == "D" && cost_centre.empty()) {
    d.LogError(" Invalid blank Cost Centre Employee# " + d.CurrentEmpCode + " GLline : " + std::string(line) +
               " GLcode " + std::string(gl_code) + " Field " + d.CurrentPayItem);
  }
}

// (M): the CTRSETUP text of a profit-and-loss cost centre, when there is one.
std::string MappedCostCentre(TDataGL1& d, std::string cost_centre) {
  // Accounts of another type keep their cost centre as it came, without a CTRSETUP lookup.
  if (d.AccountText("GLTYPE") != "P") return cost_centre;
  const auto text = d.CtrSetupText(cost_centre, "COSTCTR");
  // An empty CTRSETUP text counts as no mapping, so a half-filled setup row cannot blank the cost
  // centre.
  return text && !text->empty() ? *text : cost_centre;
}

// The employee of the summary row with the company's map code; its columns read empty when the
// employee is missing (the message is logged).
struct LineEmployee {
  // Guards the reads of wwTableEmp: when false, the table's current row does not belong to this
  // line and EmployeeText returns empty text instead.
  bool Found = false;
  std::string CompanyMapCode;
};

LineEmployee FindLineEmployee(TDataGL1& d) {
  const std::string emp_code = Summary(d, "EMPCODE");
  LineEmployee employee;
  // Also places wwTableEmp on the employee, which the later EmployeeText calls rely on; the table
  // must not be moved in between.
  employee.Found = d.SeekEmployee(emp_code);
  if (!employee.Found) d.LogError("Unable to locate employee#" + emp_code);
  return employee;
}

std::string EmployeeText(const TDataGL1& d, const LineEmployee& employee, std::string_view column) {
  return employee.Found ? TDataGL1::CurrentText(d.wwTableEmp, column) : std::string();
}

// (E) after the employee: the company map code of the employee's company.
void FindCompanyMapCode(TDataGL1& d, LineEmployee& employee) {
  // For a missing employee the lookup runs with an empty company code. Without a map code the
  // message is logged and the company key value stays empty.
  const auto map = d.CodeText("COM", EmployeeText(d, employee, "COMPANY_CODE"), "MAPCODE");
  if (!map) d.LogError("Unable to locate CompanyID# employee#" + Summary(d, "EMPCODE"));
  employee.CompanyMapCode = map.value_or("");
}

// (C): employee CPF is posted positive.
sys::Currency CpfPositive(const TDataGL1& d, sys::Currency amount) {
  // A CPFEMPEE amount of -120.00 becomes 120.00, while another pay item of -120.00 keeps its sign.
  return d.CurrentPayItem == "CPFEMPEE" ? amount.Abs() : amount;
}

// (T): the account's tax code, or the GL line's when that has one.
std::string TaxCode(const TDataGL1& d, std::string_view line_column) {
  // The column name is a parameter because the callers read the GL line's tax code from different
  // columns, TAXCODE and TAX_CODE.
  const std::string line_tax = GLLine(d, line_column);
  return line_tax.empty() ? d.AccountText("TAX_CODE") : line_tax;
}

// "cost centre-description" of the cost centre's CODE row; empty without one.
std::string CostCentreDesc(TDataGL1& d, std::string_view cost_centre) {
  // Cost centre "100" described as "Sales" gives "100-Sales".
  const auto desc = d.CodeText("CST", cost_centre, "DESC");
  return desc ? std::string(cost_centre) + "-" + *desc : std::string();
}

// The values of a company and tax line that PORTIVAN's two writers share.
struct CompanyTaxValues {
  LineEmployee Employee;
  std::string CostCentre;
  std::string TaxCode;
  // Already turned positive for employee CPF but not yet rounded; the journal line rounds it and
  // the detail copy stores it as it is.
  sys::Currency Amount;
};

// Besides the returned values this leaves Char2Value and ControlFlag set on the data module, and
// the callers read them there. With check_blank the journal's index is selected and a blank cost
// centre is logged; the detail copy passes false and leaves both undone.
CompanyTaxValues PrepareCompanyTaxLine(TDataGL1& d, std::string_view cost_centre, std::string_view gl_code,
                                       std::string_view line, sys::Currency amount, bool check_blank) {
  CompanyTaxValues v;
  d.Char1Value.clear();
  d.Char2Value.clear();
  v.Employee = FindLineEmployee(d);
  FindCompanyMapCode(d, v.Employee);
  SeekLineAccount(d, gl_code, line, true);
  d.Char2Value = d.AccountText("PROFIT_CENTER");
  d.ControlFlag = d.AccountText("CONTROL");
  if (check_blank) {
    UseIndex(d.wwTableGLCOST, kCompanyTaxIndex);
    CheckBlankCostCentre(d, cost_centre, gl_code, line);
  }
  v.CostCentre = MappedCostCentre(d, std::string(cost_centre));
  v.Amount = CpfPositive(d, amount);
  v.TaxCode = TaxCode(d, "TAXCODE");
  // The GL header's profit centre wins over the account's, which stays only as the fallback set
  // further up.
  const std::string profit_centre = Header(d, "PROFIT_CENTER");
  if (!profit_centre.empty()) d.Char2Value = profit_centre;
  return v;
}

void SetText(TDataGL1& d, db::Dataset& row, std::string_view column, std::string_view value) {
  SetLineColumn(row, d.RunState.CompanyCode, column, db::Value(value));
}

}  // namespace

void TDataGL1::PostEntitySegmentLine(std::string_view cost_centre_in, std::string_view gl_code,
                                     sys::Currency amount, std::string_view line) {
  SeekLineAccount(*this, gl_code);
  Char1Value.clear();
  Char2Value.clear();
  // The presence of an ENTITY column decides whether this journal table has segment columns at
  // all, so one method serves both table shapes.
  const bool segments = wwTableGLCOST.HasField("ENTITY");
  const bool misc = SeekEmpMisc(CurrentEmpCode);
  // Used only where misc is true, since without an EMPMISC row this text does not belong to the
  // employee.
  const std::string analysis = EmpMiscText("CHAR10");
  // Lines of a layout without segment columns key on no item text either.
  ItemText.clear();
  // The entity becomes part of the key, so employees of different entities do not add up in one
  // line.
  if (segments && misc) Char1Value = frame::SubStr(analysis, 1, 3);
  // Has to be read before the cost centre is settled, because an account that is not
  // profit-and-loss keeps its cost centre only when CONTROL has a text.
  ControlFlag = AccountText("CONTROL");
  UseIndex(wwTableGLCOST, kSegmentIndex);
  CheckBlankCostCentre(*this, cost_centre_in, gl_code, line);
  const std::string account_type = AccountText("GLTYPE");
  std::string cost_centre(cost_centre_in);
  if (account_type == "P") {
    cost_centre = MappedCostCentre(*this, cost_centre);
  } else if (ControlFlag.empty()) {
    // Without a control text such an account is summed over the cost centres in one line.
    cost_centre.clear();
  }
  if (RunState.CompanyCode != "KY") amount = CpfPositive(*this, amount);
  // Comes after the cost-centre decision on purpose: DETAILED asks for a separate line per posting
  // but does not bring back a cost centre that was cleared above.
  if (RunState.Para2 == "DETAILED") ControlFlag = "Y";

  LineWrite write;
  // The values follow the field order of kSegmentIndex, the index selected above; changing one
  // means changing the other.
  write.Key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code),
               db::Value(Char1Value),  db::Value(Char2Value),  db::Value(ItemText)};
  write.ForceNew = ControlFlag == "Y";
  write.Amount = amount;  // unrounded
  write.Fill = [&](db::Dataset& row, bool new_line) {
    // Texts are written once, by the posting that creates the line; later postings that add to it
    // leave them alone.
    if (!new_line) return;
    SetText(*this, row, "PAYCODE", CurrentPayItem);
    if (ControlFlag == "Y") {
      SetText(*this, row, "EMPCODE", Summary(*this, "EMPCODE"));
      SetText(*this, row, "HEADER", GLLine(*this, "HEADER"));
    }
    const std::string account_desc = AccountText("DESC");
    std::string gl_desc = std::string(gl_code) + "-" + account_desc;
    // With account "5000" described as "Salary", a Para3 of "PAY " gives "PAY Salary", a Para1 of
    // "GLDESC" gives "Salary", and otherwise the text is "5000-Salary". Para3 is tested first and
    // is joined without a separator.
    if (!RunState.Para3.empty()) {
      gl_desc = RunState.Para3 + account_desc;
    } else if (RunState.Para1 == "GLDESC") {
      gl_desc = account_desc;
    }
    SetText(*this, row, "GLDESC", gl_desc);
    SetText(*this, row, "DESCR", GLLine(*this, "DESC"));
    // Looks up the cost centre as it came in, not the mapped text or the blank that went into the
    // key.
    SetText(*this, row, "CST_DESC", CostCentreDesc(*this, cost_centre_in));
    if (!segments || !misc) return;
    const bool pl = account_type == "P";
    // Cuts a segment out of CHAR10 for a profit-and-loss account and gives the fixed zeros for the
    // others. The segments start at 1, 5, 12, 16, 20 and 24, which leaves one character between
    // neighbours: 3 characters, a separator, 6 characters, a separator, then four groups of 3.
    const auto part = [&](int start, int count, const char* other) {
      return pl ? frame::SubStr(analysis, start, count) : std::string(other);
    };
    // The entity is taken from the employee whatever the account type, matching the Char1Value in
    // the key.
    SetText(*this, row, "ENTITY", frame::SubStr(analysis, 1, 3));
    SetText(*this, row, "ACTIVITY", part(5, 6, "000000"));
    SetText(*this, row, "INTERCO", part(12, 3, "000"));
    SetText(*this, row, "COUNTRY", part(16, 3, "000"));
    SetText(*this, row, "product", part(20, 3, "000"));
    SetText(*this, row, "SERVICE", part(24, 3, "000"));
    SetText(*this, row, "REGIONAL", "00000000");
  };
  AddToLine(wwTableGLCOST, write);
}

void TDataGL1::PostCompositeCodeLine(std::string_view cost_centre_in, std::string_view gl_code_in,
                                     std::string_view line, sys::Currency amount) {
  // The lookup uses the full composite code; only its first five characters are posted as the
  // account further down.
  SeekLineAccount(*this, gl_code_in);
  ControlFlag = AccountText("CONTROL");
  UseIndex(wwTableGLCOST, kGLCostLineIndex);
  CheckBlankCostCentre(*this, cost_centre_in, gl_code_in, line);
  // The line's cost centre comes from the employee's map codes and the account's segments only.
  std::string cost_centre;
  ItemText = std::string(line);
  Char1Value.clear();
  Char2Value.clear();
  std::string department;
  if (AccountText("GLTYPE") == "P") {
    // A category without a map code leaves the value empty rather than failing. Accounts that are
    // not profit-and-loss skip these lookups, so their values can come only from the account's
    // segments.
    const auto take = [&](std::string& value, const char* category, const char* column) {
      if (const auto map = CodeText(category, Summary(*this, column), "MAPCODE")) value = *map;
    };
    take(cost_centre, "DEP", "DEPARTMENT_CODE");
    take(Char1Value, "JOB", "JOB_GRADE_CODE");
    take(department, "OCU", "OCCUPATION_CODE");
    take(Char2Value, "CAT", "CATEGORY_CODE");
  }
  // The account is five characters and four segments, each after a separator; "XXXX"/"XXX" keeps the
  // employee's value. A segment that is missing reads as empty and replaces the value.
  const auto segment = [&](std::string& value, int start, int count) {
    const std::string text = frame::SubStr(gl_code_in, start, count);
    if (text != std::string(static_cast<size_t>(count), 'X')) value = text;
  };
  // For "61000-XXXX-1200-XXX-ABC" the department keeps the occupation's map code, the cost centre
  // becomes "1200", Char2Value keeps the category's map code and Char1Value becomes "ABC". This
  // must run after the employee's values are taken, or they would overwrite the fixed segments.
  segment(department, 7, 4);
  segment(cost_centre, 12, 4);
  segment(Char2Value, 17, 3);
  segment(Char1Value, 21, 3);
  const std::string gl_code = frame::SubStr(gl_code_in, 1, 5);

  LineWrite write;
  // Seven values, with the department last; it is a local value and reaches the line only through
  // this key.
  write.Key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code),   db::Value(Char1Value),
               db::Value(Char2Value),  db::Value(ItemText),    db::Value(department)};
  write.ForceNew = ControlFlag == "Y";
  // The sign is settled first and the rounding done per posting, so a summed line is a total of
  // rounded amounts.
  write.Amount = RoundToCents(CpfPositive(*this, amount));
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    const std::string desc = GLLine(*this, "DESC");
    SetText(*this, row, "GLDESC", desc);
    SetText(*this, row, "DESCR", desc);
  };
  AddToLine(wwTableGLCOST, write);
}

void TDataGL1::PostCompanyTaxLine(std::string_view cost_centre_in, std::string_view gl_code,
                                  std::string_view line, sys::Currency amount) {
  const CompanyTaxValues v = PrepareCompanyTaxLine(*this, cost_centre_in, gl_code, line, amount, true);
  // Must follow the preparation, which overwrites ControlFlag with the account's CONTROL.
  if (RunState.TrialCheck) ControlFlag = "Y";

  LineWrite write;
  write.Key = {db::Value(CurrentSide),
               db::Value(v.CostCentre),
               db::Value(gl_code),
               db::Value(Char1Value),
               db::Value(Char2Value),
               db::Value(line),
               db::Value(v.Employee.CompanyMapCode),
               db::Value(v.TaxCode)};
  write.ForceNew = ControlFlag == "Y";
  write.Amount = RoundToCents(v.Amount);
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    if (RunState.TrialCheck) {
      SetText(*this, row, "EMPCODE", Summary(*this, "EMPCODE"));
      // The employee's name replaces the profit centre that the key was built with. In a trial
      // check each posting asks for a line of its own, so CHAR2 is not needed to find the line
      // again.
      Char2Value = EmployeeText(*this, v.Employee, "emp_name");
      SetText(*this, row, "CHAR2", Char2Value);
    } else {
      // Outside a trial check a line can sum several employees, so EMPCODE carries the account's
      // SEQ instead of an employee.
      SetText(*this, row, "EMPCODE", AccountText("SEQ"));
    }
    // Period 202403 and the line text "Salary" give "202403 Salary".
    const std::string desc = std::to_string(DataModule.CallerParams.Period) + " " + GLLine(*this, "DESC");
    SetText(*this, row, "GLDESC", desc);
    SetText(*this, row, "DESCR", desc);
    SetText(*this, row, "CST_DESC", CostCentreDesc(*this, cost_centre_in));
  };
  AddToLine(wwTableGLCOST, write);
}

void TDataGL1::AppendCompanyDetailLine(std::string_view cost_centre_in, std::string_view gl_code,
                                       std::string_view line, sys::Currency amount) {
  const CompanyTaxValues v = PrepareCompanyTaxLine(*this, cost_centre_in, gl_code, line, amount, false);
  db::Dataset& detail = wwTaBleGLcost2;
  // Opened on first use and left open for the following postings.
  if (!detail.Active()) detail.Open();
  detail.Append();
  try {
    SetText(*this, detail, "USERID", RunUserId());
    SetText(*this, detail, "EMPCODE", Summary(*this, "EMPCODE"));
    SetText(*this, detail, "DEBIT_CREDIT", CurrentSide);
    SetText(*this, detail, "GLCODE", gl_code);
    SetText(*this, detail, "COST_CENTRE", v.CostCentre);
    // The detail row shows the GL line's wage type in CHAR1, where the journal line keys on the
    // Char1Value cleared during preparation.
    SetText(*this, detail, "CHAR1", GLLine(*this, "WAGETYPE"));
    SetText(*this, detail, "CHAR2", Char2Value);
    SetText(*this, detail, "GLLINE", line);
    SetText(*this, detail, "COMPANY", v.Employee.CompanyMapCode);
    SetText(*this, detail, "TAXCODE", v.TaxCode);
    const std::string desc = GLLine(*this, "DESC");
    SetText(*this, detail, "GLDESC", desc);
    SetText(*this, detail, "DESCR", desc);
    SetText(*this, detail, "CST_DESC", CostCentreDesc(*this, cost_centre_in));
    detail.SetField("AMOUNT", db::Value(v.Amount));  // unrounded, one row per posting
    detail.Post();
  } catch (...) {
    // Drops the half-filled row so that the dataset is not left in the middle of an append, then
    // passes the error on.
    detail.Cancel();
    throw;
  }
}

void TDataGL1::PostProfitCentreLine(std::string_view cost_centre_in, std::string_view gl_code,
                                    std::string_view line, sys::Currency amount) {
  Char1Value.clear();
  Char2Value.clear();
  LineEmployee employee = FindLineEmployee(*this);
  // The employee's department map code is the first choice for Char1Value; the line control, NA
  // and PT below can still replace or clear it.
  if (const auto map = CodeText("DEP", EmployeeText(*this, employee, "DEPARTMENT_CODE"), "MAPCODE")) {
    Char1Value = *map;
  }
  FindCompanyMapCode(*this, employee);
  SeekLineAccount(*this, gl_code, line, true);
  const std::string account_type = AccountText("GLTYPE");
  std::string cost_centre(cost_centre_in);
  if (account_type == "B") {
    Char2Value = AccountText("PROFIT_CENTER");
    // The profit centre takes the place of the cost centre on a "B" account, so the line no longer
    // splits by cost centre.
    cost_centre.clear();
    if (Char2Value.empty()) LogError("Blank Profit Center Code. GLcode# " + AccountText("GLCODE"));
  }
  ControlFlag = AccountText("CONTROL");
  UseIndex(wwTableGLCOST, kCompanyTaxIndex);
  CheckBlankCostCentre(*this, cost_centre, gl_code, line);
  cost_centre = MappedCostCentre(*this, cost_centre);
  amount = CpfPositive(*this, amount);
  const std::string line_control = GLLine(*this, "control");
  // Both letters force a separate line per posting; "Y" also swaps in the employee's CHAR10 from
  // EMPMISC when that has a text.
  if (line_control == "Z") {
    ControlFlag = "Y";
  } else if (line_control == "Y") {
    if (SeekEmpMisc(CurrentEmpCode) && !EmpMiscText("CHAR10").empty()) Char1Value = EmpMiscText("CHAR10");
    ControlFlag = "Y";
  }
  // Tested after the CHAR10 replacement, so an employee whose department has no map code is not
  // reported when CHAR10 filled the gap.
  if (Char1Value.empty() && account_type == "P") {
    LogError("Invalid I/O code. Blank Department Mapcode. Employee# " + CurrentEmpCode);
  }
  const std::string tax_code = TaxCode(*this, "TAX_CODE");
  // The header's values are applied after the checks and the CTRSETUP mapping, so a header cost
  // centre is posted exactly as entered.
  if (const std::string pc = Header(*this, "PROFIT_CENTER"); !pc.empty()) Char2Value = pc;
  if (const std::string cc = Header(*this, "COST_CENTRE"); !cc.empty()) cost_centre = cc;
  std::string marker;
  // Tested once the header has had its say, because NA and PT can come from the header as well as
  // from the account. The marker remembers the choice for the description, since Char2Value no
  // longer shows it.
  if (Char2Value == "NA") {
    Char1Value.clear();
    Char2Value.clear();
    marker = "NA";
  }
  if (Char2Value == "PT") {
    Char1Value.clear();
    // PT gives way to the account's own profit centre, and the blanked Char1Value keeps
    // departments from splitting the line.
    Char2Value = AccountText("PROFIT_CENTER");
    marker = "PT";
  }
  if (RunState.TrialCheck) ControlFlag = "Y";
  // Holds the first day of the month despite its name; the description code dereferences it, so it
  // has to be set before AddToLine runs.
  PeriodEndDate = frame::MakeDate(DataModule.CallerParams.Month, DataModule.CallerParams.Year, 1);

  LineWrite write;
  write.Key = {db::Value(CurrentSide),
               db::Value(cost_centre),
               db::Value(gl_code),
               db::Value(Char1Value),
               db::Value(Char2Value),
               db::Value(line),
               db::Value(employee.CompanyMapCode),
               db::Value(tax_code)};
  write.ForceNew = ControlFlag == "Y";
  write.Amount = RoundToCents(amount);
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    SetText(*this, row, "EMPCODE", RunState.TrialCheck ? Summary(*this, "EMPCODE") : AccountText("SEQ"));
    const sys::Date month_start = *PeriodEndDate;
    const std::string month = sys::FormatDateTime("mmm yyyy", month_start);
    const std::string line_desc = GLLine(*this, "DESC");
    const std::string alias = EmployeeText(*this, employee, "emp_alias");
    std::string gl_desc;
    // With "Salary", alias "AB", cost centre "100", department "HR" and March 2024, a marked line
    // reads "Salary-Mar 2024", a separate profit-and-loss line "Salary-AB-Mar 2024" and a summed
    // one "100- HR - Salary-Mar 2024". Other accounts show the alias when there is one.
    if (!marker.empty()) {
      gl_desc = line_desc + "-" + month;
    } else if (account_type == "P" && ControlFlag == "Y") {
      gl_desc = line_desc + "-" + alias + "-" + month;
    } else if (account_type == "P") {
      gl_desc = cost_centre + "- " + EmployeeText(*this, employee, "department_code") + " - " + line_desc +
                "-" + month;
    } else if (!alias.empty()) {
      gl_desc = line_desc + "-" + alias + "-" + month;
    } else {
      gl_desc = line_desc + "-" + month;
    }
    SetText(*this, row, "GLDESC", gl_desc);
    SetText(*this, row, "DESCR", "Payroll " + sys::FormatDateTime("mmm yy", month_start));
    // March 2024 gives "26.03.2024": the day is fixed text and only month and year follow the run.
    SetText(*this, row, "HEADER", "26." + sys::FormatDateTime("mm.yyyy", month_start));
    SetText(*this, row, "CST_DESC", CostCentreDesc(*this, cost_centre_in));
  };
  AddToLine(wwTableGLCOST, write);
}

}  // namespace glengine
