// The overtime and allowance report: the five checks, the listings' SQL, their groups, sums, counts and
// pages on the page model, the descriptions, the normal-hours column, the previews and the printer,
// and the batch entry's "Preview".
#include "utilities/ot_report.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "batchentry/data_entry.h"
#include "frame/data_module.h"
#include "frame/secrets.h"
#include "platform/report/preview.h"
#include "platform/ui/controls.h"
#include "platform/ui/printers.h"
#include "utilities/entry_windows.h"
#include "utilities_test_util.h"

namespace utilities {
namespace {

// U1's rows of period 201109, pay run E: E1 twice, E2 and E3; the other user's, pay run's and period's
// rows of E1 carry figures (100, 200, 300) that must never be listed. E4 is not in U1's selection.
constexpr const char* kRows =
    "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, COMPANY_CODE, DEPARTMENT_CODE, CATEGORY_CODE, SECTION_CODE,"
    " COST_CENTRE_CODE) VALUES ('E1', 'Ann', 'C1', 'D1', 'A', 'S1', 'X1'), ('E2', 'Bob', 'C1', 'D2', 'A', "
    "'S1', 'X1'),"
    " ('E3', 'Cy', 'C1', 'D1', 'B', 'S2', 'X2'), ('E4', 'Dee', 'C1', 'D1', 'A', 'S1', 'X1');"
    "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E1', 'U1'), ('E2', 'U1'), ('E3', 'U1'), ('E1', 'U2');"
    "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('CAT', 'A', 'Staff'), ('CAT', 'B', 'Workers'),"
    " ('DEP', 'D1', 'Finance'), ('COM', 'C1', 'Main Co');"
    "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\") VALUES ('TRANS', '2011', 'Transport'),"
    " ('MEAL', '2010', 'Meal of 2010');"
    "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, EMP_NAME, \"DATE\", OT1, OT2, SHIFT1) VALUES"
    " ('U1', '201109', 'E', 'E1', 'Ann', '2011-09-01', 2, 0, 1), ('U1', '201109', 'E', 'E1', 'Ann', "
    "'2011-09-02', 1.5, 0, 0),"
    " ('U1', '201109', 'E', 'E2', 'Bob', '2011-09-01', 0, 3, 2), ('U1', '201109', 'E', 'E3', 'Cy', "
    "'2011-09-01', 1, 0, 0),"
    " ('U2', '201109', 'E', 'E1', 'Ann', '2011-09-03', 100, 0, 0), ('U1', '201109', 'M', 'E1', 'Ann', "
    "'2011-09-04', 200, 0, 0),"
    " ('U1', '201108', 'E', 'E1', 'Ann', '2011-08-01', 300, 0, 0);"
    "INSERT INTO ALLOW_TRX (USERID, PERIOD, CYCLE, EMP_NO, EMP_NAME, ALLW_CODE, \"DAY\", RATE, "
    "TOTAL_UNIT_AMT,"
    " AMOUNT) VALUES ('U1', '201109', 'E', 'E1', 'Ann', 'TRANS', 2, 10, 20, 0),"
    " ('U1', '201109', 'E', 'E1', 'Ann', 'MEAL', 0, 0, 0, 5), ('U1', '201109', 'E', 'E2', 'Bob', 'TRANS', 3, "
    "10, 30, 0),"
    " ('U1', '201109', 'E', 'E3', 'Cy', 'MEAL', 0, 0, 0, 7), ('U2', '201109', 'E', 'E1', 'Ann', 'TRANS', 0, "
    "0, 100, 0),"
    " ('U1', '201109', 'M', 'E1', 'Ann', 'TRANS', 0, 0, 200, 0), ('U1', '201108', 'E', 'E1', 'Ann', 'TRANS', "
    "0, 0, 300, 0);";

// Runs each window scripted, noting of every preview its caption, zoom and state, and whether the
// printed file was there before it opened.
class RecordingWindows : public ui::WindowService {
 public:
  struct Preview {
    std::string caption;
    double zoom;
    bool maximised;
    // Proves the order of printing and previewing: the file must exist at the moment the preview
    // is about to open.
    bool printed_before;
  };
  // Stands in for the window service. The state is noted before RunScripted, which carries the
  // window through to its end, so what is recorded is how the caller opened it.
  int ShowModal(ui::ModalWindow& window) override {
    shown.push_back(window.WindowName());
    if (const auto* p = dynamic_cast<report::PreviewWindow*>(&window)) {
      previews.push_back({p->Form().windowTitle().toStdString(), p->Form().Zoom(),
                          (p->Form().windowState() & Qt::WindowMaximized) != 0,
                          !printed_file.empty() && std::filesystem::exists(printed_file)});
    }
    // The hook is cleared before it is called. Opening a window from inside it comes back here,
    // and a hook still set would run again without end.
    if (on_show) std::exchange(on_show, nullptr)();  // once: it may open windows itself
    return window.RunScripted();
  }
  std::vector<std::string> shown;
  std::vector<Preview> previews;
  std::filesystem::path printed_file;
  std::function<void()> on_show;
};

// When the tool fails, the returned text is a marker that holds no listing, so a search for
// expected words fails and prints the reason.
std::string PdfText(const std::filesystem::path& pdf) {
  std::string text;
  if (testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}, &text) != 0)
    return "<no pdf>";
  return text;
}

