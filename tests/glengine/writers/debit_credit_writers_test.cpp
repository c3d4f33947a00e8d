// The client writers with debit and credit columns: their keys by report type, what sets their lines
// apart, and the signed amount kept in DEBIT or CREDIT.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;

// One amount for a writer. The fields after emp_code have defaults, so a row that stops there is a
// BASIC amount on the SAL line; a row that needs a later field must spell out those before it, as
// the bonus row does with "SAL" and "" ahead of "BONU".
struct Posting {
  const char* side;
  const char* cost_centre;
  const char* gl_code;
  double amount;
  const char* emp_code;
  const char* line = "SAL";
  const char* control = "";  // OLUK's GL line control letter
  const char* pay_item = "BASIC";
};

// name becomes part of the test's name, so it must be unique in the table and hold only letters,
// digits and underscores.
struct WriterCase {
  const char* name;
  const char* company;
  const char* report_type;
  const char* period;  // YYYYMM
  // Goes into GLLineParam. With "T" the TOZ row expects CH and SAL in GLLINE; with "" its SAL and
  // BO amounts share a line with GLLINE empty.
  const char* line_param;
  std::vector<Posting> postings;
  const char* columns;
  // Values joined by "|" both between columns and between lines, so seven columns and fourteen
  // values mean two lines.
  const char* rows;
};

// The blanks around 77 matter: GRUVIT's account suffix drops both (6100.77), while TUK's
// description keeps the leading one (" 77"). CC3 has an empty map code and description, so neither
// its account nor its text gets a suffix. X10 is what DRUMON's line carries in CHAR2.
constexpr const char* kRows =
    "ALTER TABLE GLCOST ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT '';\n"
    "INSERT INTO CODE (CATEGORY, CODE, \"DESC\", MAPCODE) VALUES ('CST', 'CC2', 'Branch', ' 77 '), "
    "('CST', 'CC3', '', ''), ('DEP', 'DEP1', 'PRJ-DIV-LOC-DEPT', '');\n"
    "UPDATE EMPMISC SET CHAR10 = 'X10';\n";

// Calls the company's writer directly, without the dispatcher, so account and cost centre arrive
// as the row gives them. Side and pay item are not arguments of the writers and must be set on the
// data module before the call.
void Post(enginetest::WriterEnv& w, const WriterCase& c, const Posting& p) {
  auto& d = w.data();
  w.OnLine(p.side, p.line);
  d.CurrentPayItem = p.pay_item;
  d.CurrentEmpCode = p.emp_code;
  const sys::Currency amount = sys::Currency::FromDouble(p.amount);
  const std::string company = c.company;
  const char* department = "PRJ-DIV-LOC-DEPT";
  if (company == "GRUVIT") {
    d.PostCostCentreSuffixLine(p.cost_centre, p.gl_code, p.line, amount);
  } else if (company == "VORT") {
    d.PostYearSplitLine(p.cost_centre, department, p.gl_code, amount, p.emp_code, p.line);
  } else if (company == "OLUK") {
    // SeekAccount has to come first: AccountText is given only a column name, so it reads from the
    // account last sought.
    d.SeekAccount(p.gl_code);
    d.PostControlCodedLine(p.cost_centre, "OFFICE", p.gl_code, amount, d.AccountText("GLTYPE"), p.control,
                           p.emp_code, p.line);
  } else if (company == "TOZ") {
    d.PostPayCodeLine(p.cost_centre, department, p.gl_code, amount, p.emp_code, p.line);
  } else if (company == "DRUMON") {
    d.PostDatedEmployeeLine(p.cost_centre, department, p.gl_code, amount, p.emp_code, p.line);
  } else {
    // Also taken by any company without a branch above. TUK relies on this; another company added
    // to the table needs its own branch, or its rows test this writer.
    d.PostYearSplitMapLine(p.cost_centre, department, p.gl_code, amount, p.emp_code, p.line);
  }
}

class DebitCreditWriters : public ::testing::TestWithParam<WriterCase> {};

