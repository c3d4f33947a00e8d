// The pay-item query, the pay-item loop of one GL line, summary-item amounts and the detail step.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/secrets.h"
#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/pay_run.h"
#include "glengine/writers/claim_postings.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glengine {

std::string PayRunCondition(std::string_view column, int32_t period_item, std::string_view company,
                            bool klomb_all_runs) {
  const std::string col(column);
  switch (period_item) {
    case 0:
      return " AND " + col + " = 'M'";
    case 1:
      return " AND " + col + " = 'B'";
    case 2:
      return " AND " + col + " = 'S'";
    case 3:
      return " AND " + col + " = 'E'";
    case 4:
      return " AND (" + col + " = 'M' OR " + col + " = 'E')";
    default:
      if (company == "615KLOMB" && period_item == 5 && klomb_all_runs) {
        return " AND " + col + " IN ('E','B','S')";
      }
      return {};
  }
}

std::string TolmarWeekCondition(std::string_view column, int32_t period_item) {
  if (period_item < 0 || period_item > 5) return {};
  return " AND " + std::string(column) + " = '" + std::to_string(period_item + 1) + "'";
}

bool OneEmployeePerNumber(db::Connection& connection, std::string_view joined_table,
                          std::string_view joined_column) {
  return connection.HoldsEachValueOnce("EMPLOYEE", "EMP_NO") &&
         connection.ComparesBytes(joined_table, joined_column);
}

namespace {

constexpr std::string_view kSummaryItems[] = {"NETT_CHEQ", "NETT_CASH", "NETT_WAGE", "BASIC",   "TOTAL_NPL",
                                              "CPFEMPER",  "CPFEMPEE",  "TOTAL_CPF", "OTAMT",   "SHIFTAMT",
                                              "RESTAMT",   "SDF",       "FWL",       "ANLV_BAL"};
constexpr const char* kCommunityFunds[] = {"COMC", "CDAC", "SINDA", "MOSQ", "EUCF"};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Seeks (employee, item) on the rows' index; item codes are compared without regard to case and kept in
// capitals, so a code with small letters is sought again in capitals. key: the caller's buffer, reused.
bool FindEmployeeItem(db::Dataset& rows, std::vector<db::Value>& key, std::string_view emp_code,
                      std::string_view item) {
  key.resize(2);
  key[0] = db::Value(emp_code);
  key[1] = db::Value(item);
  if (rows.FindKey(key)) return true;
  std::string upper(item);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper == item) return false;
  key[1] = db::Value(upper);
  return rows.FindKey(key);
}

}  // namespace

bool TDataGL1::IsSummaryPayItem(std::string_view item) {
  return std::find(std::begin(kSummaryItems), std::end(kSummaryItems), item) != std::end(kSummaryItems);
}

bool TDataGL1::IsNetPayItem(std::string_view item) {
  return item == "NETT_CHEQ" || item == "NETT_CASH" || item == "NETT_WAGE";
}

