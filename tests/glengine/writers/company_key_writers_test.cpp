// The line writers keyed on segment, company and tax codes: JEV's segments and detail lines, GANDERO's
// composite accounts, PORTIVAN's company and tax lines with their detail copies, FOLBAT's profit-centre
// lines.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// The seven columns default to empty text, so a line the writer leaves without segments reads back
// as blanks and not as null. CHAR10 has six parts, of 3, 6, 3, 3, 3 and 3 characters; REGIONAL has
// no part of its own and is expected as eight zeros.
constexpr const char* kSegmentColumns =
    "ALTER TABLE GLCOST ADD COLUMN \"ENTITY\" CHAR(10) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"ACTIVITY\" CHAR(10) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"INTERCO\" CHAR(10) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"COUNTRY\" CHAR(10) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"product\" CHAR(10) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"SERVICE\" CHAR(10) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"REGIONAL\" CHAR(10) NOT NULL DEFAULT '';\n"
    "UPDATE EMPMISC SET CHAR10 = 'ABC-DEFGHI-JKL-MNO-PQR-STU';\n";

// Gives PORTIVAN's and FOLBAT's lines the values the tests look for: company C1 maps to M1,
// department DEP1 to IO9, account 6100 carries sequence 4 and tax code TX, and line SAL wage type
// W100. The index covers the whole merge key including COMPANY and TAXCODE, and its name lists the
// columns in key order.
constexpr const char* kCompanyTaxColumns =
    "ALTER TABLE GLCOST ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"TAXCODE\" CHAR(4) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST2 ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST2 ADD COLUMN \"TAXCODE\" CHAR(4) NOT NULL DEFAULT '';\n"
    "CREATE INDEX \"GLCOST.DEBIT_CREDIT+COST_CENTRE+GLCODE+CHAR1+CHAR2+GLLINE+COMPANY+TAXCODE\" ON GLCOST "
    "(DEBIT_CREDIT, COST_CENTRE, GLCODE, CHAR1, CHAR2, GLLINE, COMPANY, TAXCODE);\n"
    "UPDATE EMPLOYEE SET COMPANY_CODE = 'C1', DEPARTMENT_CODE = 'DEP1', EMP_ALIAS = 'AK';\n"
    "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('COM', 'C1', 'M1'), ('DEP', 'DEP1', 'IO9');\n"
    "UPDATE GLCODE SET SEQ = 4, TAX_CODE = 'TX' WHERE GLCODE = '6100';\n"
    "UPDATE GLLINE SET WAGETYPE = 'W100' WHERE LINE = 'SAL';\n";

Currency Amount(double a) { return Currency::FromDouble(a); }

// JEV: a pay code on the line, segments cut from EMPMISC CHAR10, and with PARA2 DETAILED one line per
// posting with the employee and the line's heading.
TEST(EntitySegmentLine, DetailedRunKeepsEveryPostingApart) {
  // Both modes post the same two amounts in a fresh environment. 10.005 is rounded to 10.0100 on
  // its own line in the detailed run; otherwise the two postings end as one line of 10.01 + 1.00 =
  // 11.0100, with EMPCODE and HEADER blank. GLLINE stays empty in both, although ALW is passed,
  // and the pay item appears in PAYCODE.
  for (const bool detailed : {false, true}) {
    WriterEnv w("ACME", kSegmentColumns);
    if (detailed) w.env.state.Para2 = "DETAILED";
    w.data().CurrentPayItem = "BASIC";
    w.OnLine("D", "ALW");
    w.data().PostEntitySegmentLine("CC1", "6100", Amount(10.005), "ALW");
    w.data().PostEntitySegmentLine("CC1", "6100", Amount(1), "ALW");
    EXPECT_EQ(w.Rows("COST_CENTRE,GLCODE,CHAR1,GLLINE,PAYCODE,EMPCODE,HEADER,GLDESC,DESCR,CST_DESC,AMOUNT"),
              detailed ? "MAPPED-CC1|6100|ABC||BASIC|E1|1.Payroll - P&L|6100-Salaries|Allowances|CC1-Head "
                         "office|10.0100|MAPPED-CC1|6100|ABC||BASIC|E1|1.Payroll - P&L|6100-Salaries|"
                         "Allowances|CC1-Head office|1.0000"
                       : "MAPPED-CC1|6100|ABC||BASIC|||6100-Salaries|Allowances|CC1-Head office|11.0100");
  }
}

