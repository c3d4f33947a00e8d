// Client profile JIB with the vendor claims switch: every other claim is not yet assigned to a period, a
// quarter approved after the "EAPP" cut-off (the 26th); the journal takes the assigned claims, debits the
// claim code's expense account and credits the staff vendor account.
#include "client_profiles.h"

namespace gen::detail {
namespace {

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

void Write(sqlite3* db, const CompanyOptions& options) {
  AddStaffClaims(db, options);
  Execute(db, "INSERT INTO CUSTOM (ID, PROGRAM, PARAMETER, PARAMETER_VALUE) VALUES (1, 'GL', 'PELURDAN_CLAIM', 'T')");
  AddPlAccount(db, "6310", "Staff dental expense");
  Execute(db, "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('1500', 'Medical equipment', 'F'), (?, "
              "'Staff vendors', 'V')",
          {kVendorAccount});
  for (const VendorSetup& s : Setups()) {
    Execute(db, "INSERT INTO GLHEADER_CLM (ALLOW_CODE, DR_GL) VALUES (?, ?)", {s.claim_code, s.debit_account});
    Execute(db, "UPDATE MEDICAL SET STRING2 = ? WHERE MEDICAL_CODE = ?", {s.gst_code, s.claim_code});
  }
  AddEmpMiscRows(db);
  Execute(db, "UPDATE EMPMISC SET CHAR14 = 'IO-' || SUBSTR(EMP_NO, -4), CHAR15 = ?", {kVendorAccount});
  const std::string cut_off = PeriodDate(options.period, kCutOffDay);
  const std::string late = PeriodDate(options.period, kLateApprovalDay);
  Execute(db, "INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, END_DATE) VALUES ('EAPP', ?, ?)",
          {std::string_view(options.period), std::string_view(cut_off)});
  Execute(db, "UPDATE MEDICAL SET PERIOD_TO_TRANSFER = '', CYCLE = '' WHERE rowid % 2 = 0");
  Execute(db, "UPDATE MEDICAL SET APPROVED_DATE = ? WHERE rowid % 4 = 0", {std::string_view(late)});
}

// Every claim's period and pay run after the assignment (a leaver's claims are all due), and the journal
// of the assigned claims per side and account.
void Tables(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& tables) {
  const std::string cut_off = PeriodDate(options.period, kCutOffDay);
  std::map<std::pair<std::string, std::string>, int64_t> lines;
  std::string claims;
  for (const auto& row : ReadRows(db, "SELECT m.EMPCODE, m.MEDICAL_CODE, m.PERIOD_TO_TRANSFER, m.CYCLE, "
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
  static const ClientProfile profile{"JIB", Write, nullptr, nullptr, nullptr, Tables};
  return profile;
}

}  // namespace gen::detail
