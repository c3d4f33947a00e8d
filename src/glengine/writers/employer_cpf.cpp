// The employer CPF rate of the employee in hand, and the additional-wage CPF lines of client PUVANE.
#include <string>

#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "payroll/cpf_amounts.h"
#include "payroll/cpf_rates.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

// The monthly ordinary-wage ceiling of the additional-wage CPF.
const sys::Currency kOrdinaryWageCeiling = sys::Currency::FromUnits(5000);

// Yields no date when the employee table is closed or its layout lacks the column; the field is
// read only after both checks pass.
std::optional<sys::Date> EmployeeDate(const TDataGL1& d, std::string_view column) {
  if (!d.wwTableEmp.Active() || !d.wwTableEmp.HasField(column)) return std::nullopt;
  return d.wwTableEmp.FieldByName(column).AsDate();
}

// Measures up to the caller's Year and Month for whichever employee wwTableEmp stands on, so
// SeekEmployee has to come first.
sys::Currency YearsSince(const TDataGL1& d, std::string_view column) {
  return payroll::YearsSinceDate(EmployeeDate(d, column), d.DataModule.CallerParams.Year,
                                 d.DataModule.CallerParams.Month);
}

}  // namespace

// Clears EmployerCPFRate before anything can fail: an employee without a CPF class or without a
// rate row ends with zero, not with the previous employee's rate. On success AdsTableCPF is left
// on the matching row, which ReadEmployerCPFRate then reads.
void TDataGL1::LookupEmployerCPFRate() {
  // 1-3.
  EmployerCPFRate = sys::Currency();
  SeekEmployee(CurrentEmpCode);
  const sys::Currency age = YearsSince(*this, "DOB");
  // The PR years go in as a callback, so PR_APPROVE_DATE is read only if the class decision asks
  // for it. No class ends the lookup without a message.
  const auto cpf_class = payroll::CpfClassOfFundLevy(CurrentText(wwTableEmp, "FUND_LEVY"),
                                                     [this] { return YearsSincePRApproval(); });
  if (!cpf_class) return;
  // 4-6.
  const int32_t cpf_year = payroll::CpfYearOfPeriod(RunPeriod);
  if (!FindCPFRateRow(*cpf_class, age, cpf_year)) {
    ui::Messages().Inform("Information", "Error 1000. Unable to locate CPF table!  Employee# " +
                                             CurrentEmpCode + " CLASS " + *cpf_class + " Age " +
                                             payroll::ShortDecimalText(age) + " CPFYEAR " +
                                             std::to_string(cpf_year));
    return;
  }
  ReadEmployerCPFRate();
}

sys::Currency TDataGL1::YearsSincePRApproval() { return YearsSince(*this, "PR_APPROVE_DATE"); }

// Seeks the first row of the year and category, then walks on in index order while both still
// match. Both age limits are inclusive, and an Age_to of zero means no upper limit. With rows 0 to
// 55, 55 to 60 and 60 to 0, age 55 takes whichever of the first two the index puts first, and age
// 72 takes the last.
bool TDataGL1::FindCPFRateRow(std::string_view cpf_class, sys::Currency age, int32_t cpf_year) {
  db::Table& rates = AdsTableCPF;
  UseIndex(rates, "YEAR;CPF_CAT;CPF_AGE_TYPE");
  if (!rates.FindKey({db::Value(std::to_string(cpf_year)), db::Value(cpf_class)})) return false;
  for (; !rates.Eof(); rates.Next()) {
    // The index runs upward by YEAR, so a row after the seek can only have the same year or a
    // higher one.
    if (rates.FieldByName("YEAR").AsInteger() > cpf_year) return false;
    if (CurrentText(rates, "CPF_CAT") != cpf_class) return false;
    const sys::Currency from = rates.FieldByName("Age_from").AsCurrency();
    const sys::Currency to = rates.FieldByName("Age_to").AsCurrency();
    if (age < from) continue;
    if (age > to && !to.IsZero()) continue;
    return true;
  }
  return false;
}

