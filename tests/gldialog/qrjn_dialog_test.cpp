// The General Ledger Dialog: its controls, the per-client changes at creation and show, the run state
// it fills from GLPARA, the GL data module it holds, and its Setup button.
#include "gldialog/qrjn_dialog.h"

#include <cstdlib>
#include <fstream>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "gldialog/qrjn_test_env.h"
#include "gldialog/reference.h"
#include "gldialog/viewer.h"
#include "glengine/core/errors.h"
#include "support/tab_chain.h"

namespace {

using gldialog::MappedItem;
using qrjntest::Column;
using Items = std::vector<MappedItem>;
using Strings = std::vector<std::string>;

// Pairs of shown text and stored value. The dialog starts with this list, and a client whose show
// does not replace it, such as VORT, keeps it.
const Items kDesignReportTypes = {{"Detail Items (individually)", "0"},
                                  {"Consolidated Items by Department", "1"}};

// Runs the dialog against a fresh database for each test. Creation and FormShow are separate steps
// that read different settings, so some tests call MakeDialog alone and others go through Shown.
class DialogTest : public ::testing::Test {
 protected:
  // Derived fixtures pass further INSERT statements, which are in the database before the
  // environment and any dialog are made.
  explicit DialogTest(std::string_view rows = {}) : db_(qrjntest::DialogDb(rows)), env_(*db_) {}

  // The order matters: creation reads the company code from the data module, and FormShow loads
  // the journal template through the drive map, so each is set before the step that uses it. An
  // empty map leaves the dialog's own drives in place.
  std::unique_ptr<TQRJNDia> Shown(const std::string& company, const sys::DriveMap& drives = {}) {
    env_.data_module->CompanyCode = company;
    auto dialog = env_.MakeDialog();
    if (!drives.empty()) dialog->Drives = drives;
    dialog->FormShow();
    return dialog;
  }
  // Reads GLPARA directly, so it shows what was stored and not what the dialog holds in memory.
  std::string Param(const std::string& company, const std::string& key) {
    return Column(env_.connection(),
                  "SELECT PARAMETER AS V FROM GLPARA WHERE CODE='" + company + "' AND \"KEY\"='" + key + "'");
  }

