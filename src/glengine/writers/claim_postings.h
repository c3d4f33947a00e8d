// The claims query walk shared by the pay-item step and the claim postings, and the claim tax codes.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/query.h"
#include "platform/sys/currency.h"

namespace glengine {

class TDataGL1;

// Positions the claims query on the first row of (employee, item), the item's letter case ignored;
// false when the query is closed or has no such row.
bool SeekClaimRows(db::Query& claims, std::string_view emp_code, std::string_view item);
// Whether the claims query stands on a row of (employee, item).
bool OnClaimRow(const db::Query& claims, std::string_view emp_code, std::string_view item);

// One row of the claims query: the approved employer amount of (employee, item, cost centre) and its GST.
struct ClaimSum {
  std::string CostCentre, EmpCode, Item;
  sys::Currency EmployerAmount, Gst;
};
// Every row of the claims query, in its order (none when it is closed), so that the postings may move it.
std::vector<ClaimSum> ReadClaimSums(db::Query& claims);

// The accounting system's tax code of a claim's GST code (MEDICAL string2): "5%" P5, "7%" P7, "BO"/"B0"
// B0, "NO" PX, "ZERO" P0, anything else B0; nullopt for a GST rate ("9%") that has no code of its own.
std::optional<std::string> ClaimTaxCode(std::string_view claim_code);
// The tax code a claim posts with: ClaimTaxCode's, or the default B0 for a GST rate without a code of its
// own, which is logged once for the claim (employee, claim, rate) so that the build goes on.
std::string PostedClaimTaxCode(TDataGL1& d, std::string_view claim_code, std::string_view emp_code,
                               std::string_view claim);

// The start of a claims journal: the run user's ERRORLOG and GLCOST rows deleted and the GL cost dataset
// reopened on them with the journal's index; a BuildError names the first of the journal's columns the table
// lacks.
void StartClaimJournal(TDataGL1& d, std::string_view index_fields,
                       std::initializer_list<std::string_view> columns);

// The error-log line of a claim a claims journal leaves out, both sides: "Employee# <emp> Claim# <claim>
// <amount, two decimals> not posted: <reason>".
void LogClaimNotPosted(TDataGL1& d, std::string_view emp_code, std::string_view claim, sys::Currency amount,
                       std::string_view reason);

// Opens q on the approved claims of period (PERIOD_TO_TRANSFER) of the run user's employees: the columns,
// MEDICAL joined to EMPLOYEE and EMPSERV, the run state's pay-run condition and the caller's filter lines,
// then the tail lines (grouping, order).
void OpenRunClaims(TDataGL1& d, db::Query& q, std::string_view columns, const db::Value& period,
                   std::initializer_list<std::string_view> tail);

}  // namespace glengine