TEST(EntitySegmentLine, SegmentsOfProfitAndLossAndOtherAccounts) {
  WriterEnv w("ACME", kSegmentColumns);
  w.data().PostEntitySegmentLine("CC1", "6100", Amount(1), "SAL");
  // On the credit side account 2100 keeps the first part, ABC, as CHAR1 and ENTITY, while the
  // other segments become zeros as wide as the parts they replace (DEFGHI gives 000000, JKL gives
  // 000), and the cost centre is blank. The later posting for E404 has the same account and line
  // but blank segments, so it stays a line of its own.
  w.OnLine("C", "NET");
  w.data().PostEntitySegmentLine("CC1", "2100", Amount(1), "NET");
  w.data().CurrentEmpCode = "E404";  // no EMPMISC row: no segments, no CHAR1
  w.data().PostEntitySegmentLine("CC1", "2100", Amount(1), "NET");
  EXPECT_EQ(w.Rows("COST_CENTRE,CHAR1,ENTITY,ACTIVITY,INTERCO,COUNTRY,product,SERVICE,REGIONAL"),
            "MAPPED-CC1|ABC|ABC|DEFGHI|JKL|MNO|PQR|STU|00000000|"
            "|ABC|ABC|000000|000|000|000|000|00000000|"
            "||||||||");
}

TEST(EntitySegmentLine, GLDescriptionFromTheRunParameters) {
  WriterEnv w("ACME", kSegmentColumns);
  // Each posting uses another cost centre, so the three lines cannot merge and each shows the
  // description of its own settings. Para1 is still GLDESC when Para3 is set: the account number
  // is dropped first, then Para3 is put in front of the text.
  w.data().PostEntitySegmentLine("CC1", "6100", Amount(1), "SAL");
  w.env.state.Para1 = "GLDESC";
  w.data().PostEntitySegmentLine("CC2", "6100", Amount(1), "SAL");
  w.env.state.Para3 = "PAY ";
  w.data().PostEntitySegmentLine("CC3", "6100", Amount(1), "SAL");
  EXPECT_EQ(w.Rows("GLDESC"), "6100-Salaries|Salaries|PAY Salaries");
}

// GANDERO: the employee's map codes, then the account's segments where they are not XXXX/XXX. A short
// account's missing segments read as empty and replace the values.
TEST(CompositeCodeLine, AccountSegmentsOverTheEmployeesMapCodes) {
  WriterEnv w(
      "GANDERO",
      "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('61000-XXXX-C123-XXX-A01', 'Wages', 'P'), "
      "('61000-XXXX', 'Wages', 'P'), ('61000-D200-XXXX-K1', 'Wages', 'P');\n"
      "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('DEP', 'DEP1', 'D100'), ('JOB', 'JG1', 'J7'), "
      "('OCU', 'OC1', 'O5'), ('CAT', 'CAT1', 'K9');",
      "'JG1' AS JOB_GRADE_CODE, 'OC1' AS OCCUPATION_CODE");
  // After the account number the segments go to DEPARTMENT, COST_CENTRE, CHAR2 and CHAR1, in that
  // order. For 61000-D200-XXXX-K1, D200 replaces O5, XXXX leaves D100 in place, K1 replaces K9,
  // and the missing fifth segment leaves CHAR1 blank. 61000-XXXX keeps only O5.
  for (const char* account : {"61000-XXXX-C123-XXX-A01", "61000-XXXX", "61000-D200-XXXX-K1"}) {
    w.data().PostCompositeCodeLine("CC1", account, "SAL", Amount(1.005));
  }
  // Repeats the first account after two others were posted, so the merge must find its line by key
  // and not rely on the last one written: 1.005 rounds to 1.01, plus 2 gives 3.0100.
  w.data().PostCompositeCodeLine("CC1", "61000-XXXX-C123-XXX-A01", "SAL", Amount(2));
  EXPECT_EQ(w.Rows("GLCODE,COST_CENTRE,DEPARTMENT,CHAR1,CHAR2,GLLINE,GLDESC,AMOUNT"),
            "61000|C123|O5|A01|K9|SAL|Salaries|3.0100|"
            "61000||O5|||SAL|Salaries|1.0100|"
            "61000|D100|D200||K1|SAL|Salaries|1.0100");
}