  // env_ is constructed from *db_ and so has to follow it.
  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
};

TEST_F(DialogTest, OpensWithTheDesignControls) {
  // Creation only, without FormShow: these are the settings before a client's changes at show.
  auto d = env_.MakeDialog();
  EXPECT_EQ(d->windowTitle(), "General Ledger Dialog  Version 9.19");
  EXPECT_EQ(d->size(), QSize(622, 440));
  EXPECT_EQ(d->Panel1->height(), 41);
  EXPECT_EQ(d->RadioGroup1->title(), "Select Period");
  EXPECT_EQ(d->RadioGroup1->Items(),
            (Strings{"Mid Month", "bonus Run", "Special Run", "End month", "Mid+End Month", "All Pay Run"}));
  EXPECT_EQ(d->RadioGroup1->ItemIndex(), 5);
  EXPECT_EQ(d->lblOrderBy->text(), "Order by");
  EXPECT_EQ(d->wwDBComboBox1->Items(), gldialog::DefaultOrderItems());
  EXPECT_EQ(d->wwDBComboBox1->Value(), "COST_CENTRE,GLCODE");
  EXPECT_EQ(d->lbl1->text(), "Report Type");
  EXPECT_EQ(d->wwDBComboBox2->Items(), kDesignReportTypes);
  EXPECT_EQ(d->wwDBComboBox2->ItemIndex(), 0);
  EXPECT_EQ(d->lblCategory->text(), "Category");
  // isHidden tells whether a control was hidden on purpose; isVisible would be false for all of
  // them while the window itself is not shown.
  EXPECT_TRUE(d->lblCategory->isHidden());
  EXPECT_TRUE(d->cboCategory->isHidden());
  EXPECT_EQ(d->ExcludeEmp->Items(),
            (Items{{"NA", "0"}, {"Exclude Employee No", "1"}, {"Summary Report", "2"}}));
  EXPECT_EQ(d->ExcludeEmp->ItemIndex(), 0);
  EXPECT_EQ(d->CheckBoxTrial->text(), "Check trail balance ?");
  EXPECT_EQ(d->CheckBoxSubtotal->text(), "Print Subtotal for each Cost Centre?");
  EXPECT_EQ(d->CheckBoxAccrual->text(), "Generate Accrual GL Entries");
  EXPECT_EQ(d->chkCheckPrintingRpt->text(), "Print Checking Report ?");
  EXPECT_TRUE(d->CheckBoxAccrual->isHidden());
  EXPECT_TRUE(d->chkCheckPrintingRpt->isHidden());
  // The hidden field is the state expected after creation; the client tests below show which
  // buttons appear at show.
  struct Button {
    QPushButton* button;
    const char* caption;
    bool hidden;
  };
  for (const Button& b :
       {Button{d->BitBtn2, "&Preview", false}, Button{d->BitBtn3, "&Export", false},
        Button{d->BitBtn1, "&Close", false}, Button{d->BitBtn4, "&Setup", false},
        Button{d->BitBtnAccrual, "&Accrual Entry", true}, Button{d->btnManualPay, "&Manual Pay Item", true},
        Button{d->btnEXCELMAP, "&Excel Map", true}, Button{d->Button1, "Designer", true}}) {
    EXPECT_EQ(b.button->text().toStdString(), b.caption);
    EXPECT_EQ(b.button->isHidden(), b.hidden) << b.caption;
  }
}

TEST_F(DialogTest, CreationTakesTheSharedCompanyCodeOrMir) {
  EXPECT_EQ(env_.MakeDialog()->CompanyCode, "ACME");
  // An empty shared code makes the dialog fall back to MIR.
  env_.data_module->CompanyCode.clear();
  EXPECT_EQ(env_.MakeDialog()->CompanyCode, "MIR");
}

TEST_F(DialogTest, CreationMakesTheViewerAndReferenceWindowsAndTheSingleInstance) {
  {
    // The block destroys the dialog, so that the check after it can see the global pointer
    // cleared.
    auto d = env_.MakeDialog();
    EXPECT_EQ(QRJNDia, d.get());
    ASSERT_NE(d->FormRef, nullptr);
    ASSERT_NE(d->FormViewer, nullptr);
    EXPECT_EQ(d->FormViewer->ReportKind, "BANKDISK");
    EXPECT_TRUE(d->FormViewer->Lines().empty());
    // The engine's table pointers aim at the dialog's own tables, so a range or position set
    // through one is seen through the other.
    EXPECT_EQ(d->ParamTable, &d->wwTableBatch);
    EXPECT_EQ(d->CostCentreTable, &d->wwTableCst);
    EXPECT_EQ(d->CodeTable, &d->AdsTableCode);
  }
  EXPECT_EQ(QRJNDia, nullptr);
}

// Work rows of several users. USER1 is the user of the run; the USER2 and "@" rows are there to
// show that others are left alone, and the line with amount 0 tests the filter of the journal
// query.
class DialogWorkRowsTest : public DialogTest {
 protected:
  DialogWorkRowsTest()
      : DialogTest(
            "INSERT INTO P_HIST3 (USERID, DEPT_CODE) VALUES ('USER1', 'D1'), ('USER2', 'D2'), ('@', 'D3');"
            "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, AMOUNT) VALUES "
            "('USER1', 'D', 'B', '100', 5), ('USER1', 'C', 'A', '200', 5), ('USER1', 'D', 'A', '300', 0), "
            "('USER2', 'D', 'A', '900', 7);") {}