// Tests use the form as a user would: choose groups, adjust ranges, press Button1, then read
// LastDocument and the messages. Choosing a group refills its range, so ranges must be changed
// after Groups.
class OtReportTest : public ::testing::Test {
 protected:
  // The NORMAL column is added and filled with 8 for U1's rows before the form exists. Cycle,
  // period and user are set before FormShow, which fills the boxes, among them the allowance codes
  // of the period's year.
  void Make(bool normal_column = false) {
    env_ = std::make_unique<utiltest::UtilitiesEnv>(kRows);
    if (normal_column) {
      env_->AddOptionalColumn("OTSHIFTREST", "NORMAL");
      env_->connection().ExecScript("UPDATE OTSHIFTREST SET NORMAL = 8 WHERE USERID = 'U1';");
    }
    // A folder only for previews, so that TakePreviewPdf can expect a single file even when a test
    // prints to the folder above.
    previews_ = env_->dir.path() / "previews";
    std::filesystem::create_directories(previews_);
    report::SetScriptedPreviewFolder(previews_.string());
    form_ = std::make_unique<TOTReport1>(env_->connection());
    form_->Cycle = "E";
    form_->Period = "201109";
    form_->UserId = "U1";
    form_->FormShow();
  }
  // The form runs its queries on the connection that env_ owns, so it must go first.
  void TearDown() override {
    form_.reset();
    env_.reset();
  }
  // Picks the group box item with the text, or types the text when there is none.
  static void Pick(ui::MappedComboBox* box, const std::string& text) {
    // Qt's findText compares whole text and case by default, so "allowance code" does not find
    // "Allowance Code" and is left as typed text. The checks on invalid groups depend on this.
    const int item = box->findText(QString::fromStdString(text));
    if (item >= 0) box->setCurrentIndex(item);
    box->setCurrentText(QString::fromStdString(text));
  }
  // The handlers are called by hand because choosing from code does not close a list; they set the
  // group's label and range. The default third group must be spelled as the form spells it, or it
  // would count as typed.
  void Groups(const std::string& g1, const std::string& g2, const std::string& g3 = "Emloyee Name") {
    Pick(form_->wwDBComboBox1, g1);
    form_->wwDBComboBox1CloseUp();
    Pick(form_->wwDBComboBox2, g2);
    form_->wwDBComboBox2CloseUp();
    Pick(form_->wwDBComboBoxName, g3);
  }
  // Item 0 is overtime and shift, item 1 is allowances.
  void Allowances() { form_->wwDBComboBoxType->SetItemIndex(1); }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const ui::MessageRecord& r : env_->messages.Records()) out.push_back(r.text);
    return out;
  }
  // The texts printed by one component of the last listing, in printing order. An empty result
  // means that the component did not print at all.
  std::vector<std::string> Texts(const std::string& component) {
    return form_->LastDocument.TextsOf(component);
  }
  // The only scripted preview file written since the folder was emptied.
  std::filesystem::path TakePreviewPdf() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(previews_)) files.push_back(e.path());
    EXPECT_EQ(files.size(), 1u);
    // The file is moved out of the folder under a running number (kept-1.pdf, kept-2.pdf), so the
    // next preview is again the only one there.
    const std::filesystem::path kept = env_->dir.path() / ("kept-" + std::to_string(++taken_) + ".pdf");
    if (!files.empty()) std::filesystem::rename(files.front(), kept);
    return kept;
  }

  frame::Secrets secrets_ = frame::Secrets::FromValues({{"DB_PASSWORD", "x"}, {"TABLE_PASSWORD", "x"}});
  frame::ScopedSecrets secrets_guard_{&secrets_};
  std::unique_ptr<utiltest::UtilitiesEnv> env_;
  std::unique_ptr<TOTReport1> form_;
  std::filesystem::path previews_;
  int taken_ = 0;
};

TEST_F(OtReportTest, ShownWithTheDefaultGroupsAndRangesAndGrabbed) {
  Make();
  TOTReport1& f = *form_;
  EXPECT_EQ(f.windowTitle().toStdString(), kOtReportCaption);
  EXPECT_EQ(f.wwDBComboBox1->currentText().toStdString(), "Category");
  EXPECT_EQ(f.wwDBComboBox2->currentText().toStdString(), "Department");
  EXPECT_EQ(f.wwDBComboBoxName->currentText().toStdString(), "Emloyee Name");
  EXPECT_EQ(f.wwDBComboBoxType->currentText().toStdString(), "OT/Shift");
  EXPECT_EQ(f.labelGroup1->text().toStdString(), "Category");
  EXPECT_EQ(f.labelGroup2->text().toStdString(), "Department");
  // The first range runs over the categories A to B.
  EXPECT_EQ(f.wwDBLookupComboDlgComp1->currentText().toStdString(), "A");
  EXPECT_EQ(f.wwDBLookupComboDlgComp2->currentText().toStdString(), "B");
  EXPECT_EQ(f.wwDBLookupComboDlgDep1->currentText().toStdString(), "D1");
  // D2 is missing from the range although Bob works there, because the range comes from the CODE
  // table, which has a department row only for D1.
  EXPECT_EQ(f.wwDBLookupComboDlgDep2->currentText().toStdString(), "D1");
  EXPECT_EQ(f.wwDBLookupComboDlg1->currentText().toStdString(), "E1");
  // The employee range reaches E4, who is not in U1's selection; the listing's query, not the
  // range, keeps such employees out.
  EXPECT_EQ(f.wwDBLookupComboDlg2->currentText().toStdString(), "E4");
  EXPECT_TRUE(f.CheckBoxGrand->isChecked());
  EXPECT_FALSE(f.CheckBoxDevice->isChecked());
  // The allowance codes of the period's year fill the second range.
  Groups("Category", "Allowance Code");
  // MEAL is missing because its ALLOWNCE row is of 2010 and the period lies in 2011, which leaves
  // TRANS at both ends.
  EXPECT_EQ(f.wwDBLookupComboDlgDep1->currentText().toStdString(), "TRANS");
  EXPECT_EQ(f.wwDBLookupComboDlgDep2->currentText().toStdString(), "TRANS");
  EXPECT_EQ(f.labelGroup2->text().toStdString(), "Allowance Code");
  Allowances();
  // Asks whether the box would show within its form. The form itself is not on screen, so
  // isVisible would be false in either case.
  EXPECT_FALSE(f.CheckBoxNewpage3->isVisibleTo(&f));
  f.wwDBComboBoxType->SetItemIndex(0);
  EXPECT_TRUE(f.CheckBoxSubtotal3->isVisibleTo(&f));

  utiltest::CheckGrab(f);
}