void TDataGL1::OpenPayItemQuery(std::string_view mode, std::string_view cycle) {
  const std::string& company = RunState.CompanyCode;
  const bool detail = mode == "D";
  db::Query& q = wwQueryHTRXAW;
  q.Close();
  q.Clear();
  std::string client_columns;
  if (detail) {
    q.Add("SELECT EMPLOYEE.EMP_NO AS EMP_NO, EMPSERV.DEPARTMENT AS DEPARTMENT_CODE,");
    q.Add("  EMPLOYEE.DIVISION_CODE AS DIVISION_CODE, EMPLOYEE.CLASSIFICATION_CODE AS CLASSIFICATION_CODE,");
    q.Add("  EMPLOYEE.COST_CENTRE_CODE AS COST_CENTRE_CODE, P_DTRXAW.PERIOD AS PERIOD,");
    q.Add("  P_DTRXAW.ALLW_DED_CODE AS ALLW_DED_CODE,");
    if (company == "SLEM" || company == "KALDORA") client_columns = "P_DTRXAW.CURR_CODE";
    if (company == "VORT2") client_columns = "P_DTRXAW.REF_NO";
    if (company == "OMBRAVIK") {
      client_columns =
          "P_DTRXAW.GL_DESC, P_DTRXAW.PROJECT_CODE, P_DTRXAW.COUNTRY_CODE, P_DTRXAW.BIZ_DIVISION";
    }
    if (!client_columns.empty()) q.Add("  " + client_columns + ",");
  } else {
    q.Add("SELECT P_DTRXAW.ALLW_DED_CODE AS ALLW_DED_CODE,");
  }
  q.Add("  sum( P_DTRXAW.\"AMOUNT\" )   AS AMOUNT");
  q.Add("FROM EMPLOYEE, P_DTRXAW, EMPSERV");
  q.Add("WHERE EMPLOYEE.EMP_NO = P_DTRXAW.EMPCODE AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
  q.Add("  AND P_DTRXAW.\"PERIOD\" =:PERIOD AND EMPSERV.USERID =  :USERID");
  if (company == "TOLMAR") {
    if (mode != "S") q.Add("  AND P_DTRXAW.\"CYCLE\" = :CYCLE");
  } else {
    const std::string run = PayRunCondition("P_DTRXAW.\"CYCLE\"", RunState.PeriodItem, company);
    if (!run.empty()) q.Add(run);
  }
  // The caller's employee selection, as its module hands it over.
  if (!RunState.CallerParams.EmpFilterSQL.empty()) q.Add(RunState.CallerParams.EmpFilterSQL);
  if (!RunState.CallerParams.EmpFilterSQL2.empty()) q.Add(RunState.CallerParams.EmpFilterSQL2);
  if (detail) {
    // Employee and item lead the grouping so that its sort is also the order: one sort, not two. The
    // period is the one asked for, and the employee's columns go with the number when it is unique.
    std::string group = OneEmployeePerNumber(Connection(), "P_DTRXAW", "EMPCODE")
                            ? "EMPLOYEE.EMP_NO, P_DTRXAW.ALLW_DED_CODE, EMPSERV.DEPARTMENT"
                            : "EMPLOYEE.EMP_NO, P_DTRXAW.ALLW_DED_CODE, EMPLOYEE.CLASSIFICATION_CODE, "
                              "P_DTRXAW.PERIOD, EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.DIVISION_CODE, "
                              "EMPSERV.DEPARTMENT";
    if (!client_columns.empty()) group += ", " + client_columns;
    q.Add("GROUP BY " + group);
    q.Add("ORDER BY " + group);
  } else {
    q.Add("GROUP BY P_DTRXAW.ALLW_DED_CODE");
    q.Add("ORDER BY P_DTRXAW.ALLW_DED_CODE");
  }
  q.ClearParams();
  q.SetParam("PERIOD", db::Value(RunPeriod));
  q.SetParam("USERID", db::Value(RunState.CallerParams.UserId));
  if (company == "TOLMAR" && mode != "S") q.SetParam("CYCLE", db::Value(cycle));
  q.SetIndexFields(detail ? "EMP_NO;ALLW_DED_CODE" : "ALLW_DED_CODE");
  q.Open();
}

bool TDataGL1::LocatePayItemRow(std::string_view emp_code, std::string_view item) {
  if (!wwQueryHTRXAW.Active() || !wwQueryHTRXAW.HasField("EMP_NO")) return false;
  // An employee's items are sought one after another: one key buffer serves them all.
  return FindEmployeeItem(wwQueryHTRXAW, pay_item_key_, emp_code, item);
}

// Positions the claims query on the first row of (employee, item); the build gives the query the index
// of its order, EMPCODE;ALLW_DED_CODE;COST_CENTRE.
bool SeekClaimRows(db::Query& claims, std::string_view emp_code, std::string_view item) {
  if (!claims.Active()) return false;
  if (claims.IndexFields().empty()) claims.SetIndexFields("EMPCODE;ALLW_DED_CODE;COST_CENTRE");
  std::vector<db::Value> key;
  return FindEmployeeItem(claims, key, emp_code, item);
}

bool OnClaimRow(const db::Query& claims, std::string_view emp_code, std::string_view item) {
  return !claims.Eof() && db::EqualsNoCase(TDataGL1::CurrentText(claims, "EMPCODE"), emp_code) &&
         db::EqualsNoCase(TDataGL1::CurrentText(claims, "ALLW_DED_CODE"), item);
}

sys::Currency TDataGL1::ClaimEmployerTotal(std::string_view emp_code, std::string_view item) {
  sys::Currency total;
  if (!SeekClaimRows(AdsQueryMedical, emp_code, item)) return total;
  for (; OnClaimRow(AdsQueryMedical, emp_code, item); AdsQueryMedical.Next()) {
    total += AdsQueryMedical.FieldByName("ERAMT").AsCurrency();
  }
  return total;
}

void TDataGL1::AddSummaryItemAmount() {
  const std::string& item = CurrentPayItem;
  const auto summary = [&](std::string_view column) {
    if (!wwQueryHTRX.Active() || !wwQueryHTRX.HasField(column)) return sys::Currency();
    return wwQueryHTRX.FieldByName(column).AsCurrency();
  };
  if (item == "NETT_WAGE") {
    LineAmount += BankTotal;
  } else if (item == "NETT_CASH") {
    LineAmount += CashTotal;
  } else if (item == "NETT_CHEQ") {
    LineAmount += ChequeTotal;
  } else if (item == "CPFEMPEE") {
    const bool signed_cpf = RunState.CompanyCode == "KY" || RunState.CompanyCode == "KAF";
    LineAmount += signed_cpf ? summary("CPFEMPEE") : summary("CPFEMPEE").Abs();
  } else {
    LineAmount += summary(item);
  }
}

void TDataGL1::TakePayItemAmount() {
  const std::string_view company = RunState.CompanyCode;
  const std::string item = CurrentPayItem;
  // 1.
  if (!LocatePayItemRow(CurrentEmpCode, item)) return;
  const sys::Currency amount = wwQueryHTRXAW.FieldByName("AMOUNT").AsCurrency();
  const auto has_claims = [&] { return SeekClaimRows(AdsQueryMedical, CurrentEmpCode, item); };
  // 2-4: clients whose claim and service-charge postings come with their layouts.
  if (company == "YU" && has_claims()) {
    FindGLHeader();
    PostClaimsWithGST();
    return;
  }
  if (company == "JIB" && has_claims()) {
    PostKeyedClaims();
    return;
  }
  // 4. The service charge is posted net of the employee's variable amount, in place of what the line held.
  if (company == "PUVANE" && item == "FLEXI SC") {
    if (frame::IsConfiguredUser(frame::secret::kSuperUserId, frame::AllTrim(RunUserId()))) {
      ui::Messages().Inform("Information", "FIELD : " + item + "AMOUNT " + sys::FormatCurrency("", amount));
    }
    LineAmount = amount - PayItemAmount("VARAMT");
    return;
  }
  // 5. A community fund adds its absolute value and nothing else.
  for (const char* fund : kCommunityFunds) {
    if (item == fund) {
      LineAmount += amount.Abs();
      return;
    }
  }
  // 6. TOLMAR posts the claim net of GST here and its GST on the business type's line.
  if (company == "TOLMAR") {
    if (!has_claims()) {
      LineAmount += amount;
      return;
    }
    if (amount < AdsQueryMedical.FieldByName("ERAMT").AsCurrency()) {
      LogError("Employee# " + CurrentEmpCode + " Claim#" + item + " not tally!");
    }
    LineAmount += amount - AdsQueryMedical.FieldByName("GST_AMOUNT").AsCurrency();
    PostClaimGSTLine(CurrentText(wwQueryHTRX, "buz_type_new"));
    return;
  }
  // 7. The employer part of the claims is posted by the claims mode.
  if (MedicalFlag) {
    LineAmount += amount - ClaimEmployerTotal(CurrentEmpCode, item);
    return;
  }
  // 8.
  LineAmount += amount;
}

void TDataGL1::PostPayItems() {
  const std::string_view company = RunState.CompanyCode;
  const bool per_item = RunState.DetailLevel == "PAYITEM";
  const auto post = [&](sys::Currency amount) {
    if (RunState.CostCtrFlag) {
      PostGLAmount(amount);
    } else {
      SplitByCostCentre(amount);
    }
  };
  LineAmount = sys::Currency();
  const std::string side = CurrentText(wwTableGLline, "DEBIT_CREDIT");
  const std::string line = CurrentText(wwTableGLline, "LINE");
  UseIndex(wwTableGLdetail, kGLBodyLineIndex);
  // The items of the line, read first: posting may reposition the mapping tables.
  const std::shared_ptr<const LineItems> items = ItemsOfLine(side, line);
  const std::string year = RunPeriod.substr(0, 4);
  // The run's FWL option, set before the employee loop.
  const bool fwl_only = FwlOption == "FWL_CODE_ONLY";
  const bool no_fwl = FwlOption == "EXCLUDE_FWL_CODE";
  for (const auto& [code, body_side, mark] : *items) {
    if (!wwTableGLdetail.GoToMark(mark))
      wwTableGLdetail.FindKey({db::Value(side), db::Value(line), db::Value(code)});
    // 1-2.
    CurrentPayItem = code;
    if (fwl_only && CurrentPayItem != "FWL") continue;
    if (no_fwl && CurrentPayItem == "FWL") continue;
    // 3.
    if (RunState.DetailFlag && IsNetPayItem(CurrentPayItem) && body_side == "C") continue;
    // 4.
    if ((HasAllocationRows || (AllowanceDetailFlag && MedicalFlag)) && AllocatePayItem()) continue;
    CurrentPayItem = code;
    // 5.
    ItemRecurring = false;
    if (const AllowanceFacts& allowance = AllowanceOf(CurrentPayItem, year); allowance.Found) {
      if (!RunState.IncludeFlag && allowance.IsAbsent == "X") continue;
      ItemRecurring = allowance.IsRecurring == "T";
    }
    // 6.
    if (CurrentPayItem == "MSO") CurrentPayItem = "ANLV_BAL";
    if (IsSummaryPayItem(CurrentPayItem)) {
      // 7.
      AddSummaryItemAmount();
      if (CurrentPayItem == "CPFEMPER" && company == "PUVANE") LineAmount -= PostAdditionalWageCPF();
      if (CurrentPayItem == "BASIC" && company == "TOLMAR" && LocatePayItemRow(CurrentEmpCode, "BASIC")) {
        post(wwQueryHTRXAW.FieldByName("AMOUNT").AsCurrency());
        continue;
      }
    } else if (per_item) {
      // 8.
      TakePayItemAmount();
    } else {
      // 9.
      const bool shift = StartsWith(CurrentPayItem, "#SHIFT") && (company == "VOB" || company == "GANDERO");
      const bool overtime = StartsWith(CurrentPayItem, "#OT") && company == "VOB";
      if (shift || overtime) {
        LineAmount += shift ? ShiftAmount(CurrentPayItem) : OvertimeAmount(CurrentPayItem);
        SplitByCostCentre(LineAmount);
        LineAmount = sys::Currency();
      } else if (LocatePayItemRow(CurrentEmpCode, CurrentPayItem)) {
        const sys::Currency amount = wwQueryHTRXAW.FieldByName("AMOUNT").AsCurrency();
        const std::string identifier = AllowanceOf(CurrentPayItem, year).GLIdentifier;
        // An amount against its item's sign goes at once; the dispatcher swaps its side.
        if ((identifier == "+" && amount.IsNegative()) || (identifier == "-" && amount > sys::Currency())) {
          post(amount);
          continue;
        }
        TakePayItemAmount();
      }
    }
    // 10.
    if (per_item && !LineAmount.IsZero()) {
      post(LineAmount);
      LineAmount = sys::Currency();
    }
  }
  // 3. One amount per line.
  if (!per_item && !LineAmount.IsZero()) post(LineAmount);
  // Left on the table's first row, as after a range over the line.
  if (wwTableGLdetail.HasRange()) {
    wwTableGLdetail.CancelRange();
  } else {
    wwTableGLdetail.First();
  }
}

std::shared_ptr<const TDataGL1::LineItems> TDataGL1::ItemsOfLine(const std::string& side,
                                                                 const std::string& line) {
  const db::Connection::TableState state = StateOfTable(wwTableGLdetail, line_items_table_);
  if (state != line_items_.State) line_items_ = {state, {}};
  auto& held = line_items_.Lines[KeyOf({side, line})];
  // A range another step left on the table would hide rows from the seeks: read under the line's range.
  if (held && !wwTableGLdetail.HasRange()) return held;
  wwTableGLdetail.SetRange({db::Value(side), db::Value(line)}, {db::Value(side), db::Value(line)});
  LineItems items;
  for (wwTableGLdetail.First(); !wwTableGLdetail.Eof(); wwTableGLdetail.Next()) {
    items.push_back(
        {CurrentText(wwTableGLdetail, "ALLOW_DED_CODE"), CurrentText(wwTableGLdetail, "DEBIT_CREDIT"), {}});
  }
  for (LineItem& item : items) {
    if (wwTableGLdetail.FindKey({db::Value(side), db::Value(line), db::Value(item.Code)}))
      item.Mark = wwTableGLdetail.MarkRow();
  }
  held = std::make_shared<const LineItems>(std::move(items));
  return held;
}

const TDataGL1::AllowanceFacts& TDataGL1::AllowanceOf(const std::string& item, std::string_view year) {
  const auto read = [&] {
    AllowanceFacts facts;
    UseIndex(AdsTableAllw, "ALLOW_CODE;YEAR");
    facts.Found = AdsTableAllw.FindKey({db::Value(item), db::Value(year)});
    if (facts.Found) {
      facts.IsAbsent = CurrentText(AdsTableAllw, "IS_ABSENT");
      facts.IsRecurring = CurrentText(AdsTableAllw, "IS_RECURRING");
      facts.GLIdentifier = CurrentText(AdsTableAllw, "GL_IDENTIFIER");
    }
    return facts;
  };
  // A range on the table would hide rows from the seek: what it finds then is not kept.
  if (AdsTableAllw.HasRange()) {
    allowance_under_range_ = read();
    return allowance_under_range_;
  }
  const db::Connection::TableState state = StateOfTable(AdsTableAllw, allowance_table_);
  if (state != allowances_.State || allowances_.Year != year) allowances_ = {state, std::string(year), {}};
  if (auto known = allowances_.Items.find(item); known != allowances_.Items.end()) return known->second;
  return allowances_.Items.emplace(item, read()).first->second;
}

namespace {

// The sum of the employee and status (or type) in an opened per-employee sum query; 0 without one.
sys::Currency EmployeeSum(db::Query& sums, std::string_view emp_code, std::string_view key_column,
                          std::string_view key, std::string_view sum_column) {
  if (!sums.Active()) return {};
  const std::string fields = "EMPCODE;" + std::string(key_column);
  if (!sums.Locate(fields, {db::Value(emp_code), db::Value(key)}, {.case_insensitive = true})) return {};
  return sums.FieldByName(sum_column).AsCurrency();
}

}  // namespace

sys::Currency TDataGL1::ShiftAmount(std::string_view item) {
  return EmployeeSum(AdsQuerySFH, CurrentText(wwQueryHTRX, "EMPCODE"), "SHIFT_STATUS",
                     frame::SubStr(item, 7, 1), "SHIFTAMT");
}

sys::Currency TDataGL1::OvertimeAmount(std::string_view item) {
  return EmployeeSum(adsqryOTAMT, CurrentText(wwQueryHTRX, "EMPCODE"), "OTTYPE",
                     frame::AllTrim(frame::SubStr(item, 4, 2)), "OTAMT");
}

}  // namespace glengine
