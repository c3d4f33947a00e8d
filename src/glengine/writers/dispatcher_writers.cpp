// The dispatcher's own line writers (trial line, the TOLMAR, PERVA and exchange-rate writers, the
// default writer, the QUIMBARO balancing credit) and the hand-over to every writer by name.
#include <string>

#include "frame/numbers.h"
#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/dispatcher.h"

namespace glengine {
namespace {

// Turns a finished PostingCall into rows of GLCOST: DataModuleWriters::Write picks the data module
// method for the chosen writer and fills its arguments from the call and from the rows the tables
// stand on. The writers below build a LineWrite with a key, an amount and a Fill callback, and
// give it to AddToLine, which adds to a line or opens a new one. They read shared state such as
// CurrentSide, CurrentEmpCode, ControlFlag and RunState, so that state and the table positions
// must belong to the amount being posted. Fill captures locals by reference and has to run before
// AddToLine returns.
void SetText(db::Dataset& line, std::string_view column, std::string_view value) {
  line.SetField(column, db::Value(value));
}

// Reads the row the cost table stands on now, so the result changes with that table's position and
// not with any argument.
std::string CostRow(const TDataGL1& d, std::string_view column) {
  return TDataGL1::CurrentText(d.wwTableCostTable, column);
}

// Falls back to the code itself when the COSTCTR setup is absent or empty, so an unmapped code is
// posted unchanged instead of turning blank.
std::string Mapped(TDataGL1& d, const std::string& code) {
  const auto text = d.CtrSetupText(code, "COSTCTR");
  return text && !text->empty() ? *text : code;
}

// Exact, case-sensitive match: "OTAMT" gives "Total Overtime", while a code that is not listed
// gives nullptr. The caller must test for nullptr before it builds a string from the result.
const char* VozDescription(std::string_view item) {
  static const std::pair<const char*, const char*> kTexts[] = {{"TOTAL_CPF", "CPF Contribution"},
                                                               {"FWL", "FWL"},
                                                               {"SDF", "SDF"},
                                                               {"TOTAL_NPL", "Total NPL"},
                                                               {"OTAMT", "Total Overtime"},
                                                               {"SHIFTAMT", "Total Shift Premium"},
                                                               {"NETT_CHEQ", "Cheque Payment"},
                                                               {"NETT_CASH", "Cash Payment"},
                                                               {"CPFEMPER", "Employer CPF"},
                                                               {"CPFEMPEE", "Employee CPF"},
                                                               {"RESTAMT", "Total Rest Day"}};
  for (const auto& [code, text] : kTexts) {
    if (item == code) return text;
  }
  return nullptr;
}

}  // namespace

// The names can't be derived from the enumerators, since the prefix varies (Post, Add, Append,
// Write, or none). With no default case, a compiler that warns about unhandled enumerators points
// out a new writer that lacks a name here; "?" is left for a value that matches no case.
const char* WriterName(PostingWriter writer) {
  switch (writer) {
    case PostingWriter::kEntitySegmentLine:
      return "PostEntitySegmentLine";
    case PostingWriter::kSettlementLine:
      return "PostSettlementLine";
    case PostingWriter::kBonusHeaderCPF:
      return "PostBonusHeaderCPF";
    case PostingWriter::kCostCentreMatrixAmount:
      return "AddCostCentreMatrixAmount";
    case PostingWriter::kCompositeCodeLine:
      return "PostCompositeCodeLine";
    case PostingWriter::kAnalysisCodeLine:
      return "PostAnalysisCodeLine";
    case PostingWriter::kCostCentreSuffixLine:
      return "PostCostCentreSuffixLine";
    case PostingWriter::kYearSplitLine:
      return "PostYearSplitLine";
    case PostingWriter::kControlCodedLine:
      return "PostControlCodedLine";
    case PostingWriter::kPayCodeLine:
      return "PostPayCodeLine";
    case PostingWriter::kDatedEmployeeLine:
      return "PostDatedEmployeeLine";
    case PostingWriter::kYearSplitMapLine:
      return "PostYearSplitMapLine";
    case PostingWriter::kProfitCentreLine:
      return "PostProfitCentreLine";
    case PostingWriter::kCompanyTaxLine:
      return "PostCompanyTaxLine";
    case PostingWriter::kCompanyDetailLine:
      return "AppendCompanyDetailLine";
    case PostingWriter::kRunCPFSplit:
      return "PostRunCPFSplit";
    case PostingWriter::kGLCostLine:
      return "WriteGLCostLine";
    case PostingWriter::kHist3Amount:
      return "AddHist3Amount";
    case PostingWriter::kBonusCPFLines:
      return "PostBonusCPFLines";
    case PostingWriter::kSplitCPFByOvertime:
      return "SplitCPFByOvertime";
    case PostingWriter::kTrialLine:
      return "PostTrialLine";
    case PostingWriter::kAnalysisLine:
      return "PostAnalysisLine";
    case PostingWriter::kProjectLine:
      return "PostProjectLine";
    case PostingWriter::kMappedDepartmentLine:
      return "PostMappedDepartmentLine";
    case PostingWriter::kExchangeRateLine:
      return "PostExchangeRateLine";
    case PostingWriter::kDefaultLine:
      return "PostDefaultLine";
    case PostingWriter::kBalancingCredit:
      return "PostBalancingCredit";
  }
  return "?";
}

// The methods take similar string arguments in different orders, for instance the line before the
// amount in one and after the employee code in another. A swapped pair of strings still compiles,
// so check each call against the method's own parameter list. The label reaches just the bonus
// header and run CPF split writers; the others ignore it.
void DataModuleWriters::Write(PostingWriter writer, const PostingCall& c, std::string_view label) {
  TDataGL1& d = data_;
  // A lambda, so the query's EMPCODE is read and trimmed just for the writers that take an
  // employee code.
  const auto emp_code = [&d] { return frame::AllTrim(d.wwQueryHTRX.FieldByName("EMPCODE").AsString()); };
  switch (writer) {
    case PostingWriter::kEntitySegmentLine:
      return d.PostEntitySegmentLine(c.CostCentre, c.GLCode, c.Amount, c.Line);
    case PostingWriter::kSettlementLine:
      return d.PostSettlementLine(c.CostCentre, c.Department, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kBonusHeaderCPF:
      return d.PostBonusHeaderCPF(c.Department, c.CostCentre, c.GLCode, label, c.Amount);
    case PostingWriter::kCostCentreMatrixAmount:
      return d.AddCostCentreMatrixAmount(c.Line, c.CostCentre, c.Amount);
    case PostingWriter::kCompositeCodeLine:
      return d.PostCompositeCodeLine(c.CostCentre, c.GLCode, c.Line, c.Amount);
    // Takes two cost centres: the one on the current cost table row and the one the dispatcher
    // worked out. They can differ, so neither can stand in for the other.
    case PostingWriter::kAnalysisCodeLine:
      return d.PostAnalysisCodeLine(c.GLCode, d.CurrentSide, CostRow(d, "cost_centre"), c.CostCentre,
                                    TDataGL1::CurrentText(d.wwTableGLheader, "CHAR1"),
                                    TDataGL1::CurrentText(d.wwTableGLheader, "CHAR2"), c.Amount);
    case PostingWriter::kCostCentreSuffixLine:
      return d.PostCostCentreSuffixLine(c.CostCentre, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kYearSplitLine:
      return d.PostYearSplitLine(c.CostCentre, c.Department, c.GLCode, c.Amount, emp_code(), c.Line);
    case PostingWriter::kControlCodedLine:
      return d.PostControlCodedLine(c.CostCentre, d.CategoryKey, c.GLCode, c.Amount, c.AccountType,
                                    TDataGL1::CurrentText(d.wwTableGLline, "CONTROL"), emp_code(), c.Line);
    case PostingWriter::kPayCodeLine:
      return d.PostPayCodeLine(c.CostCentre, c.Department, c.GLCode, c.Amount, emp_code(), c.Line);
    case PostingWriter::kDatedEmployeeLine:
      return d.PostDatedEmployeeLine(c.CostCentre, c.Department, c.GLCode, c.Amount, emp_code(), c.Line);
    case PostingWriter::kYearSplitMapLine:
      return d.PostYearSplitMapLine(c.CostCentre, c.Department, c.GLCode, c.Amount, emp_code(), c.Line);
    case PostingWriter::kProfitCentreLine:
      return d.PostProfitCentreLine(c.CostCentre, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kCompanyTaxLine:
      return d.PostCompanyTaxLine(c.CostCentre, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kCompanyDetailLine:
      return d.AppendCompanyDetailLine(c.CostCentre, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kRunCPFSplit:
      return d.PostRunCPFSplit(label, c.CostCentre, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kGLCostLine:
      return d.WriteGLCostLine(c.CostCentre, c.GLCode, c.Line, TDataGL1::CurrentText(d.wwTableGLline, "DESC"),
                               c.Amount);
    // Leaves the call's cost centre aside and uses the cost table row's, with the company code of
    // the current employee row. wwTableEmp must therefore already stand on the right employee.
    case PostingWriter::kHist3Amount:
      return d.AddHist3Amount(CostRow(d, "COST_CENTRE"), TDataGL1::CurrentText(d.wwTableEmp, "company_code"),
                              c.Amount);
    case PostingWriter::kBonusCPFLines:
      return d.PostBonusCPFLines(c.CostCentre, c.GLCode, c.Amount);
    case PostingWriter::kSplitCPFByOvertime:
      return d.SplitCPFByOvertime(c.CostCentre, c.GLCode, c.Amount);
    case PostingWriter::kTrialLine:
      return d.PostTrialLine(c.CostCentre, c.Department, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kAnalysisLine:
      return d.PostAnalysisLine(c.CostCentre, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kProjectLine:
      return d.PostProjectLine(c.CostCentre, c.Department, c.GLCode, c.Amount);
    case PostingWriter::kMappedDepartmentLine:
      return d.PostMappedDepartmentLine(c.CostCentre, c.Department, c.GLCode, c.Amount);
    case PostingWriter::kExchangeRateLine:
      return d.PostExchangeRateLine(c.CostCentre, c.Department, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kDefaultLine:
      return d.PostDefaultLine(c.CostCentre, c.Department, c.GLCode, c.Line, c.Amount);
    case PostingWriter::kBalancingCredit:
      return d.PostBalancingCredit(c.CostCentre, c.Amount);
  }
}

// Writes one line per posting: ForceNew is set and no key is given, so nothing merges. For the
// same reason Fill ignores its new-line flag and sets side, account and cost centre itself, where
// the keyed writers below rely on the key for some of these.
void TDataGL1::PostTrialLine(std::string_view cost_centre, std::string_view department,
                             std::string_view gl_code, std::string_view line, sys::Currency amount) {
  const std::string side = CurrentSide;
  // Rounded once, so that the line's amount and its DEBIT or CREDIT column hold the same cents.
  const sys::Currency rounded = RoundToCents(amount);
  const std::string centre =
      RunState.CompanyCode == "PEW" ? CostRow(*this, "cost_centre") : std::string(cost_centre);
  // SeekEmployee also moves wwTableEmp to the employee, so EMP_NAME may be read only after it
  // succeeds. An unknown employee leaves the name empty and the line is still written.
  const std::string name = SeekEmployee(CurrentEmpCode) ? CurrentText(wwTableEmp, "EMP_NAME") : std::string();
  LineWrite write;
  write.ForceNew = true;
  write.Amount = rounded;
  write.Fill = [&](db::Dataset& row, bool) {
    SetText(row, "GLLINE", line);
    SetText(row, "DEBIT_CREDIT", side);
    SetText(row, "GLCODE", gl_code);
    SetText(row, "GLDESC", AccountText("DESC"));
    SetText(row, "COST_CENTRE", centre);
    SetText(row, "DEPARTMENT", department);
    SetText(row, "EMPCODE", CurrentEmpCode);
    SetText(row, "CHAR1", CurrentPayItem);
    SetText(row, "CHAR2", name);
    // A side other than "D" goes to the CREDIT column.
    row.SetField(side == "D" ? "DEBIT" : "CREDIT", db::Value(rounded));
    if (RunState.CompanyCode == "TOLMAR") SetText(row, "USERID", DataModule.CallerParams.UserId);
  };
  AddToLine(wwTableGLCOST, write);
}

// Settles cost centre and department before the key is built, because lines merge on the final
// values and not on the ones passed in. The two strings are taken by value so they can be replaced
// on the way.
void TDataGL1::PostProjectLine(std::string cost_centre, std::string department, std::string_view gl_code,
                               sys::Currency amount) {
  // Cleared before the mapping, so for a GLTYPE "B" account the setup is looked up with an empty
  // code and the cost centre passed in has no effect.
  if (AccountText("GLTYPE") == "B") cost_centre.clear();
  cost_centre = Mapped(*this, cost_centre);
  // The department is first translated to the GL_CODE of its invoice type, and stays as it is when
  // no type matches. A non-empty ASSIGNMENT on the GL header then replaces either result, so this
  // order decides which one wins.
  if (!department.empty()) {
    UseIndex(ADS_INVOICE_TYPE_NEW, "INVOICE_TYPE_NEW_ID");
    if (ADS_INVOICE_TYPE_NEW.FindKey({db::Value(department)})) {
      department = CurrentText(ADS_INVOICE_TYPE_NEW, "GL_CODE");
    }
  }
  const std::string assignment = CurrentText(wwTableGLheader, "ASSIGNMENT");
  if (!assignment.empty()) department = assignment;
  const std::string project = wwQueryHTRX.FieldByName("costcente").AsString();
  UseIndex(wwTableGLCOST, "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT;PROJECT");
  LineWrite write;
  // The values must follow the column order of the index chosen just above; changing one without
  // the other would seek on the wrong columns.
  write.Key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code), db::Value(department),
               db::Value(project)};
  // Any one of these three settings gives each posting its own line. With none set, postings that
  // share the key add up in one line.
  write.ForceNew = RunState.DetailLevel == "DETAILED" || ControlFlag == "Y" || RunState.DetailFlag;
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    // A merged posting stops here, so the line keeps the description and user id it was opened
    // with.
    if (!new_line) return;
    SetText(row, "GLDESC", AccountText("DESC"));
    SetText(row, "USERID", DataModule.CallerParams.UserId);
  };
  AddToLine(wwTableGLCOST, write);
}

// Both codes go through the same COSTCTR setup, the department included, before they enter the
// key. Two departments that map to one code therefore share a line, provided the rest of the key
// matches.
void TDataGL1::PostMappedDepartmentLine(std::string_view cost_centre, std::string_view department,
                                        std::string_view gl_code, sys::Currency amount) {
  const std::string centre = Mapped(*this, std::string(cost_centre));
  const std::string dept = Mapped(*this, std::string(department));
  // Merged on the department it writes (see docs/glengine.md).
  UseIndex(wwTableGLCOST, "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT");
  LineWrite write;
  write.Key = {db::Value(CurrentSide), db::Value(centre), db::Value(gl_code), db::Value(dept)};
  write.ForceNew = RunState.DetailLevel == "DETAILED" || ControlFlag == "Y" || RunState.DetailFlag;
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (new_line) SetText(row, "GLDESC", AccountText("DESC"));
  };
  AddToLine(wwTableGLCOST, write);
}

// Multiplies by the rate for the current row's currency and the run's period, then rounds to two
// decimals: 200.00 at 0.74321 is 148.642 and comes back as 148.64. A missing rate row throws, so
// nothing is posted for the amount.
sys::Currency TDataGL1::ExchangeRateAmount(sys::Currency amount) {
  const std::string currency = wwQueryHTRX.FieldByName("Fcurr_code").AsString();
  UseIndex(AdsTableExrate, "CURR;PERIOD");
  if (!AdsTableExrate.FindKey({db::Value(currency), db::Value(RunState.PeriodText)})) {
    throw BuildError("Unable to locate exchange rate table!. Currency code : " + currency);
  }
  const double rate = AdsTableExrate.FieldByName("EX_rate").AsFloat();
  // A zero rate is reported but doesn't stop the run: the amount becomes 0.00. A zero amount isn't
  // logged, as the rate makes no difference to it.
  if (rate == 0.0 && !amount.IsZero()) {
    LogItemProblem(
        CurrentEmpCode, CurrentPayItem, amount,
        currency + " has an exchange rate of 0 for period " + RunState.PeriodText + ": posted as 0.00");
  }
  return sys::Currency::FromDouble(frame::RoundDec(amount.ToLongDouble() * rate, 2));
}

// For PEW the cost table's cost centre replaces the department. Conversion comes before the write,
// so a merged line sums converted, rounded amounts and not the foreign ones.
void TDataGL1::PostExchangeRateLine(std::string_view cost_centre, std::string department,
                                    std::string_view gl_code, std::string_view line, sys::Currency amount) {
  const bool pluv = RunState.CompanyCode == "PLUV";
  if (RunState.CompanyCode == "PEW") department = CostRow(*this, "COST_CENTRE");
  if (RunState.ExRateFlag) amount = ExchangeRateAmount(amount);
  LineWrite write;
  if (pluv) {
    // PLUV also keys on GLLINE. With line "2100", a debit is kept under "2100", while credits go
    // under "1000" whatever their line. LineOverride is a member, so its value outlasts this call.
    LineOverride = CurrentSide == "C" ? std::string("1000") : std::string(line);
    UseIndex(wwTableGLCOST, kGLCostPluvIndex);
    write.Key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code), db::Value(LineOverride),
                 db::Value(department)};
  } else {
    // EMPCODE holds the department, so lines merge on it.
    UseIndex(wwTableGLCOST, kGLCostDefaultIndex);
    write.Key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code), db::Value(department)};
  }
  // The detail settings of the run are not consulted here, unlike in PostDefaultLine; ControlFlag
  // alone splits the lines.
  write.ForceNew = ControlFlag == "Y";
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    SetText(row, "GLDESC", AccountText("DESC"));
    SetText(row, "DEPARTMENT", department);
    SetText(row, "EMPCODE", department);
    SetText(row, "COST_CENTRE_DESC", CostRow(*this, "cost_centre"));
    if (pluv) SetText(row, "GLLINE", LineOverride);
  };
  AddToLine(wwTableGLCOST, write);
}

// Seeks or opens the line on the common key, then sets the columns that differ by company. The
// company chain runs first and the separate tests after it can overwrite its values, so their
// order matters.
void TDataGL1::PostDefaultLine(std::string_view cost_centre, std::string_view department,
                               std::string_view gl_code, std::string_view line, sys::Currency amount) {
  const std::string& company = RunState.CompanyCode;
  UseIndex(wwTableGLCOST, kGLCostDefaultIndex);
  LineWrite write;
  // The fourth key value is the member DepartmentValue, not the department argument, which just
  // some companies store in the DEPARTMENT column.
  write.Key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code),
               db::Value(DepartmentValue)};
  // Line "CH" is never merged, even when the detail settings are off.
  write.ForceNew =
      line == "CH" || RunState.DetailLevel == "DETAILED" || ControlFlag == "Y" || RunState.DetailFlag;
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    const std::string account_type = AccountText("GLTYPE");
    SetText(row, "GLDESC", AccountText("DESC"));
    // Both seeks run ahead of the company branches because those read the rows they position. The
    // employee lambda returns an empty text when the employee wasn't found, so a previous
    // employee's data can't slip into the line.
    const bool has_emp_misc = SeekEmpMisc(CurrentEmpCode);
    const bool has_employee = SeekEmployee(CurrentEmpCode);
    const auto employee = [&](std::string_view column) {
      return has_employee ? CurrentText(wwTableEmp, column) : std::string();
    };
    if (company == "ILDRAV") {
      SetText(row, "CST_DESC", CategoryKey);
    } else if (company == "POJ") {
      SetText(row, "DEPARTMENT", department);
    } else if (company == "MELKORAS") {
      if (account_type == "P") SetText(row, "COST_CENTRE", Mapped(*this, std::string(cost_centre)));
    } else if (company == "VOZ") {
      // Three sources in rising priority: the account's DESC set above, the fixed text, then the
      // allowance's own description for the year. The year is the first four characters of
      // PeriodText, so "202403" looks up "2024".
      if (const char* text = VozDescription(DepartmentValue)) SetText(row, "GLDESC", text);
      UseIndex(AdsTableAllw, "ALLOW_CODE;YEAR");
      if (!DepartmentValue.empty() &&
          AdsTableAllw.FindKey({db::Value(DepartmentValue), db::Value(RunState.PeriodText.substr(0, 4))})) {
        SetText(row, "GLDESC", CurrentText(AdsTableAllw, "DESC"));
      }
    } else if (company == "MOKA") {
      // An empty cost centre is written as "000", and a GLTYPE "B" account gets division "0000"
      // instead of the employee's.
      SetText(row, "COST_CENTRE", cost_centre.empty() ? std::string_view("000") : cost_centre);
      SetText(row, "EMPCODE", DepartmentValue);
      SetText(row, "LOCATION", employee("LOCATION_CODE"));
      SetText(row, "DIVISION", account_type == "B" ? std::string("0000") : employee("DIVISION_CODE"));
    } else if (company == "BREKUN") {
      SetText(row, "CHAR1", has_emp_misc ? EmpMiscText("CHAR8") : std::string());
      SetText(row, "EMPCODE", CurrentEmpCode);
      SetText(row, "DEPARTMENT", department);
    } else {
      SetText(row, "COST_CENTRE", cost_centre);
      SetText(row, "EMPCODE", DepartmentValue);
    }
    // Runs after the company chain, so with ControlFlag "Y" it replaces the CHAR1 that BREKUN has
    // just set. KUMB sets CHAR1 again further down and keeps its own value.
    if (ControlFlag == "Y") SetText(row, "CHAR1", EmpMiscText("CHAR1"));
    if (company == "BEK") {
      // Replaces the account description set at the top with that of the GL line.
      SetText(row, "GLDESC", CurrentText(wwTableGLline, "DESC"));
      if (CurrentPayItem == "SDF") SetText(row, "SDFITEM", "Y");
    }
    if (company == "KUMB") {
      SetText(row, "EMPCODE", CurrentEmpCode);
      SetText(row, "CHAR1", account_type == "B" ? std::string() : employee("SECTION_CODE"));
    }
  };
  AddToLine(wwTableGLCOST, write);
}

// The side is fixed to "C" whatever CurrentSide holds, and the account is the header's CR_GLCODE.
// No index is chosen here, so the one left on GLCOST must begin with side, cost centre and
// account.
void TDataGL1::PostBalancingCredit(std::string_view cost_centre, sys::Currency amount) {
  const std::string credit_code = CurrentText(wwTableGLheader, "CR_GLCODE");
  // Sought on the first three columns of the index in hand.
  LineWrite write;
  write.Key = {db::Value("C"), db::Value(cost_centre), db::Value(credit_code)};
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    SetText(row, "DEBIT_CREDIT", "C");
    SetText(row, "GLCODE", credit_code);
    SetText(row, "COST_CENTRE", cost_centre);
    // The account table is searched just when a line is opened; a code it doesn't hold gives an
    // empty description.
    UseIndex(wwTableGLcode, "GLCODE");
    SetText(
        row, "GLDESC",
        wwTableGLcode.FindKey({db::Value(credit_code)}) ? CurrentText(wwTableGLcode, "DESC") : std::string());
  };
  AddToLine(wwTableGLCOST, write);
}

}  // namespace glengine