// CallerParams.Period selects the columns. Where a second column is named, its rate is taken off
// the first: 37 less 20 gives 17.
void TDataGL1::ReadEmployerCPFRate() {
  const payroll::CpfRateSource& source = payroll::CpfRateSourceOf(DataModule.CallerParams.Period);
  double rate = AdsTableCPF.FieldByName(source.RateColumn).AsFloat();
  if (*source.LessColumn != '\0') rate -= AdsTableCPF.FieldByName(source.LessColumn).AsFloat();
  EmployerCPFRate = sys::Currency::FromDouble(rate);
}

// Runs twice over the same result set: the first pass must finish adding up the ordinary wages
// before the second can tell how much room the ceiling leaves. The sum returned has its sign
// dropped, and is zero when the summary row has no TOTAL_CPF.
sys::Currency TDataGL1::PostAdditionalWageCPF() {
  // A column missing from the summary layout counts as zero, so the wage columns listed further
  // down are optional.
  const auto summary = [this](std::string_view column) {
    return wwQueryHTRX.HasField(column) ? wwQueryHTRX.FieldByName(column).AsCurrency() : sys::Currency();
  };
  // 1.
  if (summary("TOTAL_CPF").IsZero()) return {};
  // 2.
  LookupEmployerCPFRate();
  for (db::Dataset* ds :
       std::initializer_list<db::Dataset*>{&adstblGLBODY, &wwTableGLline1, &wwQueryBonusTable}) {
    if (!ds->Active()) ds->Open();
  }
  // Counts the additional wages charged so far in pass 2; a leftover from an earlier call would
  // use up this employee's limit.
  BonusRunningTotal = sys::Currency();
  // 3. Additional wages paid.
  db::Query& aw_query = AdsQuerySupport;
  aw_query.Close();
  aw_query.Clear();
  aw_query.Add("SELECT sUM(ACTUAL_AW_PAID) AS AW FROM YTDEMPL WHERE EMPCODE=:EMPCODE AND PERIOD=:PERIOD  ");
  aw_query.ClearParams();
  aw_query.SetParam("EMPCODE", db::Value(CurrentEmpCode));
  aw_query.SetParam("PERIOD", db::Value(RunPeriod));
  aw_query.Open();
  const sys::Currency additional_wages = sys::Currency::FromDouble(aw_query.FieldByName("AW").AsFloat());
  aw_query.Close();

  // The employee's pay items with their CPF class, in code order: pass 2 uses the ceilings up in it.
  db::Query& items = adsqry1;
  items.Close();
  items.Clear();
  // The year condition keeps the join to one year's ALLOWNCE rows; without it an item defined in
  // several years would be joined once per year and SUM would multiply its amount.
  items.Add(
      "SELECT ALLW_DED_CODE,IS_FUND,SUM(P_DTRXAW.AMOUNT) AS AMOUNT FROM P_DTRXAW,ALLOWNCE WHERE "
      "ALLOWNCE.[YEAR]=:YEAR AND ALLOWNCE.ALLOW_CODE=P_DTRXAW.ALLW_DED_CODE ");
  items.Add(
      "AND EMPCODE=:EMPCODE AND PERIOD=:PERIOD AND (IS_FUND IN ('O','A')  OR ( ALLW_DED_CODE IN "
      "('VARAMT','VARCPFER')  ) ) ");
  items.Add("group by ALLW_DED_CODE,IS_FUND ");
  items.Add("ORDER BY ALLW_DED_CODE,IS_FUND");
  items.ClearParams();
  items.SetParam("YEAR", db::Value(RunPeriod.substr(0, 4)));
  items.SetParam("EMPCODE", db::Value(CurrentEmpCode));
  items.SetParam("PERIOD", db::Value(RunPeriod));
  items.Open();
  const auto code = [&items] { return CurrentText(items, "ALLW_DED_CODE"); };
  const auto fund_class = [&items] { return CurrentText(items, "IS_FUND"); };
  const auto amount = [&items] { return items.FieldByName("AMOUNT").AsCurrency(); };

  // 4-6. Ordinary wages so far and the flexible service charge.
  sys::Currency ordinary_wages, variable, flexi, service_charge;
  for (items.First(); !items.Eof(); items.Next()) {
    // VARCPFER is a CPF amount and not a wage, so it stays out of the wage base; pass 2 adds it to
    // the total as it stands.
    if (code() == "VARCPFER") continue;
    if (code() == "VARAMT") variable = amount();
    if (!MatchesCPFItemKind("OW", code(), fund_class())) ordinary_wages += amount();
    if (code() == "FLEXI SC") flexi = amount();
    if (code() == "SC/IA") service_charge = amount();
  }
  // FLEXI SC 300, SC/IA 200 and VARAMT 150 give 350. A code the employee lacks counts as zero.
  const sys::Currency flexi_value = flexi + service_charge - variable;
  for (const char* column : {"BASIC", "TOTAL_NPL", "OTAMT", "SHIFTAMT", "RESTAMT"})
    ordinary_wages += summary(column);

  // 7. CPF of the listed items under the ceilings, each on its GLBONUCPFER row's account.
  const std::string section = CurrentText(wwQueryHTRX, "SECTION_CODE");
  const auto post = [&](sys::Currency cpf) {
    std::string description;
    PostEmployerCPFItemLine(section, CurrentText(wwQueryBonusTable, "GLCODE"), code(), cpf,
                            CurrentText(wwQueryBonusTable, "TYPE"), description);
  };
  const auto wage_of_item = [&] {
    if (code() == "FLEXI SC") return flexi_value;
    // Its amount is already inside flexi_value and would otherwise be charged twice.
    if (code() == "SC/IA") return sys::Currency();
    return amount();
  };
  const sys::Currency hundred = sys::Currency::FromUnits(100);
  sys::Currency total;
  for (items.First(); !items.Eof(); items.Next()) {
    if (MatchesCPFItemKind("O", code(), fund_class())) {
      if (code() == "VARCPFER") {
        total += amount();
        continue;
      }
      sys::Currency wage = wage_of_item();
      if (code() == "FLEXI SC" && wage.IsNegative()) continue;
      sys::Currency cpf;
      // With 4,600 so far, a wage of 300 fits and is charged whole, making 4,900. The next 300 is
      // cut to the remaining 100, and one after that finds no room and is skipped. Only the
      // charged part is added to ordinary_wages.
      if (ordinary_wages + wage <= kOrdinaryWageCeiling) {
        cpf = payroll::WholeDollars(wage, EmployerCPFRate, hundred);
        if (cpf > LineAmount) cpf = LineAmount;
      } else {
        wage = kOrdinaryWageCeiling - ordinary_wages;
        if (wage <= sys::Currency()) continue;
        cpf = payroll::WholeDollars(wage, EmployerCPFRate, hundred);
      }
      post(cpf);
      ordinary_wages += wage;
      total += cpf;
    } else if (MatchesCPFItemKind("A", code(), fund_class())) {
      sys::Currency wage = wage_of_item();
      // With a limit of 1,000 and 800 used, a wage of 500 is cut to 200. CPF that does not come
      // out above zero is neither posted nor counted.
      if (BonusRunningTotal + wage > additional_wages) wage = additional_wages - BonusRunningTotal;
      const sys::Currency cpf = payroll::WholeDollars(wage, EmployerCPFRate, hundred);
      if (cpf > sys::Currency()) {
        post(cpf);
        BonusRunningTotal += wage;
        total += cpf;
      }
    }
  }
  items.Close();
  // 8.
  return total.Abs();
}

}  // namespace glengine
