// The employer CPF split lines: bonus and special runs' CPF by bonus item, by run and by header line,
// the overtime share, and the three line writers they post with.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"
#include "platform/db/fixture.h"
#include "support/test_paths.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// Whole units, used both for amounts and for percentages: Units(100) is an amount of 100.00 or a
// share of 100 %.
Currency Units(int64_t n) { return Currency::FromUnits(n); }

std::string CpfFixture() {
  return db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glengine/employer_cpf.sql");
}

// Pay-run choices of the dialog.
constexpr int32_t kMidMonth = 0, kBonusRun = 1, kSpecialRun = 2, kEndMonth = 3, kAllPayRuns = 5;

// Employee E1 of category OFFICE on cost centre CC1 (CTRSETUP: MAPPED-CC1) with the CPF fixture, the
// summary columns given, the pay-run choice and the pay-item query of its runs open.
struct CpfEnv {
  // The fixture and the extra rows are loaded before the run settings are made. The pay-run choice
  // is set before the pay-item query is opened, so a test that wants other runs must pass its
  // choice here and not change it afterwards.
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
  // Reads the journal total with all four decimals and parses it back to Currency, so tests
  // compare exact amounts. COALESCE turns the null sum of an empty journal into 0, which keeps the
  // text parseable before the result is dereferenced.
  Currency Total() {
    const std::string total =
        enginetest::Column(w.connection(),
                           "SELECT printf('%.4f', COALESCE(SUM(AMOUNT), 0)) AS V FROM GLCOST "
                           "WHERE USERID = 'USERA'");
    return *Currency::Parse(total);
  }
  WriterEnv w;
};

// One bonus run (B) and one special run (S) of E1, each with its employer CPF. The text ends with
// a complete statement, so callers can append further SQL directly.
std::string RunRows(int64_t bonus, int64_t special) {
  return "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, CPFEMPER) VALUES ('201210', 'B', 'E1', " +
         std::to_string(bonus) + "), ('201210', 'S', 'E1', " + std::to_string(special) + ");\n";
}

// SKIPPED stands first and has the largest pay item, so if it were not passed over it would take
// the CPF before BONUS and COMM get any. BONUS is paid in the bonus run and COMM in the special
// run.
const char* const kBonusItems = R"(
INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, "TYPE") VALUES ('SKIPPED', '6900', '1'), ('BONUS', '6500', 'B'),
  ('COMM', '6600', 'S');
INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES
  ('E1', '201210', 'B', 'SKIPPED', 5000), ('E1', '201210', 'B', 'BONUS', 1000), ('E1', '201210', 'S', 'COMM', 500);
)";

TEST(PostBonusCPFLines, OtherPayRunChoicePostsTheWholeAmountOnOneLineKeyedBCPFThatNeverMerges) {
  // The runs have CPF and the items are listed, so only the mid-month choice keeps the amount
  // whole. Both calls use the same cost centre and account, and 300 and 200 must still stay two
  // lines.
  CpfEnv e("ACME", RunRows(170, 30) + kBonusItems, "500 AS CPFEMPER", kMidMonth);
  e.data().PostBonusCPFLines("CC1", "6200", Units(300));
  e.data().PostBonusCPFLines("CC1", "6200", Units(200));
  EXPECT_EQ(e.w.Rows("COST_CENTRE,GLCODE,EMPCODE,CHAR1,CHAR2,GLLINE,GLDESC,AMOUNT"),
            "MAPPED-CC1|6200|||||Allowances kept apart|300.0000|MAPPED-CC1|6200|||||Allowances kept "
            "apart|200.0000");
  EXPECT_TRUE(e.w.env.messages.Texts().empty());  // no rate is looked up
}

// The expected text lists cost centre, account, bonus item, line code and amount for each line.
// The employee's CPFEMPER is 1000 in every case; the runs' CPF, the share and the posted amount
// vary.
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
  // Bonus CPF is moved out of the posted amount and not added to it, so the lines must sum to the
  // amount given, also where the items are capped or take a leftover.
  EXPECT_EQ(e.Total(), Units(c.amount));
}