  // Goes back to the first row before reading, so it can be called repeatedly; the query must be
  // open.
  std::string JournalRows(TQRJNDia& d) {
    std::string out;
    for (d.wwTableGL.First(); !d.wwTableGL.Eof(); d.wwTableGL.Next()) {
      if (!out.empty()) out += "|";
      out += d.wwTableGL.FieldByName("GLCODE").AsString();
    }
    return out;
  }
};

// The work matrix of the user's last run stays until a run of this dialog replaces it.
TEST_F(DialogWorkRowsTest, OnlyTheRunUsersWorkMatrixRowsAreEmptiedAndOnlyByARun) {
  auto d = Shown("ACME");
  // Showing the dialog has removed nothing yet: USER1's row is still there.
  EXPECT_EQ(Column(env_.connection(), "SELECT USERID AS V FROM P_HIST3 ORDER BY USERID"), "@|USER1|USER2");
  ASSERT_NE(d->DataGL1, nullptr);
  // Empties the work rows without building new ones, so the deletion can be seen on its own. The
  // "@" row stays along with USER2's.
  d->DataGL1->EmptyWorkTablesWithoutBuild();
  EXPECT_EQ(Column(env_.connection(), "SELECT USERID AS V FROM P_HIST3 ORDER BY USERID"), "@|USER2");
}

TEST_F(DialogWorkRowsTest, JournalQueryReadsTheRunUsersLinesWithAnAmountInTheChosenOrder) {
  auto d = env_.MakeDialog();
  ASSERT_TRUE(d->wwTableGL.Active());
  EXPECT_EQ(JournalRows(*d), "200|100");  // COST_CENTRE,GLCODE
  d->wwDBComboBox1->SetItemIndex(1);
  // Only rewrites the query from the current choices; the rows change once it is opened again.
  d->SetJournalQuery();
  d->wwTableGL.Open();
  EXPECT_EQ(JournalRows(*d), "100|200");  // GLCODE,COST_CENTRE
  d->wwTableGLFiltered = false;
  d->SetJournalQuery();
  d->wwTableGL.Open();
  EXPECT_EQ(JournalRows(*d), "100|200|300");
}

TEST_F(DialogWorkRowsTest, JournalQueryOfBoltarAndTolmar) {
  env_.data_module->CompanyCode = "BOLTAR";
  auto boltar = env_.MakeDialog();
  EXPECT_EQ(boltar->wwTableGL.Sql(),
            "SELECT * FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0 ORDER BY "
            "DEBIT_CREDIT,GLLINE,GLDESC,DESCR,CHAR1");
  EXPECT_EQ(JournalRows(*boltar), "200|100");
  // The code is read at creation, so changing it here affects the second dialog and not the one
  // already made.
  env_.data_module->CompanyCode = "TOLMAR";
  auto tolmar = env_.MakeDialog();
  EXPECT_EQ(tolmar->wwTableGL.Sql(), "SELECT * FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0");
  EXPECT_EQ(JournalRows(*tolmar), "100|200");  // table order
}

TEST_F(DialogTest, OrderListsOfVobAndGreno) {
  env_.data_module->CompanyCode = "VOB";
  // The order list is replaced at creation; FormShow is not called in this test.
  auto vob = env_.MakeDialog();
  EXPECT_EQ(vob->wwDBComboBox1->Items(),
            (Items{{"Dr/Cr,Cost Center#", "CHAR1,DEBIT_CREDIT,COST_CENTRE,GLCODE"},
                   {"Dr/Cr+GL#+Cost Center", "CHAR1,DEBIT_CREDIT,GLCODE,COST_CENTRE"},
                   {"Dr/Cr+Line", "CHAR1,DEBIT_CREDIT,GLLINE,COST_CENTRE"}}));
  EXPECT_EQ(vob->wwDBComboBox1->ItemIndex(), 0);
  env_.data_module->CompanyCode = "GRENO";
  auto greno = env_.MakeDialog();
  // GRENO has a single order, so there is nothing to choose between.
  EXPECT_EQ(greno->wwDBComboBox1->Items(), (Items{{"LINE+JDTNUM", "CST_DESC,LINE,JDTNUM"}}));
}

// Layout rows under company codes and under the layout id ACMEGL, so a lookup by the wrong one of
// the two gives a different result. The CODE rows are stored out of alphabetical order and include
// one of another category.
class DialogLayoutRowsTest : public DialogTest {
 protected:
  DialogLayoutRowsTest()
      : DialogTest(
            "INSERT INTO OUTGL_D (CODE, FIELDTYPE) VALUES ('ACME', 'H10'), ('ACME', 'T10'), ('BARE', 'B10'),"
            "('ACMEGL', 'D01'), ('ACMEGL', 'D02'), ('ACMEGL', 'H10'), ('ACME', 'D01');"
            "INSERT INTO CODE (CATEGORY, CODE) VALUES ('CAT', 'SEA'), ('CAT', 'LAND'), ('DEP', 'X');") {}
};

TEST_F(DialogLayoutRowsTest, LayoutFlagsComeFromTheCompanysLayoutRows) {
  struct Case {
    const char* company;
    bool header, body, trailer;
  };
  // ACME has H10 and T10, which give header and trailer but no body; its D01 row sets none of the
  // three flags. BARE has B10 alone and so only a body.
  for (const Case& c : {Case{"ACME", true, false, true}, Case{"BARE", false, true, false}}) {
    env_.data_module->CompanyCode = c.company;
    auto d = env_.MakeDialog();
    EXPECT_EQ(d->HasHeaderLayout, c.header) << c.company;
    EXPECT_EQ(d->HasBodyLayout, c.body) << c.company;
    EXPECT_EQ(d->HasTrailerLayout, c.trailer) << c.company;
    // The flags are read at creation, and the table is not left open afterwards; the show opens it
    // for the detail rows.
    EXPECT_FALSE(d->TableOutDiskDTL.Active());
  }
}

TEST_F(DialogLayoutRowsTest, ShowRestrictsTheLayoutTableToTheDetailRowsOfTheLayoutId) {
  auto d = Shown("ACME");
  Strings rows;
  for (d->TableOutDiskDTL.First(); !d->TableOutDiskDTL.Eof(); d->TableOutDiskDTL.Next()) {
    rows.push_back(d->TableOutDiskDTL.FieldByName("CODE").AsString() + "/" +
                   d->TableOutDiskDTL.FieldByName("FIELDTYPE").AsString());
  }
  // ACMEGL is the layout id of ACME. Its H10 row is no detail row, and the D01 row stored under
  // ACME itself belongs to a different code, so neither is listed.
  EXPECT_EQ(rows, (Strings{"ACMEGL/D01", "ACMEGL/D02"}));
}

TEST_F(DialogLayoutRowsTest, Valdru2ChoosesACategoryFromTheCodeTable) {
  env_.data_module->CompanyCode = "VALDRU2";
  auto d = env_.MakeDialog();
  EXPECT_FALSE(d->cboCategory->isHidden());
  EXPECT_FALSE(d->lblCategory->isHidden());
  // Sorted by code, although SEA was inserted first; X is missing because its category is DEP and
  // not CAT.
  EXPECT_EQ(d->cboCategory->Items(), (Items{{"LAND", "LAND"}, {"SEA", "SEA"}}));
  EXPECT_EQ(d->cboCategory->ItemIndex(), 0);
}

TEST_F(DialogTest, Valdru2WithoutCategoryCodesShowsAnEmptyList) {
  env_.data_module->CompanyCode = "VALDRU2";
  auto d = env_.MakeDialog();
  EXPECT_FALSE(d->cboCategory->isHidden());
  EXPECT_EQ(d->cboCategory->count(), 0);
  // With nothing to choose the index is -1, so code that reads the choice must expect no selected
  // item.
  EXPECT_EQ(d->cboCategory->ItemIndex(), -1);
}

// What each client sees once the dialog is shown.
struct ClientCase {
  const char* company;
  std::optional<Items> report_types;  // nullopt: the report type and its label are hidden
  Strings shown;                      // further controls shown (besides those every client has)
};

// Joins the dialog fixture with one ClientCase per run, so each client is tested on its own fresh
// database.
class DialogClientTest : public DialogTest, public ::testing::WithParamInterface<ClientCase> {};

// Compares what FormShow leaves visible and which report types it offers with the expectations
// listed for the client.
TEST_P(DialogClientTest, ShowsTheClientsControlsAndItems) {
  const ClientCase& c = GetParam();
  auto d = Shown(c.company);
  if (c.report_types) {
    EXPECT_FALSE(d->wwDBComboBox2->isHidden());
    EXPECT_FALSE(d->lbl1->isHidden());
    EXPECT_EQ(d->wwDBComboBox2->Items(), *c.report_types);
    EXPECT_EQ(d->wwDBComboBox2->ItemIndex(), 0);
  } else {
    EXPECT_TRUE(d->wwDBComboBox2->isHidden());
    EXPECT_TRUE(d->lbl1->isHidden());
  }
  // The names are collected in this order, so the shown lists of the cases have to follow it:
  // btnManualPay before chkCheckPrintingRpt, for example.
  const std::vector<std::pair<const char*, QWidget*>> optional_controls = {
      {"btnManualPay", d->btnManualPay},   {"chkCheckPrintingRpt", d->chkCheckPrintingRpt},
      {"btnEXCELMAP", d->btnEXCELMAP},     {"cboCategory", d->cboCategory},
      {"ExcludeEmp", d->ExcludeEmp},       {"CheckBoxAccrual", d->CheckBoxAccrual},
      {"BitBtnAccrual", d->BitBtnAccrual},
  };
  Strings shown;
  for (const auto& [name, widget] : optional_controls) {
    if (!widget->isHidden()) shown.push_back(name);
  }
  EXPECT_EQ(shown, c.shown);
  // The designer button stays hidden for each client listed.
  EXPECT_TRUE(d->Button1->isHidden());
}

// To cover another client, add a case here. VORT repeats the design list because its report types
// are shown unchanged, and nullopt means that the report type is hidden. The code becomes part of
// the test name, where googletest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Clients, DialogClientTest,
    ::testing::Values(
        ClientCase{"ACME", std::nullopt, {}},
        ClientCase{"DRUMON", std::nullopt, {"btnManualPay", "chkCheckPrintingRpt"}},
        ClientCase{"VASKO", std::nullopt, {"btnEXCELMAP"}}, ClientCase{"XXX", std::nullopt, {"cboCategory"}},
        ClientCase{"SELUK", Items{{"HEADER", "HEADER"}, {"DETAIL", "DETAIL"}}, {}},
        ClientCase{
            "DAVRI2",
            Items{{"Main Run Report", "1"}, {"Accrued Bonus Report", "2"}, {"Accrued Leave Report", "3"}},
            {}},
        ClientCase{"DREMOS", Items{{"Casaul Cost Report ", "1"}, {"Casual Hrs Report", "2"}}, {}},
        ClientCase{"VOB",
                   Items{{"PY50(A) Main Run Report", "1"},
                         {"PY50(B) All Other Leave takern ( in $)", "2"},
                         {"PY51(A) Mgmt Productive Hours", "3"},
                         {"PY51(B) R&F Productive and OT Hours", "4"},
                         {"PY51(B) R&F Computed and OT Hours", "5"},
                         {"PY52 Accrual OT", "6"},
                         {"PY53 Annual leave Earned/Taken", "7"}},
                   {}},
        ClientCase{"VORT2", Items{{"Summary Report", "1"}, {"Detailed Report", "2"}}, {}},
        ClientCase{"VORT", kDesignReportTypes, {}}, ClientCase{"KALDORA", std::nullopt, {"ExcludeEmp"}},
        ClientCase{"PEW", std::nullopt, {"CheckBoxAccrual", "BitBtnAccrual"}},
        ClientCase{"HUV", std::nullopt, {"CheckBoxAccrual", "BitBtnAccrual"}},
        ClientCase{"615KLOMB", std::nullopt, {"cboCategory"}}),
    [](const auto& info) { return "Company" + std::string(info.param.company); });

