// The survey window: its dates and mapping grids when shown, one run through "Survey Report" with
// its previews, a bad leave range, and a database error.
#include "utilities/form_survey.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "frame/secrets.h"
#include "platform/grid/data_grid.h"
#include "platform/report/preview.h"
#include "utilities/survey_return.h"
#include "utilities_test_util.h"

namespace utilities {
namespace {

// E1 counts; E2's occupation is mapped only in the grid before the run; E3 has no "OCU" row.
constexpr const char* kRows =
    "INSERT INTO EMPLOYEE (EMP_NO, OCCUPATION_CODE, FUND_LEVY, HIRED_DATE, PAY_GROUP) VALUES"
    " ('E1', 'PRO', 'CLASS1', '2011-01-01', 'G5'), ('E2', 'CLK', 'CLASS1', '2011-01-01', 'G5'),"
    " ('E3', 'ZZZ', 'WP', '2011-01-01', 'G5');"
    "INSERT INTO EMPSERV (EMP_NO, USERID, AGE) VALUES ('E1', 'RUN', 30), ('E2', 'RUN', 30), ('E3', 'RUN', "
    "30);"
    "INSERT INTO CODE (CATEGORY, CODE, \"DESC\", APY_MSG, N1CLAIM) VALUES"
    " ('OCU', 'PRO', 'Professional', 'COL_VAL1', 'COL_VAL1'), ('OCU', 'CLK', 'Clerk', '', 'COL_VAL2'),"
    " ('GR#', 'G5', 'G5', '2', ''), ('TER', 'RES', 'Resigned', 'C1', '');"
    "INSERT INTO PGRP_HDR (PAY_GROUP, \"YEAR\") VALUES ('G5', 2012), ('G7', 2012), ('G8', 2011);"
    "INSERT INTO ERRORLOG (USERID, MSG) VALUES ('OTHER', 'kept'), ('SURV', 'old');"
    "INSERT INTO P_HIST3 (USERID, DEPT_CODE, COL_VAL1) VALUES ('SURV', 'OLD', 1), ('OTHER', 'PART1_a', 2);";

// Keys as the user types them into a widget.
void Type(QWidget* widget, const std::string& text) {
  // Takes digits and slashes only: the key code is worked out from the digit, so '4' gives
  // Qt::Key_4.
  for (const char c : text) {
    const int key = c == '/' ? Qt::Key_Slash : Qt::Key_0 + (c - '0');
    // The widget reads the event's text as well as its key, so both are filled in.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
    QCoreApplication::sendEvent(widget, &release);
  }
}

// For keys without text, such as Return and Delete; only the press is sent.
void PressKey(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

// A click on the picker's drop-down arrow, which opens its calendar.
void OpenCalendar(QDateEdit* picker) {
  // Four pixels inside the right edge and halfway down, where the arrow is drawn.
  const QPointF at(picker->width() - 4, picker->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, picker->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(picker, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, picker->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(picker, &release);
  // Lets the popup be shown and laid out before the caller looks at it.
  QCoreApplication::processEvents();
}

// Each test gets its own database, data module and window, built in that order because each later
// one uses what came before. Two users matter: RUN, whose EMPSERV rows name the employees to
// count, and SURV, who owns the run's rows in P_HIST3 and ERRORLOG. Rows of the user OTHER are
// there to show that a run leaves them alone.
class FormSurveyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<utiltest::UtilitiesEnv>(kRows);
    dm_ = std::make_unique<frame::TDataModule1>(frame::DataModuleOptions{env_->dir.path() / "VARDO.Ini"});
    // The EMPSERV rows hold RUN without the trailing blank, so the count of 3 also shows that the
    // blank does not matter.
    dm_->CallerParams.UserId = "RUN ";
    dm_->CallerParams.SystemName = "Payroll System 7";
    // A plain global pointer that owns nothing; dm_ must outlive its use, and TearDown clears it
    // before dm_ goes.
    frame::DataModule1 = dm_.get();
    // Previews are written as PDF files into the test's own folder, where PdfText looks for them.
    report::SetScriptedPreviewFolder(env_->dir.path().string());
    form_ = std::make_unique<TFormSurvey>(env_->connection());
    form_->UserId = "SURV";
    // Period 201207 gives the quarter before July: 1 April to 30 June 2012, with 31 March as the
    // reference date.
    form_->PeriodText = "201207";
  }
  void TearDown() override {
    // The reverse of SetUp: the window goes while its connection and the data module still exist.
    form_.reset();
    frame::DataModule1 = nullptr;
    dm_.reset();
    env_.reset();
  }
  // The text of the newest scripted preview whose file name starts with stem.
  std::string PdfText(const std::string& stem) {
    // The greatest path in string order counts as newest, so file names of one stem must sort by
    // age.
    std::string newest;
    for (const auto& entry : std::filesystem::directory_iterator(env_->dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(stem) && name.ends_with(".pdf") && entry.path().string() > newest)
        newest = entry.path().string();
    }
    std::string text;
    // The "-" sends the text to standard output, which RunProgram captures. Without a file, or
    // when the tool fails, the marker text makes a search for expected words fail and appear in
    // the test's output.
    if (newest.empty() || testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", newest, "-"}, &text) != 0)
      return "<no pdf>";
    return text;
  }

  // Declared before the guard that points to it, and so destroyed after it; the values are
  // placeholders.
  frame::Secrets secrets_ = frame::Secrets::FromValues({{"DB_PASSWORD", "x"}, {"TABLE_PASSWORD", "x"}});
  frame::ScopedSecrets secrets_guard_{&secrets_};
  std::unique_ptr<utiltest::UtilitiesEnv> env_;
  std::unique_ptr<frame::TDataModule1> dm_;
  std::unique_ptr<TFormSurvey> form_;
};

// Checks the opening state first, then changes a date, adds a row and shows the window again, so
// later checks build on earlier steps.
TEST_F(FormSurveyTest, ShownWithTheQuarterAndAGroupRowForEveryPayGroupOfTheYear) {
  form_->ShowModal();
  EXPECT_EQ(env_->windows.Shown(), std::vector<std::string>{"FormSurvey"});
  EXPECT_EQ(form_->windowTitle().toStdString(), kSurveyCaption);
  EXPECT_EQ(form_->PageControl1->currentIndex(), 0);
  std::vector<std::string> tabs;
  for (int i = 0; i < form_->PageControl1->count(); ++i)
    tabs.push_back(form_->PageControl1->tabText(i).toStdString());
  EXPECT_EQ(tabs, (std::vector<std::string>{"General", "Occupation", "Resignation Code", "Employment Status",
                                            "Weekly Pattern"}));
  // The expected dates follow from the period 201207 set in SetUp.
  const SurveyDates d = form_->Dates();
  EXPECT_EQ(d.Reference, sys::Date::FromYmd(2012, 3, 31));
  EXPECT_EQ(d.PeriodStart, sys::Date::FromYmd(2012, 4, 1));
  EXPECT_EQ(d.PeriodEnd, sys::Date::FromYmd(2012, 6, 30));
  // The leave range starts open: a blank picker gives no value rather than some default date.
  EXPECT_FALSE(d.LeaveFrom.has_value());
  EXPECT_FALSE(d.LeaveTo.has_value());
  // The leave year stays the one of the period end the window was shown with.
  TFormSurvey::SetDate(form_->wwDBDateTimePickerB2, sys::Date::FromYmd(2012, 9, 30));
  EXPECT_EQ(form_->Dates().LeaveYearDate, sys::Date::FromYmd(2012, 6, 30));

  // G5 had a group row and keeps its mapping 2; G7 gets a new row with a blank mapping; G8 belongs
  // to 2011 and gets none.
  EXPECT_EQ(env_->Rows("SELECT CODE, \"DESC\", APY_MSG FROM CODE WHERE CATEGORY = 'GR#' ORDER BY CODE"),
            "G5|G5|2;G7|G7|");
  grid::DatasetModel& ocu = form_->wwDBGridOCU->Model();
  ASSERT_EQ(ocu.rowCount(), 2);
  // Row 1 is PRO, as CLK sorts first. PRO stores COL_VAL1 in both mapping fields, yet each column
  // shows its own text for it.
  EXPECT_EQ(ocu.CellText(1, 2), "NOTE1");
  EXPECT_EQ(ocu.CellText(1, 3), "Management & Exec");
  // The stored code 2 is shown as its pick list text, and likewise C1 in the next grid.
  EXPECT_EQ(form_->wwDBGridPayGroup->Model().CellText(0, 2), "5 days");
  EXPECT_EQ(form_->wwDBGridTerm->Model().CellText(0, 2), "i. Resignation");
  EXPECT_EQ(form_->wwDBGridTerm->Model().column(2).pick_list.size(), 8u);
  EXPECT_EQ(form_->wwDBGridStatus->Model().column(2).pick_list.back().display, "Contract Staff");
  // A group row added now is a CODE row of its category.
  ASSERT_TRUE(form_->wwDBGridStatus->InsertRow());
  grid::DatasetModel& status = form_->wwDBGridStatus->Model();
  // Only the code and the mapping are filled in; the category TEN in the row read back comes from
  // the grid.
  status.setData(status.index(status.CurrentRow(), 0), "PT", Qt::EditRole);
  status.setData(status.index(status.CurrentRow(), 2), "COL_VAL2", Qt::EditRole);
  ASSERT_TRUE(status.PostPending());
  EXPECT_EQ(env_->Rows("SELECT CATEGORY, CODE, APY_MSG FROM CODE WHERE CODE = 'PT'"), "TEN|PT|COL_VAL2");

  // Shown a second time: no second row for a pay group.
  form_->FormShow();
  // Still G5 and G7: the second showing finds the row it added the first time.
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM CODE WHERE CATEGORY = 'GR#'"), "2");

  // Every mapping grid shows all its columns on its page.
  form_->show();
  for (grid::DataGrid* g :
       {form_->wwDBGridOCU, form_->wwDBGridTerm, form_->wwDBGridStatus, form_->wwDBGridPayGroup}) {
    // A page must be current and laid out before its scroll bar's visibility says anything.
    form_->PageControl1->setCurrentWidget(g);
    QCoreApplication::processEvents();
    EXPECT_FALSE(g->horizontalScrollBar()->isVisible())
        << form_->PageControl1->tabText(form_->PageControl1->currentIndex()).toStdString();
  }
  utiltest::CheckGrab(*form_);
}

// One full run from click to PDF: E1 and E2 are counted in the return, E3 ends up in the error
// listing.
TEST_F(FormSurveyTest, SurveyReportCountsThenPreviewsTheListingAndTheReturn) {
  form_->ShowModal();
  // A mapping typed but not yet posted counts in this run.
  grid::DatasetModel& ocu = form_->wwDBGridOCU->Model();
  ASSERT_TRUE(ocu.MoveTo(0));
  // Makes sure the edit below lands on CLK, the code whose mapping is blank in the database.
  ASSERT_EQ(ocu.CellText(0, 0), "CLK");
  ocu.setData(ocu.index(0, 2), "COL_VAL2", Qt::EditRole);
  form_->BitBtnPreview->click();

  EXPECT_EQ(env_->messages.Texts(), std::vector<std::string>{});
  // The label counts the employees gone through, so E3 is included although its occupation has no
  // mapping.
  EXPECT_EQ(form_->LabelCOUNT->text().toStdString(), "TOTAL EMPLOYEE COUNT : 3");
  EXPECT_TRUE(form_->BitBtnPreview->isEnabled());
  // The error listing comes before the return, and both follow the survey window itself.
  EXPECT_EQ(env_->windows.Shown(),
            (std::vector<std::string>{"FormSurvey", kSurveyErrorListingTitle, kSurveyReturnCaption}));
  // E1 falls in the first column through PRO, E2 in the second through the mapping just entered;
  // the fourth is their sum, 1 + 1 + 0 = 2.
  EXPECT_EQ(env_->Rows("SELECT COL_VAL1, COL_VAL2, COL_VAL3, COL_VAL4 FROM P_HIST3"
                       " WHERE USERID = 'SURV' AND DEPT_CODE = 'PART1_a' AND CAT_CODE = 'C'"),
            "1|1|0|2");
  // SURV's OLD row from an earlier run is gone, while OTHER's row stays even though it shares the
  // part PART1_a with the new rows.
  EXPECT_EQ(env_->Rows("SELECT USERID, DEPT_CODE FROM P_HIST3 WHERE USERID <> 'SURV' OR DEPT_CODE = 'OLD'"),
            "OTHER|PART1_a");
  EXPECT_EQ(env_->Rows("SELECT MSG FROM ERRORLOG WHERE USERID = 'OTHER'"), "kept");

  const std::string listing = PdfText("Error_listing");
  EXPECT_NE(listing.find("Description"), std::string::npos) << listing;
  // E3's occupation ZZZ has no OCU row, so the listing names both the code and the employee.
  EXPECT_NE(listing.find("Unable to locate Occupation Code : ZZZ Employee# E3"), std::string::npos)
      << listing;
  // SURV's message from before the run must not be printed again.
  EXPECT_EQ(listing.find("old"), std::string::npos) << listing;
  const std::string text = PdfText("Labour_Market_Survey");
  // The heading takes its month from the period's end, 30 June, not from the period 201207.
  EXPECT_NE(text.find("LABOUR MARKET SURVEY, June 2012"), std::string::npos) << text;
  EXPECT_NE(text.find("Payroll System 7"), std::string::npos) << text;
}

// The range runs from 1 June back to 31 May, one day short of being valid.
TEST_F(FormSurveyTest, ALeaveRangeEndingBeforeItStartsChangesNothing) {
  form_->ShowModal();
  TFormSurvey::SetDate(form_->wdbdtmpckrLV1, sys::Date::FromYmd(2012, 6, 1));
  TFormSurvey::SetDate(form_->wdbdtmpckrLV2, sys::Date::FromYmd(2012, 5, 31));
  form_->BitBtnPreview->click();
  EXPECT_EQ(env_->messages.Texts(), std::vector<std::string>{kInvalidLeaveRange});
  EXPECT_EQ(env_->windows.Shown(), std::vector<std::string>{"FormSurvey"});
  // The rows of the earlier run are still there, so the range is checked before anything is
  // cleared; the two ERRORLOG rows are likewise the ones inserted at the start.
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM P_HIST3 WHERE USERID = 'SURV' AND DEPT_CODE = 'OLD'"), "1");
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM ERRORLOG"), "2");
  EXPECT_TRUE(form_->BitBtnPreview->isEnabled());
}

// Dropping a table after the window is shown makes the run itself fail, not the opening.
TEST_F(FormSurveyTest, ADatabaseErrorStopsTheRunAndTheButtonWorksAgain) {
  form_->ShowModal();
  env_->connection().ExecScript("DROP TABLE P_DTRXOT;");
  form_->BitBtnPreview->click();
  ASSERT_EQ(env_->messages.Texts().size(), 1u);
  // The message must carry the database's own text, recognised by the table's name.
  EXPECT_NE(env_->messages.Texts()[0].find("P_DTRXOT"), std::string::npos) << env_->messages.Texts()[0];
  EXPECT_TRUE(form_->BitBtnPreview->isEnabled());
  // Neither preview may open after a failed run.
  EXPECT_EQ(env_->windows.Shown(), std::vector<std::string>{"FormSurvey"});
}

TEST_F(FormSurveyTest, ACancelledCountPrintsNothingAndSaysHowFarItGot) {
  form_->ShowModal();
  // Stops the count after the first of the three employees, which is where the 1 in the message
  // comes from.
  env_->progress.CancelAfter(1);
  form_->BitBtnPreview->click();
  EXPECT_EQ(
      env_->messages.Texts(),
      std::vector<std::string>{"Survey cancelled after 1 of 3 employees: no return printed. Run \"Survey "
                               "Report\" again for a complete return."});
  // The list of shown windows grows over the whole test, so this holds only if the cancelled run
  // opened no preview.
  EXPECT_EQ(env_->windows.Shown(), std::vector<std::string>{"FormSurvey"});
  EXPECT_TRUE(form_->BitBtnPreview->isEnabled());

  // The next run is whole again and prints.
  form_->BitBtnPreview->click();
  // Exactly one listing and one return were added, both by the second run.
  EXPECT_EQ(env_->windows.Shown(),
            (std::vector<std::string>{"FormSurvey", kSurveyErrorListingTitle, kSurveyReturnCaption}));
}

// The count's progress lets events through: a press of "Survey Report" or Close arriving then does
// nothing, and the one run counts and prints whole.
TEST_F(FormSurveyTest, APressDuringTheCountDoesNothing) {
  form_->ShowModal();
  int finished = 0;
  // The signal is sent when a dialog closes, so the counter shows whether an attempt to close got
  // through.
  QObject::connect(form_.get(), &QDialog::finished, [&] { ++finished; });
  std::vector<bool> enabled;  // "Survey Report" and Close during the count
  // Runs inside the count, at its next progress step, as a user's event would.
  env_->progress.AtNextStep([&] {
    enabled = {form_->BitBtnPreview->isEnabled(), form_->BitBtnClose->isEnabled()};
    // Called directly because click() does nothing on a disabled button; this tests the handler's
    // own guard against a second run.
    form_->BitBtnPreviewClick();
    form_->BitBtnClose->click();
    // The way Escape closes a dialog, which does not pass through the Close button and so needs
    // its own refusal.
    form_->reject();
  });
  form_->BitBtnPreview->click();
  // The list stays empty if the callback did not run, so this also proves that the presses
  // happened during the count.
  EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(form_->LabelCOUNT->text().toStdString(), "TOTAL EMPLOYEE COUNT : 3");
  // One listing and one return: the press during the count did not start a second run.
  EXPECT_EQ(env_->windows.Shown(),
            (std::vector<std::string>{"FormSurvey", kSurveyErrorListingTitle, kSurveyReturnCaption}));
  EXPECT_TRUE(form_->BitBtnPreview->isEnabled());
  EXPECT_TRUE(form_->BitBtnClose->isEnabled());
}

// Covers typing into a blank picker, typing over a date, deleting the text, and reading both ends
// as the run does.
TEST_F(FormSurveyTest, DatesTypedIntoTheBlankLeavePickersAreKept) {
  form_->ShowModal();
  // Keyboard focus needs a shown window, and the steps below move it between widgets.
  form_->show();
  // Day comes before month: 5/6/2012 is 5 June. Eight digits need no separators, as each part is
  // then full; a one-digit day or month needs the slash to end it.
  const struct {
    const char* typed;
    sys::Date date;
  } cases[] = {
      {"15042012", sys::Date::FromYmd(2012, 4, 15)},    {"15/04/2012", sys::Date::FromYmd(2012, 4, 15)},
      {"31052012", sys::Date::FromYmd(2012, 5, 31)},    {"30062011", sys::Date::FromYmd(2011, 6, 30)},
      {"1/4/2012", sys::Date::FromYmd(2012, 4, 1)},     {"5/6/2012", sys::Date::FromYmd(2012, 6, 5)},
      {"31/12/2011", sys::Date::FromYmd(2011, 12, 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from a blank picker, so no part of the previous date can help the next one.
    TFormSurvey::SetDate(form_->wdbdtmpckrLV1, std::nullopt);
    form_->wdbdtmpckrLV1->setFocus();
    Type(form_->wdbdtmpckrLV1, c.typed);
    PressKey(form_->wdbdtmpckrLV1, Qt::Key_Return);
    // Moving the focus away must not change or drop what was entered.
    form_->BitBtnClose->setFocus();
    EXPECT_EQ(TFormSurvey::DateOf(form_->wdbdtmpckrLV1), c.date);
  }
  // Typed over a picker that holds a date, with separators, as well.
  form_->wwDBDateTimePickerB2->setSelectedSection(QDateTimeEdit::DaySection);
  // Typing starts in the day section selected above and each slash moves on to the next one, so 30
  // June becomes 30 September.
  Type(form_->wwDBDateTimePickerB2, "30/09/2012");
  EXPECT_EQ(TFormSurvey::DateOf(form_->wwDBDateTimePickerB2), sys::Date::FromYmd(2012, 9, 30));

  // The whole text deleted leaves the leave range open again.
  form_->wdbdtmpckrLV1->setFocus();
  // The text is selected in the inner line edit, but the key goes to the picker, whose own
  // handling has to clear the date.
  form_->wdbdtmpckrLV1->findChild<QLineEdit*>()->selectAll();
  PressKey(form_->wdbdtmpckrLV1, Qt::Key_Delete);
  EXPECT_FALSE(TFormSurvey::DateOf(form_->wdbdtmpckrLV1).has_value());
  // The display must be blank too, not just the value behind it.
  EXPECT_EQ(form_->wdbdtmpckrLV1->text().trimmed().toStdString(), "");

  // Both ends typed are the run's leave range.
  Type(form_->wdbdtmpckrLV1, "01042012");
  // Typed straight after the first picker, without Return; both values are read once the focus has
  // moved to Close.
  Type(form_->wdbdtmpckrLV2, "30062012");
  form_->BitBtnClose->setFocus();
  const SurveyDates d = form_->Dates();
  EXPECT_EQ(d.LeaveFrom, sys::Date::FromYmd(2012, 4, 1));
  EXPECT_EQ(d.LeaveTo, sys::Date::FromYmd(2012, 6, 30));
}

// The start picker opens at April and the end picker at June, the first and last months of the
// survey period.
TEST_F(FormSurveyTest, ABlankPickersCalendarOpensAtTheSurveyPeriod) {
  form_->ShowModal();
  form_->show();
  const struct {
    QDateEdit* picker;
    int year, month;
  } cases[] = {{form_->wdbdtmpckrLV1, 2012, 4}, {form_->wdbdtmpckrLV2, 2012, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picker->objectName().toStdString());
    OpenCalendar(c.picker);
    QCalendarWidget* calendar = c.picker->calendarWidget();
    // A calendar that did not open would still report a month, so its visibility is checked first.
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), c.year);
    EXPECT_EQ(calendar->monthShown(), c.month);
    // Closes the popup so that it does not take the events meant for the next picker.
    calendar->window()->hide();
    // Opening the calendar picks no date.
    EXPECT_FALSE(TFormSurvey::DateOf(c.picker).has_value());
  }
  // A picker with a date opens at it.
  TFormSurvey::SetDate(form_->wdbdtmpckrLV2, sys::Date::FromYmd(2012, 9, 15));
  // The same picker opened at June while blank; now its own date, in September, decides.
  OpenCalendar(form_->wdbdtmpckrLV2);
  EXPECT_EQ(form_->wdbdtmpckrLV2->calendarWidget()->monthShown(), 9);
  form_->wdbdtmpckrLV2->calendarWidget()->window()->hide();
}

}  // namespace
}  // namespace utilities