// In the two leftover cases T is 400: BONUS takes 17 % of 1000 = 170 and COMM 17 % of 500 = 85,
// which leaves 145. It goes to COMM as the last item (85 + 145 = 230), or to BONUSY when that item
// is met, even with a pay amount of 0. When the items take the whole amount, the line on 6200 is
// still written with 0.0000.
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
        BonusCase{
            "RestToTheLastItemMet", kAllPayRuns, 100, 400, 0, 1000, "",
            "MAPPED-CC1|6500|BONUS||170.0000|MAPPED-CC1|6600|COMM||230.0000|MAPPED-CC1|6200|||600.0000"},
        BonusCase{
            "RestToBONUSYWhenMet", kAllPayRuns, 100, 400, 0, 1000,
            "INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE) VALUES ('BONUSY', '6700');"
            "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
            "VALUES ('E1', '201210', 'B', 'BONUSY', 0);",
            "MAPPED-CC1|6500|BONUS||170.0000|MAPPED-CC1|6600|COMM||85.0000|MAPPED-CC1|6700|BONUSY||145.0000|"
            "MAPPED-CC1|6200|||600.0000"},
        // No listed item has pay items: T on one line without account or item.
        // Table order, not code order: COMM is walked first and BONUS gets what is left.
        BonusCase{"TableOrder", kAllPayRuns, 100, 170, 30, 1000,
                  "DELETE FROM GLBONUCPFER; INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, \"TYPE\") VALUES "
                  "('COMM', '6600', 'S'), ('BONUS', '6500', 'B');",
                  "MAPPED-CC1|6600|COMM||85.0000|MAPPED-CC1|6500|BONUS||115.0000|MAPPED-CC1|6200|||800.0000"},
        BonusCase{"NoItemOfTheEmployee", kAllPayRuns, 100, 170, 30, 1000, "DELETE FROM P_DTRXAW;",
                  "MAPPED-CC1||||200.0000|MAPPED-CC1|6200|||800.0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PostBonusCPFLines, ByHeaderLayoutsSplitTheAmountByTheBonusRunsWholeCpf) {
  // CPFEMPER 1000 with a bonus run of 100, on cost centres of 60 % and 40 %: 60 + 40 of bonus CPF (the
  // run's share taken a second time would give 36 + 16).
  for (const char* layout : {"BEK", "VUNT"}) {
    std::string lines;
    // Each share has its own environment, so the lines of 60 % and 40 % cannot merge. The bonus
    // part is amount x run CPF / CPFEMPER: 600 x 100 / 1000 = 60 and 400 x 100 / 1000 = 40, which
    // together make the run's 100.
    for (const auto& [percent, amount] : {std::pair{60, 600}, std::pair{40, 400}}) {
      CpfEnv e("ACME", RunRows(100, 0) + kBonusItems, "1000 AS CPFEMPER", kAllPayRuns, Units(percent));
      e.w.env.state.GLID = layout;
      // Char1Value is filled on purpose: the expected CHAR1 is blank, so the test would catch it
      // being carried onto these lines. The bonus part goes to 6520 and not to 6500, the account
      // listed for BONUS.
      e.data().Char1Value = "IO-1";
      e.data().PostBonusCPFLines("CC1", "6200", Units(amount));
      lines += e.w.Rows("GLCODE,EMPCODE,CHAR1,GLLINE,AMOUNT") + ";";
    }
    EXPECT_EQ(lines, "6520|BONUS|||60.0000|6200||||540.0000;6520|BONUS|||40.0000|6200||||360.0000;")
        << layout;
  }
}