TEST_F(DialogTest, CategoryListsOfXxxAnd615Klomb) {
  auto xxx = Shown("XXX");
  // XXX uses the category box under another label, so the label has to be checked along with the
  // items.
  EXPECT_EQ(xxx->lblCategory->text(), "Group");
  EXPECT_EQ(xxx->cboCategory->Items(), (Items{{"HEADER", "HEADER"}, {"DETAIL", "DETAIL"}}));
  EXPECT_EQ(xxx->cboCategory->ItemIndex(), 0);
  auto klomb = Shown("615KLOMB");
  EXPECT_EQ(klomb->lblCategory->text(), "Category");
  EXPECT_EQ(klomb->cboCategory->Items(),
            (Items{{"Giro payment", "1"}, {"Cheque/Cash payment Report", "2"}, {"All payment Report", "3"}}));
  // The run state holds the value of the first item, not its text: "1" for "Giro payment".
  EXPECT_EQ(klomb->CategoryValue, "1");
}

TEST_F(DialogTest, TolmarChoosesAWeekAndKestolsExportBecomesTheDisabledHeadcountButton) {
  auto tolmar = Shown("TOLMAR");
  EXPECT_EQ(tolmar->RadioGroup1->Items(), (Strings{"Week1", "Week2", "Week3", "Week4", "Week5", "Week6"}));
  // The six weeks replace the pay runs, and the choice moves from the usual last item, 5, to the
  // first.
  EXPECT_EQ(tolmar->RadioGroup1->ItemIndex(), 0);
  EXPECT_EQ(tolmar->PeriodItem, 0);
  auto kestol = Shown("KESTOL");
  EXPECT_EQ(kestol->BitBtn3->text(), "HeadCount Report");
  EXPECT_FALSE(kestol->BitBtn3->isEnabled());
  // KESTOL's changes do not touch the pay-run choice.
  EXPECT_EQ(kestol->RadioGroup1->ItemIndex(), 5);
}

