// Client profile BAMILTO: the currency claims journal. Claims carry a sub-code and, every other one,
// dollars at the period's rate; the journal debits each claim's expense account and credits the claims
// account, and only the claims posted are marked. A sub-code without claim setup would leave its claims
// out and hold the journal (the error log names each); the profile's company has every one set up.
#include "client_profiles.h"

namespace gen::detail {
namespace {

struct SubCode {
  std::string_view claim_code;
  std::string_view sub_code;
  std::string_view debit_account;  // empty: no claim setup
};
const std::vector<SubCode>& SubCodes() {
  static const std::vector<SubCode> codes = {
      {"GP", "GPV", "6300"}, {"DENTAL", "DEN", "6310"}, {"SPEC", "SPC", "6320"}};
  return codes;
}
constexpr std::string_view kClaimsPayable = "2260";

void Write(sqlite3* db, const CompanyOptions& options) {
  AddStaffClaims(db, options);
  Execute(db, "ALTER TABLE GLCOST ADD COLUMN TRANS_NO CHAR(20) NOT NULL DEFAULT ''");
  AddPlAccount(db, "6310", "Staff dental expense");
  AddPlAccount(db, "6320", "Staff specialist expense");
  Execute(db, "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES (?, 'Staff claims payable', 'B')",
          {kClaimsPayable});
  for (const SubCode& c : SubCodes()) {
    Execute(db, "UPDATE MEDICAL SET SUBCODE = ? WHERE MEDICAL_CODE = ?", {c.sub_code, c.claim_code});
    Execute(db, "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('SUB', ?, ?)",
            {c.sub_code, c.claim_code});
    if (c.debit_account.empty()) continue;
    Execute(db, "INSERT INTO GLHEADER_CLM (ALLOW_CODE, DR_GL, CR_GL) VALUES (?, ?, ?)",
            {c.sub_code, c.debit_account, kClaimsPayable});
  }
  Execute(db, "UPDATE MEDICAL SET STRING1 = 'USD' WHERE rowid % 2 = 0");
  Execute(db,
          "INSERT INTO EXRATE (CURR, EXCODE, PERIOD, EX_RATE) VALUES ('USD', 'SGD', ?, 1.35), ('SGD', 'SGD', "
          "?, 1)",
          {std::string_view(options.period), std::string_view(options.period)});
}

// The journal per side and account (credit lines carry negative amounts) and every claim's mark.
void Tables(sqlite3* db, const CompanyOptions&, std::map<std::string, std::string>& tables) {
  std::map<std::pair<std::string, std::string>, int64_t> lines;
  std::string marks;
  for (const auto& row :
       ReadRows(db, "SELECT EMPCODE, MEDICAL_CODE, SUBCODE, EMPLOYER_AMOUNT FROM MEDICAL ORDER BY rowid")) {
    bool posted = false;
    for (const SubCode& c : SubCodes()) {
      if (c.sub_code != row[2] || c.debit_account.empty()) continue;
      lines[{"C", std::string(kClaimsPayable)}] -= Hundredths(row[3]);
      lines[{"D", std::string(c.debit_account)}] += Hundredths(row[3]);
      posted = true;
    }
    // No one-character literal is assigned to a string here and no literal is joined in front of one:
    // GCC 12 reads both as overlapping copies (-Wrestrict) at -O2.
    if (!marks.empty()) marks += '|';
    marks += row[0] + " " + row[1] + " " + (posted ? "Y" : "");
  }
  tables["GLCOST"] = SideAccountText(lines);
  tables["MEDICAL"] = marks;
  // Each claim left out is named in the error log, in the journal's claim order.
  std::string log;
  for (const auto& row :
       ReadRows(db,
                "SELECT EMPCODE, TRANS_NO, SUBCODE, EMPLOYER_AMOUNT, MEDICAL_CODE FROM MEDICAL "
                "ORDER BY EMPCODE, MEDICAL_CODE, COST_CENTRE, rowid")) {
    bool set_up = false;
    for (const SubCode& c : SubCodes()) set_up = set_up || (c.sub_code == row[2] && !c.debit_account.empty());
    if (set_up) continue;
    if (!log.empty()) log += '|';
    log += "Employee# " + row[0] + " Claim# " + row[1] + " sub-code " + row[2] + " " +
           CentsText(Hundredths(row[3])) + " not posted: " + row[4] + " CODE is undefined in the GL setup!";
  }
  tables["ERRORLOG"] = log;
}

}  // namespace

const ClientProfile& BamiltoProfile() {
  static const ClientProfile profile{"BAMILTO", Write, nullptr, nullptr, nullptr, Tables};
  return profile;
}

}  // namespace gen::detail