// The layout is the same as in the test above, but for category GRANT the bonus part of 1000 x 100
// / 1000 = 100 stays on 6200. The two lines share the account and are told apart by BONUS in
// EMPCODE.
TEST(PostBonusCPFLines, GrantCategoryPostsTheBonusPartOnTheItemsAccount) {
  CpfEnv e("ACME", RunRows(100, 0) + kBonusItems, "1000 AS CPFEMPER", kAllPayRuns);
  e.w.env.state.GLID = "BEK";
  e.data().CategoryKey = "GRANT";
  e.data().PostBonusCPFLines("CC1", "6200", Units(1000));
  EXPECT_EQ(e.w.Rows("GLCODE,EMPCODE,AMOUNT"), "6200|BONUS|100.0000|6200||900.0000");
}

// The summary columns supply overtime pay and CPF wage, whose ratio decides the split. The
// category decides whether an overtime header line is found for the account.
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

// With a share of 0 or of the whole wage just one line is written, without a zero line for the
// other part. Without an overtime header the 51 is posted on a blank account and logged, so the
// lines still add up to 340.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCPFByOvertimeTable,
    testing::Values(
        // Int(300 / 2000 x 340) = 51 exactly (50 in floating point).
        OvertimeCase{"ExactShare", "300 AS OTAMT, 2000 AS CPFWAGE", "OFFICE", "6200|289.0000|6530|51.0000",
                     ""},
        OvertimeCase{"NoOvertime", "0 AS OTAMT, 2000 AS CPFWAGE", "OFFICE", "6200|340.0000", ""},
        OvertimeCase{"AllOvertime", "2000 AS OTAMT, 2000 AS CPFWAGE", "OFFICE", "6530|340.0000", ""},
        OvertimeCase{"NoOvertimeHeader", "300 AS OTAMT, 2000 AS CPFWAGE", "SHOP", "6200|289.0000||51.0000",
                     "CATEGORY SHOP AMOUNT 51"}),
    [](const auto& info) { return std::string(info.param.name); });

// BONUS and XMAS share account 6500, so their parts merge into one line. LOYAL is listed without a
// pay item, which lets a case add one and change who is last. Account 6501 gets its own GLCODE row
// so that posting to it logs nothing.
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
  // A fresh environment for each share keeps the two results apart. The label passed in is BO, yet
  // the bonus line is expected with code BX, and the rest on 6200 with none.
  for (const auto& [percent, amount] : {std::pair{60, 600}, std::pair{40, 400}}) {
    CpfEnv e("VUNT",
             RunRows(100, 0) +
                 "INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, \"TYPE\") VALUES "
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

// The expected text lists account, line code and amount: BX marks the bonus run's lines, CN the
// special run's, and a blank code the rest.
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
  // The amount equals CPFEMPER and the share is 100 %, so each selected run is expected to give
  // exactly its own CPF, 100 and 50, before its items divide it.
  e.data().PostRunCPFSplit("B", "CC1", "6200", "BO", Units(1000));
  EXPECT_EQ(e.w.Rows("GLCODE,GLLINE,AMOUNT"), c.expected);
  EXPECT_EQ(e.Total(), Units(1000));
  EXPECT_EQ(e.w.Log(), c.log);
}

// The first case puts 66 + 33 = 99 on 6500 and leaves the 1 on 6200: 1000 - 99 - 50 = 851. With
// LOYAL paid 1, the items sum to 1501, the first two still truncate to 66 and 33, and LOYAL as
// last row gets 100 - 99 = 1. An account that is not in the table is posted to all the same, and
// logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostRunCPFSplitTable,
    testing::Values(
        // Type B: three rows, LOYAL without a pay item: 1000 and 500 of 1500 take
        // Int(66.67) and Int(33.33) of 100 and nobody the remainder 1.
        RunCase{"RowWithoutItemLeavesTheRemainder", kAllPayRuns, "",
                "6500|BX|99.0000|6600|CN|50.0000|6200||851.0000", ""},
        // All three found: the last takes 100 minus the first two.
        RunCase{"LastRowTakesTheRemainder", kAllPayRuns,
                "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
                "VALUES ('E1', '201210', 'B', 'LOYAL', 1);",
                "6500|BX|99.0000|6501|BX|1.0000|6600|CN|50.0000|6200||850.0000", ""},
        RunCase{"SpecialRunAlone", kSpecialRun, "", "6600|CN|50.0000|6200||950.0000", ""},
        RunCase{"MidMonthTakesNoRun", kMidMonth, "", "6200||1000.0000", ""},
        RunCase{"MissingAccountIsLogged", kSpecialRun,
                "UPDATE GLBONUCPFER SET GLCODE = '7777' WHERE TYPE = 'S';", "7777|CN|50.0000|6200||950.0000",
                "Unable to locate 7777|Employee# E1 pay item CPFEMPER amount 50.00 is posted "
                "on GL account 7777, which is not in the GL code table"}),
    [](const auto& info) { return std::string(info.param.name); });

