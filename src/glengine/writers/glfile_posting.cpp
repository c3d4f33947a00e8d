// GL-file posting: every amount of a pay item becomes a debit and a credit line on the accounts of its
// GLFILE row; the cost-centre split that feeds the pair writers, the currency pair writer, the marker
// lines of companies without a pair writer and the supplementary GL step that turns those into pairs.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frame/numbers.h"
#include "glengine/build/cost_centre_split.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "platform/db/query.h"
#include "platform/sys/format.h"

namespace glengine {
namespace {

// PostGLFileLines seeks with side, whole key and a blank employee, in this order; its lines are
// written with EMPCODE blank to match.
constexpr const char* kPairLineIndex = "DEBIT_CREDIT;CST_DESC;EMPCODE";
// The key values in PostCurrencyGLFileLines follow this order by position: CHAR1 receives the
// department, CHAR2 the GLFileDesc text and COST_CENTRE_DESC the employee's company code.
constexpr const char* kCurrencyLineIndex =
    "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;EMPCODE;COST_CENTRE_DESC";

// GRENO's second journal: the fund numbers of the community funds and employee CPF.
struct FundNumbers {
  const char* item;
  const char* debit;
  const char* credit;
};
constexpr FundNumbers kGrenoFunds[] = {
    {"SINDA", "4001", "7000"}, {"EUCF", "4002", "7001"}, {"COMC", "4003", "7003"},
    {"CDAC", "4004", "7004"},  {"MOSQ", "4005", "7005"}, {"CPFEMPEE", "4006", "7006"},
};

// Returns a pointer into the constant table, or null for an item that is not a fund; the caller
// takes null to mean that no fund line is due.
const FundNumbers* GrenoFund(std::string_view item) {
  for (const auto& fund : kGrenoFunds) {
    if (item == fund.item) return &fund;
  }
  return nullptr;
}

// The separator character keeps side and key apart, so two different pairs cannot run together
// into the same text.
std::string PairKey(std::string_view side, std::string_view key) {
  return std::string(side) + '\x1f' + std::string(key);
}

// Writes a column where the layout has it (JDTNUM, DEBIT, CREDIT are optional GLCOST columns).
void SetIfPresent(db::Dataset& row, std::string_view column, const db::Value& value) {
  if (row.HasField(column)) row.SetField(column, value);
}

// Whether GLFILE holds a row of the pay item in any group: the supplementary GL step seeks it so. A query
// of its own, so that the GLFILE cursor of the posting loop stays where it is.
bool HasGLFileRow(db::Connection& connection, std::string_view item) {
  db::Query q(connection);
  q.SetSql("SELECT COUNT(*) AS N FROM GLFILE WHERE ALLOW_DED_CODE = :CODE");
  q.SetParam("CODE", db::Value(item));
  q.Open();
  return q.FieldByName("N").AsInteger() > 0;
}

std::string MoneyText(sys::Currency amount) { return sys::FormatCurrency("0.00", amount); }

}  // namespace

// Without a GLFILE row for the item the cursor may stand on some other row, so blank is returned
// instead of that row's text. The posting methods then see empty accounts and log them.
std::string TDataGL1::FileText(std::string_view column) const {
  return GLFileRowFound ? CurrentText(AdsTableGLFile, column) : std::string();
}

// Divides LineAmount over the employee's cost-centre rows and hands each share to the writer the
// company uses. GRENO and U3O get debit and credit pairs, SLEM and KALDORA currency pairs, and
// other companies a marker line that PostSupplementaryGL later turns into a pair.
void TDataGL1::SplitGLFileByCostCentre() {
  const std::string company = RunState.CompanyCode;
  const std::string emp_code = CurrentEmpCode;
  const std::vector<CostCentreShare> rows = EmployeeCostCentreRows(emp_code);
  if (rows.empty()) LogNoCostCentreRows(emp_code, CurrentPayItem, LineAmount);
  std::vector<sys::Currency> percents;
  for (const auto& row : rows) percents.push_back(row.Percent);
  // The row the general build counted last takes the rest.
  if (CostCentreRowCount > 0 && static_cast<size_t>(CostCentreRowCount) < percents.size()) {
    percents.resize(static_cast<size_t>(CostCentreRowCount));
  }
  const auto shares = SplitShares(LineAmount, percents);
  for (size_t i = 0; i < shares.size(); ++i) {
    // Must come before the department is read: it places wwTableCostTable on the row of this
    // share, and PostUnmappedCostCentreLine takes its cost centre from the same cursor.
    StandOnCostCentreRow(emp_code, i, rows[i].CostCentre);
    const std::string department = CurrentText(wwTableCostTable, "DEPARTMENT");
    if (company == "GRENO" || company == "U3O") {
      PostGLFileLines(rows[i].CostCentre, department, shares[i]);
    } else if (company == "SLEM" || company == "KALDORA") {
      PostCurrencyGLFileLines(rows[i].CostCentre, department, shares[i]);
    } else {
      PostUnmappedCostCentreLine(shares[i]);
    }
  }
  // Adds up every row, also those cut off above, after the shares have been posted. A total other
  // than 100 is logged and does not undo or stop the posting; an employee without rows totals zero
  // and is logged here too.
  sys::Currency total;
  for (const auto& row : rows) total += row.Percent;
  if (total != sys::Currency::FromUnits(100)) LogError("Empcode " + emp_code + " CostCtr must be 100% !");
}

// Writes one marker line that holds the item, the cost centre and the category until the accounts
// can be looked up. The cost centre comes from the current wwTableCostTable row, unless the GLTYPE
// row found for the item names another in USE_COSTCENTRE.
void TDataGL1::PostUnmappedCostCentreLine(sys::Currency amount) {
  const std::string item = CurrentPayItem;
  std::string cost_centre = CurrentText(wwTableCostTable, "COST_CENTRE");
  // WEK looks up by cost centre and item, other companies by item alone. The comma puts the index
  // change ahead of the seek that depends on it.
  const bool found =
      RunState.CompanyCode == "WEK"
          ? (UseIndex(AdsTableGLTYPE, kGLTypeCostCentreIndex),
             AdsTableGLTYPE.FindKey({db::Value(cost_centre), db::Value(item)}))
          : (UseIndex(AdsTableGLTYPE, kGLTypeItemIndex), AdsTableGLTYPE.FindKey({db::Value(item)}));
  if (found) {
    const std::string use = CurrentText(AdsTableGLTYPE, "USE_COSTCENTRE");
    if (!use.empty()) cost_centre = use;
  }
  // The supplementary GL step finds no accounts for an item without any GLFILE row and reports it as
  // unmapped; the employee is known only here.
  if (!GLFileRowFound && !HasGLFileRow(Connection(), item)) {
    LogError("Employee# " + CurrentEmpCode + " pay item " + item + " amount " + MoneyText(amount) +
             " has no GLFILE row: not posted");
  }
  // The marker is written even when the item was just logged, because PostSupplementaryGL adds up
  // the amounts of such items from their markers.
  UseIndex(wwTableGLCOST, kGLCostDefaultIndex);
  LineWrite write;
  // PostSupplementaryGL reads these back as DEBIT_CREDIT, COST_CENTRE, GLCODE and EMPCODE, so the
  // item sits in the account column and the category in the employee column. The amount keeps its
  // sign here; the pair made from it uses the absolute value.
  write.Key = {db::Value(kUnmappedMarker), db::Value(cost_centre), db::Value(item), db::Value(CategoryKey)};
  write.Amount = amount;
  AddToLine(wwTableGLCOST, write);
}

// Adds one share to a debit line and a credit line. Both sides are found by the same key text,
// which differs only in the side stored beside it. Missing accounts are logged and posting goes
// on, so the amount still reaches the journal. GRENO also gets lines in its second journal.
void TDataGL1::PostGLFileLines(std::string_view cost_centre, std::string_view department,
                               sys::Currency amount) {
  const std::string& company = RunState.CompanyCode;
  const bool davri2 = DataModule.CompanyCode == "DAVRI2";
  const std::string item = CurrentPayItem;
  std::string c(cost_centre);
  std::string cc = c;
  std::string dd(department);
  std::string map_code;
  sys::Currency a = amount;
  // 2.
  if (company == "DAVRI2") {
    map_code = CodeText("COM", CurrentText(wwQueryHTRX, "COMPANY_CODE"), "MAPCODE").value_or("");
    // Replaces both copies: cc may be blanked for the debit line, while c is kept for the credit
    // line and for the map lookup. Without a mapping the original cost centre stays.
    if (const auto mapped = CodeText("CST", c, "MAPCODE")) c = cc = *mapped;
  }
  // 3.
  if (company == "YU" && (item == "CPFEMPER" || item == "FWL" || item == "SDF")) return;
  // 4.
  if (item == "SDF" && !SdfDeducted && a > sys::Currency::FromUnits(1)) {
    a -= SdfRoundingDiff;
    SdfDeducted = true;
  }
  // 5.
  const std::string dr = FileText("DR_ACCOUNT");
  const std::string cr = FileText("CR_ACCOUNT");
  const std::string file_desc = FileText("DESCR");
  if (dr.empty() || cr.empty()) {
    LogError("CATEGORY: " + FileText("GROUP_CODE") + " Undefined GL account for payitem " + item);
  }
  SeekEmpMisc(CurrentEmpCode);
  const std::string emp_char1 = EmpMiscText("CHAR1");
  const std::string section = CurrentText(wwQueryHTRX, "SECTION_CODE");
  const auto cost_map = [&] { return CodeText("CST", c, "MAPCODE").value_or(""); };
  // 6.
  std::string an;
  if (SeekAccount(dr)) {
    an = AccountText("CONTROL") == "Y" ? emp_char1 : std::string();
    if (davri2) dd = an;
  }
  if (an.empty()) {
    an = emp_char1;
    if (SeekAccount(cr) && AccountText("CONTROL") != "Y") an.clear();
  }
  // Replaces whatever the CONTROL flags gave with the mapped cost centre.
  if (company == "U3O") an = cost_map();
  // 7-8.
  const std::string it = davri2 ? std::string() : item;
  // AccountText reads the account last sought, so the debit account's type and control are copied
  // before the credit account is sought.
  const bool dr_found = SeekAccount(dr);
  const std::string dr_type = AccountText("GLTYPE");
  const std::string dr_control = AccountText("CONTROL");
  const bool cr_found = SeekAccount(cr);
  const std::string cr_type = AccountText("GLTYPE");
  const std::string cr_control = AccountText("CONTROL");
  // The key is fixed before cc, dd and an are adjusted below, so those changes alter the columns
  // and not the grouping, except where GRENO rebuilds it. Item BASIC, debit account 4100 of type
  // P, cost centre 10, department A and a blank an give "DBASIC410010A".
  std::string key = "D" + it + (dr_type == "P" ? dr : cr) + cc + dd + an;
  // 9.
  if (dr_found) {
    if (dr_type != "B" && dr_control == "Y") an = emp_char1;
    if (dr_type == "B") {
      cc.clear();
      dd = davri2 ? an : std::string();
    }
    // If either account has type P, the section takes the department's place and the key is
    // rebuilt on that account. The debit account is tried first.
    if (company == "GRENO") {
      if (dr_type == "P") {
        dd = section;
        key = "D" + it + dr + cc + dd + an;
      } else if (cr_found && cr_type == "P") {
        dd = section;
        key = "D" + it + cr + cc + dd + an;
      }
    }
  }
  const std::string dep_desc = CodeText("DEP", department, "DESC").value_or("");
  // One line of the pair: found again by side and the whole key, else appended.
  const auto post = [&](const std::string& side, const std::string& gl_code, bool debit_line,
                        const std::string& line_cc, const std::string& line_dd, const std::string& line_an) {
    UseIndex(wwTableGLCOST, kPairLineIndex);
    if (!wwTableGLCOST.Active()) wwTableGLCOST.Open();
    const std::string pair_key = PairKey(side, key);
    bool found = false;
    // A pair not yet in the map is appended without a seek. For a known pair the seek narrows the
    // rows to side and key, and the walk stops at the remembered row id; if that row is not met, a
    // new line is appended.
    if (const auto it_row = GLFilePairRows.find(pair_key); it_row != GLFilePairRows.end()) {
      // Keys equal in their first 30 characters share the CST_DESC text: the row id tells them apart.
      if (wwTableGLCOST.FindKey({db::Value(side), db::Value(key), db::Value("")})) {
        for (; !wwTableGLCOST.Eof(); wwTableGLCOST.Next()) {
          if (wwTableGLCOST.MarkRow().rowid == it_row->second) {
            found = true;
            break;
          }
        }
      }
    }
    if (found) {
      wwTableGLCOST.Edit();
    } else {
      if (debit_line) {
        ++JournalNo;
        JournalLineNo = 0;
      }
      wwTableGLCOST.Append();
      SetIfPresent(wwTableGLCOST, "JDTNUM", db::Value(static_cast<int64_t>(JournalNo)));
      wwTableGLCOST.SetField("LINE", db::Value(static_cast<int64_t>(debit_line ? JournalLineNo : 1)));
      wwTableGLCOST.SetField("GLCODE", db::Value(gl_code));
      wwTableGLCOST.SetField("EMPCODE", db::Value(""));
      // A blank cost centre, as on a debit account of type B, is stored as "0000".
      wwTableGLCOST.SetField("COST_CENTRE", db::Value(line_cc.empty() ? std::string("0000") : line_cc));
      wwTableGLCOST.SetField("DEPARTMENT", db::Value(line_dd));
      wwTableGLCOST.SetField("CHAR1", db::Value(line_an));
      wwTableGLCOST.SetField("CHAR2", db::Value(map_code));
      SeekAccount(gl_code);
      wwTableGLCOST.SetField("GLDESC", db::Value(company == "YU" ? file_desc : AccountText("DESC")));
      wwTableGLCOST.SetField("DESCR", db::Value(file_desc));
      wwTableGLCOST.SetField("DEBIT_CREDIT", db::Value(side));
      wwTableGLCOST.SetField("CST_DESC", db::Value(key));
      if (!dep_desc.empty()) wwTableGLCOST.SetField("COST_CENTRE_DESC", db::Value(dep_desc));
      ++LineCounter;
    }
    // Lines collect absolute amounts; the direction lies in the side alone. The new total is
    // repeated in DEBIT or CREDIT where the layout has that column.
    const sys::Currency total = wwTableGLCOST.FieldByName("AMOUNT").AsCurrency() + a.Abs();
    wwTableGLCOST.SetField("AMOUNT", db::Value(total));
    SetIfPresent(wwTableGLCOST, side == "D" ? "DEBIT" : "CREDIT", db::Value(total));
    if (item == "SDF") wwTableGLCOST.SetField("GLLINE", db::Value("SDF"));
    wwTableGLCOST.Post();
    // The row id is taken once the line has been posted, so that the next amount with the same key
    // finds this line.
    if (!found) GLFilePairRows[pair_key] = wwTableGLCOST.MarkRow().rowid;
  };
  // 10.
  if (!dr_found) {
    LogError("Unable to locate GLcode : " + dr);
    LogUnknownAccount(dr, a);
  }
  // SideByGLIdentifier decides the side from the amount as well, so the debit role is passed
  // separately: journal numbering depends on the role and not on the side chosen.
  post(SideByGLIdentifier("D", a), dr, true, cc, dd, an);
  // 11.
  std::string credit_an;
  // The credit line starts again from the cost centre and the original department, because cc, dd
  // and an may have been changed for the debit account.
  std::string credit_cc = c;
  std::string credit_dd(department);
  if (cr_found) {
    if (cr_type != "B" && cr_control == "Y") credit_an = emp_char1;
    if (cr_type == "B") credit_cc.clear(), credit_dd.clear(), credit_an.clear();
    // Comes after the type B clearing on purpose: a GRENO credit line gets "0000" as its
    // department even where that step blanked it.
    if (company == "GRENO") credit_dd = cr_type != "P" ? std::string("0000") : section;
  }
  if (company == "U3O") credit_an = cost_map();
  if (!cr_found) LogUnknownAccount(cr, a);
  post(SideByGLIdentifier("C", a), cr, false, credit_cc, credit_dd, credit_an);
  // 12.
  if (company != "GRENO") return;
  const FundNumbers* fund = GrenoFund(item);
  if (!dr.empty() && SeekAccount(dr)) {
    const std::string type = AccountText("GLTYPE");
    PostGLCost2LineNumbered("", dr, a, c, "CST", AccountText("SEQ"), AccountText("DESC"), type);
    if (fund != nullptr) {
      SeekAccount(dr);
      PostGLCost2LineNumbered("", dr, a, c, item, fund->debit, item, type);
    }
  }
  if (!cr.empty() && SeekAccount(cr)) {
    const std::string type = AccountText("GLTYPE");
    // On the credit side a fund item's amount changes sign unless the account's SEQ is "99": 5.00
    // becomes -5.00. Other items keep their sign.
    const sys::Currency a2 = fund != nullptr && AccountText("SEQ") != "99" ? -a : a;
    PostGLCost2LineNumbered("", cr, a2, c, "CST", AccountText("SEQ"), AccountText("DESC"), type);
    if (fund != nullptr) {
      SeekAccount(cr);
      PostGLCost2LineNumbered("", dr, a2, c, item, fund->credit, item, type);
    }
  }
}

// Posts the debit and credit of one share under the employee's company code and the GLFileDesc
// text. KALDORA amounts are first converted to the currency of the bank row; for SLEM the rate
// stays 1.
void TDataGL1::PostCurrencyGLFileLines(std::string_view cost_centre, std::string_view department,
                                       sys::Currency amount) {
  const std::string& company = RunState.CompanyCode;
  const bool slem = company == "SLEM";
  const std::string item = CurrentPayItem;
  // 1.
  if (!AdsTableBANKSOURCE.Active()) AdsTableBANKSOURCE.Open();
  std::string e = CurrentEmpCode;
  std::string cc(cost_centre);
  std::string dd(department);
  double rate = 1.0;
  sys::Currency a = amount;
  // 2.
  const std::string dr = FileText("DR_ACCOUNT");
  const std::string cr = FileText("CR_ACCOUNT");
  if (dr.empty() || cr.empty()) {
    LogError("Currency " + FileText("GROUP_CODE") + " Undefined GL account for payitem " + item);
  }
  // 3.
  const std::string k = CurrentText(wwQueryHTRX, "COMPANY_CODE");
  if (k.empty()) LogError("Invalid Blank CompanyID Employee :" + CurrentEmpCode);
  // 4-5.
  if (SeekAccount(dr) && AccountText("GLTYPE") == "B") e.clear(), cc.clear(), dd.clear();
  if (slem) e.clear(), dd.clear();
  // 6. Without a bank source row the amount stays unconverted and "BANK" has no account (logged).
  const std::string fcurr = CurrentText(wwQueryHTRX, "FCURR_CODE");
  UseIndex(AdsTableBANKSOURCE, "COMPANY;BANKID");
  const bool bank_found = AdsTableBANKSOURCE.FindKey({db::Value(k), db::Value(fcurr)});
  const std::string bank_gl = bank_found ? CurrentText(AdsTableBANKSOURCE, "GLCODE") : std::string();
  // GLFileDesc serves as the currency code of the amount here. When it equals the bank's currency
  // there is nothing to convert and the exchange table is not read.
  if (company == "KALDORA") {
    if (!bank_found) {
      LogError("Unable to locate currency : " + fcurr + " COMPANY :" + k + " Employee#" + CurrentEmpCode);
    } else if (const std::string bank_curr = CurrentText(AdsTableBANKSOURCE, "CURRENCY_CODE");
               GLFileDesc != bank_curr) {
      if (!AdsTableExrate.Active()) AdsTableExrate.Open();
      if (AdsTableExrate.Locate("CURR;EXCODE;PERIOD", {db::Value(GLFileDesc), db::Value(bank_curr),
                                                       db::Value(RunState.PeriodText)})) {
        rate = AdsTableExrate.FieldByName("EX_RATE").AsFloat();
        if (rate == 0.0) {
          LogError("Zero exchange rate table!. Currency code : " + fcurr + " Bank Currency : " + bank_curr +
                   " Employee#" + CurrentEmpCode);
          // The rate turns the amount into nothing: the pay is gone from the journal.
          LogProblem("Employee# " + CurrentEmpCode + " pay item " + item + " amount " + MoneyText(a) + " " +
                     GLFileDesc + " has an exchange rate of 0 to " + bank_curr + ": posted as 0.00");
        }
        // The rate multiplies: 100.00 at 1.35 gives 135.00, rounded to two decimals before either
        // side is posted, so both sides carry the same figure.
        a = sys::Currency::FromDouble(frame::RoundDec(rate * a.ToLongDouble(), 2));
      } else {
        LogError(k + " Unable to locate exchange rate table!. Currency code : " + fcurr + " BANK Currency " +
                 bank_curr + " Employee#" + CurrentEmpCode);
        LogProblem("Employee# " + CurrentEmpCode + " pay item " + item + " amount " + MoneyText(a) + " " +
                   GLFileDesc + " has no exchange rate to " + bank_curr + " for period " +
                   RunState.PeriodText + ": posted unconverted");
      }
    }
  }
  // "BANK" in a GLFILE account column stands for the account of the bank row found above; any
  // other account passes through unchanged.
  const auto account_of = [&](const std::string& account) { return account == "BANK" ? bank_gl : account; };
  // Setting 1 drops the employee, so lines gather across employees. Setting 2 also puts the
  // company code in place of the cost centre and the item in place of the department. It runs
  // after the account rules, so it overrides what they blanked.
  const auto by_selector = [&](std::string& emp, std::string& centre, std::string& dept) {
    if (RunState.ExcludeEmpItem == 1) emp.clear();
    if (RunState.ExcludeEmpItem == 2) {
      emp.clear();
      centre = k;
      dept = item;
    }
  };
  const auto post = [&](const std::string& side, const std::string& gl, const std::string& emp,
                        const std::string& centre, const std::string& dept) {
    SeekAccount(gl);
    const std::string gl_desc = AccountText("DESC");
    UseIndex(wwTableGLCOST, kCurrencyLineIndex);
    LineWrite write;
    write.Key = {db::Value(side),       db::Value(centre), db::Value(gl), db::Value(dept),
                 db::Value(GLFileDesc), db::Value(emp),    db::Value(k)};
    write.Amount = a.Abs();
    // Runs its body for new lines only: a line that collects more amounts keeps the EXRATE and
    // descriptions of its first one and is counted once.
    write.Fill = [&](db::Dataset& line, bool new_line) {
      if (!new_line) return;
      line.SetField("DEPARTMENT", db::Value(dept));
      SetIfPresent(line, "EXRATE", db::Value(rate));
      line.SetField("GLDESC", db::Value(gl_desc));
      if (slem) {
        SetIfPresent(line, "COMPANY_DESC", db::Value(CodeText("COM", k, "DESC").value_or("")));
        if (const auto desc = CodeText("CST", centre, "DESC")) line.SetField("CST_DESC", db::Value(*desc));
      }
      ++LineCounter;
    };
    AddToLine(wwTableGLCOST, write);
  };
  // 7-10.
  const std::string debit_gl = account_of(dr);
  if (!SeekAccount(debit_gl)) {
    LogError("Unable to locate GLcode : " + debit_gl);
    LogUnknownAccount(debit_gl, a);
  }
  by_selector(e, cc, dd);
  post(SideByGLIdentifier("D", a), debit_gl, e, cc, dd);
  // 11.
  e = CurrentEmpCode;
  cc = std::string(cost_centre);
  dd = std::string(department);
  const std::string credit_gl = account_of(cr);
  if (SeekAccount(credit_gl)) {
    if (AccountText("GLTYPE") == "B") {
      e.clear(), dd.clear();
      cc = slem ? "10000" : "";
    }
  } else {
    LogError("Unable to locate GLcode  : " + credit_gl);
    LogUnknownAccount(credit_gl, a);
  }
  by_selector(e, cc, dd);
  post(SideByGLIdentifier("C", a), credit_gl, e, cc, dd);
}

// Turns the marker lines of this user into debit and credit lines, then deletes the markers. Items
// without a GLFILE row are gathered, written as unmapped rows at the end and stop the run.
void TDataGL1::PostSupplementaryGL() {
  const std::string& company = RunState.CompanyCode;
  // Besides the reading order, this decides whether lines merge. Outside category mode no existing
  // line is sought, so each marker gets a debit and a credit line of its own.
  const bool category_mode = DataModule.GLTypeMode || DataModule.ClassMode;
  LineCounter = 0;
  // 2. The marker rows are read whole before any line is written.
  struct Marker {
    std::string Item, CostCentre, Category;
    sys::Currency Amount;
  };
  // The lines posted below go into the same GLCOST table the query reads, so the markers are
  // copied out first.
  std::vector<Marker> markers;
  {
    db::Query q(Connection());
    q.SetSql(std::string("SELECT GLCODE, COST_CENTRE, EMPCODE, AMOUNT FROM GLCOST WHERE USERID = :USERID AND "
                         "DEBIT_CREDIT = 'X' ORDER BY ") +
             (category_mode ? "COST_CENTRE" : "COST_CENTRE, EMPCODE"));
    q.SetParam("USERID", db::Value(RunUserId()));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      markers.push_back({CurrentText(q, "GLCODE"), CurrentText(q, "COST_CENTRE"), CurrentText(q, "EMPCODE"),
                         q.FieldByName("AMOUNT").AsCurrency()});
    }
  }
  // The GLSUPP row of (cost centre, standard account), letter case ignored, first in the query's order.
  const auto supplementary = [&](const std::string& centre, const std::string& account) {
    if (!AdsTableSuppGL.Active()) return account;
    for (AdsTableSuppGL.First(); !AdsTableSuppGL.Eof(); AdsTableSuppGL.Next()) {
      if (db::EqualsNoCase(CurrentText(AdsTableSuppGL, "COST_CENTRE"), centre) &&
          db::EqualsNoCase(CurrentText(AdsTableSuppGL, "STD_GL"), account)) {
        return CurrentText(AdsTableSuppGL, "SUPP_GL");
      }
    }
    return account;
  };
  // A whole amount is shown without decimals: 1500.00 becomes "1500", while 1500.50 stays
  // "1500.50".
  const auto format_amount = [](sys::Currency value) {
    const long double v = value.ToLongDouble();
    return sys::FormatCurrency(v == std::trunc(v) ? "0" : "0.00", value);
  };
  // Items without a GLFILE row, in the order first met, with the amount of their markers.
  std::vector<std::pair<std::string, sys::Currency>> unmapped;
  for (const Marker& r : markers) {
    // The seek uses the item alone, so the first GLFILE row of the item in index order supplies
    // the accounts, whatever its group.
    UseIndex(AdsTableGLFile, "ALLOW_DED_CODE");
    if (!AdsTableGLFile.FindKey({db::Value(r.Item)})) {
      LogError("Pay item " + r.Item + " has no GLFILE row: " + MoneyText(r.Amount) + " of cost centre " +
               r.CostCentre + " not posted");
      auto it =
          std::find_if(unmapped.begin(), unmapped.end(), [&](const auto& u) { return u.first == r.Item; });
      if (it == unmapped.end()) {
        unmapped.emplace_back(r.Item, r.Amount);
      } else {
        it->second += r.Amount;
      }
      continue;
    }
    const std::string dr = CurrentText(AdsTableGLFile, "DR_ACCOUNT");
    const std::string cr = CurrentText(AdsTableGLFile, "CR_ACCOUNT");
    // A row with a blank account ends the build, unlike a missing row, which is gathered and
    // reported. The exception leaves before the markers are deleted.
    if (dr.empty() || cr.empty()) throw BuildError("Undefined GL account for payitem " + r.Item);
    std::string c = r.CostCentre;
    // The mapped centre goes onto the lines, while the supplementary account is looked up with the
    // original one. A blank mapping is ignored.
    if (const auto mapped = CtrSetupText(r.CostCentre, "COSTCTR"); mapped && !mapped->empty()) c = *mapped;
    const auto post = [&](const std::string& side, const std::string& file_account) {
      const std::string account = supplementary(r.CostCentre, file_account);
      SeekAccount(account);
      const std::string type = AccountText("GLTYPE");
      const std::string desc = AccountText("DESC");
      std::string posted = account;
      bool found = false;
      UseIndex(wwTableGLCOST, kGLCostDefaultIndex);
      if (!wwTableGLCOST.Active()) wwTableGLCOST.Open();
      // The key has to be built as the line is stored. Type B lines are sought with a blank
      // centre, and a type P account carries the category in front: category A and account 4100
      // give "A4100".
      if (category_mode) {
        const std::string k = type == "B" ? std::string() : c;
        if (type == "P") posted = r.Category + account;
        found = wwTableGLCOST.FindKey({db::Value(side), db::Value(k), db::Value(posted)});
      }
      if (found) {
        wwTableGLCOST.Edit();
      } else {
        wwTableGLCOST.Append();
        wwTableGLCOST.SetField("GLDESC", db::Value(desc));
        ++LineCounter;
      }
      wwTableGLCOST.SetField("LINE", db::Value(static_cast<int64_t>(LineCounter)));
      wwTableGLCOST.SetField("GLCODE", db::Value(posted));
      // A debit line loses its cost centre only for type B, whereas a credit line keeps one only
      // for type P.
      std::string centre =
          side == "D" ? (type == "B" ? std::string() : c) : (type == "P" ? c : std::string());
      wwTableGLCOST.SetField("DEBIT_CREDIT", db::Value(side));
      const sys::Currency total = wwTableGLCOST.FieldByName("AMOUNT").AsCurrency() + r.Amount.Abs();
      wwTableGLCOST.SetField("AMOUNT", db::Value(total));
      if (company == "KUNDA") {
        wwTableGLCOST.SetField("FORMAT_AMOUNT", db::Value(format_amount(total)));
        // Tests the GLFILE account, not the supplementary one that may replace it. Debits on
        // accounts not starting with 4 lose their centre, and credits on accounts starting with 4
        // get it whatever their type.
        const bool revenue = !file_account.empty() && file_account[0] == '4';
        if (side == "D" && !revenue) centre.clear();
        if (side == "C" && revenue) centre = c;
      }
      wwTableGLCOST.SetField("COST_CENTRE", db::Value(centre));
      wwTableGLCOST.Post();
    };
    post("D", dr);
    post("C", cr);
  }
  // 4.
  db::Query remove(Connection());
  remove.SetSql("DELETE FROM GLCOST WHERE USERID = :USERID AND DEBIT_CREDIT = 'X'");
  remove.SetParam("USERID", db::Value(RunUserId()));
  // The table is closed around the delete so that its cursor does not stay on rows the query
  // removes; reopening shows the remaining lines. The USERID condition leaves other users' rows
  // alone.
  wwTableGLCOST.Close();
  remove.ExecSQL();
  wwTableGLCOST.Open();
  // The amount of an item without accounts stays in the run as the check pass leaves an unmapped item:
  // its row for the error report, and the run stops before totals and export.
  if (unmapped.empty()) return;
  const std::string year = RunState.PeriodText.substr(0, 4);
  UseIndex(AdsTableAllw, "ALLOW_CODE;YEAR");
  for (const auto& [item, amount] : unmapped) {
    const bool described = AdsTableAllw.FindKey({db::Value(item), db::Value(year)});
    const std::string desc = described ? CurrentText(AdsTableAllw, "DESC") : std::string();
    // A description that is missing, blank or only spaces gives way to the item code, so the row
    // can still be recognised.
    AddToUnmappedRow(wwTableGLCOST, desc.find_first_not_of(' ') == std::string::npos ? item : desc, item,
                     amount);
  }
  RunState.UnmappedStop = 1;
}

}  // namespace glengine