TEST_P(DebitCreditWriters, WriteTheirLines) {
  const WriterCase& c = GetParam();
  WriterEnv w(c.company, kRows, "'TAN AH KOW' AS EMP_NAME, 'C1' AS COMPANY_CODE");
  auto& d = w.data();
  w.env.state.ReportTypeValue = c.report_type;
  w.env.state.GLLineParam = c.line_param;
  d.RunPeriod = c.period;
  // The period is given as text and as numbers, and the two must agree: "201101" yields year 2011
  // and, from "01", month 1.
  d.DataModule.CallerParams.Year = std::stoi(std::string(c.period).substr(0, 4));
  d.DataModule.CallerParams.Month = std::stoi(std::string(c.period).substr(4, 2));
  // What an earlier writer of the posting may leave behind.
  d.ItemText = "50";
  // The postings of a row share one environment, so a later one can merge into a line an earlier
  // one left. Their order also decides whose employee a merged line shows.
  for (const Posting& p : c.postings) Post(w, c, p);
  EXPECT_EQ(w.Rows(c.columns), c.rows);
  EXPECT_EQ(w.Log(), "");
}

// Shows how the amount columns differ on a merge: credits of -150.25 and 50 give an AMOUNT of
// -100.25, but a CREDIT of 150.25 + 50 = 200.25 and a DEBIT of 0.
const char* const kAmounts = "DEBIT_CREDIT,GLCODE,GLLINE,EMPCODE,AMOUNT,DEBIT,CREDIT";