// PORTIVAN: GLCOST sums postings of one key; every posting adds one GLCOST2 row, unsummed.
TEST(CompanyTaxLine, SumsTheJournalAndCopiesEveryPostingToTheDetail) {
  WriterEnv w("PORTIVAN", kCompanyTaxColumns);
  // Each posting needs both calls: the first writes the journal line, the second the detail copy.
  // The journal rounds 10.005 to 10.01 and sums to 15.0100, while the detail rows keep 10.0050 and
  // 5.0000 apart.
  for (const double amount : {10.005, 5.0}) {
    w.data().PostCompanyTaxLine("CC1", "6100", "SAL", Amount(amount));
    w.data().AppendCompanyDetailLine("CC1", "6100", "SAL", Amount(amount));
  }
  // In a normal run EMPCODE holds the account's sequence number, 4, and not an employee, because
  // the line may sum postings of several. The detail row has the employee there, and the line's
  // wage type W100 in CHAR1.
  EXPECT_EQ(w.Rows("COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,COMPANY,TAXCODE,EMPCODE,GLDESC,CST_DESC,AMOUNT"),
            "MAPPED-CC1|6100|||SAL|M1|TX|4|201210 Salaries|CC1-Head office|15.0100");
  EXPECT_EQ(w.Rows("USERID,EMPCODE,COST_CENTRE,CHAR1,COMPANY,TAXCODE,GLDESC,AMOUNT", "GLCOST2"),
            "USERA|E1|MAPPED-CC1|W100|M1|TX|Salaries|10.0050|USERA|E1|MAPPED-CC1|W100|M1|TX|Salaries|5.0000");
  EXPECT_EQ(w.Log(), "");
}

TEST(CompanyTaxLine, TrialRunWritesEachPostingWithTheEmployee) {
  WriterEnv w("PORTIVAN", kCompanyTaxColumns);
  // With the trial check on, two postings of the same key stay two lines, and EMPCODE and CHAR2
  // identify the employee instead of holding the account's sequence number and a blank.
  w.env.state.TrialCheck = true;
  w.data().PostCompanyTaxLine("CC1", "6100", "SAL", Amount(1));
  w.data().PostCompanyTaxLine("CC1", "6100", "SAL", Amount(2));
  EXPECT_EQ(w.Rows("EMPCODE,CHAR2,AMOUNT"), "E1|TAN AH KOW|1.0000|E1|TAN AH KOW|2.0000");
}

TEST(CompanyTaxLine, MissingEmployeeAndCompanyCodeAreLoggedAndTheLineWritten) {
  // The summary row names an employee with no master row, so both lookups fail and each logs its
  // own message. The amount must still reach the journal, with a blank company, or the journal
  // would lose it.
  WriterEnv w("PORTIVAN", kCompanyTaxColumns, "'E404' AS EMPCODE");
  w.data().PostCompanyTaxLine("CC1", "6100", "SAL", Amount(1));
  EXPECT_EQ(w.Rows("COMPANY,AMOUNT"), "|1.0000");
  EXPECT_EQ(w.Log(), "Unable to locate employee#E404|Unable to locate CompanyID# employee#E404");
}