TEST_F(DialogTest, AFwlOptionRowReplacesTheReportTypesOfAnyClient) {
  db::Query insert(env_.connection());
  // One row is empty and the other says NO, yet both take effect: the existence of the row
  // decides, not its value.
  insert.SetSql(
      "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('VOB', 'FWLOPT', ''), ('ACME', 'FWLOPT', 'NO')");
  insert.ExecSQL();
  // VOB normally has seven report types of its own and ACME shows none; with the row both get the
  // same two.
  for (const char* company : {"VOB", "ACME"}) {
    auto d = Shown(company);
    EXPECT_FALSE(d->wwDBComboBox2->isHidden()) << company;
    EXPECT_EQ(d->wwDBComboBox2->Items(),
              (Items{{"GL Report W/O FWL", "0"}, {"GL Report with FWL only", "1"}}))
        << company;
    // The value of the new first item is read into the run state, so it does not keep one from the
    // replaced list.
    EXPECT_EQ(d->ReportTypeValue, "0");
  }
}

TEST_F(DialogTest, ShowFillsTheRunStateFromTheCompanysParameters) {
  // The values below come from the rows DialogDb supplies for ACME; this test adds none.
  auto d = Shown("ACME");
  EXPECT_EQ(d->GLID, "ACMEGL");
  EXPECT_EQ(d->PeriodText, "201207");
  EXPECT_EQ(d->FileFormat, "CSV");
  EXPECT_EQ(d->TrialBalance, "Y");
  EXPECT_TRUE(d->ExportFlag);
  EXPECT_TRUE(d->PivotFlag);  // the row's value "NO" is not read
  EXPECT_EQ(d->Para1, "P1");
  EXPECT_EQ(d->Para2, "P2");
  EXPECT_EQ(d->Para3, "P3");
  EXPECT_EQ(d->CompanyCode, "ACME");
  EXPECT_EQ(d->ppReport1PrinterName, "Default");
  // The controls the engine reads.
  EXPECT_EQ(d->PeriodItem, 5);
  EXPECT_EQ(d->OrderItem, 0);
  EXPECT_EQ(d->ReportTypeItem, 0);
  EXPECT_EQ(d->ExcludeEmpItem, 0);
  EXPECT_FALSE(d->TrialCheck);
  // The payroll year's parameter row.
  ASSERT_TRUE(d->TableCoSetup.Active());
  EXPECT_EQ(d->TableCoSetup.FieldByName("COMPANY").AsString(), "Acme Pte Ltd");
}

