// Client profile KESTOL: occupation classes on the OCU codes (N3CLAIM), the bonus CPF header its
// employer CPF postings look up and EMPMISC rows; the expected occupation matrix: paid employees counted by
// class and first cost centre, and the shared detail rows.
#include "client_profiles.h"

namespace gen::detail {
namespace {

struct OccupationClass {
  std::string_view code, cls;
};
constexpr OccupationClass kClasses[] = {{"MGR", "A"}, {"ACC", "A"}, {"ENG", "B"}, {"TEC", "B"}, {"CLK", "C"},
                                        {"SLS", "C"}, {"OPR", "D"}, {"DRV", "D"}, {"WHK", "D"}};

void Write(sqlite3* db, const CompanyOptions&) {
  for (const OccupationClass& c : kClasses) {
    Execute(db, "UPDATE CODE SET N3CLAIM = ? WHERE CATEGORY = 'OCU' AND CODE = ?", {c.cls, c.code});
  }
  AddCpfSplitAccount(db, "BO", "6250", "Employer CPF on bonus");
  AddEmpMiscRows(db);  // its line writer reads every employee's analysis texts
}

// "P_HIST3": the run user's rows "DEPT_CODE CAT_CODE COL_VAL1" in key order; "P_HIST3 shared": the shared
// detail rows "DEPT_CODE CAT_CODE CST_CODE EMP_CODE EMP_NAME" in key order.
void Files(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> class_of;
  for (const auto& r : ReadRows(db, "SELECT CATEGORY, CODE, N3CLAIM FROM CODE")) {
    if (r[0] == "OCU") class_of[r[1]] = r[2];
  }
  std::map<std::string, std::string> first_centre;
  for (const auto& r :
       ReadRows(db, "SELECT EMPCODE, PERIOD, COST_CENTRE FROM COSTCTR ORDER BY EMPCODE, COST_CENTRE")) {
    if (r[1] == options.period) first_centre.emplace(r[0], r[2]);
  }
  std::map<std::string, int64_t> gross;
  for (const auto& r : ReadRows(db, "SELECT EMPCODE, PERIOD, CYCLE, GROSS_WAGE FROM P_HTRX")) {
    if (r[1] == options.period && r[2] == "E") gross[r[0]] += Hundredths(r[3]);
  }
  std::map<std::pair<std::string, std::string>, int> counts;
  std::map<std::vector<std::string>, std::string> shared;  // key: name
  for (const auto& r : ReadRows(db, "SELECT EMP_NO, OCCUPATION_CODE, EMP_NAME FROM EMPLOYEE")) {
    if (gross[r[0]] == 0) continue;
    const std::string& cls = class_of.at(r[1]);
    const std::string& centre = first_centre.at(r[0]);
    ++counts[{cls, centre}];
    ++counts[{cls, "#01"}];
    ++counts[{"#01", centre}];
    shared[{cls, r[1], centre, r[0]}] = r[2];
  }
  std::string& user_rows = files["P_HIST3"];
  for (const auto& [key, count] : counts) {
    user_rows +=
        (user_rows.empty() ? "" : "|") + key.first + " " + key.second + " " + std::to_string(count) + ".00";
  }
  std::string& shared_rows = files["P_HIST3 shared"];
  for (const auto& [key, name] : shared) {
    shared_rows +=
        (shared_rows.empty() ? "" : "|") + key[0] + " " + key[1] + " " + key[2] + " " + key[3] + " " + name;
  }
}

}  // namespace

const ClientProfile& KestolProfile() {
  static const ClientProfile profile{"KESTOL", Write, nullptr, nullptr, nullptr, Files};
  return profile;
}

}  // namespace gen::detail
