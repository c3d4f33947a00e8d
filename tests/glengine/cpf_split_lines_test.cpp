// The employer CPF split lines: bonus and special runs' CPF by bonus item, by run and by header line,
// the overtime share, and the three line writers they post with.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "glengine/data_module.h"
#include "glengine/writer_test_env.h"
#include "platform/db/fixture.h"
#include "support/test_paths.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

Currency Units(int64_t n) { return Currency::FromUnits(n); }

std::string CpfFixture() {
  return db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glengine/employer_cpf.sql");
}

// Pay-run choices of the dialog.
constexpr int32_t kMidMonth = 0, kBonusRun = 1, kSpecialRun = 2, kEndMonth = 3, kAllPayRuns = 5;

// Employee E1 of category OFFICE on cost centre CC1 (CTRSETUP: MAPPED-CC1) with the CPF fixture, the
// summary columns given, the pay-run choice and the pay-item query of its runs open.
struct CpfEnv {
  CpfEnv(const std::string& company, const std::string& rows, const std::string& summary, int32_t period_item,
         Currency alloc_percent = Units(100))
      : w(company, CpfFixture() + rows, summary) {
    w.env.state.PeriodItem = period_item;
    auto& d = w.data();
    d.AllocPercent = alloc_percent;
    d.CurrentPayItem = "CPFEMPER";
    d.OpenPayItemQuery("D", "S");
  }
  glengine::TDataGL1& data() { return w.data(); }
  std::string Lines() { return w.Rows("COST_CENTRE,GLCODE,EMPCODE,GLLINE,AMOUNT"); }
  Currency Total() {
    const std::string total =
        enginetest::Column(w.connection(), "SELECT printf('%.4f', COALESCE(SUM(AMOUNT), 0)) AS V FROM GLCOST "
                                           "WHERE USERID = 'USERA'");
    return *Currency::Parse(total);
  }
  WriterEnv w;
};

std::string RunRows(int64_t bonus, int64_t special) {
  return "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, CPFEMPER) VALUES ('201210', 'B', 'E1', " +
         std::to_string(bonus) + "), ('201210', 'S', 'E1', " + std::to_string(special) + ");\n";
}

const char* const kBonusItems = R"(
INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, "TYPE") VALUES ('SKIPPED', '6900', '1'), ('BONUS', '6500', 'B'),
  ('COMM', '6600', 'S');
INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES
  ('E1', '201210', 'B', 'SKIPPED', 5000), ('E1', '201210', 'B', 'BONUS', 1000), ('E1', '201210', 'S', 'COMM', 500);
)";

TEST(PostBonusCPFLines, OtherPayRunChoicePostsTheWholeAmountOnOneLineKeyedBCPFThatNeverMerges) {
  CpfEnv e("ACME", RunRows(170, 30) + kBonusItems, "500 AS CPFEMPER", kMidMonth);
  e.data().PostBonusCPFLines("CC1", "6200", Units(300));
  e.data().PostBonusCPFLines("CC1", "6200", Units(200));
  EXPECT_EQ(e.w.Rows("COST_CENTRE,GLCODE,EMPCODE,CHAR1,CHAR2,GLLINE,GLDESC,AMOUNT"),
            "MAPPED-CC1|6200|||||Allowances kept apart|300.0000|MAPPED-CC1|6200|||||Allowances kept apart|200.0000");
  EXPECT_TRUE(e.w.env.messages.Texts().empty());  // no rate is looked up
}

struct BonusCase {
  const char* name;
  int32_t period_item;
  double alloc_percent;
  int64_t bonus_cpf, special_cpf, amount;
  const char* extra_rows;
  const char* expected;
};

class PostBonusCPFLinesTable : public testing::TestWithParam<BonusCase> {};