// The dialog says whose run it is, in the journal-export window's words, on its first line.
TEST_F(DialogTest, ShowNamesCompanyPeriodAndUserAboveTheChoices) {
  auto d = Shown("ACME");
  EXPECT_EQ(d->lblRun->text().toStdString(), "Company : ACME   Period : 201207   User : USER1");
  // The window is really shown here because the positions compared below are settled only once the
  // layout has been applied.
  d->show();
  EXPECT_FALSE(d->lblRun->isHidden());
  // The lower edge of the line must lie above the upper edge of the pay-run group. Both are mapped
  // to the dialog, since each control's own position is relative to its parent.
  EXPECT_LT(d->lblRun->mapTo(d.get(), QPoint(0, 0)).y() + d->lblRun->height(),
            d->RadioGroup1->mapTo(d.get(), QPoint(0, 0)).y());
  d->hide();
}

TEST_F(DialogTest, ACompanyWithoutOptionalRowsKeepsEmptyValues) {
  auto d = Shown("BARE");
  // Only the layout id is required; the missing optional rows give empty texts and false flags,
  // not an error.
  EXPECT_EQ(d->GLID, "BARE");
  EXPECT_EQ(d->FileFormat, "");
  EXPECT_EQ(d->TrialBalance, "");
  EXPECT_FALSE(d->ExportFlag);
  EXPECT_FALSE(d->PivotFlag);
  EXPECT_EQ(d->Para1, "");
}

TEST_F(DialogTest, FormShowRecomputesTheLayoutIdAndPeriodWrittenBeforeIt) {
  env_.data_module->CompanyCode = "ACME";
  auto d = env_.MakeDialog();
  // Written between creation and show, both values are lost: FormShow works them out again from
  // the parameters and the caller's month.
  d->GLID = "WRONG";
  d->PeriodText = "199901";
  // Month 11 of the run's year 2012 gives 201211, where the default run gives 201207.
  d->CallerParams.Month = 11;
  d->FormShow();
  EXPECT_EQ(d->GLID, "ACMEGL");
  EXPECT_EQ(d->PeriodText, "201211");
}

TEST_F(DialogTest, TheCreatorMayOverwriteTheCompanyCode) {
  env_.data_module->CompanyCode = "ACME";
  auto d = env_.MakeDialog();
  // Unlike the layout id and the period, a company code set after creation is kept, and FormShow
  // reads the parameters of that company.
  d->CompanyCode = "BARE";
  d->FormShow();
  EXPECT_EQ(d->GLID, "BARE");
}

TEST_F(DialogTest, EveryShowingRaisesTheAutoNumberByOne) {
  // The number lives in GLPARA and not in the dialog, so two separate dialogs raise it from 41 to
  // 42 and then to 43.
  Shown("ACME");
  EXPECT_EQ(Param("ACME", "AUTO"), "42");
  Shown("ACME");
  EXPECT_EQ(Param("ACME", "AUTO"), "43");
}

