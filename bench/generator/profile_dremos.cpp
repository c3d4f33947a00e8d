// Client profile DREMOS: the casual staff journal. Every paid employee has assignments (OT_TRANS) on one to
// three cost centres of the month, some for an event, and the GL rows of BASIC, CFIELD, NETT_BANK,
// NETT_CHEQ, TOTAL_CPF, SDF and FWL under category "CST"; the expected journal lines and the COSTCTR rows
// the build leaves.
#include <cstdio>
#include <tuple>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// Pay code, side, line, account: each found under category "CST" exactly.
struct CasualMapping {
  std::string_view code;
  std::string_view side;
  std::string_view line;
  std::string_view glcode;
};
const std::vector<CasualMapping>& Mappings() {
  static const std::vector<CasualMapping> mappings = {
      {"BASIC", "D", "SAL", "6100"},      {"CFIELD", "D", "CSL", "6205"},
      {"NETT_BANK", "C", "BANK", "2100"}, {"NETT_CHEQ", "C", "CHEQ", "2110"},
      {"TOTAL_CPF", "C", "CPF", "2200"},  {"SDF", "C", "SDF", "2220"},
      {"FWL", "C", "FWL", "2230"}};
  return mappings;
}
std::string_view AccountOf(std::string_view code) {
  for (const CasualMapping& m : Mappings()) {
    if (m.code == code) return m.glcode;
  }
  return "ERR";
}

void Write(sqlite3* db, const CompanyOptions& options) {
  AddMapCodes(db, {"CST"});
  Execute(db, "UPDATE CODE SET APY_MSG = \"DESC\" WHERE CATEGORY = 'CST'");
  Execute(db, "INSERT INTO OT_EVENT (E_ID, E_DESC) VALUES (1, 'Wedding'), (2, 'Concert'), (3, 'Conference')");
  AddPlAccount(db, "6205", "Casual employer costs");
  Execute(
      db,
      "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\", SEQNO) VALUES ('D', 'CSL', 'Employer costs', 95)");
  for (const CasualMapping& m : Mappings()) {
    Execute(db,
            "INSERT OR IGNORE INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) SELECT ?, ?, ? "
            "WHERE NOT EXISTS (SELECT 1 FROM GLBODY WHERE ALLOW_DED_CODE = ? AND DEBIT_CREDIT = ?)",
            {m.side, m.line, m.code, m.code, m.side});
    Execute(
        db,
        "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) SELECT 'CST', ?, ?, ? "
        "WHERE NOT EXISTS (SELECT 1 FROM GLHEADER WHERE CATEGORY = 'CST' AND DEBIT_CREDIT = ? AND LINE = ?)",
        {m.side, m.glcode, m.line, m.side, m.line});
  }
  const auto centres = ReadRows(db, "SELECT CODE FROM CODE WHERE CATEGORY = 'CST' ORDER BY CODE");
  Inserter work(
      db, "OT_TRANS",
      {"EMP_NO", "PAYPERIOD", "PAYCYCLE", "CDATE", "COST_CENTRE_CODE", "TOTAL_AMT", "NORMAL_HRS", "E_ID"});
  Rng rng(options.seed * 7727 + 11);
  struct Assignment {
    std::string centre;
    std::string date;
    int64_t hours;  // hundredths
    int64_t weight;
    int64_t event;
  };
  for (const auto& row :
       ReadRows(db, "SELECT EMPCODE, PERIOD, BANKAMT + CHEQAMT + CASHAMT FROM P_HTRX ORDER BY EMPCODE")) {
    if (row[1] != options.period) continue;
    std::vector<Assignment> assignments(static_cast<size_t>(rng.Between(1, 4)));
    int64_t weights = 0;
    for (Assignment& a : assignments) {
      a.centre = centres[static_cast<size_t>(rng.Between(0, static_cast<int64_t>(centres.size()) - 1))][0];
      a.date = PeriodDate(options.period, static_cast<int>(rng.Between(1, 28)));
      a.hours = rng.Between(1, 16) * 50;
      a.weight = rng.Between(4000, 30000);
      a.event = rng.Between(0, 3);
      weights += a.weight;
    }
    // The journal debits the assignments and credits the net pay: a casual worker's assignments are
    // what he is paid, so they add up to his net pay (the last takes what the others leave).
    const int64_t net = Hundredths(row[2]);
    int64_t left = net;
    for (size_t i = 0; i < assignments.size(); ++i) {
      const Assignment& a = assignments[i];
      const int64_t amount = i + 1 == assignments.size() ? left : net * a.weight / weights;
      left -= amount;
      work.Row({std::string_view(row[0]), std::string_view(options.period), "E", std::string_view(a.date),
                std::string_view(a.centre), Cents{amount}, static_cast<double>(a.hours) / 100, a.event});
    }
  }
}

