// Client profile JIB: one company for both of its builds.
// - The payroll journal: the claims post themselves, keyed, when the pay-item loop meets the claim item:
//   each claims row whole (GST included) on the claims line's account, which is of type "F", with the
//   posting key of its side and the tax code of the claim's STRING2 code. The claims mode after the loop is
//   off (no GLPARA MEDICAL), so the SDF rounding takes the levy's cents instead.
// - The vendor claims journal (the CUSTOM switch): the staff claims paid outside the payroll (no pay item),
//   every other one not yet assigned to a period and a quarter approved after the "EAPP" cut-off (the
//   26th); the journal takes every assigned claim, debits the claim code's expense account and credits the
//   staff vendor account.
// The payroll journal reads only claims of a pay item, so the staff claims stay out of it; the payroll's
// claims are assigned already and the vendor journal takes them as they are.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr std::string_view kClaimsAccount = "6300";

// Claim tax codes the client's table knows: each part of a payroll claim carries one.
constexpr std::string_view kTaxCodes[] = {"7%", "5%", "ZERO", "NO", "B0", ""};

struct VendorSetup {
  std::string_view claim_code;
  std::string_view gst_code;
  std::string_view debit_account;
};
const std::vector<VendorSetup>& Setups() {
  static const std::vector<VendorSetup> setups = {
      {"GP", "7%", "6300"}, {"DENTAL", "ZERO", "6310"}, {"SPEC", "", "1500"}};
  return setups;
}
constexpr std::string_view kVendorAccount = "2150";
constexpr int kCutOffDay = 26;
constexpr int kLateApprovalDay = 28;
// The staff claims: those without a pay item.
constexpr std::string_view kStaffClaim = "ALLW_DED_CODE = ''";

void WritePayrollClaims(sqlite3* db, const CompanyOptions& options) {
  Execute(db, "DELETE FROM GLPARA WHERE CODE = ? AND \"KEY\" = 'MEDICAL'",
          {std::string_view(options.company)});
  Execute(db, "UPDATE GLCODE SET GLTYPE = 'F' WHERE GLCODE = ?", {kClaimsAccount});
  // Every claim in parts, one for each tax code: the claims query keeps them apart.
  SplitClaims(db, std::size(kTaxCodes), "STRING2",
              [](size_t, size_t part) { return std::optional<std::string>(kTaxCodes[part]); });
}

void WriteVendorClaims(sqlite3* db, const CompanyOptions& options) {
  AddStaffClaims(db, options);
  Execute(
      db,
      "INSERT INTO CUSTOM (ID, PROGRAM, PARAMETER, PARAMETER_VALUE) VALUES (1, 'GL', 'PELURDAN_CLAIM', 'T')");
  AddPlAccount(db, "6310", "Staff dental expense");
  Execute(db,
          "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('1500', 'Medical equipment', 'F'), (?, "
          "'Staff vendors', 'V')",
          {kVendorAccount});
  const std::string staff(kStaffClaim);
  for (const VendorSetup& s : Setups()) {
    Execute(db, "INSERT INTO GLHEADER_CLM (ALLOW_CODE, DR_GL) VALUES (?, ?)",
            {s.claim_code, s.debit_account});
    Execute(db, "UPDATE MEDICAL SET STRING2 = ? WHERE MEDICAL_CODE = ? AND " + staff,
            {s.gst_code, s.claim_code});
  }
  Execute(db, "UPDATE EMPMISC SET CHAR14 = 'IO-' || SUBSTR(EMP_NO, -4), CHAR15 = ?", {kVendorAccount});
  const std::string cut_off = PeriodDate(options.period, kCutOffDay);
  const std::string late = PeriodDate(options.period, kLateApprovalDay);
  Execute(db, "INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, END_DATE) VALUES ('EAPP', ?, ?)",
          {std::string_view(options.period), std::string_view(cut_off)});
  Execute(db, "UPDATE MEDICAL SET PERIOD_TO_TRANSFER = '', CYCLE = '' WHERE rowid % 2 = 0 AND " + staff);
  Execute(db, "UPDATE MEDICAL SET APPROVED_DATE = ? WHERE rowid % 4 = 0 AND " + staff,
          {std::string_view(late)});
}

void Write(sqlite3* db, const CompanyOptions& options) {
  // Both line writers read the employee's analysis texts.
  AddEmpMiscRows(db);
  // The payroll's claims are split before the staff claims exist, which keep one tax code per claim code.
  WritePayrollClaims(db, options);
  WriteVendorClaims(db, options);
}

// The payroll journal: the whole payroll claim stays on the claims account, its GST does not reach the
// input-tax account.
void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  for (const auto& row :
       ReadRows(db, "SELECT PERIOD_TO_TRANSFER, CLAIM_APPROVED, GST_AMOUNT FROM MEDICAL WHERE NOT (" +
                        std::string(kStaffClaim) + ")")) {
    if (row[0] == options.period && row[1] == "1")
      MoveExpected(movements, kGstAccount, kClaimsAccount, Hundredths(row[2]));
  }
  TakeSdfCents(db, options, "6210", "2220", movements);
}

// The vendor journal: every claim's period and pay run after the assignment (a leaver's claims are all
// due), and the journal of the assigned claims per side and account.
void Tables(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& tables) {
  const std::string cut_off = PeriodDate(options.period, kCutOffDay);
  std::map<std::pair<std::string, std::string>, int64_t> lines;
  std::string claims;
  for (const auto& row :
       ReadRows(db,
                "SELECT m.EMPCODE, m.MEDICAL_CODE, m.PERIOD_TO_TRANSFER, m.CYCLE, "
                "m.APPROVED_DATE, e.TERMINATION_DATE, m.EMPLOYER_AMOUNT FROM MEDICAL m JOIN "
                "EMPLOYEE e ON e.EMP_NO = m.EMPCODE ORDER BY m.rowid")) {
    std::string period = row[2], cycle = row[3];
    if (period.empty() && (!row[5].empty() || row[4] <= cut_off)) {
      period = options.period;
      cycle = "E";
    }
    claims += (claims.empty() ? "" : "|") + row[0] + " " + row[1] + " " + period + cycle;
    if (period != options.period) continue;
    for (const VendorSetup& s : Setups()) {
      if (s.claim_code != row[1]) continue;
      lines[{"D", std::string(s.debit_account)}] += Hundredths(row[6]);
      lines[{"C", std::string(kVendorAccount)}] += Hundredths(row[6]);
    }
  }
  tables["GLCOST"] = SideAccountText(lines);
  tables["MEDICAL"] = claims;
}

}  // namespace

const ClientProfile& JibProfile() {
  static const ClientProfile profile{"JIB", Write, nullptr, Expect, nullptr, Tables};
  return profile;
}

}  // namespace gen::detail