// FOLBAT: a header profit centre NA drops the analysis texts, PT takes the account's profit centre;
// dated descriptions.
TEST(ProfitCentreLine, HeaderProfitCentreMarkers) {
  WriterEnv w("FOLBAT", std::string(kCompanyTaxColumns) +
                            "UPDATE GLCODE SET PROFIT_CENTER = 'PC6' WHERE GLCODE = '6100';");
  auto& header = w.data().wwTableGLheader;
  header.SetIndexFields("CATEGORY;DEBIT_CREDIT;GLCODE");
  header.Open();
  // The key values follow the order of the index fields set above. The assertion stops the test if
  // the row is not found, since the loop would otherwise edit whatever row the table stands on.
  ASSERT_TRUE(header.FindKey({db::Value("NONE"), db::Value("D"), db::Value("6100")}));
  // The markers give different CHAR1 and CHAR2 values, so the three postings stay apart: both
  // blank for NA, PC6 in CHAR2 for PT, and IO9 in CHAR1 for a blank marker, which also puts cost
  // centre and department in front of the description.
  for (const char* marker : {"NA", "PT", ""}) {
    header.Edit();
    header.SetField("PROFIT_CENTER", db::Value(marker));
    header.Post();
    w.data().PostProfitCentreLine("CC1", "6100", "SAL", Amount(1));
  }
  EXPECT_EQ(w.Rows("COST_CENTRE,CHAR1,CHAR2,COMPANY,TAXCODE,EMPCODE,GLDESC,DESCR,HEADER"),
            "MAPPED-CC1|||M1|TX|4|Salaries-Oct 2012|Payroll Oct 12|26.10.2012|"
            "MAPPED-CC1||PC6|M1|TX|4|Salaries-Oct 2012|Payroll Oct 12|26.10.2012|"
            "MAPPED-CC1|IO9||M1|TX|4|MAPPED-CC1- DEP1 - Salaries-Oct 2012|Payroll Oct 12|26.10.2012");
  EXPECT_EQ(w.Log(), "");
}

TEST(ProfitCentreLine, BalanceSheetAccountWithoutProfitCentreIsLogged) {
  WriterEnv w("FOLBAT", kCompanyTaxColumns);
  w.OnLine("C", "NET");
  w.data().PostProfitCentreLine("CC1", "2100", "NET", Amount(1));
  EXPECT_EQ(w.Rows("COST_CENTRE,CHAR1,CHAR2,GLDESC"), "|IO9||Net pay-AK-Oct 2012");
  EXPECT_EQ(w.Log(), "Blank Profit Center Code. GLcode# 2100");
}

// Employee CPF is posted positive by every writer, except the segment writer for company KY.
TEST(CompanyKeyWriters, EmployeeCpfIsPositiveExceptSegmentLinesOfKY) {
  // The call is held as a function because the writers differ in name and in argument order: the
  // segment writer takes the amount before the line code, the others after it.
  struct Case {
    const char* company;
    std::function<void(glengine::TDataGL1&)> post;
    const char* amount;
  };
  const std::vector<Case> cases = {
      {"ACME", [](auto& d) { d.PostEntitySegmentLine("CC1", "6100", Amount(-7), "SAL"); }, "7.0000"},
      {"KY", [](auto& d) { d.PostEntitySegmentLine("CC1", "6100", Amount(-7), "SAL"); }, "-7.0000"},
      {"GANDERO", [](auto& d) { d.PostCompositeCodeLine("CC1", "6100", "SAL", Amount(-7)); }, "7.0000"},
      {"PORTIVAN", [](auto& d) { d.PostCompanyTaxLine("CC1", "6100", "SAL", Amount(-7)); }, "7.0000"},
      {"FOLBAT", [](auto& d) { d.PostProfitCentreLine("CC1", "6100", "SAL", Amount(-7)); }, "7.0000"},
  };
  for (const Case& c : cases) {
    WriterEnv w(c.company, kCompanyTaxColumns);
    // The sign change depends on the current pay item, so it must be set before the writer is
    // called. All cases post -7, and the ACME and KY cases make the same call, so only the company
    // can explain their different signs.
    w.data().CurrentPayItem = "CPFEMPEE";
    c.post(w.data());
    EXPECT_EQ(w.Rows("AMOUNT"), c.amount) << c.company;
  }
}

}  // namespace