TEST_P(PostBonusCPFLinesTable, BonusItemsTakeTheirCpfOfTheSelectedRunsAndTheRestStaysOnTheItem) {
  const BonusCase& c = GetParam();
  CpfEnv e("ACME", RunRows(c.bonus_cpf, c.special_cpf) + kBonusItems + c.extra_rows, "1000 AS CPFEMPER",
           c.period_item, Currency::FromDouble(c.alloc_percent));
  e.data().PostBonusCPFLines("CC1", "6200", Units(c.amount));
  EXPECT_EQ(e.Lines(), c.expected);
  EXPECT_EQ(e.Total(), Units(c.amount));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostBonusCPFLinesTable,
    testing::Values(
        // T = 170 + 30; BONUS 1000 at 17 % takes 170, COMM 500 would take 85 but only 30 are left.
        BonusCase{"AllPayRunsWholeShare", kAllPayRuns, 100, 170, 30, 1000, "",
                  "MAPPED-CC1|6500|BONUS||170.0000|MAPPED-CC1|6600|COMM||30.0000|MAPPED-CC1|6200|||800.0000"},
        // 40 %: 172 -> 68 and 33 -> 13 each truncated, T = 81 (not Int(205 x 40 %) = 82); BONUS takes it all.
        BonusCase{"FortyPercentTruncatesEachRun", kAllPayRuns, 40, 172, 33, 400, "",
                  "MAPPED-CC1|6500|BONUS||81.0000|MAPPED-CC1|6200|||319.0000"},
        // The bonus run alone: its CPF only; the special run's is not in the amount either.
        BonusCase{"BonusRunAloneCountsOnlyTheBonusRun", kBonusRun, 100, 100, 30, 100, "",
                  "MAPPED-CC1|6500|BONUS||100.0000|MAPPED-CC1|6200|||0.0000"},
        // More than the items' CPF: the rest goes to the last item met, on its line.
        BonusCase{"RestToTheLastItemMet", kAllPayRuns, 100, 400, 0, 1000, "",
                  "MAPPED-CC1|6500|BONUS||170.0000|MAPPED-CC1|6600|COMM||230.0000|MAPPED-CC1|6200|||600.0000"},
        BonusCase{"RestToBONUSYWhenMet", kAllPayRuns, 100, 400, 0, 1000,
                  "INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE) VALUES ('BONUSY', '6700');"
                  "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
                  "VALUES ('E1', '201210', 'B', 'BONUSY', 0);",
                  "MAPPED-CC1|6500|BONUS||170.0000|MAPPED-CC1|6600|COMM||85.0000|MAPPED-CC1|6700|BONUSY||145.0000|"
                  "MAPPED-CC1|6200|||600.0000"},
        // No listed item has pay items: T on one line without account or item.
        BonusCase{"NoItemOfTheEmployee", kAllPayRuns, 100, 170, 30, 1000, "DELETE FROM P_DTRXAW;",
                  "MAPPED-CC1||||200.0000|MAPPED-CC1|6200|||800.0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PostBonusCPFLines, ByHeaderLayoutsSplitTheAmountByTheBonusRunsWholeCpf) {
  // CPFEMPER 1000 with a bonus run of 100, on cost centres of 60 % and 40 %: 60 + 40 of bonus CPF (the
  // run's share taken a second time would give 36 + 16).
  for (const char* layout : {"BEK", "VUNT"}) {
    std::string lines;
    for (const auto& [percent, amount] : {std::pair{60, 600}, std::pair{40, 400}}) {
      CpfEnv e("ACME", RunRows(100, 0) + kBonusItems, "1000 AS CPFEMPER", kAllPayRuns, Units(percent));
      e.w.env.state.GLID = layout;
      e.data().Char1Value = "IO-1";
      e.data().PostBonusCPFLines("CC1", "6200", Units(amount));
      lines += e.w.Rows("GLCODE,EMPCODE,CHAR1,GLLINE,AMOUNT") + ";";
    }
    EXPECT_EQ(lines, "6520|BONUS|||60.0000|6200||||540.0000;6520|BONUS|||40.0000|6200||||360.0000;") << layout;
  }
}

TEST(PostBonusCPFLines, GrantCategoryPostsTheBonusPartOnTheItemsAccount) {
  CpfEnv e("ACME", RunRows(100, 0) + kBonusItems, "1000 AS CPFEMPER", kAllPayRuns);
  e.w.env.state.GLID = "BEK";
  e.data().CategoryKey = "GRANT";
  e.data().PostBonusCPFLines("CC1", "6200", Units(1000));
  EXPECT_EQ(e.w.Rows("GLCODE,EMPCODE,AMOUNT"), "6200|BONUS|100.0000|6200||900.0000");
}

struct OvertimeCase {
  const char* name;
  const char* summary;
  const char* category;
  const char* expected;
  const char* log;
};

class SplitCPFByOvertimeTable : public testing::TestWithParam<OvertimeCase> {};

TEST_P(SplitCPFByOvertimeTable, OvertimeShareOnTheOvertimeHeaderLine) {
  const OvertimeCase& c = GetParam();
  CpfEnv e("ACME", "", c.summary, kEndMonth);
  e.data().CategoryKey = c.category;
  e.data().SplitCPFByOvertime("CC1", "6200", Units(340));
  EXPECT_EQ(e.w.Rows("GLCODE,AMOUNT"), c.expected);
  EXPECT_EQ(e.w.Log(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCPFByOvertimeTable,
    testing::Values(
        // Int(300 / 2000 x 340) = 51 exactly (50 in floating point).
        OvertimeCase{"ExactShare", "300 AS OTAMT, 2000 AS CPFWAGE", "OFFICE", "6200|289.0000|6530|51.0000", ""},
        OvertimeCase{"NoOvertime", "0 AS OTAMT, 2000 AS CPFWAGE", "OFFICE", "6200|340.0000", ""},
        OvertimeCase{"AllOvertime", "2000 AS OTAMT, 2000 AS CPFWAGE", "OFFICE", "6530|340.0000", ""},
        OvertimeCase{"NoOvertimeHeader", "300 AS OTAMT, 2000 AS CPFWAGE", "SHOP", "6200|289.0000||51.0000",
                     "CATEGORY SHOP AMOUNT 51"}),
    [](const auto& info) { return std::string(info.param.name); });

const char* const kRunItems = R"(
INSERT INTO GLCODE (GLCODE, "DESC", GLTYPE) VALUES ('6501', 'Loyalty CPF', 'P');
INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, "TYPE") VALUES ('BONUS', '6500', 'B'), ('COMM', '6600', 'S'),
  ('XMAS', '6500', 'B'), ('LOYAL', '6501', 'B');
INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES
  ('E1', '201210', 'B', 'BONUS', 1000), ('E1', '201210', 'B', 'XMAS', 500), ('E1', '201210', 'S', 'COMM', 300);
)";

TEST(PostRunCPFSplit, TheRunsWholeCpfAgainstTheEmployeesGivesEachShareItsPart) {
  // CPFEMPER 1000 with a bonus run of 100 and no special-run items, on shares of 60 % and 40 %: the
  // bonus lines take 60 and 40 (the share applied twice gave 36 and 16).
  std::string lines;
  for (const auto& [percent, amount] : {std::pair{60, 600}, std::pair{40, 400}}) {
    CpfEnv e("VUNT", RunRows(100, 0) + "INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, \"TYPE\") VALUES "
                                       "('BONUS', '6500', 'B');"
                                       "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
                                       "VALUES ('E1', '201210', 'B', 'BONUS', 1000);",
             "1000 AS CPFEMPER", kAllPayRuns, Units(percent));
    e.data().PostRunCPFSplit("B", "CC1", "6200", "BO", Units(amount));
    lines += e.w.Rows("GLCODE,GLLINE,GLDESC,AMOUNT") + ";";
  }
  EXPECT_EQ(lines,
            "6500|BX|CPF - BONUS|60.0000|6200||Allowances kept apart|540.0000;"
            "6500|BX|CPF - BONUS|40.0000|6200||Allowances kept apart|360.0000;");
}

struct RunCase {
  const char* name;
  int32_t period_item;
  const char* extra_rows;
  const char* expected;
  const char* log;
};

class PostRunCPFSplitTable : public testing::TestWithParam<RunCase> {};

TEST_P(PostRunCPFSplitTable, SelectedRunsOverTheirItemsAndTheRestOnTheItemsAccount) {
  const RunCase& c = GetParam();
  CpfEnv e("VUNT", RunRows(100, 50) + kRunItems + c.extra_rows, "1000 AS CPFEMPER", c.period_item);
  e.data().PostRunCPFSplit("B", "CC1", "6200", "BO", Units(1000));
  EXPECT_EQ(e.w.Rows("GLCODE,GLLINE,AMOUNT"), c.expected);
  EXPECT_EQ(e.Total(), Units(1000));
  EXPECT_EQ(e.w.Log(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostRunCPFSplitTable,
    testing::Values(
        // Type B: three rows, LOYAL without a pay item: 1000 and 500 of 1500 take Int(66.67) and
        // Int(33.33) of 100 and nobody the remainder 1.
        RunCase{"RowWithoutItemLeavesTheRemainder", kAllPayRuns, "",
                "6500|BX|99.0000|6600|CN|50.0000|6200||851.0000", ""},
        // All three found: the last takes 100 minus the first two.
        RunCase{"LastRowTakesTheRemainder", kAllPayRuns,
                "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
                "VALUES ('E1', '201210', 'B', 'LOYAL', 1);",
                "6500|BX|99.0000|6501|BX|1.0000|6600|CN|50.0000|6200||850.0000", ""},
        RunCase{"SpecialRunAlone", kSpecialRun, "", "6600|CN|50.0000|6200||950.0000", ""},
        RunCase{"MidMonthTakesNoRun", kMidMonth, "", "6200||1000.0000", ""},
        RunCase{"MissingAccountIsLogged", kSpecialRun, "UPDATE GLBONUCPFER SET GLCODE = '7777' WHERE TYPE = 'S';",
                "7777|CN|50.0000|6200||950.0000", "Unable to locate 7777"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