TEST_F(DialogTest, AnAutoNumberThatIsNoNumberStopsTheShowWithItsText) {
  db::Query update(env_.connection());
  // Begins with a digit but is no whole number, so reading only its leading part would wrongly
  // give 4.
  update.SetSql("UPDATE GLPARA SET PARAMETER='4x' WHERE CODE='ACME' AND \"KEY\"='AUTO'");
  update.ExecSQL();
  env_.data_module->CompanyCode = "ACME";
  auto d = env_.MakeDialog();
  try {
    d->FormShow();
    // Reached only if FormShow did not throw; FAIL marks the test as failed.
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "'4x' is not a valid integer value");
  }
  // The stored text is left as it was, so the user can still see the wrong value.
  EXPECT_EQ(Param("ACME", "AUTO"), "4x");
}

TEST_F(DialogTest, ACompanyWithoutLayoutIdCannotOpenTheDialog) {
  env_.data_module->CompanyCode = "NOID";
  db::Query insert(env_.connection());
  // NOID gets an AUTO row so that the last check means something: the missing layout id must stop
  // the show before the number is raised.
  insert.SetSql("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('NOID', 'AUTO', '7')");
  insert.ExecSQL();
  auto d = env_.MakeDialog();
  try {
    d->ShowModal();
    FAIL() << "the dialog was shown";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "NOID GLID not found !");
  }
  // The error leaves ShowModal before the window is opened.
  EXPECT_TRUE(env_.windows.Shown().empty());
  EXPECT_EQ(d->DataGL1, nullptr);  // no run is possible
  EXPECT_EQ(Param("NOID", "AUTO"), "7");
}

TEST_F(DialogTest, ShowMakesTheGLDataModuleOnTheDialogsRunStateAndDestroyFreesIt) {
  auto d = Shown("ACME");
  ASSERT_NE(d->DataGL1, nullptr);
  // Addresses are compared: the module works on the dialog's own run state, so a later choice in
  // the dialog reaches the next run without copying.
  EXPECT_EQ(&d->DataGL1->RunState, &d->RunState());
  EXPECT_EQ(&d->DataGL1->DataModule, env_.data_module.get());
  // Called directly so that its effects can be checked while the dialog object still exists. The
  // tables are closed as well as the windows and the module freed.
  d->FormDestroy();
  EXPECT_EQ(d->DataGL1, nullptr);
  EXPECT_EQ(d->FormRef, nullptr);
  EXPECT_EQ(d->FormViewer, nullptr);
  EXPECT_FALSE(d->wwTableGL.Active());
  EXPECT_FALSE(d->wwTableCst.Active());
}

TEST_F(DialogTest, ShowModalShowsTheWindowAfterFormShow) {
  env_.data_module->CompanyCode = "ACME";
  auto d = env_.MakeDialog();
  // The window ends as rejected here, so the call returns and the test goes on.
  EXPECT_EQ(d->ShowModal(), QDialog::Rejected);
  EXPECT_EQ(env_.windows.Shown(), (Strings{"QRJNDia"}));
  // The layout id is filled in by FormShow, which shows that ShowModal ran it.
  EXPECT_EQ(d->GLID, "ACMEGL");
}

TEST_F(DialogTest, ReadControlsTakesTheChoicesOfTheControls) {
  auto d = Shown("VOB");
  d->RadioGroup1->SetItemIndex(3);
  d->wwDBComboBox1->SetItemIndex(2);
  // Item 6 of VOB's list has the value "7": the values start at 1 and the positions at 0, so the
  // two must not be mixed up.
  d->wwDBComboBox2->SetItemIndex(6);
  d->CheckBoxTrial->setChecked(true);
  // This box is hidden for VOB, yet ReadControls takes its state all the same.
  d->chkCheckPrintingRpt->setChecked(true);
  // The controls are copied into the run state by this call, which has to come after the choices
  // are made.
  d->ReadControls();
  EXPECT_EQ(d->PeriodItem, 3);
  EXPECT_EQ(d->OrderItem, 2);
  EXPECT_EQ(d->ReportTypeItem, 6);
  EXPECT_EQ(d->ReportTypeValue, "7");
  EXPECT_TRUE(d->TrialCheck);
  EXPECT_TRUE(d->CheckPrintingRpt);
}

TEST_F(DialogTest, AJournalTemplateThatExistsIsLoadedOneThatDoesNotIsIgnored) {
  // Lies in the test's own directory, which the drive map further down also points to.
  const auto file = env_.dir / "journal.rtm";
  {
    std::ofstream out(file);
    out << "[report]\nname = ClientJournal\npaper = A4\n[band detail]\n[dbtext Code]\nfield = GLCODE\n";
  }
  db::Query insert(env_.connection());
  // Three kinds of path: a file that exists, one that does not, and a Windows path that resolves
  // only through a mapping of drive D.
  insert.SetSql("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'FILE', '" + file.string() +
                "'), ('BARE', 'FILE', '" + (env_.dir / "missing.rtm").string() +
                "'), ('VOB', 'FILE', "
                "'D:\\journal.rtm')");
  insert.ExecSQL();
  EXPECT_EQ(Shown("ACME")->ppReport1.Name, "ClientJournal");
  // A missing template leaves the report unnamed and does not stop the show.
  EXPECT_EQ(Shown("BARE")->ppReport1.Name, "");
  // A stored Windows path is read through the drive map.
  EXPECT_EQ(Shown("VOB", {{'D', env_.dir.path().string()}})->ppReport1.Name, "ClientJournal");
}