TEST_F(OtReportTest, TheFiveChecksStopThePreviewInTheirOrder) {
  struct Case {
    const char* name;
    bool allowance;
    const char* g1;
    const char* g2;
    std::function<void(TOTReport1&)> tweak;
    std::string message;
  };
  // The expected messages also fix the order. Two typed groups that are alike get the
  // invalid-group message, so the same-group message is kept for NA twice. With overtime chosen,
  // the allowance code is refused before the NA in the first box matters.
  const std::vector<Case> cases = {
      {"allowance code on overtime", false, "NA", "Allowance Code", {}, kNotForOtShift},
      {"both NA", false, "NA", "NA", {}, kSameGroup},
      {"both NA on allowances", true, "NA", "NA", {}, kSameGroup},
      {"both typed alike", false, "Bogus", "Bogus", {}, kInvalidGroup},
      {"first typed", false, "Dept", "Department", {}, kInvalidGroup},
      {"second typed", true, "Category", "allowance code", {}, kInvalidGroup},
      {"first range", false, "Category", "Department",
       [](TOTReport1& f) {
         f.wwDBLookupComboDlgComp1->setCurrentText("B ");
         f.wwDBLookupComboDlgComp2->setCurrentText("A");
       },
       std::string("Category") + kInvalidRange},
      {"second range", false, "Category", "Department",
       [](TOTReport1& f) { f.wwDBLookupComboDlgDep1->setCurrentText("D2"); },
       std::string("Department") + kInvalidRange},
      {"both ranges wrong: the first wins", true, "Section", "Company",
       [](TOTReport1& f) {
         // Both lower ends are beyond their upper ends, yet one message appears and it names the
         // first group.
         f.wwDBLookupComboDlgComp1->setCurrentText("Z");
         f.wwDBLookupComboDlgDep1->setCurrentText("Z");
       },
       std::string("Section") + kInvalidRange},
  };
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages gather over the loop; without this a case would also see those of the cases before
    // it.
    env_->messages.Clear();
    form_->wwDBComboBoxType->SetItemIndex(c.allowance ? 1 : 0);
    Groups(c.g1, c.g2);
    // After Groups, since choosing a group refills the ranges and would overwrite the change.
    if (c.tweak) c.tweak(*form_);
    form_->Button1->click();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
  }
  // Checked once for the whole loop: no case opened a preview, and neither query was ever run.
  EXPECT_TRUE(env_->windows.Shown().empty());
  EXPECT_FALSE(form_->AdsQueryOTS.Active());
  EXPECT_FALSE(form_->AdsQueryAllwTRX.Active());
}