// The journal's lines summed per side, cost centre and account ("side cost-centre account amount"), and the
// COSTCTR rows the build leaves ("employee cost-centre hours percent", percent to four decimals).
void Tables(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& tables) {
  std::map<std::string, std::string> map_codes;
  for (const auto& r : ReadRows(db, "SELECT CODE, MAPCODE FROM CODE WHERE CATEGORY = 'CST'"))
    map_codes[r[0]] = r[1];
  std::map<std::tuple<std::string, std::string, std::string>, int64_t> lines;
  std::map<std::string, std::map<std::string, int64_t>> hours;  // employee: cost centre, hundredths
  for (const auto& r :
       ReadRows(db, "SELECT EMP_NO, PAYPERIOD, COST_CENTRE_CODE, TOTAL_AMT, NORMAL_HRS FROM OT_TRANS")) {
    if (r[1] != options.period) continue;
    lines[{"D", map_codes[r[2]], std::string(AccountOf("BASIC"))}] += Hundredths(r[3]);
    hours[r[0]][r[2]] += Hundredths(r[4]);
  }
  std::string costctr;
  for (const auto& r : ReadRows(db,
                                "SELECT EMPCODE, PERIOD, BANKAMT, CHEQAMT + CASHAMT, TOTAL_CPF, SDF, FWL "
                                "FROM P_HTRX ORDER BY EMPCODE")) {
    if (r[1] != options.period) continue;
    const auto credit = [&](std::string_view code, int64_t amount) {
      if (amount != 0) lines[{"C", "", std::string(AccountOf(code))}] += amount;
    };
    credit("NETT_BANK", Hundredths(r[2]));
    credit("NETT_CHEQ", Hundredths(r[3]));
    // Shares of the hours: each but the last to cents of one, the last the rest of the hours.
    const auto& worked = hours[r[0]];
    int64_t total = 0;
    for (const auto& [centre, h] : worked) total += h;
    std::vector<int64_t> percents;
    int64_t before = 0;
    size_t i = 0;
    for (const auto& [centre, h] : worked) {
      const bool last = ++i == worked.size();
      int64_t share = 0;
      double exact = 0;
      if (last) {
        exact = static_cast<double>(total - before) / static_cast<double>(total);
      } else {
        const int64_t q = h * 100 / total, rest = h * 100 % total;
        share = q + (rest * 1000 >= 495 * total ? 1 : 0);
        exact = static_cast<double>(share) / 100;
      }
      percents.push_back(share * 100);
      before += h;
      char percent[32];
      std::snprintf(percent, sizeof percent, "%.4f", exact);
      costctr += (costctr.empty() ? "" : "|") + r[0] + " " + centre + " " + CentsText(h) + " " + percent;
    }
    for (const auto& [code, column] : {std::pair{"TOTAL_CPF", 4}, std::pair{"SDF", 5}, std::pair{"FWL", 6}}) {
      const int64_t amount = Hundredths(r[static_cast<size_t>(column)]);
      if (amount == 0) continue;
      const std::vector<int64_t> parts = SplitCents(amount, percents);
      size_t k = 0;
      for (const auto& [centre, h] : worked)
        lines[{"D", map_codes[centre], std::string(AccountOf("CFIELD"))}] += parts[k++];
      credit(code, amount);
    }
  }
  std::string journal;
  for (const auto& [key, amount] : lines) {
    const auto& [side, centre, account] = key;
    journal += (journal.empty() ? "" : "|") + side + " " + centre + " " + account + " " + CentsText(amount);
  }
  tables["GLCOST"] = journal;
  tables["COSTCTR"] = costctr;
}

}  // namespace

const ClientProfile& DremosProfile() {
  static const ClientProfile profile{"DREMOS", Write, nullptr, nullptr, nullptr, Tables};
  return profile;
}

}  // namespace gen::detail