// What merges depends on company and report type. VORT with "0" keeps E1 and E2 apart; with "1" it
// adds 10 and 5 to 15 and shows the last employee, E2. Amounts are rounded to cents, so 5.005 is
// kept as 5.01. A BONU amount of January 2011 goes under 2010, the BASIC amount beside it under
// 2011. TUK adds 1 and 2 across employees, and TOZ adds 3 and 4 on SAL but leaves the two cheques
// apart.
INSTANTIATE_TEST_SUITE_P(
    Table, DebitCreditWriters,
    ::testing::Values(
        WriterCase{"VortDetailKeepsEmployeesApart",
                   "VORT",
                   "0",
                   "201210",
                   "",
                   {{"D", "CC1", "6100", 10, "E1"}, {"D", "CC1", "6100", 5.005, "E2"}},
                   "COST_CENTRE,CHAR1,GLLINE,EMPCODE,AMOUNT,DEBIT,CREDIT",
                   "CC1|2012||E1|10.0000|10|0|CC1|2012||E2|5.0100|5.01|0"},
        WriterCase{"VortConsolidatedSums",
                   "VORT",
                   "1",
                   "201210",
                   "",
                   {{"D", "CC1", "6100", 10, "E1"}, {"D", "CC1", "6100", 5, "E2"}},
                   "COST_CENTRE,CHAR1,EMPCODE,AMOUNT,DEBIT,CREDIT",
                   "CC1|2012|E2|15.0000|15|0"},
        // Searched with the employee, stored without: such postings never merge.
        WriterCase{"VortDetailBalanceSheetLinesApart",
                   "VORT",
                   "0",
                   "201210",
                   "",
                   {{"C", "", "2100", 10, "E1", "NET"}, {"C", "", "2100", 5, "E1", "NET"}},
                   "EMPCODE,PROJECT,COST_CENTRE_DESC,AMOUNT,CREDIT",
                   "|||10.0000|10||||5.0000|5"},
        WriterCase{"VortDepartmentParts",
                   "VORT",
                   "1",
                   "201210",
                   "",
                   {{"D", "CC1", "6100", 1, "E1"}},
                   "PROJECT,DIVISION,LOCATION,DEPARTMENT,COST_CENTRE_DESC,GLDESC",
                   "PRJ|DIV|LOC|DEPT|TAN AH KOW|Salaries"},
        WriterCase{"VortBonusBelongsToTheYearBefore",
                   "VORT",
                   "1",
                   "201101",
                   "",
                   {{"D", "CC1", "6100", 1, "E1", "SAL", "", "BONU"}, {"D", "CC1", "6100", 2, "E1"}},
                   "CHAR1,AMOUNT",
                   "2010|1.0000|2011|2.0000"},
        WriterCase{"CreditSideKeepsTheValueInCredit",
                   "VORT",
                   "1",
                   "201210",
                   "",
                   {{"C", "", "2100", -150.25, "E1", "NET"}, {"C", "", "2100", 50, "E1", "NET"}},
                   kAmounts,
                   "C|2100|||-100.2500|0|200.25"},
        WriterCase{
            "GruvitSuffixesTheMapCode",
            "GRUVIT",
            "1",
            "201210",
            "",
            {{"D", "CC2", "6100", 1, "E1"}, {"D", "CC3", "6100", 2, "E1"}, {"D", "CC2", "6100", 3, "E1"}},
            "COST_CENTRE,GLCODE,CHAR1,GLDESC,DESCR,AMOUNT",
            "CC2|6100.77|2012-10-31|Salaries - "
            "Branch|Salaries|4.0000|CC3|6100|2012-10-31|Salaries|Salaries|2.0000"},
        WriterCase{"OlukEmployeeLinesStandApart",
                   "OLUK",
                   "1",
                   "201210",
                   "",
                   {{"D", "P100", "6100", 1, "E1", "SAL", "N"}, {"D", "P100", "6100", 2, "E1", "SAL", "N"}},
                   "CHAR1,CHAR2,EMPCODE,COST_CENTRE_DESC,GLDESC,AMOUNT",
                   "I|V|E1|P100SG01|Salaries-TAN AH KOW|1.0000|I|V|E1|P100SG01|Salaries-TAN AH KOW|2.0000"},
        WriterCase{"OlukCompanyCodes",
                   "OLUK",
                   "1",
                   "201210",
                   "",
                   {{"D", "CC1", "6100", 1, "E1", "SAL", "A"}, {"C", "", "2100", 2, "E1", "NET"}},
                   "CHAR1,CHAR2,EMPCODE,COST_CENTRE_DESC,GLDESC",
                   "C|||CC1SG01|Salaries-TAN AH KOW|P|||RCT009|Net pay"},
        WriterCase{"TukNeverCarriesTheEmployee",
                   "TUK",
                   "0",
                   "201210",
                   "",
                   {{"D", "CC2", "6100", 1, "E1"}, {"D", "CC2", "6100", 2, "E2"}},
                   "CHAR1,EMPCODE,COST_CENTRE_DESC,AMOUNT",
                   "2012|| 77|3.0000"},
        WriterCase{"TozPayCodeAndChequesApart",
                   "TOZ",
                   "0",
                   "201210",
                   "T",
                   {{"C", "", "2100", 1, "E1", "CH", "", "NETT_CHEQ"},
                    {"C", "", "2100", 2, "E1", "CH", "", "NETT_CHEQ"},
                    {"D", "CC1", "6100", 3, "E1"},
                    {"D", "CC1", "6100", 4, "E2"}},
                   "GLLINE,PAYCODE,EMPCODE,AMOUNT",
                   "CH|NETT_CHEQ||1.0000|CH|NETT_CHEQ||2.0000|SAL|BASIC||7.0000"},
        // Without the "T" layout the line value is empty, whatever the posting's earlier steps left.
        WriterCase{"LinesSumAcrossGLLines",
                   "TOZ",
                   "1",
                   "201210",
                   "",
                   {{"D", "CC1", "6100", 3, "E1", "SAL"}, {"D", "CC1", "6100", 4, "E1", "BO"}},
                   kAmounts,
                   "D|6100|||7.0000|7|0"},
        WriterCase{"DrumonDatesAndEmployee",
                   "DRUMON",
                   "1",
                   "201101",
                   "",
                   {{"D", "CC1", "6100", 1, "E1"}, {"C", "", "2100", 1, "E1", "NET"}},
                   "EMPCODE,COMPANY,CHAR2,HEADER,CST_DESC",
                   "E1|C1|X10|2011-01-01 00:00:00.0|2011-01-31 00:00:00.0||C1|X10|2011-01-01 00:00:00.0|"
                   "2011-01-31 00:00:00.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Account 9999 is unknown, so its type is too. The line is still written and keeps E1, which
// VORT's lines on 2100 lose. A department of two parts fills PROJECT and DIVISION and leaves
// LOCATION empty.
TEST(DebitCreditWriters, MissingAccountIsLoggedAndWrittenWithoutItsType) {
  WriterEnv w("VORT", kRows, "'TAN AH KOW' AS EMP_NAME");
  w.env.state.ReportTypeValue = "1";
  w.data().PostYearSplitLine("CC1", "PRJ-DIV", "9999", sys::Currency::FromUnits(1), "E1", "SAL");
  EXPECT_EQ(w.Rows("GLCODE,EMPCODE,PROJECT,DIVISION,LOCATION,AMOUNT"), "9999|E1|PRJ|DIV||1.0000");
  EXPECT_EQ(w.Log(), "Unable to locate GLcode :9999");
}

}  // namespace
