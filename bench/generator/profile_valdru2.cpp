// Client profile VALDRU2: the crews' vessel cost rows (VESSEL_COST) with the GL file setup of their pay
// codes (GLFILE group "NONE", "SUSPENSE" where a side writes no line) and the vessels' departments and
// cost centres, so that the vessel cost journal (any Report Type item) has an expected journal.
#include <algorithm>
#include <stdexcept>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// The category whose crew the journal is built for; rows of other categories must not post.
constexpr std::string_view kCrew = "CREW";
constexpr std::string_view kSuspense = "SUSPENSE";

// The GL file row of each pay code a vessel row posts: debit and credit account. Every account is posted
// on one side only: deductions and funds withheld keep their sides, the transport recovered (a '+' item
// with negative amounts) changes both. "SUSPENSE" is the master's cash on board, kept outside the ledger:
// the balance brought forward comes into it, the petty cash is paid out of it and the rest is carried
// forward out of it, so its sides net to nothing and the journal balances.
struct VesselCode {
  std::string_view code;
  std::string_view description;
  std::string_view debit;
  std::string_view credit;
};
const std::vector<VesselCode>& VesselCodes() {
  static const std::vector<VesselCode> codes = {
      {"BASIC", "Basic pay", "7000", "2700"},
      {"ADV", "Advance recovered", "2705", "1300"},
      {"UNION", "Union dues", "2705", "2250"},
      {"TPT", "Transport recovered", "7300", "2740"},
      {"MEAL", "Meals", "7100", "2700"},
      {"BF$", "Brought forward", kSuspense, "2710"},
      {"PETTY$", "Petty cash", "7200", kSuspense},
      {"ALLOT$", "Allotments", "2706", "2720"},
      {"CF$", "Carried forward", "2750", kSuspense},
      {"BACK", "Back pay", "7000", "2700"},
  };
  return codes;
}
const VesselCode& VesselCodeOf(std::string_view code) {
  for (const VesselCode& c : VesselCodes()) {
    if (c.code == code) return c;
  }
  throw std::logic_error("VALDRU2 profile: no GL file row for " + std::string(code));
}

struct VesselAccount {
  std::string_view glcode;
  std::string_view description;
  std::string_view type;
};
constexpr VesselAccount kAccounts[] = {
    {"7000", "Crew wages", "P"},           {"7100", "Crew meals", "P"},
    {"7200", "Crew petty cash", "P"},      {"7300", "Crew transport", "P"},
    {"2700", "Crew wages payable", "B"},   {"2705", "Crew deductions withheld", "B"},
    {"2706", "Crew allotments paid", "B"}, {"2710", "Crew balances b/f", "B"},
    {"2720", "Allotments payable", "B"},   {"2740", "Crew transport recovered", "B"},
    {"2750", "Crew balances c/f", "B"},
};

// The vessels: DEP code, department (MAPCODE) and cost centre (N1CLAIM); the last has no DEP row.
struct Vessel {
  std::string_view code;
  std::string_view description;
  std::string_view department;
  std::string_view cost_centre;
};
constexpr Vessel kVessels[] = {{"SHIP1", "MV Straits Pearl", "VSL1", "CC-SHIP1"},
                               {"SHIP2", "MV Lion Crest", "VSL2", "CC-SHIP2"},
                               {"SHIP3", "", "", ""}};

