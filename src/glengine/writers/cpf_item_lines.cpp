// Employer CPF of one pay item (journal and cost-centre report), the CPF item kinds, one item's amount.
#include <string>

#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "platform/db/query.h"

namespace glengine {
namespace {

// Posts the employer CPF of a pay item twice: as a cost-centre report line that needs the item's
// GL body and GL line rows, and as a journal debit that is written even when those rows or the
// allowance are missing. The journal account is built from a template and the section code. Two
// further methods serve callers that choose and measure CPF items: one tests an item against a
// kind and fund class, the other sums an item over the employee's current period.
std::string CpfReportHeading(std::string_view item_type) {
  if (item_type == "1") return "1.Payroll - P&L";
  if (item_type == "2") return "2.Payroll - Balance Sheet";
  return "3.Deduction";
}

}  // namespace

void TDataGL1::PostEmployerCPFItemLine(std::string_view section, std::string_view gl_template,
                                       std::string_view pay_item, sys::Currency amount,
                                       std::string_view item_type, std::string& description) {
  const std::string item(pay_item);
  // 1.
  amount = amount.Abs();
  // 2.
  UseIndex(AdsTableAllw, "ALLOW_CODE;YEAR");
  // Allowances are kept per year, taken from the first four characters of the period: "202403"
  // looks up "2024". Without a row the caller's description is used unchanged.
  if (AdsTableAllw.FindKey({db::Value(item), db::Value(RunState.PeriodText.substr(0, 4))})) {
    description = "EMPLOYER CPF - " + CurrentText(AdsTableAllw, "DESC");
  } else {
    LogError("ERROR 103. Unable to locate GLLINE " + item);
  }
  // 3. The cost-centre report line sorts directly after the item's own line.
  UseIndex(adstblGLBODY, kGLBodyItemIndex);
  if (!adstblGLBODY.FindKey({db::Value(item), db::Value("D")})) {
    LogError("ERROR 100. Unable to locate GLLINE " + item);
  } else {
    UseIndex(wwTableGLline1, kGLLineIndex);
    if (!wwTableGLline1.FindKey({db::Value("D"), db::Value(CurrentText(adstblGLBODY, "LINE"))})) {
      LogError("ERROR 101. Unable to locate GLLINE " + item);
    } else {
      // A sequence number of 12 yields the report key "12.1".
      const int64_t seq_no = wwTableGLline1.FieldByName("SEQNO").AsInteger();
      PostGLCost2Line(CpfReportHeading(item_type), description, amount, section, "SEC",
                      std::to_string(seq_no) + ".1");
    }
  }
  // 4.
  std::string section_code(section);
  if (const auto map_code = CodeText("SEC", section_code, "MAPCODE")) section_code = *map_code;
  // Template "6100-XXXX" with section map code "0200" gives "6100-0200"; a section without a map
  // code goes in itself.
  const std::string gl_code = frame::StrTran(gl_template, "XXXX", section_code);
  // 5.
  UseIndex(wwTableGLCOST, kGLCostLineIndex);
  LineWrite write;
  // The item code stands in the GLLINE place and the cost centre is blank, so postings of an item
  // to the same account add up unless a trial check keeps them apart.
  write.Key = {db::Value("D"), db::Value(""),   db::Value(gl_code), db::Value(""),
               db::Value(""),  db::Value(item), db::Value("")};
  write.ForceNew = RunState.TrialCheck;
  write.Amount = RoundToCents(amount);
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    row.SetField("GLDESC", db::Value(description));
    row.SetField("DESCR", db::Value(description));
    if (RunState.TrialCheck) row.SetField("EMPCODE", db::Value(CurrentText(wwQueryHTRX, "EMPCODE")));
  };
  AddToLine(wwTableGLCOST, write);
}

bool TDataGL1::MatchesCPFItemKind(std::string_view kind, std::string_view item_code,
                                  std::string_view fund_class) {
  const auto listed = [&] {
    if (!wwQueryBonusTable.Active()) wwQueryBonusTable.Open();
    return wwQueryBonusTable.Locate("ALLW_DED_CODE", {db::Value(item_code)}, {.case_insensitive = true});
  };
  // This item counts as kind "O" whatever its fund class and without a row in the bonus table.
  if (item_code == "VARCPFER" && kind == "O") return true;
  // "OW" takes class "A" unlisted but class "O" only when listed; kinds "O" and "A" need both
  // their own class and a listing.
  if (kind == "OW") {
    if (fund_class == "A") return true;
    if (fund_class == "O") return listed();
    return false;
  }
  if (kind == "O" && fund_class == "O") return listed();
  if (kind == "A" && fund_class == "A") return listed();
  return false;
}

sys::Currency TDataGL1::PayItemAmount(std::string_view code) {
  db::Query& q = AdsQuerySupport;
  q.Close();
  q.Clear();
  q.Add("SELECT SUM(P_DTRXAW.AMOUNT) AS AMOUNT FROM P_DTRXAW");
  q.Add("where EMPCODE=:EMPCODE AND PERIOD=:PERIOD AND ALLW_DED_CODE=:CODE  ");
  q.ClearParams();
  q.SetParam("CODE", db::Value(code));
  q.SetParam("EMPCODE", db::Value(CurrentEmpCode));
  q.SetParam("period", db::Value(RunPeriod));
  q.Open();
  q.First();
  const db::Value total = q.FieldByName("AMOUNT");
  // SUM over no rows is null, which is returned as zero.
  const sys::Currency amount = total.IsNull() ? sys::Currency() : total.AsCurrency();
  q.Close();
  return amount;
}

}  // namespace glengine
