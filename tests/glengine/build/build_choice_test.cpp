// The build choice table and which runs write the CPF journal files.
#include "glengine/build/build_choice.h"

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"
#include "glengine/engine_test_util.h"

namespace {

using glengine::BuildChoiceInput;

// Checks two decisions: ChooseBuild, which turns company codes, report type and period item into
// the name of a build method, and WantsCpfJournalFiles, which reads the run state. Each table row
// is one input with its expected method and argument; the parameterised test feeds it in and
// compares the result. The vendor switch is passed as a function instead of a value, so a separate
// test can count how often it is asked.
struct ChoiceCase {
  const char* name;
  // Shared and dialog company are separate inputs, since the choice can depend on which one holds
  // the code: DAVRI1 as shared code with ACME in the dialog gives the leave journal at type 2, the
  // reverse gives BuildPayrollJournal.
  const char* shared_company;
  const char* dialog_company;
  int32_t report_type;
  // Decides for 615KLOMB, where 0 gives WritePayrollJournalFile and 3 gives BuildPayrollJournal.
  int32_t period_item;
  bool vendor_switch;
  const char* method;  // "" builds nothing
  const char* argument = "";
};

class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FirstMatchingRowWins) {
  const auto& c = GetParam();
  BuildChoiceInput in{c.shared_company, c.dialog_company, c.report_type, c.period_item,
                      [&c] { return c.vendor_switch; }};
  const auto choice = glengine::ChooseBuild(in);
  EXPECT_EQ(choice.Method, c.method);
  EXPECT_EQ(choice.Argument, c.argument);
  // Only the vendor claim build sets the order, which in this table is the JIB row with the switch
  // on. The std::string makes == compare text, not pointers.
  EXPECT_EQ(choice.SetsDrCrOrder, std::string(c.method) == "BuildVendorClaimJournal");
}

// googletest takes each row's name as part of the test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Choice,
    testing::Values(
        ChoiceCase{"DremosFirstItem", "DREMOS", "DREMOS", 0, 5, false, "BuildCasualStaffJournal"},
        ChoiceCase{"DremosSecondItem", "DREMOS", "DREMOS", 1, 5, false, "BuildCasualStaffJournal"},
        ChoiceCase{"DremosOtherItemBuildsNothing", "DREMOS", "DREMOS", 2, 5, false, ""},
        ChoiceCase{"Davri1Main", "DAVRI1", "DAVRI1", 0, 5, false, "BuildPayrollJournal"},
        ChoiceCase{"Davri2Bonus", "DAVRI2", "DAVRI2", 1, 5, false, "BuildAccruedBonusJournal",
                   "CATEGORY_CODE"},
        ChoiceCase{"Davri1Leave", "DAVRI1", "DAVRI1", 2, 5, false, "BuildAccruedLeaveJournal"},
        // The first rows read the shared data module's company.
        ChoiceCase{"DavriBySharedCompany", "DAVRI1", "ACME", 2, 5, false, "BuildAccruedLeaveJournal"},
        ChoiceCase{"DavriOnlyInDialogIsGeneral", "ACME", "DAVRI1", 2, 5, false, "BuildPayrollJournal"},
        ChoiceCase{"VobMain", "VOB", "VOB", 0, 5, false, "BuildPayrollJournal"},
        ChoiceCase{"VobPY50B", "VOB", "VOB", 1, 5, false, "BuildStatJournalPY50B"},
        ChoiceCase{"VobPY51A", "VOB", "VOB", 2, 5, false, "BuildStatJournalPY51A"},
        ChoiceCase{"VobPY51B", "VOB", "VOB", 3, 5, false, "BuildStatJournalPY51B"},
        ChoiceCase{"VobPY51BComputed", "VOB", "VOB", 4, 5, false, "BuildStatJournalPY51BComputed"},
        ChoiceCase{"VobPY52", "VOB", "VOB", 5, 5, false, "BuildStatJournalPY52"},
        ChoiceCase{"VobPY53", "VOB", "VOB", 6, 5, false, "BuildStatJournalPY53"},
        ChoiceCase{"VobOtherBuildsNothing", "VOB", "VOB", 7, 5, false, ""},
        ChoiceCase{"Valdru2AnyItem", "VALDRU2", "VALDRU2", 3, 5, false, "BuildVesselCostJournal"},
        ChoiceCase{"JibWithSwitch", "JIB", "JIB", 0, 5, true, "BuildVendorClaimJournal"},
        ChoiceCase{"JibWithoutSwitch", "JIB", "JIB", 0, 5, false, "BuildPayrollJournal"},
        ChoiceCase{"KlombFirstPayRun", "615KLOMB", "615KLOMB", 0, 0, false, "WritePayrollJournalFile"},
        ChoiceCase{"KlombOtherPayRun", "615KLOMB", "615KLOMB", 0, 3, false, "BuildPayrollJournal"},
        ChoiceCase{"Jov2", "JOV2", "JOV2", 0, 5, false, "BuildWbsClaimJournal"},
        ChoiceCase{"Bamilto", "BAMILTO", "BAMILTO", 0, 5, false, "BuildCurrencyClaimJournal"},
        ChoiceCase{"AnyOther", "ACME", "ACME", 3, 2, true, "BuildPayrollJournal"},
        ChoiceCase{"CodesAreCaseSensitive", "vob", "vob", 1, 5, false, "BuildPayrollJournal"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Choice, SwitchIsAskedOnlyForJib) {
  int asked = 0;
  BuildChoiceInput in{"ACME", "ACME", 0, 5, [&] { return ++asked, true; }};
  glengine::ChooseBuild(in);
  EXPECT_EQ(asked, 0);
  // Only the dialog code changes while the shared one stays ACME, so it is the dialog's JIB that
  // leads to the question, asked once.
  in.DialogCompanyCode = "JIB";
  glengine::ChooseBuild(in);
  EXPECT_EQ(asked, 1);
}

TEST(CpfJournalFiles, OnlyOnExportOf615KlombEndMonth) {
  glengine::TGLRunState s;
  s.GLID = "615KLOMB";
  s.PeriodItem = 3;
  s.RunButtonTag = glengine::kRunButtonExport;
  EXPECT_TRUE(glengine::WantsCpfJournalFiles(s));
  s.RunButtonTag = glengine::kRunButtonPreview;
  EXPECT_FALSE(glengine::WantsCpfJournalFiles(s));
  // Back to export, so that the period item alone accounts for the next false.
  s.RunButtonTag = glengine::kRunButtonExport;
  s.PeriodItem = 4;
  EXPECT_FALSE(glengine::WantsCpfJournalFiles(s));
}

}  // namespace