std::string PreviousPeriod(const std::string& period) {
  const int year = std::stoi(period.substr(0, 4)), month = std::stoi(period.substr(4, 2));
  const int y = month == 1 ? year - 1 : year, m = month == 1 ? 12 : month - 1;
  return std::to_string(y) + (m < 10 ? "0" : "") + std::to_string(m);
}

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "FWLOPT", "FWL indicator", "Y");
  for (const VesselAccount& a : kAccounts) {
    Execute(db, "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, ?, ?, 900, 'N')",
            {a.glcode, a.description, a.type});
  }
  for (const VesselCode& c : VesselCodes()) {
    Execute(db,
            "INSERT INTO GLFILE (ALLOW_DED_CODE, GROUP_CODE, DESCR, DR_ACCOUNT, CR_ACCOUNT) VALUES (?, "
            "'NONE', ?, ?, ?)",
            {c.code, c.description, c.debit, c.credit});
  }
  for (const Vessel& v : kVessels) {
    if (v.department.empty()) continue;
    Execute(db, "INSERT INTO CODE (CATEGORY, CODE, \"DESC\", MAPCODE, N1CLAIM) VALUES ('DEP', ?, ?, ?, ?)",
            {v.code, v.description, v.department, v.cost_centre});
  }
  // The workers are the crew; the executives have vessel rows too, as officers the crew's run leaves out.
  Execute(db, "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('CAT', ?, 'Crew')", {kCrew});
  Execute(db, "UPDATE EMPLOYEE SET CATEGORY_CODE = ? WHERE CATEGORY_CODE = 'WKR'", {kCrew});

  Inserter row(db, "VESSEL_COST",
               {"EMP_NO", "PERIOD", "VESSEL_CODE", "BASIC_PAY", "DED_CODE1", "DED_AMT1", "DED_CODE2",
                "DED_AMT2", "DED_CODE3", "DED_AMT3", "OTH_EXP_CODE", "OTH_EXP_AMOUNT", "BF", "PETTY_AMOUNT",
                "ALLOTMENT_AMOUNT", "ALLOTMENT_AMOUNT2", "UNDRAWN", "SDIF"});
  Rng rng(options.seed * 31337 + 5);
  const std::string previous = PreviousPeriod(options.period);
  const auto amount = [](int64_t cents) { return static_cast<double>(cents) / 100; };
  int member = 0;
  for (const auto& e :
       ReadRows(db, "SELECT EMP_NO FROM EMPLOYEE WHERE CATEGORY_CODE IN ('CREW', 'EXE') ORDER BY EMP_NO")) {
    ++member;
    const std::string_view vessel = kVessels[rng.Between(0, 2)].code;
    const int64_t basic = rng.Between(1500, 4000) * 100;
    const int64_t advance = rng.Percent(50) ? -rng.Between(1, 10) * 1000 : 0;
    const int64_t union_dues = rng.Percent(50) ? -1500 : 0;
    const int64_t transport = rng.Percent(30) ? -rng.Between(1, 20) * 100 : 0;
    const int64_t meals = rng.Between(0, 30) * 250;
    const int64_t brought = rng.Percent(40) ? rng.Between(1, 500) * 10 : 0;
    // Petty cash is drawn from the balance brought forward; what is left is carried forward.
    const int64_t petty = rng.Percent(40) ? std::min<int64_t>(rng.Between(1, 200) * 50, brought) : 0;
    // Every fourth member's allotments cancel out (100 and -100): nothing is posted for them.
    const int64_t allotment = rng.Between(1, 8) * 10000;
    const int64_t allotment2 = member % 4 == 1 ? -allotment : rng.Between(0, 3) * 5000;
    const int64_t undrawn = brought - petty;
    const int64_t back = rng.Percent(20) ? rng.Between(1, 100) * 100 : 0;
    for (const std::string_view period : {std::string_view(options.period), std::string_view(previous)}) {
      row.Row({std::string_view(e[0]), period, vessel, amount(basic), "ADV", amount(advance), "UNION",
               amount(union_dues), "TPT", amount(transport), "MEAL", amount(meals), amount(brought),
               amount(petty), amount(allotment), amount(allotment2), amount(undrawn), amount(back)});
    }
  }
}

// The vessel cost journal: every non-zero amount of the crew's rows of the period on its GL file row's
// accounts, the absolute amount on the side the pay item's sign keeps or changes.
void ReportJournals(sqlite3* db, const CompanyOptions& options, std::map<int, Movements>& journals) {
  std::map<std::string, std::string> identifiers;
  for (const auto& r : ReadRows(db, "SELECT ALLOW_CODE, \"YEAR\", GL_IDENTIFIER FROM ALLOWNCE")) {
    if (r[1] == options.period.substr(0, 4)) identifiers[r[0]] = r[2];
  }
  Movements journal;
  const auto post = [&](std::string_view code, int64_t cents) {
    if (cents == 0) return;
    const auto found = identifiers.find(std::string(code));
    const std::string identifier = found == identifiers.end() ? "" : found->second;
    const bool swapped = (identifier == "+" && cents < 0) || (identifier == "-" && cents > 0);
    const VesselCode& c = VesselCodeOf(code);
    const int64_t magnitude = cents < 0 ? -cents : cents;
    if (c.debit != kSuspense) journal[std::string(c.debit)] += swapped ? -magnitude : magnitude;
    if (c.credit != kSuspense) journal[std::string(c.credit)] += swapped ? magnitude : -magnitude;
  };
  for (const auto& r :
       ReadRows(db,
                "SELECT VESSEL_COST.PERIOD, EMPLOYEE.CATEGORY_CODE, EMPSERV.USERID, BASIC_PAY, "
                "DED_CODE1, DED_AMT1, DED_CODE2, DED_AMT2, DED_CODE3, DED_AMT3, OTH_EXP_CODE, "
                "OTH_EXP_AMOUNT, BF, PETTY_AMOUNT, ALLOTMENT_AMOUNT, ALLOTMENT_AMOUNT2, UNDRAWN, SDIF "
                "FROM VESSEL_COST, EMPLOYEE, EMPSERV WHERE VESSEL_COST.EMP_NO = EMPLOYEE.EMP_NO "
                "AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO")) {
    if (r[0] != options.period || r[1] != kCrew || r[2] != options.user) continue;
    post("BASIC", Hundredths(r[3]));
    for (size_t i = 4; i <= 10; i += 2) post(r[i], Hundredths(r[i + 1]));
    post("BF$", Hundredths(r[12]));
    post("PETTY$", Hundredths(r[13]));
    post("ALLOT$", Hundredths(r[14]) + Hundredths(r[15]));
    post("CF$", Hundredths(r[16]));
    post("BACK", Hundredths(r[17]));
  }
  // The dialog builds the vessel journal whatever the Report Type item.
  journals[1] = journal;
  journals[2] = journal;
}

}  // namespace

const ClientProfile& Valdru2Profile() {
  static const ClientProfile profile{"VALDRU2", Write, nullptr, nullptr, ReportJournals};
  return profile;
}

}  // namespace gen::detail
