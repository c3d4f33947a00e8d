// Client profile TORVELI: the generic line writer (GLPARA GLLINE "T") with the employer CPF on line
// "TCPF", whose postings the build also adds up per company and cost centre; employees of three company
// codes; GLHEADER2 templates of groups 1 to 5 for the second journal built from those sums; EMPMISC rows
// and the optional company, tax-code, posting-key, item-text and assignment columns. The expected second
// journal (GLCOST2).
#include <algorithm>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// Company codes by employee number: each becomes a matrix department of three characters.
constexpr std::string_view kCompanyCodes[] = {"SG", "SGP01", "7"};

struct Template {
  std::string_view group, side, glcode, cost_centre, dept, source_dept, header, itemtext, posting_key,
      profit_centre;
};
constexpr Template kTemplates[] = {
    {"1", "D", "2290", "HQ", "000", "", "CPF", "CPF clearing", "40", ""},
    {"2", "C", "2291", "", "0SG", "", "CPF", "CPF SG", "50", ""},
    {"3", "C", "2292", "HQ", "SGP", "", "CPF", "CPF SGP", "50", ""},
    {"3", "C", "2293", "HQ", "XXX", "", "CPF", "CPF none", "50", ""},
    {"4", "D", "6201", "HQ", "INT", "007", "CPF", "CPF 007", "40", "PC7"},
    {"5", "C", "2294", "", "", "007", "CPF", "CPF others", "50", "PC5"},
};

constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string MatrixDepartment(const std::string& company) {
  return company.size() > 2 ? company.substr(0, 3) : std::string(3 - company.size(), '0') + company;
}

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "GLLINE", "GL line writer", "T");
  for (const char* table : {"GLLINE", "GLBODY", "GLHEADER"}) {
    Execute(db, "UPDATE " + std::string(table) +
                    " SET LINE = 'TCPF' WHERE DEBIT_CREDIT = 'D' AND LINE = 'CPFER'");
  }
  AddCompanyTaxColumns(db);
  AddEmpMiscRows(db);  // its line writer reads every employee's analysis texts
  AddAnalysisTextColumns(db);
  for (size_t i = 0; i < std::size(kCompanyCodes); ++i) {
    Execute(db, "UPDATE EMPLOYEE SET COMPANY_CODE = ? WHERE CAST(SUBSTR(EMP_NO, 2) AS INTEGER) % 3 = ?",
            {kCompanyCodes[i], static_cast<int64_t>(i)});
  }
  Inserter line(db, "GLHEADER2",
                {"LINE", "DEBIT_CREDIT", "GLCODE", "COST_CENTRE", "DEPT", "SOURCE_DEPT", "HEADER", "ITEMTEXT",
                 "POSTING_KEY", "PROFIT_CENTER"});
  for (const Template& t : kTemplates) {
    line.Row({t.group, t.side, t.glcode, t.cost_centre, t.dept, t.source_dept, t.header, t.itemtext,
              t.posting_key, t.profit_centre});
  }
}

// "GLCOST2": the run user's lines "DEBIT_CREDIT GLCODE COST_CENTRE DEPARTMENT AMOUNT POSTINGKEY ASSIGNMENT
// ITEMTEXT CHAR1 CHAR2", sorted.
void Files(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& files) {
  // The matrix: each employee's employer CPF split over his cost centres, by department and cost centre.
  std::map<std::string, std::string> department;
  for (const auto& r : ReadRows(db, "SELECT EMP_NO, COMPANY_CODE FROM EMPLOYEE"))
    department[r[0]] = MatrixDepartment(r[1]);
  std::map<std::string, std::vector<std::string>> centres;
  for (const auto& r :
       ReadRows(db, "SELECT EMPCODE, PERIOD, COST_CENTRE FROM COSTCTR ORDER BY EMPCODE, COST_CENTRE")) {
    if (r[1] == options.period) centres[r[0]].push_back(r[2]);
  }
  const auto percents = CostCentrePercents(db, options.period);
  std::map<std::pair<std::string, std::string>, int64_t> matrix;
  for (const auto& r : ReadRows(db, "SELECT EMPCODE, PERIOD, CPFEMPER FROM P_HTRX")) {
    const int64_t cpf = Hundredths(r[2]);
    if (r[1] != options.period || cpf == 0) continue;
    const std::vector<int64_t> split = SplitCents(cpf, percents.at(r[0]));
    for (size_t i = 0; i < split.size(); ++i) matrix[{department.at(r[0]), centres.at(r[0])[i]}] += split[i];
  }
  const auto sum = [&](std::string_view dept) {
    int64_t total = 0;
    for (const auto& [key, amount] : matrix) total += dept.empty() || key.first == dept ? amount : 0;
    return total;
  };
  const std::string suffix = " - " + std::string(kMonths[std::stoi(options.period.substr(4, 2)) - 1]) + " " +
                             options.period.substr(2, 2);
  std::vector<std::string> lines;
  const auto write = [&](const Template& t, const std::string& centre, const std::string& dept,
                         int64_t amount, std::string_view char2) {
    lines.push_back(std::string(t.side) + " " + std::string(t.glcode) + " " + centre + " " + dept + " " +
                    CentsText(amount) + " " + std::string(t.posting_key) + " " + std::string(t.header) + " " +
                    std::string(t.itemtext) + suffix + " 00000000 " +
                    std::string(char2.empty() ? t.glcode : char2));
  };
  for (const Template& t : kTemplates) {
    const bool first = &t == &*std::find_if(std::begin(kTemplates), std::end(kTemplates),
                                            [&](const Template& o) { return o.group == t.group; });
    if (t.group == "1" && first && sum("") != 0)
      write(t, std::string(t.cost_centre), std::string(t.dept), sum(""), "");
    if (t.group == "3" && sum(t.dept) != 0)
      write(t, std::string(t.cost_centre), std::string(t.dept), sum(t.dept), "");
    if (t.group == "4" && sum(t.source_dept) != 0) {
      write(t, std::string(t.cost_centre), std::string(t.dept), sum(t.source_dept), t.profit_centre);
    }
    for (const auto& [key, amount] : matrix) {
      if (t.group == "2" && first && key.first == t.dept) write(t, key.second, key.first, amount, "");
      if (t.group == "5" && first && key.first != t.source_dept)
        write(t, key.second, key.first, amount, t.profit_centre);
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string& text = files["GLCOST2"];
  for (const std::string& l : lines) text += (text.empty() ? "" : "|") + l;
}

}  // namespace

const ClientProfile& TorveliProfile() {
  static const ClientProfile profile{"TORVELI", Write, nullptr, nullptr, nullptr, Files};
  return profile;
}

}  // namespace gen::detail