TEST_F(DialogTest, SetupSeedsTheUrokRowsOnceAndOpensTheParameterWindow) {
  auto d = Shown("UROK");
  // Pressed twice on purpose: the second press must find the rows of the first and add none, while
  // the parameter window opens each time.
  d->BitBtn4Click();
  d->BitBtn4Click();
  EXPECT_EQ(Column(env_.connection(),
                   "SELECT \"KEY\" || ',' || ID || ',' || \"DESC\" || ',' || PARAMETER AS V FROM GLPARA "
                   "WHERE CODE='UROK' AND \"KEY\" LIKE 'PARA%' ORDER BY ID"),
            "PARA5,10,ENDING ROWS OF PREV YTD,|PARA6,11,STARTING ROWS OF CURRENT YTD,|"
            "PARA7,12,ENDING ROWS OF CURRENT YTD,");
  EXPECT_EQ(env_.windows.Shown(), (Strings{"FormBatch", "FormBatch"}));
  auto other = Shown("ACME");
  other->BitBtn4Click();
  // The underscore matches exactly one character. Three of the six rows are UROK's, so the other
  // three were there before, and ACME's Setup added nothing.
  EXPECT_EQ(Column(env_.connection(), "SELECT COUNT(*) AS V FROM GLPARA WHERE \"KEY\" LIKE 'PARA_'"), "6");
}

TEST_F(DialogTest, AccrualButtonOpensTheAccrualEntryWindow) {
  auto d = Shown("PEW");
  // A real click, so the connection of the button is tested too and not only the method behind it.
  d->BitBtnAccrual->click();
  EXPECT_EQ(env_.windows.Shown(), (Strings{"FormGLENTRY"}));
  EXPECT_TRUE(env_.messages.Records().empty());
}

// Tab follows the reading order: the pay-run choice first, then the choices beside it, the check boxes and
// the buttons. TOLMAR's weeks replace the pay runs at show: made anew, they came last.
TEST_F(DialogTest, TabFollowsTheReadingOrder) {
  // The part of the chain that both clients share. Controls without a caption appear under their
  // object name, the others under their text; hidden controls, such as the report type here, are
  // not part of it.
  const Strings rest = {"wwDBComboBox1",
                        "Check trail balance ?",
                        "Print Subtotal for each Cost Centre?",
                        "&Preview",
                        "&Export",
                        "&Setup",
                        "&Close"};
  // Only the radio buttons differ. For TOLMAR they are created at show, after the other controls,
  // so their place at the front has to be set anew.
  const std::pair<const char*, Strings> cases[] = {
      {"ACME", {"Mid Month", "bonus Run", "Special Run", "End month", "Mid+End Month", "All Pay Run"}},
      {"TOLMAR", {"Week1", "Week2", "Week3", "Week4", "Week5", "Week6"}}};
  for (const auto& [company, pay_runs] : cases) {
    SCOPED_TRACE(company);
    auto dialog = Shown(company);
    Strings expected = pay_runs;
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(testsupport::TabChainNames(dialog.get()), expected);
  }
}

// One grab of the shown window: a real window's size with its controls painted. Set
// GL_DIALOG_GRAB to a file name to keep the picture.
TEST_F(DialogTest, OffscreenGrabPaintsTheWholeWindow) {
  auto d = Shown("VOB");
  d->show();
  const QImage image = d->grab().toImage();
  d->hide();
  // The image is measured in device pixels, so on a display with ratio 2 it is 1244 by 880 for the
  // same window.
  ASSERT_EQ(image.size(), QSize(622, 440) * image.devicePixelRatio());
  int dark = 0;
  // Every second pixel in both directions is enough, which reads about a quarter of the image.
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      // Grey values run from 0 for black to 255 for white; under 100 counts as dark.
      if (qGray(image.pixel(x, y)) < 100) ++dark;
    }
  }
  EXPECT_GT(dark, 200);  // text of the captions and items
  // Without the variable no file is written, so a normal run leaves nothing behind.
  if (const char* keep = std::getenv("GL_DIALOG_GRAB")) image.save(keep);
}

}  // namespace