// The label is the writer's fourth argument; the cases pass it blank, OLD and NEW and expect the
// same lines for ACME. The category decides whether the bonus header line is found.
struct HeaderCase {
  const char* name;
  const char* company;
  const char* label;
  int32_t period_item;
  const char* category;
  const char* expected;  // GLCODE|GLLINE|GLDESC|AMOUNT
  const char* log;
};

class PostBonusHeaderCPFTable : public testing::TestWithParam<HeaderCase> {};

TEST_P(PostBonusHeaderCPFTable, BonusAndSpecialRunsShareOnTheBonusLineTheRestOnTheItemsLine) {
  const HeaderCase& c = GetParam();
  // Bonus run 100 and special run 50 at 60 %: F = Int(150 x 60 %) = 90.
  CpfEnv e(c.company, RunRows(100, 50), "1000 AS CPFEMPER", c.period_item, Units(60));
  e.data().CategoryKey = c.category;
  e.data().PostBonusHeaderCPF("D1", "CC1", "6200", c.label, Units(600));
  EXPECT_EQ(e.w.Rows("GLCODE,GLLINE,GLDESC,AMOUNT"), c.expected);
  // Checked apart from the line texts, so a case whose bonus header is missing must still keep the
  // 90 in the journal and not drop it.
  EXPECT_EQ(e.Total(), Units(600));
  EXPECT_EQ(e.w.Log(), c.log);
}

