// The additional-wage CPF of client PUVANE: the employer CPF of listed bonus and allowance items under
// the ordinary-wage ceiling and the additional wages paid, each on its item's account.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"
#include "platform/db/fixture.h"
#include "support/test_paths.h"

namespace {

using sys::Currency;

struct Item {
  const char* code;
  const char* fund_class;  // IS_FUND
  int64_t amount;
};

struct AwCase {
  const char* name;
  std::vector<Item> items;
  std::vector<const char*> listed;  // GLBONUCPFER rows, in table order
  int64_t basic, total_cpf, additional_wages, line_amount;
  const char* expected_lines;  // GLLINE|AMOUNT of the item lines
  int64_t expected_total;
};

class PostAdditionalWageCPF : public testing::TestWithParam<AwCase> {};

TEST_P(PostAdditionalWageCPF, CpfOfListedItemsUnderTheCeilings) {
  const AwCase& c = GetParam();
  std::string rows = db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glengine/employer_cpf.sql");
  for (const Item& item : c.items) {
    rows += std::string("INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\", IS_FUND) VALUES ('") +
            item.code + "', '2012', 'Item " + item.code + "', '" + item.fund_class + "');";
    rows +=
        std::string(
            "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('E1', '201210', "
            "'E', '") +
        item.code + "', " + std::to_string(item.amount) + ");";
  }
  for (const char* code : c.listed) {
    rows += std::string("INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, \"TYPE\") VALUES ('") + code +
            "', '6500', '1');";
  }
  // Additional wages paid, in two pay runs of the period, and another period's that does not count.
  rows += "INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, ACTUAL_AW_PAID) VALUES ('E1', '201210', 'E', " +
          std::to_string(c.additional_wages - 1) +
          "), ('E1', '201210', 'B', 1), ('E1', '201209', 'E', 9999);";
  enginetest::WriterEnv w("PUVANE", rows,
                          std::to_string(c.total_cpf) + " AS TOTAL_CPF, " + std::to_string(c.basic) +
                              " AS BASIC, 0 AS TOTAL_NPL, 0 AS OTAMT, 0 AS SHIFTAMT, 0 AS RESTAMT");
  auto& d = w.data();
  d.LineAmount = Currency::FromUnits(c.line_amount);
  EXPECT_EQ(d.PostAdditionalWageCPF(), Currency::FromUnits(c.expected_total));
  EXPECT_EQ(w.Rows("GLLINE,AMOUNT"), c.expected_lines);
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE", "GLCOST").find("C|"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostAdditionalWageCPF,
    testing::Values(
        AwCase{"NoTotalCpf", {{"OA", "O", 500}}, {"OA"}, 4800, 0, 0, 1000, "", 0},
        // 4800 + 500: the 200 under the ceiling at 17 % give Int(34.00).
        AwCase{"UnderTheCeiling", {{"OA", "O", 500}}, {"OA"}, 4800, 1, 0, 1000, "OA|34.0000", 34},
        AwCase{"CeilingReached", {{"OA", "O", 500}}, {"OA"}, 5000, 1, 0, 1000, "", 0},
        AwCase{"CappedByTheEmployersCpf", {{"OA", "O", 2000}}, {"OA"}, 1000, 1, 0, 300, "OA|300.0000", 300},
        // AW 3000: the first item counts 2000 (340), the second the 1000 left (170).
        AwCase{"AdditionalWagesPaid",
               {{"AA1", "A", 2000}, {"AA2", "A", 2000}},
               {"AA1", "AA2"},
               1000,
               1,
               3000,
               1000,
               "AA1|340.0000|AA2|170.0000",
               510},
        // Flexi 800 + 200 - 100 = 900 at 17 %: Int(153.00); SC/IA adds nothing.
        AwCase{"FlexibleServiceCharge",
               {{"FLEXI SC", "O", 800}, {"SC/IA", "O", 200}, {"VARAMT", "", 100}},
               {"FLEXI SC", "SC/IA"},
               1000,
               1,
               0,
               1000,
               "FLEXI SC|153.0000|SC/IA|0.0000",
               153},
        AwCase{"CpfAdjustmentAloneIsReturnedAsItsAbsoluteValue",
               {{"VARCPFER", "", -20}},
               {},
               1000,
               1,
               0,
               1000,
               "",
               20},
        AwCase{"CpfAdjustmentLowersTheTotal",
               {{"OA", "O", 500}, {"VARCPFER", "", -20}},
               {"OA"},
               4800,
               1,
               0,
               1000,
               "OA|34.0000",
               14},
        // In code order AAA takes what is under the ceiling (500 of 600: 85), then nothing is left for ZZZ,
        // although ZZZ is listed first.
        AwCase{"CodeOrderUsesTheCeilingUp",
               {{"ZZZ", "O", 600}, {"AAA", "O", 600}},
               {"ZZZ", "AAA"},
               4500,
               1,
               0,
               1000,
               "AAA|85.0000",
               85},
        // An unlisted ordinary item counts towards the ceiling: 4500 + 400, then 100 of OA (17).
        AwCase{"UnlistedItemCountsAsOrdinaryWage",
               {{"OA", "O", 500}, {"UNL", "O", 400}},
               {"OA"},
               4500,
               1,
               0,
               1000,
               "OA|17.0000",
               17},
        // Unlisted additional item: neither ordinary wage nor posted.
        AwCase{"UnlistedAdditionalItemIgnored",
               {{"OA", "O", 500}, {"UNA", "A", 900}},
               {"OA"},
               4800,
               1,
               0,
               1000,
               "OA|34.0000",
               34}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
