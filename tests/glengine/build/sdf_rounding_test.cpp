// SDF rounding after the employee loop: which journal line gives up the cents of the period's SDF.
#include <string>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"

namespace {

using glengine::TDataGL1;

// SDF is mapped on the debit line SDF and the credit line SDFP, for category A on accounts 6900 and 2220
// and for category B on 6210 and 2100. The user's lines come in an order of their own: on each account
// the CC2 line was written before the CC1 line. Another user's SDF line stays as it is.
const char* const kSdfMapping =
    "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('D', 'SDF', 'SDF'), ('C', 'SDFP', "
    "'SDF');\n"
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('B', 'D', '6210', 'SDF'), "
    "('A', 'D', '6900', 'SDF'), ('B', 'C', '2100', 'SDFP'), ('A', 'C', '2220', 'SDFP');\n";
const char* const kSdfLines =
    "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, GLLINE, AMOUNT) VALUES "
    "('USERB', 'D', 'CC0', '6900', 'SDF', 5), "
    "('USERA', 'D', 'CC2', '6900', 'SDF', 50), ('USERA', 'D', 'CC1', '6900', 'SDF', 73.45), "
    "('USERA', 'D', 'CC1', '6210', 'SDF', 10), ('USERA', 'C', '', '2100', 'SDFP', 10), "
    "('USERA', 'C', 'CC2', '2220', 'SDF', 60), ('USERA', 'C', 'CC1', '2220', 'SDF', 63.45);\n";

struct SdfCase {
  const char* name;
  bool round_sdf_lines;  // RoundSDFLines (GLLINE "SDF"), else PostSDFItems (the SDF mapping)
  const char* lines;     // the lines of every user in the order they were written
};

class SdfRounding : public ::testing::TestWithParam<SdfCase> {};

// SDF of 123.45 for the period: 0.45 comes off one debit and one credit line, the first in the order
// the run walks its journal (side, cost centre, account), on the first category's account.
TEST_P(SdfRounding, TakesTheCentsOffTheFirstLineOfEachSide) {
  const SdfCase& c = GetParam();
  auto db = enginetest::PayrollDb({"company"}, kSdfMapping);
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  TDataGL1& d = env.MakeDataModule();
  db->connection().ExecScript(kSdfLines);
  d.SdfTotal = sys::Currency::FromRaw(1234500);
  if (c.round_sdf_lines) {
    d.RoundSDFLines();
  } else {
    d.PostSDFItems();
  }
  EXPECT_EQ(
      enginetest::Column(db->connection(),
                         "SELECT USERID || ' ' || DEBIT_CREDIT || ' ' || COST_CENTRE || ' ' || GLCODE || "
                         "' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST ORDER BY rowid"),
      c.lines);
  EXPECT_TRUE(env.messages.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdfRounding,
    ::testing::Values(SdfCase{"ByTheSdfMapping", false,
                              "USERB D CC0 6900 5.00|USERA D CC2 6900 50.00|USERA D CC1 6900 73.00|"
                              "USERA D CC1 6210 10.00|USERA C  2100 10.00|USERA C CC2 2220 60.00|"
                              "USERA C CC1 2220 63.00"},
                      SdfCase{"ByTheSdfLine", true,
                              "USERB D CC0 6900 5.00|USERA D CC2 6900 50.00|USERA D CC1 6900 73.45|"
                              "USERA D CC1 6210 9.55|USERA C  2100 10.00|USERA C CC2 2220 60.00|"
                              "USERA C CC1 2220 63.00"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