// The line on 6200 gets 600 - 90 = 510. TOZ differs from ACME only in the bonus line's
// description. With the bonus run alone nothing is split off, although that run has a CPF of 100,
// and the whole 600 stays on 6200. Category SHOP has no bonus header: the 90 goes to a blank
// account and two messages are logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostBonusHeaderCPFTable,
    testing::Values(
        HeaderCase{"AllPayRuns", "ACME", "", kAllPayRuns, "OFFICE",
                   "6200|SAL|Salaries|510.0000|6510|BO|Employer'CPF for Bonus|90.0000", ""},
        HeaderCase{"OldLabel", "ACME", "OLD", kAllPayRuns, "OFFICE",
                   "6200|SAL|Salaries|510.0000|6510|BO|Employer'CPF for Bonus|90.0000", ""},
        HeaderCase{"Toz", "TOZ", "", kAllPayRuns, "OFFICE",
                   "6200|SAL|Salaries|510.0000|6510|BO|CPF EMPLOYER (BONUS)|90.0000", ""},
        HeaderCase{"BonusRunAloneHasNoBonusShare", "ACME", "", kBonusRun, "OFFICE",
                   "6200|SAL|Salaries|600.0000", ""},
        HeaderCase{"NewLabelGoesToTheGenericWriter", "ACME", "NEW", kAllPayRuns, "OFFICE",
                   "6200|SAL|Salaries|510.0000|6510|BO|Employer'CPF for Bonus|90.0000", ""},
        HeaderCase{
            "MissingBonusHeader", "ACME", "", kAllPayRuns, "SHOP",
            "6200|SAL|Salaries|510.0000||BO|Employer'CPF for Bonus|90.0000",
            "Unable to locate GL header Line : BO  Category :SHOP Employee# E1|Unable to locate GLcode :"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PostBonusHeaderCPF, SettlementCompaniesPostBothPartsThroughTheSettlementWriter) {
  // Same runs and share as in the table above, so the amounts must again be 510 and 90; only the
  // company, and with it the writer used, is different.
  CpfEnv e("KAF", RunRows(100, 50), "1000 AS CPFEMPER", kAllPayRuns, Units(60));
  e.data().PostBonusHeaderCPF("D1", "CC1", "6200", "", Units(600));
  EXPECT_EQ(e.w.Rows("GLCODE,GLLINE,AMOUNT"), "6200|SAL|510.0000|6510|BO|90.0000");
}

// Side, line, pay item, account and employee can each change the texts of the line, so each case
// sets all of them. The amount is always 25.
struct AnalysisCase {
  const char* name;
  const char* company;
  const char* side;
  const char* line;
  const char* pay_item;
  const char* gl_code;
  const char* emp_code;
  const char*
      expected;  // DEBIT_CREDIT|COST_CENTRE|GLCODE|CHAR1|CHAR2|GLLINE|GLDESC|DESCR|COST_CENTRE_DESC|AMOUNT
  const char* log;
};

class PostAnalysisLineTable : public testing::TestWithParam<AnalysisCase> {};

TEST_P(PostAnalysisLineTable, AnalysisTextsLineCodeAndDescriptionsBySideAndAccount) {
  const AnalysisCase& c = GetParam();
  CpfEnv e(c.company, "", "", kEndMonth);
  // These settings replace the ones made by the environment and must be in place before the
  // posting, since the writer is not passed the side, the pay item or the employee.
  e.w.OnLine(c.side, c.line);
  e.data().CurrentPayItem = c.pay_item;
  e.data().CurrentEmpCode = c.emp_code;
  e.data().PostAnalysisLine("CC1", c.gl_code, c.line, Units(25));
  EXPECT_EQ(
      e.w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,GLDESC,DESCR,COST_CENTRE_DESC,AMOUNT"),
      c.expected);
  EXPECT_EQ(e.w.Log(), c.log);
}

// On the debit line the analysis texts IO-77 and VEND-9 go to CHAR1 and CHAR2; VOSTEK and BEK
// leave both blank, and BEK also drops the line code. The credit line on 2100 has no cost centre
// and swaps the two descriptions, and its code becomes 50 unless the pay item is SDF. A missing
// account and a missing EMPMISC row are each logged, and the line is written without cost centre
// and analysis texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostAnalysisLineTable,
    testing::Values(AnalysisCase{"Debit", "ACME", "D", "SAL", "CPFEMPER", "6200", "E1",
                                 "D|MAPPED-CC1|6200|IO-77|VEND-9|SAL|Salaries|Head office||25.0000", ""},
                    AnalysisCase{
                        "BonusLine", "ACME", "D", "BO", "CPFEMPER", "6200", "E1",
                        "D|MAPPED-CC1|6200|IO-77|VEND-9|BO|Employer'CPF for Bonus|Head office||25.0000", ""},
                    AnalysisCase{"CreditOnBalanceSheet", "ACME", "C", "NET", "CPFEMPER", "2100", "E1",
                                 "C||2100|||50|Credit items|Net pay||25.0000", ""},
                    AnalysisCase{"CreditSdfKeepsItsLine", "ACME", "C", "NET", "SDF", "2100", "E1",
                                 "C||2100|||NET|Credit items|Net pay||25.0000", ""},
                    AnalysisCase{"Vostek", "VOSTEK", "D", "SAL", "CPFEMPER", "6200", "E1",
                                 "D|MAPPED-CC1|6200|||SAL|Salaries|Head office|Head office|25.0000", ""},
                    AnalysisCase{"Bek", "BEK", "D", "SAL", "CPFEMPER", "6200", "E1",
                                 "D|MAPPED-CC1|6200||||Salaries|Head office||25.0000", ""},
                    AnalysisCase{"MissingAccountAndEmpMisc", "ACME", "D", "SAL", "CPFEMPER", "6999", "E9",
                                 "D||6999|||SAL|Salaries|Head office||25.0000",
                                 "Unable to locate GLcode :6999|Unable to locate Employee# E9 in EMPMISC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PostAnalysisLine, MergesOnItsKeyUnlessControlledOrTrial) {
  for (const char* mode : {"plain", "control", "trial"}) {
    CpfEnv e("ACME", "", "", kEndMonth);
    e.w.env.state.TrialCheck = std::string(mode) == "trial";
    for (int i = 0; i < 2; ++i) {
      // Set before each of the two postings, so the second one starts from the same flag even if
      // the first call changes it.
      e.data().ControlFlag = std::string(mode) == "control" ? "Y" : "N";
      e.data().PostAnalysisLine("CC1", "6200", "SAL", Units(10));
    }
    // Two postings of 10 give one line of 20 only in the plain mode. The controlled and the trial
    // lines both stay apart, and only the trial lines carry the employee.
    const std::string expected = std::string(mode) == "plain"   ? "|20.0000"
                                 : std::string(mode) == "trial" ? "E1|10.0000|E1|10.0000"
                                                                : "|10.0000||10.0000";
    EXPECT_EQ(e.w.Rows("EMPCODE,AMOUNT"), expected) << mode;
    EXPECT_EQ(e.data().wwTableGLCOST.IndexFields(), "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE");
  }
}

TEST(CpfDebitLines, DescriptionsMergesAndTheIndexGivenBack) {
  CpfEnv e("ACME", "", "", kEndMonth);
  auto& d = e.data();
  // A key that differs from the writers' own, so the later checks show that each writer puts the
  // caller's index back. Code that walks GLCOST around these calls would otherwise continue in
  // another order.
  d.wwTableGLCOST.SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
  // An item's description comes from its allowance row, or is built from its code when there is
  // none (CPF - ZZZ). EMPCODE is part of the key, so the BONUS, ZZZ and blank lines on 6500 stay
  // separate.
  d.PostCPFDebitLine("CC1", "6500", "BONUS", "", "", "", Units(10));
  d.PostCPFDebitLine("CC1", "6500", "BONUS", "", "", "", Units(5));      // merges
  d.PostCPFDebitLine("CC1", "6500", "ZZZ", "", "", "", Units(1));        // no ALLOWNCE row
  d.PostCPFDebitLine("CC1", "6500", "", "", "", "", Units(2));           // the account's description
  d.PostCPFDebitLine("CC1", "7777", "", "", "", "", Units(3));           // no account: blank
  d.PostCPFDebitLine("CC1", "6500", "", "BOCPF", "A2", "A1", Units(4));  // a key never finds its line
  d.PostCPFDebitLine("CC1", "6500", "", "BOCPF", "A2", "A1", Units(4));
  EXPECT_EQ(d.wwTableGLCOST.IndexFields(), "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
  // The line code chooses the text: BX gives CPF - BONUS, CN gives CPF - COMMISSION, and a blank
  // code falls back to the account's own description. It is also part of the key, so the 6 + 1 = 7
  // on BX does not join the earlier lines on 6500. CC2 is posted as it stands, without a mapped
  // code.
  d.PostBonusCPFDebitLine("CC1", "6500", "BX", Units(6));
  d.PostBonusCPFDebitLine("CC1", "6500", "BX", Units(1));  // merges
  d.PostBonusCPFDebitLine("CC2", "6600", "CN", Units(7));
  d.PostBonusCPFDebitLine("CC1", "6600", "", Units(8));
  EXPECT_EQ(d.wwTableGLCOST.IndexFields(), "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
  EXPECT_EQ(e.w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,CHAR1,GLLINE,GLDESC,DESCR,AMOUNT"),
            "D|MAPPED-CC1|6500|BONUS|||CPF - Annual bonus||15.0000|"
            "D|MAPPED-CC1|6500|ZZZ|||CPF - ZZZ||1.0000|"
            "D|MAPPED-CC1|6500||||Bonus CPF||2.0000|"
            "D|MAPPED-CC1|7777||||||3.0000|"
            "D|MAPPED-CC1|6500||||Bonus CPF||4.0000|"
            "D|MAPPED-CC1|6500||||Bonus CPF||4.0000|"
            "D|MAPPED-CC1|6500|||BX|CPF - BONUS|CPF - BONUS|7.0000|"
            "D|CC2|6600|||CN|CPF - COMMISSION|CPF - COMMISSION|7.0000|"
            "D|MAPPED-CC1|6600||||Commission CPF|Commission CPF|8.0000");
}

// Every split routine posts lines that add up to the amount it was given, whatever the runs' CPF, the
// share, the pay items and the overtime.
TEST(CpfSplitLines, LinesOfEveryCallAddUpToItsAmount) {
  // The fixed seed makes a failure repeatable with the same standard library; the distribution's
  // results may differ between libraries. All values come from this one generator, so adding or
  // moving a draw changes the data of everything after it.
  std::mt19937 random(20261217);
  const auto draw = [&random](int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random);
  };
  const double percents[] = {100, 60, 40, 33.33, 12.5};
  for (int round = 0; round < 8; ++round) {
    // The employer CPF starts at 1, so the split never divides by zero, and it may be smaller than
    // the runs' CPF, which tests a bonus part larger than the whole. The posted amount may be
    // negative, down to -500.
    const int64_t bonus = draw(0, 3000), special = draw(0, 1500), employer = draw(1, 6000);
    const double percent = percents[draw(0, 4)];
    const int64_t amount = draw(-500, 6000);
    // Pay items may be drawn as 0. XMAS keeps its 500, so the bonus items always have a total, but
    // COMM is the only special-run item, so a draw of 0 leaves that run with nothing to divide by.
    const std::string rows = RunRows(bonus, special) + kRunItems +
                             "UPDATE P_DTRXAW SET AMOUNT = " + std::to_string(draw(0, 9000)) +
                             " WHERE ALLW_DED_CODE = 'BONUS';"
                             "UPDATE P_DTRXAW SET AMOUNT = " +
                             std::to_string(draw(0, 900)) + " WHERE ALLW_DED_CODE = 'COMM';";
    // Overtime is at most 2000 and the CPF wage at least 2000, so the overtime share stays between
    // 0 and 1, with both ends possible.
    const std::string summary = std::to_string(employer) + " AS CPFEMPER, " + std::to_string(draw(0, 2000)) +
                                " AS OTAMT, " + std::to_string(draw(2000, 5000)) + " AS CPFWAGE";
    const std::string layouts[] = {"ACME", "BEK"};
    // Each writer gets a fresh environment with the same data, because the total is summed over
    // the whole journal and would otherwise include the lines of the writer before it.
    for (int writer = 0; writer < 5; ++writer) {
      CpfEnv e("ACME", rows, summary, kAllPayRuns, Currency::FromDouble(percent));
      auto& d = e.data();
      switch (writer) {
        // Writers 0 and 1 are the same routine under two layouts, which take different paths to
        // split the bonus part; the number doubles as the index into the layouts.
        case 0:
        case 1:
          e.w.env.state.GLID = layouts[writer];
          d.PostBonusCPFLines("CC1", "6200", Units(amount));
          break;
        case 2:
          d.PostRunCPFSplit("B", "CC1", "6200", "BO", Units(amount));
          break;
        case 3:
          d.SplitCPFByOvertime("CC1", "6200", Units(amount));
          break;
        default:
          d.PostBonusHeaderCPF("D1", "CC1", "6200", "", Units(amount));
      }
      // The message gives the writer, the round and most of the drawn values, because the loop has
      // no case names from which a failure could be traced.
      EXPECT_EQ(e.Total(), Units(amount)) << "writer " << writer << " round " << round << " " << summary
                                          << " " << percent << " " << bonus << "/" << special;
    }
  }
}

}  // namespace
