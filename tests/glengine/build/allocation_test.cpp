// Allocation rows of GLTYPE: which row an item takes, and the line each of the three forms (general with
// its QI variant, PLUV, and the posting-key form of JIB and NUP) writes from it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;

// Employee E1 of the writer set-up: cost-centre row CC1 (department D1, mapped to MAPPED-CC1, profit
// centre PC1), summary cost centre CC9, EMPMISC CHAR8 G07 and no CHAR9; GLBODY maps BASIC and TPT to
// debit line SAL, NETT_WAGE and CPFEMPEE to credit line NET. Company NUP has the layout of JIB.
const char* const kAllocationSetup =
    "UPDATE CTRSETUP SET PROFIT_CENTER = 'PC1' WHERE CODE = 'CC1';\n"
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('7000', 'Vendors', 'V'), ('8000', 'Fixed assets', "
    "'F');\n"
    "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\") VALUES ('BASIC', '2012', 'Basic salary'), "
    "('TPT', '2012', 'Transport');\n"
    "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('D', 'SAL', 'TPT'), ('C', 'NET', "
    "'CPFEMPEE');\n"
    "INSERT INTO EXRATE (CURR, EXCODE, PERIOD, EX_RATE) VALUES ('USD', 'SGD', '201210', 1.35);\n"
    "UPDATE EMPMISC SET CHAR8 = 'G07' WHERE EMP_NO = 'E1';\n"
    "UPDATE GLPARA SET PARAMETER = 'JIB' WHERE CODE = 'NUP' AND \"KEY\" = 'ID';\n";

struct Env {
  // gltype: the VALUES of GLTYPE rows (ALLOW_DED_CODE, COST_CENTRE_CODE, USE_COSTCENTRE, GLCODE, BREAKITEM).
  Env(const std::string& company, const std::string& gltype, const std::string& summary,
      const std::string& rows = {})
      : w(company,
          std::string(kAllocationSetup) + rows +
              "INSERT INTO GLTYPE (ALLOW_DED_CODE, COST_CENTRE_CODE, USE_COSTCENTRE, GLCODE, BREAKITEM) "
              "VALUES " +
              gltype + ";\n",
          summary) {
    // The general build's indexes: GLTYPE by item, GLCOST by its default (PLUV its own).
    w.data().AdsTableGLTYPE.SetIndexFields(glengine::kGLTypeItemIndex);
    w.data().wwTableGLCOST.SetIndexFields(company == "PLUV" ? glengine::kGLCostPluvIndex
                                                            : glengine::kGLCostDefaultIndex);
  }

  // The pay-item loop on item of the current line: true when an allocation row took it.
  bool Allocate(const char* item) {
    auto& d = w.data();
    d.wwTableGLdetail.CancelRange();
    d.wwTableGLdetail.SetIndexFields(glengine::kGLBodyItemIndex);
    EXPECT_TRUE(d.wwTableGLdetail.FindKey({db::Value(item)})) << item;
    return d.AllocatePayItem();
  }

  WriterEnv w;
};

struct FormCase {
  const char* name;
  const char* company;
  const char* gltype;
  const char* summary;
  std::vector<const char*> items;
  const char* columns;
  const char* expected;
  const char* log = "";
  bool ex_rate = false;
};

class AllocationForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(AllocationForms, WriteTheirLines) {
  const FormCase& c = GetParam();
  Env e(c.company, c.gltype, c.summary);
  e.w.env.state.ExRateFlag = c.ex_rate;
  for (const char* item : c.items) EXPECT_TRUE(e.Allocate(item)) << item;
  EXPECT_EQ(e.w.Rows(c.columns), c.expected);
  EXPECT_EQ(e.w.Log(), c.log);
}

const char* const kGeneral = "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,GLLINE,GLDESC,CHAR1,CHAR2,AMOUNT";
const char* const kPluv = "DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,GLDESC,DESCR,AMOUNT";
const char* const kKeyed = "DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,FORMAT_AMOUNT,DESCR,AMOUNT";
const char* const kNup =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLDESC,COST_CENTRE_DESC,DEPARTMENT,AMOUNT";

INSTANTIATE_TEST_SUITE_P(
    Table, AllocationForms,
    ::testing::Values(
        // General form: debit lines add the absolute amount, credit lines the amount with its sign turned.
        FormCase{"GeneralDebitAddsTheAbsoluteAmount",
                 "ACME",
                 "('BASIC', '', 'CC2', '6100', '')",
                 "-250 AS BASIC",
                 {"BASIC"},
                 kGeneral,
                 "D|CC2|6100||Z|Salaries|||250.0000"},
        FormCase{"GeneralCreditTurnsThePositiveAmount",
                 "ACME",
                 "('NETT_WAGE', '', 'CC2', '2100', '')",
                 "800 AS NETT_WAGE",
                 {"NETT_WAGE"},
                 kGeneral,
                 "C|CC2|2100||Z|Salaries payable|||-800.0000"},
        FormCase{"GeneralCreditTurnsTheNegativeAmount",
                 "ACME",
                 "('NETT_WAGE', '', 'CC2', '2100', '')",
                 "-800 AS NETT_WAGE",
                 {"NETT_WAGE"},
                 kGeneral,
                 "C|CC2|2100||Z|Salaries payable|||800.0000"},
        // The employee's CPF is held negative and taken as its absolute value first.
        FormCase{"GeneralEmployeeCpfIsTakenAbsolute",
                 "ACME",
                 "('CPFEMPEE', '', 'CC2', '2100', '')",
                 "-600 AS CPFEMPEE",
                 {"CPFEMPEE"},
                 kGeneral,
                 "C|CC2|2100||Z|Salaries payable|||-600.0000"},
        FormCase{"GeneralPostingsOfOneKeyMerge",
                 "ACME",
                 "('BASIC', '', 'CC2', '6100', '')",
                 "1000 AS BASIC",
                 {"BASIC", "BASIC"},
                 kGeneral,
                 "D|CC2|6100||Z|Salaries|||2000.0000"},
        FormCase{"GeneralDefaultIsTheEmployeesCostCentre",
                 "ACME",
                 "('BASIC', '', 'DEFAULT', '6100', '')",
                 "1000 AS BASIC",
                 {"BASIC"},
                 kGeneral,
                 "D|CC9|6100||Z|Salaries|||1000.0000"},
        FormCase{"GeneralBreakItemKeepsTheEmployee",
                 "ACME",
                 "('BASIC', '', 'CC2', '6100', 'T')",
                 "1000 AS BASIC",
                 {"BASIC", "BASIC"},
                 kGeneral,
                 "D|CC2|6100|E1|Z|Salaries|||2000.0000"},
        // The line is sought by the cost-centre code and stored with its CTRSETUP text, so postings on a
        // mapped cost centre stay lines of their own.
        FormCase{"GeneralMappedCostCentreIsStoredAsItsText",
                 "ACME",
                 "('BASIC', '', 'CC1', '6100', '')",
                 "1000 AS BASIC",
                 {"BASIC", "BASIC"},
                 kGeneral,
                 "D|MAPPED-CC1|6100||Z|Salaries|||1000.0000|D|MAPPED-CC1|6100||Z|Salaries|||1000.0000"},
        FormCase{"GeneralMissingAccountLeavesTheDescriptionEmpty",
                 "ACME",
                 "('BASIC', '', 'CC2', '9999', '')",
                 "1000 AS BASIC",
                 {"BASIC"},
                 kGeneral,
                 "D|CC2|9999||Z||||1000.0000"},
        // An item neither in the pay-item query nor a summary column: a line of 0.
        FormCase{"GeneralItemWithoutAmountStillWritesItsLine",
                 "ACME",
                 "('TPT', '', 'CC2', '6100', '')",
                 "",
                 {"TPT"},
                 kGeneral,
                 "D|CC2|6100||Z|Salaries|||0.0000"},
        FormCase{"QiCarriesEmpMiscTextsOrTheirDefaults",
                 "QI",
                 "('BASIC', '', 'CC2', '6100', '')",
                 "1000 AS BASIC",
                 {"BASIC"},
                 "DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,DEPARTMENT,PROJECT,AMOUNT",
                 "D|CC2|6100|G07|000|0000|000|1000.0000"},
        // PLUV: the side by the account's type, the amount with its sign, the item's description.
        FormCase{"PluvSideByAccountType",
                 "PLUV",
                 "('BASIC', '', 'CC2', '6100', ''), ('NETT_WAGE', '', 'CC2', "
                 "'2100', '')",
                 "-250 AS BASIC, 800 AS NETT_WAGE",
                 {"BASIC", "NETT_WAGE"},
                 kPluv,
                 "D|CC2|6100||Basic salary|Basic salary|-250.0000|C|CC2|2100||||800.0000"},
        FormCase{"PluvMergesOnSideCostCentreAndAccount",
                 "PLUV",
                 "('BASIC', '', 'CC1', '6100', '')",
                 "1000 AS BASIC",
                 {"BASIC", "BASIC"},
                 kPluv,
                 "D|MAPPED-CC1|6100||Basic salary|Basic salary|2000.0000"},
        FormCase{"PluvBreakItemLinesStandApart",
                 "PLUV",
                 "('BASIC', '', 'CC2', '6100', 'T')",
                 "1000 AS BASIC",
                 {"BASIC", "BASIC"},
                 kPluv,
                 "D|CC2|6100||Basic salary|Basic salary|1000.0000|D|CC2|6100||Basic salary|Basic "
                 "salary|1000.0000"},
        FormCase{"PluvExchangeRate",
                 "PLUV",
                 "('BASIC', '', 'CC2', '6100', '')",
                 "1000.05 AS BASIC, 'USD' AS Fcurr_code",
                 {"BASIC"},
                 kPluv,
                 "D|CC2|6100||Basic salary|Basic salary|1350.0700",
                 "",
                 true},
        FormCase{"PluvMissingAccountIsLogged",
                 "PLUV",
                 "('BASIC', '', 'CC2', '9999', '')",
                 "1000 AS BASIC",
                 {"BASIC"},
                 kPluv,
                 "D|CC2|9999||Basic salary|Basic salary|1000.0000",
                 "Unable to locate GL# 9999"},
        // JIB: the side and posting key by the sign and the account type, a credit of the absolute amount;
        // the cost centre of the COSTCTR row with its CTRSETUP text and profit centre; the allocation's cost
        // centre in CHAR1.
        FormCase{
            "JibKeysBySignAndAccountType",
            "JIB",
            "('BASIC', '', 'U1', '6100', ''), ('NETT_WAGE', '', 'U1', '7000', ''), ('TPT', '', 'U1', '8000', "
            "'')",
            "1000 AS BASIC, -800 AS NETT_WAGE",
            {"BASIC", "NETT_WAGE", "TPT"},
            kKeyed,
            "D|MAPPED-CC1|6100|U1|PC1|40|Basic salary|1000.0000|"
            "C|MAPPED-CC1|7000|U1|PC1|31||800.0000|"
            "D|MAPPED-CC1|8000|U1|PC1|70|Transport|0.0000"},
        FormCase{"JibOtherKeys",
                 "JIB",
                 "('BASIC', '', 'U1', '6100', ''), ('NETT_WAGE', '', 'U1', '8000', '')",
                 "-5 AS BASIC, -800 AS NETT_WAGE",
                 {"BASIC", "NETT_WAGE"},
                 kKeyed,
                 "C|MAPPED-CC1|6100|U1|PC1|50|Basic salary|5.0000|C|MAPPED-CC1|8000|U1|PC1|75||800.0000"},
        FormCase{"JibVendorDebit",
                 "JIB",
                 "('BASIC', '', 'U1', '7000', '')",
                 "10 AS BASIC",
                 {"BASIC", "BASIC"},
                 kKeyed,
                 "D|MAPPED-CC1|7000|U1|PC1|25|Basic salary|20.0000"},
        FormCase{"JibBreakItemLinesStandApart",
                 "JIB",
                 "('BASIC', '', 'U1', '6100', 'T')",
                 "10 AS BASIC",
                 {"BASIC", "BASIC"},
                 kKeyed,
                 "D|MAPPED-CC1|6100|U1|PC1|40|Basic salary|10.0000|D|MAPPED-CC1|6100|U1|PC1|40|Basic "
                 "salary|10.0000"},
        // NUP: the allocation's cost centre, the department in CHAR1 for a profit-and-loss account, and the
        // month of the period before the line's description.
        FormCase{"NupProfitAndLossAndBalanceSheet",
                 "NUP",
                 "('BASIC', '', 'U1', '6100', ''), ('NETT_WAGE', '', 'U1', '2100', '')",
                 "1000 AS BASIC, -800 AS NETT_WAGE",
                 {"BASIC", "NETT_WAGE"},
                 kNup,
                 "D|U1|6100|D1||OCT'12 - Salaries|CC1|D1|1000.0000|C|U1|2100|||OCT'12 - "
                 "Salaries|CC1|D1|800.0000"}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(Allocation, ChoiceOfRow) {
  struct Case {
    const char* name;
    const char* company;
    const char* allow_ct;
    const char* gltype;
    const char* account;
  };
  // Rows by item (any cost centre) or, with ALLOW_CT, by employee (JIB and PLUV) and then by the
  // employee's cost centre CC1.
  const char* const rows = "('BASIC', 'E1', 'U1', '6100', ''), ('BASIC', 'CC1', 'U1', '7000', '')";
  for (const Case& c :
       {Case{"ByItem", "ACME", "NO", rows, "6100"}, Case{"ByCostCentre", "ACME", "YES", rows, "7000"},
        Case{"JibByEmployeeFirst", "JIB", "YES", rows, "6100"},
        Case{"PluvByEmployeeFirst", "PLUV", "YES", rows, "6100"},
        Case{"JibThenByCostCentre", "JIB", "YES", "('BASIC', 'CC1', 'U1', '7000', '')", "7000"},
        Case{"NoRowOfTheItem", "ACME", "NO", "('TPT', '', 'U1', '7000', '')", ""},
        Case{"NoRowOfTheCostCentre", "ACME", "YES", "('BASIC', 'CC2', 'U1', '7000', '')", ""}}) {
    Env e(c.company, c.gltype, "10 AS BASIC");
    e.w.env.state.AllowCt = c.allow_ct;
    EXPECT_EQ(e.Allocate("BASIC"), *c.account != '\0') << c.name;
    EXPECT_EQ(e.w.Rows("GLCODE"), c.account) << c.name;
  }
}

// The item's pay-item row gives the amount before any summary column; a row of 0 posts nothing.
TEST(Allocation, AmountOfThePayItemRow) {
  struct Case {
    const char* item;
    double amount;
    const char* lines;
  };
  for (const Case& c :
       {Case{"BASIC", 500, "6100|500.0000"}, Case{"TPT", 75, "6100|75.0000"}, Case{"TPT", 0, ""}}) {
    Env e("ACME", "('BASIC', '', 'CC2', '6100', ''), ('TPT', '', 'CC2', '6100', '')", "1000 AS BASIC");
    auto& items = e.w.data().wwQueryHTRXAW;
    items.SetSql("SELECT 'E1' AS EMP_NO, '" + std::string(c.item) + "' AS ALLW_DED_CODE, " +
                 std::to_string(c.amount) + " AS AMOUNT");
    items.SetIndexFields("EMP_NO;ALLW_DED_CODE");
    items.Open();
    EXPECT_TRUE(e.Allocate(c.item)) << c.item;
    EXPECT_EQ(e.w.Rows("GLCODE,AMOUNT"), c.lines) << c.item << " " << c.amount;
  }
}

// Layout QI needs the employee's EMPMISC row.
TEST(Allocation, QiWithoutEmpMiscEndsTheBuild) {
  Env e("QI", "('BASIC', '', 'CC2', '6100', '')", "10 AS BASIC", "DELETE FROM EMPMISC;");
  try {
    e.Allocate("BASIC");
    ADD_FAILURE() << "no error";
  } catch (const glengine::BuildError& error) {
    EXPECT_STREQ(error.what(), "Unable to locate EMPMISC. Employee#E1");
  }
  EXPECT_EQ(e.w.Rows("GLCODE"), "");
}

}  // namespace