TEST_F(OtReportTest, ListingSqlNamesOnlyTheGroupFieldsAndBindsEveryValue) {
  // With NA in the first box there is no comp1 condition and no first sort field. The ranges stand
  // inside the bracket after "EMPLOYEE.EMP_NO IS NULL OR", so a row without an employee passes
  // whatever the ranges are, while period, pay run and user stand outside it and bind such rows
  // too.
  EXPECT_EQ(
      OvertimeListingSql("NA", "DEPARTMENT_CODE", "EMP_NAME"),
      "SELECT CASE WHEN EMPLOYEE.EMP_NO IS NULL THEN '*** UNKNOWN EMPLOYEE ***' ELSE OTSHIFTREST.EMP_NAME "
      "END AS EMP_NAME,\n"
      "OTSHIFTREST.*,EMPLOYEE.EMP_NO,EMPLOYEE.EMP_NAME ,EMPSERV.USERID,\n"
      "EMPLOYEE.CATEGORY_CODE,EMPLOYEE.SECTION_CODE, EMPLOYEE.COST_CENTRE_CODE,\n"
      "EMPLOYEE.DEPARTMENT_CODE,EMPLOYEE.COMPANY_CODE\n"
      "FROM OTSHIFTREST LEFT JOIN EMPLOYEE ON EMPLOYEE.EMP_NO=OTSHIFTREST.EMP_NO\n"
      "LEFT JOIN EMPSERV ON EMPSERV.EMP_NO=OTSHIFTREST.EMP_NO AND EMPSERV.USERID=OTSHIFTREST.USERID\n"
      "WHERE PERIOD=:PERIOD\n"
      "AND (EMPLOYEE.EMP_NO IS NULL OR (EMPSERV.EMP_NO IS NOT NULL\n"
      "AND EMPLOYEE.EMP_NO>=:EMPNO1 AND EMPLOYEE.EMP_NO<=:EMPNO2\n"
      "and EMPLOYEE.DEPARTMENT_CODE >=:DEPT1 AND EMPLOYEE.DEPARTMENT_CODE<=:DEPT2 \n"
      "))\n"
      "and OTSHIFTREST.CYCLE=:CYCLE\n"
      "and OTSHIFTREST.USERID=:USERID\n"
      "ORDER BY EMPLOYEE.DEPARTMENT_CODE,EMPLOYEE.EMP_NAME");
  // Compares only the tail from the range condition on. With NA in the second box the DEPT1 and
  // DEPT2 lines are gone and the sort has two fields.
  const std::string cost_centre = OvertimeListingSql("COST_CENTRE_CODE", "NA", "EMP_NO");
  EXPECT_EQ(cost_centre.substr(cost_centre.find("and EMPLOYEE.COST")),
            "and EMPLOYEE.COST_CENTRE_CODE >=:comp1 AND EMPLOYEE.COST_CENTRE_CODE<=:comp2 \n"
            "))\n"
            "and OTSHIFTREST.CYCLE=:CYCLE\n"
            "and OTSHIFTREST.USERID=:USERID\n"
            "ORDER BY EMPLOYEE.COST_CENTRE_CODE,EMPLOYEE.EMP_NO");
  // ALLW_CODE is a field of the transactions, not of EMPLOYEE, and still uses the parameters DEPT1
  // and DEPT2 of the second range.
  EXPECT_EQ(AllowanceListingSql("CATEGORY_CODE", "ALLW_CODE", "EMP_NO"),
            "SELECT ALLOW_TRX.AMOUNT AS AMOUNTS,\n"
            "ALLOW_TRX.DAY AS DAYS,\n"
            "ALLOW_TRX.RATE ,\n"
            "ALLOW_TRX.TOTAL_UNIT_AMT,\n"
            "COALESCE(EMPLOYEE.EMP_NO,ALLOW_TRX.EMP_NO) AS EMP_NO, ALLOW_TRX.ALLW_CODE, ALLOW_TRX.PERIOD,\n"
            "CASE WHEN EMPLOYEE.EMP_NO IS NULL THEN '*** UNKNOWN EMPLOYEE ***' ELSE EMPLOYEE.EMP_NAME END AS "
            "EMP_NAME,EMPLOYEE.COMPANY_CODE, EMPLOYEE.DEPARTMENT_CODE,\n"
            "EMPLOYEE.CATEGORY_CODE,EMPLOYEE.SECTION_CODE, EMPLOYEE.COST_CENTRE_CODE\n"
            "FROM ALLOW_TRX LEFT JOIN EMPLOYEE ON ALLOW_TRX.EMP_NO=EMPLOYEE.EMP_NO\n"
            "LEFT JOIN EMPSERV ON EMPSERV.EMP_NO=ALLOW_TRX.EMP_NO AND EMPSERV.USERID=ALLOW_TRX.USERID\n"
            "WHERE ALLOW_TRX.PERIOD=:PERIOD \n"
            "AND (EMPLOYEE.EMP_NO IS NULL OR (EMPSERV.EMP_NO IS NOT NULL\n"
            "AND EMPLOYEE.EMP_NO >=:EMPNO1 AND EMPLOYEE.EMP_NO <=:EMPNO2\n"
            "and CATEGORY_CODE >=:comp1 AND CATEGORY_CODE<=:comp2 \n"
            "and ALLW_CODE >=:DEPT1 AND ALLW_CODE<=:DEPT2 \n"
            "))\n"
            "and ALLOW_TRX.CYCLE=:CYCLE\n"
            "and ALLOW_TRX.USERID=:USERID\n"
            "ORDER BY CATEGORY_CODE,ALLW_CODE,EMPLOYEE.EMP_NO");
  // Only the boxes' own values name a column; anything else is refused before any SQL is made.
  for (const auto& [f1, f2, fn] :
       std::vector<std::array<std::string, 3>>{{"EMP_NO", "NA", "EMP_NAME"},
                                               {"NA", "DEPARTMENT_CODE; DROP TABLE CODE", "EMP_NO"},
                                               {"NA", "COST_CENTRE_CODE", "EMP_NO"},
                                               {"NA", "NA", "NA"},
                                               {"category_code", "NA", "EMP_NO"}}) {
    // The refusals depend on the position: COST_CENTRE_CODE is accepted as the first group above
    // but not as the second, and the third may not be NA. The comparison minds case, so
    // category_code is refused as well.
    EXPECT_THROW(OvertimeListingSql(f1, f2, fn), std::invalid_argument) << f1 << " " << f2 << " " << fn;
    EXPECT_THROW(AllowanceListingSql(f1, f2, fn), std::invalid_argument) << f1 << " " << f2 << " " << fn;
  }
}

TEST_F(OtReportTest, OvertimeListingGroupsSumsCountsAndPagesOfTheUsersRowsOnly) {
  Make();
  TOTReport1& f = *form_;
  RecordingWindows windows;
  // Replaces the window service for this test only. Declared after windows, it is destroyed first,
  // so the service never points at an object that is gone.
  ui::ScopedService<ui::WindowService> guard(&windows);
  // The range was filled as D1 to D1 and would leave out Bob of D2.
  f.wwDBLookupComboDlgDep2->setCurrentText("D2");  // a code without its CODE row
  f.CheckBoxNewpage1->setChecked(true);
  for (QCheckBox* b : {f.CheckBoxSubtotal1, f.CheckBoxSubtotal2, f.CheckBoxSubtotal3}) b->setChecked(true);
  f.Button1->click();
  ASSERT_TRUE(env_->messages.Records().empty()) << Messages().front();
  const report::Document& doc = f.LastDocument;
  // The break is taken from CheckBoxNewpage1: Staff on one page, Workers on the next.
  EXPECT_EQ(doc.PageCount(), 2);  // a page per category
  EXPECT_EQ(Texts("ppG0Value"), (std::vector<std::string>{"Staff", "Workers"}));
  // D2 has no CODE row and prints as the code itself. Finance appears twice because the second
  // group starts anew within each category.
  EXPECT_EQ(Texts("ppG1Value"), (std::vector<std::string>{"Finance", "D2", "Finance"}));
  EXPECT_EQ(Texts("ppG2Value"), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
  EXPECT_EQ(Texts("ppDBTextEmpNo"), (std::vector<std::string>{"E1", "E1", "E2", "E3"}));
  // Hours print with two decimals, shifts as whole numbers.
  EXPECT_EQ(Texts("ppDBTextOT1"), (std::vector<std::string>{"2.00", "1.50", "0.00", "1.00"}));
  EXPECT_EQ(Texts("ppDBTextSHIFT1"), (std::vector<std::string>{"1", "0", "2", "0"}));
  // Staff is 2 + 1.5 + 0 = 3.50 and Workers is 1.00.
  EXPECT_EQ(Texts("ppG0OT1"), (std::vector<std::string>{"3.50", "1.00"}));
  EXPECT_EQ(Texts("ppG1OT2"), (std::vector<std::string>{"0.00", "3.00", "0.00"}));
  EXPECT_EQ(Texts("ppG2OT1"), (std::vector<std::string>{"3.50", "0.00", "1.00"}));
  EXPECT_EQ(Texts("ppG0CountCaption"), (std::vector<std::string>{"Category Count", "Category Count"}));
  EXPECT_EQ(Texts("ppG1CountCaption").front(), "Department Count");
  EXPECT_EQ(Texts("ppG2CountCaption").front(), "Emloyee Name Count");
  // Rows are counted, not employees: Staff has Ann's two days and Bob's one, which makes 3.
  EXPECT_EQ(Texts("ppG0Count"), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(Texts("ppG2Count"), (std::vector<std::string>{"2", "1", "1"}));
  EXPECT_EQ(Texts("ppG0Total"), (std::vector<std::string>{"TOTAL", "TOTAL"}));
  // 2 + 1.5 + 0 + 1 = 4.50. Any row of the other user, pay run or period would lift the sum by at
  // least 100.
  EXPECT_EQ(Texts("ppSumOT1"), std::vector<std::string>{"4.50"});
  EXPECT_EQ(Texts("ppSumSHIFT1"), std::vector<std::string>{"3"});
  EXPECT_EQ(Texts("ppSumCountCaption"), std::vector<std::string>{"Total Record Counts"});
  EXPECT_EQ(Texts("ppSumCount"), std::vector<std::string>{"4"});
  EXPECT_EQ(Texts("ppLabel4").front(), "Month of September 2011");
  // The normal-hours column is absent from rows, headings and totals until ShowNormalHours is
  // called.
  EXPECT_TRUE(Texts("ppDBTextNormal").empty());
  EXPECT_TRUE(Texts("ppLabelNormal").empty());
  EXPECT_TRUE(Texts("ppSumNormal").empty());
  EXPECT_EQ(f.AdsQueryOTS.Param("comp1").AsString(), "A");
  EXPECT_EQ(f.AdsQueryOTS.Param("DEPT2").AsString(), "D2");

  ASSERT_EQ(windows.previews.size(), 1u);
  EXPECT_EQ(windows.previews[0].caption, kListingPreviewCaption);
  // The overtime listing opens at 80 per cent; the allowance listing opens at full size.
  EXPECT_DOUBLE_EQ(windows.previews[0].zoom, 0.8);
  EXPECT_TRUE(windows.previews[0].maximised);
  // The page model has been checked; this makes sure that the same text reaches the PDF file.
  const std::string text = PdfText(TakePreviewPdf());
  for (const char* expected :
       {"Overtime Analysis", "Month of September 2011", "-----------OVERTIME(HRS)-----------", "NPL DAY-C",
        "2X RD(L)", "Staff", "Category Count", "Total Record Counts", "4.50"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("100.00"), std::string::npos);

  // "NA" first: no break, header or footer at that level and no range on it.
  Groups("NA", "Department", "Employee#");
  f.Button1->click();
  EXPECT_EQ(f.LastDocument.PageCount(), 1);
  EXPECT_TRUE(Texts("ppG0Value").empty());
  EXPECT_TRUE(Texts("ppG0Total").empty());
  EXPECT_EQ(Texts("ppG1Value"), (std::vector<std::string>{"Finance"}));  // D1 to D1 again
  // With Employee# as the third group the header shows the number in place of the name. E2 is gone
  // because Groups has refilled the range with D1 to D1.
  EXPECT_EQ(Texts("ppG2Value"), (std::vector<std::string>{"E1", "E3"}));
  // The query must not name a parameter for a group that is not used, since no value would belong
  // to it.
  EXPECT_EQ(f.AdsQueryOTS.Sql().find(":comp1"), std::string::npos);

  // The same group in both boxes passes; without the grand total the summary is gone.
  Groups("Company", "Company");
  f.CheckBoxGrand->setChecked(false);
  f.Button1->click();
  // Company C1 covers every listed employee, so each of the two levels prints its header once.
  EXPECT_EQ(Texts("ppG0Value"), (std::vector<std::string>{"Main Co"}));
  EXPECT_EQ(Texts("ppG1Value"), (std::vector<std::string>{"Main Co"}));
  EXPECT_TRUE(Texts("ppSumTotal").empty());
  EXPECT_TRUE(Texts("ppSumCount").empty());
  EXPECT_TRUE(env_->messages.Records().empty());
}

TEST_F(OtReportTest, NormalHoursColumnShownWhenTheCallerBindsIt) {
  Make(true);
  // Called before the listing is made, as a caller with a NORMAL column does; the column's
  // presence in the table alone does not show it.
  form_->ShowNormalHours();
  for (QCheckBox* b : {form_->CheckBoxSubtotal1, form_->CheckBoxSubtotal2, form_->CheckBoxSubtotal3})
    b->setChecked(true);
  form_->Button1Click();
  EXPECT_EQ(Texts("ppLabelNormal"), (std::vector<std::string>{"Normal Hr/Day"}));
  // The default range leaves out Bob of D2, so three rows of 8 hours remain: two of Ann and one of
  // Cy.
  EXPECT_EQ(Texts("ppDBTextNormal"), (std::vector<std::string>{"8.00", "8.00", "8.00"}));  // D1 only
  // Ann's two days give 16.00 under Staff and Cy's one gives 8.00 under Workers; together they
  // make the 24.00 below.
  EXPECT_EQ(Texts("ppG0Normal"), (std::vector<std::string>{"16.00", "8.00"}));
  EXPECT_EQ(Texts("ppSumNormal"), (std::vector<std::string>{"24.00"}));
}

TEST_F(OtReportTest, AllowanceListingDescriptionsSubtotalsAndGrandTotalPrintedFirst) {
  Make();
  TOTReport1& f = *form_;
  RecordingWindows windows;
  ui::ScopedService<ui::WindowService> guard(&windows);
  ui::ScriptedPrinterDialogs printers;
  ui::ScopedService<ui::PrinterDialogs> printers_guard(&printers);
  // The recorder and the queued printer answer must name the same file; that is how the recorder
  // can tell whether printing came before the preview.
  windows.printed_file = env_->dir.path() / "printed.pdf";
  printers.QueueAnswer({true, "", windows.printed_file.string()});
  Allowances();
  Groups("Category", "Allowance Code", "Employee#");
  // The codes' range was filled as TRANS to TRANS. A to Z also lets in MEAL, which has no text for
  // 2011 but does have transactions.
  f.wwDBLookupComboDlgDep1->setCurrentText("A");
  f.wwDBLookupComboDlgDep2->setCurrentText("Z");
  f.CheckBoxSubtotal1->setChecked(true);
  f.CheckBoxSubtotal2->setChecked(true);
  f.CheckBoxDevice->setChecked(true);
  f.Button1->click();
  ASSERT_TRUE(env_->messages.Records().empty()) << Messages().front();
  // The printer was asked for once, under the listing's caption.
  EXPECT_EQ(printers.Requests(), std::vector<std::string>{kListingPreviewCaption});
  ASSERT_EQ(windows.previews.size(), 1u);
  EXPECT_TRUE(windows.previews[0].printed_before);
  EXPECT_DOUBLE_EQ(windows.previews[0].zoom, 1.0);
  EXPECT_EQ(f.LastDocument.PageCount(), 1);
  EXPECT_EQ(Texts("ppG0Value"), (std::vector<std::string>{"Staff", "Workers"}));
  // Allowance codes have no CODE category: the header shows the code; rows show ALLOWNCE's text of
  // the period's year, or the code itself.
  EXPECT_EQ(Texts("ppG1Value"), (std::vector<std::string>{"MEAL", "TRANS", "MEAL"}));
  // Rows print TRANS as Transport, but MEAL stays a code because its text belongs to 2010.
  EXPECT_EQ(Texts("ppDBTextALLW_CODE"), (std::vector<std::string>{"MEAL", "Transport", "Transport", "MEAL"}));
  EXPECT_EQ(Texts("ppDBTextEMP_NO"), (std::vector<std::string>{"E1", "E1", "E2", "E3"}));
  EXPECT_EQ(Texts("ppDBTextDAYS"), (std::vector<std::string>{"0.00", "2.00", "3.00", "0.00"}));
  EXPECT_EQ(Texts("ppG0Caption"), (std::vector<std::string>{"Category Subtotal", "Category Subtotal"}));
  EXPECT_EQ(Texts("ppG1Caption").front(), "Allowance Code Subtotal");
  // Amount sums TOTAL_UNIT_AMT: 20 for Ann and 30 for Bob give 50.00 under Staff, and Cy has none.
  EXPECT_EQ(Texts("ppG0Amount"), (std::vector<std::string>{"50.00", "0.00"}));
  // Variable sums the separate AMOUNT field: 5.00 for Ann and 7.00 for Cy, so the grand total is
  // 12.00.
  EXPECT_EQ(Texts("ppG0Variable"), (std::vector<std::string>{"5.00", "7.00"}));
  EXPECT_EQ(Texts("ppSumCaption"), std::vector<std::string>{"Grand Total"});
  EXPECT_EQ(Texts("ppSumAmount"), std::vector<std::string>{"50.00"});
  EXPECT_EQ(Texts("ppSumVariable"), std::vector<std::string>{"12.00"});

  // The printed file and the preview come from the same listing and must hold the same texts and
  // no figures of other users or pay runs.
  for (const auto& pdf : {windows.printed_file, TakePreviewPdf()}) {
    const std::string text = PdfText(pdf);
    for (const char* expected : {"Allowance Report", "Month of September 2011", "Variable Amt", "Transport",
                                 "Category Subtotal", "Grand Total", "12.00"})
      EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("100.00"), std::string::npos);
    EXPECT_EQ(text.find("200.00"), std::string::npos);
  }
}

TEST_F(OtReportTest, EveryGroupingOfBothListingsPreviews) {
  Make();
  RecordingWindows windows;
  ui::ScopedService<ui::WindowService> guard(&windows);
  // Counts the combinations that must reach a preview. It is compared with the recorder after each
  // one, so a preview too many or too few is found at its own combination.
  size_t previews = 0;
  for (int type = 0; type < 2; ++type) {
    for (const ui::MappedItem& g1 : form_->wwDBComboBox1->Items()) {
      for (const ui::MappedItem& g2 : form_->wwDBComboBox2->Items()) {
        for (const ui::MappedItem& g3 : form_->wwDBComboBoxName->Items()) {
          SCOPED_TRACE(std::to_string(type) + " " + g1.text + " " + g2.text + " " + g3.text);
          env_->messages.Clear();
          form_->wwDBComboBoxType->SetItemIndex(type);
          Groups(g1.text, g2.text, g3.text);
          for (QCheckBox* b : {form_->CheckBoxSubtotal1, form_->CheckBoxSubtotal2, form_->CheckBoxSubtotal3})
            b->setChecked(true);
          form_->Button1->click();
          std::vector<std::string> expected;
          // Must come before the NA test: for overtime with NA and the allowance code, the form
          // reports the allowance code.
          if (type == 0 && g2.value == "ALLW_CODE") {
            expected = {kNotForOtShift};
          } else if (g1.value == "NA" && g2.value == "NA") {
            expected = {kSameGroup};
          } else {
            ++previews;
            ASSERT_EQ(windows.previews.size(), previews);
            // The two listings name their summary parts differently, so the component looked for
            // depends on the type.
            EXPECT_FALSE(form_->LastDocument.TextsOf(type == 0 ? "ppSumCount" : "ppSumCaption").empty());
          }
          EXPECT_EQ(Messages(), expected);
        }
      }
    }
  }
  // Two types with 6 x 6 groups and 2 name fields make 144. NA twice fails for both types and
  // names, 4 in all; the allowance code on overtime fails for 6 first groups and 2 names, 12 in
  // all. That leaves 128.
  EXPECT_EQ(previews, 2u * 6 * 6 * 2 - 2 * 2 - 6 * 2);
}

// Rows keyed for an employee number that has no EMPLOYEE row (the grid once stored refused numbers)
// are listed, marked and counted in both listings, whatever the ranges.
TEST_F(OtReportTest, RowsOfAnUnknownEmployeeAreListedMarkedAndCounted) {
  Make();
  // YYY carries the stored name Bob, to show that the mark replaces a name that is there. ZZZ
  // belongs to U2 and must stay out, although it has no employee either.
  env_->connection().ExecScript(
      "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, EMP_NAME, \"DATE\", OT1) VALUES"
      " ('U1', '201109', 'E', 'YYY', 'Bob', '2011-09-05', 4), ('U1', '201109', 'E', 'XXX', '', '2011-09-06', "
      "1),"
      " ('U2', '201109', 'E', 'ZZZ', '', '2011-09-06', 100);"
      "INSERT INTO ALLOW_TRX (USERID, PERIOD, CYCLE, EMP_NO, EMP_NAME, ALLW_CODE, \"DAY\", RATE, "
      "TOTAL_UNIT_AMT, AMOUNT) VALUES ('U1', '201109', 'E', 'YYY', 'Bob', 'TRANS', 0, 0, 0, 9);");
  RecordingWindows windows;
  ui::ScopedService<ui::WindowService> guard(&windows);
  Groups("Company", "NA", "Employee#");
  form_->Button1->click();
  ASSERT_TRUE(env_->messages.Records().empty()) << Messages().front();
  // The unknown rows sort first, in no set order between them.
  std::vector<std::string> numbers = Texts("ppDBTextEmpNo");
  // The sort below touches the first two entries, so the test must stop here if there are fewer.
  ASSERT_EQ(numbers.size(), 6u);
  // Their EMPLOYEE fields are NULL, which SQLite sorts before any value, but both sort fields are
  // equally NULL for the two. Sorting them here takes the chance out of the comparison.
  std::sort(numbers.begin(), numbers.begin() + 2);
  EXPECT_EQ(numbers, (std::vector<std::string>{"XXX", "YYY", "E1", "E1", "E2", "E3"}));
  EXPECT_EQ(Texts("ppDBTextName"),
            (std::vector<std::string>{kUnknownEmployee, kUnknownEmployee, "Ann", "Ann", "Bob", "Cy"}));
  EXPECT_EQ(Texts("ppSumCount"), std::vector<std::string>{"6"});
  // The 4.50 of the known employees plus 4 for YYY and 1 for XXX.
  EXPECT_EQ(Texts("ppSumOT1"), std::vector<std::string>{"9.50"});

  // Only unknown rows left: they are still the listing, not an empty one.
  env_->connection().ExecScript("DELETE FROM OTSHIFTREST WHERE EMP_NO LIKE 'E%';");
  form_->Button1->click();
  // XXX and YYY remain. A join that needed an employee would find nothing here.
  EXPECT_EQ(Texts("ppSumCount"), std::vector<std::string>{"2"});

  Allowances();
  form_->Button1->click();
  ASSERT_TRUE(env_->messages.Records().empty()) << Messages().front();
  EXPECT_EQ(Texts("ppDBTextEMP_NO").front(), "YYY");
  EXPECT_EQ(Texts("ppDBTextEMP_NAME").front(), kUnknownEmployee);
  // The transactions were not deleted, so 5 and 7 of the known employees are still there, and YYY
  // adds 9.
  EXPECT_EQ(Texts("ppSumVariable"), std::vector<std::string>{"21.00"});
}

TEST_F(OtReportTest, AListingThatCannotOpenShowsItsSqlAndIsNotPreviewed) {
  Make();
  Allowances();
  // Takes away the table the query reads, so that opening it fails at the database and not in one
  // of the form's checks.
  env_->connection().ExecScript("DROP TABLE ALLOW_TRX;");
  form_->Button1->click();
  ASSERT_EQ(Messages().size(), 1u);
  // The user is shown the statement itself, which must be the very text held by the query.
  EXPECT_EQ(Messages().front(), form_->AdsQueryAllwTRX.Sql());
  EXPECT_NE(Messages().front().find("FROM ALLOW_TRX LEFT JOIN EMPLOYEE"), std::string::npos);
  EXPECT_TRUE(env_->windows.Shown().empty());
}

TEST_F(OtReportTest, MonthTextEmptyFiguresAndMonthNames) {
  Make();
  struct Case {
    const char* period;
    const char* text;
  };
  // A month outside 1 to 12 has an empty name and no error, which leaves two blanks in front of
  // the year.
  for (const Case& c : std::vector<Case>{{"201109", "Month of September 2011"},
                                         {"201201", "Month of January 2012"},
                                         {"201113", "Month of  2011"},
                                         {"201100", "Month of  2011"}}) {
    form_->Period = c.period;
    EXPECT_EQ(form_->ppLabel4GetText(), c.text);
  }
  form_->Period = "2011AB";
  try {
    form_->ppLabel4GetText();
    ADD_FAILURE() << "a month that is no number";
  } catch (const std::exception& e) {
    // The month is the part after the four digits of the year. When it is not a number the
    // conversion throws, and the message names just that part.
    EXPECT_STREQ(e.what(), "'AB' is not a valid integer value");
  }
  for (const auto& [in, out] :
       std::vector<std::pair<std::string, std::string>>{{"", "0.00"}, {"1.50", "1.50"}, {"0", "0"}}) {
    std::string text = in;
    // Changes the text in place: only an empty figure becomes 0.00, while "0" is left as it is and
    // does not gain decimals.
    TOTReport1::ppDBText7GetText(text);
    EXPECT_EQ(text, out);
  }
  // Pressed, the conversion message is shown and nothing is previewed.
  form_->Button1->click();
  EXPECT_EQ(Messages(), std::vector<std::string>{"'AB' is not a valid integer value"});
  EXPECT_TRUE(env_->windows.Shown().empty());
  EXPECT_EQ(extractMonthName(12), "December");
  EXPECT_EQ(extractMonthName(13), "");
  EXPECT_EQ(extractMonthName(0), "");
}

TEST(OtReportRights, TheBatchEntryLocksTheTypeUnlessBothRightsAreGranted) {
  struct Case {
    char ot, allowance;
    // The item the type box is locked to, 0 for overtime and 1 for allowances; no value means that
    // the user may choose.
    std::optional<int> item;
  };
  // The overtime right is looked at first. Without it the type is locked to allowances, even when
  // that right is missing too, as in the case with 'F'. Only a capital T grants a right, so a
  // small t counts as none.
  for (const Case& c : std::vector<Case>{{'T', 'T', std::nullopt},
                                         {'F', 'T', 1},
                                         {' ', 'T', 1},
                                         {'\0', 'F', 1},
                                         {'T', 'F', 0},
                                         {'T', '\0', 0},
                                         {'t', 'T', 1}}) {
    // The rights are printed as numbers because a zero character or a blank would not show in the
    // failure text.
    EXPECT_EQ(LockedReportType(c.ot, c.allowance), c.item) << int(c.ot) << " " << int(c.allowance);
  }
}

TEST_F(OtReportTest, TheBatchEntrysPreviewOpensTheReportOnItsRun) {
  // The NORMAL column must exist for the batch entry to switch on the normal hours checked further
  // down.
  Make(true);
  env_->connection().ExecScript(
      "INSERT INTO PASS (ID, ENABLED_OT, ENABLED_SHIFT, ENABLED_ALLOW) VALUES ('U1', 'T', 'T', '');");
  // This fixture has no data module, so the test makes its own and sets the global pointer, which
  // it must clear again before dm goes out of scope.
  frame::TDataModule1 dm(frame::DataModuleOptions{env_->dir.path() / "VARDO.Ini"});
  dm.AdsConnection1.SetConnectPath(env_->db->folder().string());
  dm.AdsConnection1.Connect();
  dm.CallerParams.UserId = "U1";
  dm.CallerParams.Period = 201109;
  dm.CallerParams.Year = 2011;
  dm.CallerParams.Month = 9;
  // An index of -1 stands for no chosen printer and reaches the report as the name Default.
  dm.CallerParams.PrinterIndex = -1;
  frame::DataModule1 = &dm;
  ConnectEntryWindows();
  RecordingWindows windows;
  ui::ScopedService<ui::WindowService> guard(&windows);
  {
    TDataEntry entry(dm);
    entry.CallerParams = dm.CallerParams;
    entry.FormShow();
    // Runs when the report is about to be shown, the only time at which the entry window's child
    // can be inspected and used. A failed assertion leaves this function only, not the whole test.
    windows.on_show = [&] {
      auto* report = entry.findChild<TOTReport1*>();
      ASSERT_NE(report, nullptr);
      EXPECT_EQ(report->Cycle, "E");
      EXPECT_EQ(report->Period, "201109");
      EXPECT_EQ(report->UserId, "U1");
      EXPECT_EQ(report->PrinterName, "Default");
      EXPECT_FALSE(report->wwDBComboBoxType->isEnabled());  // an empty allowance right locks it
      EXPECT_EQ(report->wwDBComboBoxType->currentText().toStdString(), "OT/Shift");
      // Opens the preview from within the report, so the recorder is entered a second time while
      // the first call is still running.
      report->Button1Click();
      EXPECT_EQ(report->LastDocument.TextsOf("ppLabelNormal"), std::vector<std::string>{"Normal Hr/Day"});
    };
    entry.Button1->click();
  }
  // The names are noted as the windows open: the report first, then its preview from inside it.
  EXPECT_EQ(windows.shown, (std::vector<std::string>{"OTReport1", "Report"}));
  EXPECT_TRUE(env_->messages.Records().empty()) << Messages().front();
  // The entry window was destroyed at the end of its block, so nothing uses the data module when
  // the pointer is cleared and the connection closed.
  frame::DataModule1 = nullptr;
  dm.AdsConnection1.Disconnect();
}

}  // namespace
}  // namespace utilities
