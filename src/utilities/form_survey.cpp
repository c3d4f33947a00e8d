// TFormSurvey: the survey window's pages, its mapping grids and the survey run.
#include "utilities/form_survey.h"

#include <functional>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frame/data_module.h"
#include "frame/strings.h"
#include "payroll/error_listing.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_width.h"
#include "platform/report/preview.h"
#include "platform/ui/controls.h"
#include "platform/ui/long_run.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "utilities/survey_return.h"

namespace utilities {

namespace {

// The shown texts of the mapping columns and the values stored for them, as the users know them.
const std::vector<grid::PickItem> kOccupationGroups = {
    {"NOTE1", "COL_VAL1"}, {"NOTE2", "COL_VAL2"}, {"NOTE3", "COL_VAL3"}};
// Offered by the occupation grid's second pick column, N1CLAIM, so one occupation code carries
// both a group and one of these levels.
const std::vector<grid::PickItem> kStaffLevels = {{"Management & Exec", "COL_VAL1"},
                                                  {"Rank & File Employee", "COL_VAL2"}};
// The first text of each pair is what the grid shows, the second what goes into the code row;
// rewording a shown text leaves stored rows valid, changing a stored value does not.
const std::vector<grid::PickItem> kReasonClasses = {{"i. Resignation", "C1"},
                                                    {"ii. Expiry of Contracts", "C2"},
                                                    {"iii. Retirements", "C3"},
                                                    {"iv. Retrenchment", "C4"},
                                                    {"v. Early release of contract worker", "C5"},
                                                    {"vi. Dismissal", "C6"},
                                                    {"vii. Transfer", "C7"},
                                                    {"viii. Others", "C8"}};
const std::vector<grid::PickItem> kStatuses = {
    {"Full-time Employee", "COL_VAL1"}, {"Part-time Employee", "COL_VAL2"}, {"Contract Staff", "CONTRACT"}};
// Picked for pay group codes, whose rows AddPayGroupCodes creates when the window opens.
const std::vector<grid::PickItem> kWeekPatterns = {{"Less than 5 days", "1"},
                                                   {"5 days", "2"},
                                                   {"5  1/2 days (alternate,once in three week etc)", "3"},
                                                   {"5  1/2 days", "4"},
                                                   {"6  days (altenate, once in three week etc)", "5"},
                                                   {"6 days", "6"},
                                                   {"Other", "7"}};

// The picker's lowest date stands for "no date" and shows blank.
const QDate kNoDate(1900, 1, 1);

// A date picker that may be blank. Typing into a blank picker starts from 1 January of the
// survey's year (a day typed first is never cut to a shorter month), and its calendar opens at the
// survey's month instead of the picker's lowest date. An optional picker is emptied again by
// deleting its whole text. "15/04/2012" and "15042012" type the same date.
class DatePicker : public QDateEdit {
 public:
  // The anchor is a function and not a date because it is asked at the moment of typing or of
  // opening the calendar, so it follows whatever the other pickers hold by then.
  DatePicker(QWidget* parent, const char* name, std::function<QDate()> anchor, bool optional)
      : QDateEdit(parent), anchor_(std::move(anchor)), optional_(optional) {
    setObjectName(name);
    // Has to come before the calendarWidget() call below: Qt answers null for it while the popup
    // is off.
    setCalendarPopup(true);
    setDisplayFormat("dd/MM/yyyy");
    setMinimumDate(kNoDate);
    // A single space, since Qt takes an empty special value text as having none and would show the
    // lowest date itself.
    setSpecialValueText(" ");
    setDate(kNoDate);
    calendarWidget()->installEventFilter(this);
  }

 protected:
  // Typing 15/04/2012 into a blank picker: "1" first sets 1 January of the anchor's year, "15"
  // fills the day and moves on to the month, the "/" is swallowed, "04" moves on to the year and
  // the next "/" is swallowed too. Without separators the same moves happen and nothing is
  // swallowed.
  void keyPressEvent(QKeyEvent* event) override {
    const bool blank = date() == minimumDate();
    if (blank && !event->text().isEmpty() && event->text().front().isDigit()) {
      // The blank text cannot take typing: give the field a date to type over, day first.
      setDate(QDate(anchor_().year(), 1, 1));
      // The digit still goes to the base class below; with the day selected it replaces the 01
      // just set.
      setSelectedSection(QDateTimeEdit::DaySection);
    } else if (optional_ && !blank && lineEdit()->hasSelectedText() &&
               lineEdit()->selectedText() == lineEdit()->text() &&
               (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
      // Returns without the base class, which would otherwise apply the same Delete or Backspace
      // to the text of the emptied picker.
      setDate(minimumDate());
      advanced_ = false;
      return;
    }
    // A section filled by its digits moves on by itself; the separator typed after it would skip
    // the next section too (15/04 became 15 January), so it is taken as already done.
    const bool separator = event->text() == "/";
    // Swallows one separator per completed section. A "/" typed while the section has not moved on
    // goes to the base class, which does the move.
    if (separator && advanced_) {
      advanced_ = false;
      return;
    }
    // Read before the base class handles the key, because comparing the section before and after
    // is how a completed section is noticed.
    const QDateTimeEdit::Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    // Any key that is not a digit leaving its section clears the flag, so after an arrow key a "/"
    // works normally again. Digits in the year, the last section, have nowhere to move and leave
    // it false.
    advanced_ = !separator && !event->text().isEmpty() && event->text().front().isDigit() &&
                currentSection() != before;
  }
  // Turns the page without selecting a day, so closing the calendar again leaves the picker blank.
  // A picker that holds a date keeps Qt's own page, and the event is passed on in either case.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == calendarWidget() && event->type() == QEvent::Show && date() == minimumDate()) {
      const QDate at = anchor_();
      calendarWidget()->setCurrentPage(at.year(), at.month());
    }
    return QDateEdit::eventFilter(watched, event);
  }

 private:
  std::function<QDate()> anchor_;
  bool optional_;
  bool advanced_ = false;  // the last digit completed its section
};

// A caption and a date on one row of a date group, with "to" and a second date when given.
void AddDateRow(QGroupBox* group, int row, const char* caption, QDateEdit* from, QDateEdit* to = nullptr) {
  auto* layout = qobject_cast<QGridLayout*>(group->layout());
  // The first row of a group makes its layout and later rows find it there. Columns 0 to 3 hold
  // the widgets; the empty column 4 takes the spare width so that the pickers stay beside their
  // captions.
  if (layout == nullptr) {
    layout = new QGridLayout(group);
    layout->setColumnStretch(4, 1);
  }
  layout->addWidget(new QLabel(caption, group), row, 0);
  layout->addWidget(from, row, 1);
  if (to == nullptr) return;
  layout->addWidget(new QLabel("to", group), row, 2);
  layout->addWidget(to, row, 3);
}

grid::DataGrid* MakeGrid(QWidget* parent, std::vector<grid::Column> columns) {
  auto* g = new grid::DataGrid(parent);
  g->SetColumns(std::move(columns));
  return g;
}

// Shared by the four grids, which differ in the classes offered: the choice is stored in APY_MSG
// of the code's own row.
std::vector<grid::Column> MappingColumns(const std::vector<grid::PickItem>& classes) {
  return {grid::Column("CODE", "Code", 10), grid::Column("DESC", "Description", 40),
          grid::Column("APY_MSG", "Classification", 40).PickList(classes)};
}

}  // namespace

// With 40 counted of 120 it reads "Survey cancelled after 40 of 120 employees: no return
// printed.", followed by the advice to run again.
std::string SurveyCancelledText(const SurveyCountResult& counted) {
  return "Survey cancelled after " + std::to_string(counted.Counted) + " of " +
         std::to_string(counted.Employees) +
         " employees: no return printed. Run \"Survey Report\" again for a complete return.";
}

TFormSurvey::TFormSurvey(db::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
  setObjectName("FormSurvey");
  setWindowTitle(kSurveyCaption);
  PageControl1 = new QTabWidget(this);

  auto* general = new QWidget(PageControl1);
  // A blank picker opens at the survey period: the leave range's start at its start, else its end.
  const auto period_start = [this] { return AnchorOf(wwDBDateTimePickerB1); };
  // Both anchors capture the window and read its picker when called. That matters here: the first
  // pickers are constructed before wwDBDateTimePickerB2 exists, so an anchor must not be called
  // during construction.
  const auto period_end = [this] { return AnchorOf(wwDBDateTimePickerB2); };
  wwDBDateTimePicker1 = new DatePicker(general, "wwDBDateTimePicker1", period_end, false);
  wwDBDateTimePickerB1 = new DatePicker(general, "wwDBDateTimePickerB1", period_end, false);
  wwDBDateTimePickerB2 = new DatePicker(general, "wwDBDateTimePickerB2", period_end, false);
  // The leave dates are the two optional pickers: either may stay blank, and Dates then passes it
  // on as no date.
  wdbdtmpckrLV1 = new DatePicker(general, "wdbdtmpckrLV1", period_start, true);
  wdbdtmpckrLV2 = new DatePicker(general, "wdbdtmpckrLV2", period_end, true);
  auto* range = new QGroupBox("Data Range", general);
  AddDateRow(range, 0, "(a) Total number of paid employees as at", wwDBDateTimePicker1);
  AddDateRow(range, 1, "(b and c) Number of new employees who", wwDBDateTimePickerB1, wwDBDateTimePickerB2);
  auto* leave = new QGroupBox("Data range", general);
  AddDateRow(leave, 0, "HOSP/SICK leave date range", wdbdtmpckrLV1, wdbdtmpckrLV2);
  auto* general_layout = new QVBoxLayout(general);
  general_layout->addWidget(range);
  general_layout->addWidget(leave);
  general_layout->addStretch();
  PageControl1->addTab(general, "General");

  auto occupation_columns = MappingColumns(kOccupationGroups);
  occupation_columns.push_back(grid::Column("N1CLAIM", "Employment(VII)", 22).PickList(kStaffLevels));
  wwDBGridOCU = MakeGrid(PageControl1, occupation_columns);
  wwDBGridTerm = MakeGrid(PageControl1, MappingColumns(kReasonClasses));
  wwDBGridStatus = MakeGrid(PageControl1, MappingColumns(kStatuses));
  wwDBGridPayGroup = MakeGrid(PageControl1, MappingColumns(kWeekPatterns));
  PageControl1->addTab(wwDBGridOCU, "Occupation");
  PageControl1->addTab(wwDBGridTerm, "Resignation Code");
  PageControl1->addTab(wwDBGridStatus, "Employment Status");
  PageControl1->addTab(wwDBGridPayGroup, "Weekly Pattern");

  BitBtnPreview = new QPushButton("Survey Report", this);
  BitBtnPreview->setObjectName("BitBtnPreview");
  BitBtnClose = new QPushButton("Close", this);
  LabelCOUNT = new QLabel(this);
  LabelCOUNT->setObjectName("LabelCOUNT");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelCOUNT);
  buttons->addStretch();
  buttons->addWidget(BitBtnPreview);
  buttons->addWidget(BitBtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);
  connect(BitBtnPreview, &QPushButton::clicked, this,
          [this] { ui::RunShowingErrors(kSurveyCaption, [this] { BitBtnPreviewClick(); }); });
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Made after both buttons, since it is given their pointers.
  run_ = std::make_unique<ui::LongRun>(std::initializer_list<QWidget*>{BitBtnPreview, BitBtnClose});
  grid::FitWidthToGrids(*this, {wwDBGridOCU, wwDBGridTerm, wwDBGridStatus, wwDBGridPayGroup}, 480);
}

// The grids are child widgets, destroyed by the QWidget base after this class's members, the
// queries among them, are gone. Detaching here keeps a grid from pointing at a destroyed query.
TFormSurvey::~TFormSurvey() {
  for (grid::DataGrid* g : {wwDBGridOCU, wwDBGridTerm, wwDBGridStatus, wwDBGridPayGroup})
    g->SetDataset(nullptr);
}

// FormShow runs on each showing, so dates changed in an earlier showing are set back to the
// initial ones and the code rows are read again.
int TFormSurvey::ShowModal() {
  FormShow();
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

// The picker's lowest date counts as blank, so 1 January 1900 cannot be told from no date. SetDate
// is the inverse and writes no date as that lowest day.
std::optional<sys::Date> TFormSurvey::DateOf(const QDateEdit* picker) {
  const QDate d = picker->date();
  if (!d.isValid() || d == picker->minimumDate()) return std::nullopt;
  return sys::Date::FromYmd(d.year(), d.month(), d.day());
}

void TFormSurvey::SetDate(QDateEdit* picker, std::optional<sys::Date> date) {
  picker->setDate(date ? QDate(date->Year(), date->Month(), date->Day()) : picker->minimumDate());
}

// Tries the picker's own date, then the first six characters of PeriodText, then today. "201204"
// gives 1 April 2012, as Qt fills a missing day with 1.
QDate TFormSurvey::AnchorOf(const QDateEdit* picker) const {
  if (const std::optional<sys::Date> d = DateOf(picker)) return QDate(d->Year(), d->Month(), d->Day());
  const QDate period = QDate::fromString(QString::fromStdString(PeriodText).left(6), "yyyyMM");
  return period.isValid() ? period : QDate::currentDate();
}

SurveyDates TFormSurvey::Dates() const {
  SurveyDates d;
  // The three survey dates always hold one: the window sets them when shown.
  d.Reference = DateOf(wwDBDateTimePicker1).value_or(sys::Date());
  d.PeriodStart = DateOf(wwDBDateTimePickerB1).value_or(sys::Date());
  d.PeriodEnd = DateOf(wwDBDateTimePickerB2).value_or(sys::Date());
  d.LeaveFrom = DateOf(wdbdtmpckrLV1);
  d.LeaveTo = DateOf(wdbdtmpckrLV2);
  // Has no picker: FormShow keeps it from the initial dates, so Dates is complete once the window
  // has been shown.
  d.LeaveYearDate = leave_year_date_;
  return d;
}

// The caller owns the query and must keep it for as long as a grid shows it. It is live because
// the classifications picked in the grid are written through it.
std::unique_ptr<db::Query> TFormSurvey::CodeQuery(const char* category) {
  auto q = std::make_unique<db::Query>(connection_);
  q->SetLive(true);
  q->SetSql("SELECT * FROM CODE WHERE CATEGORY = :CAT ORDER BY CATEGORY, CODE");
  q->SetParam("CAT", category);
  q->Open();
  return q;
}

// Makes sure every pay group of the year has a code row to classify, with the group's name as both
// code and description.
void TFormSurvey::AddPayGroupCodes(int year) {
  db::Query groups(connection_);
  groups.SetSql("SELECT PAY_GROUP FROM PGRP_HDR WHERE \"YEAR\" = :YEAR");
  groups.SetParam("YEAR", std::to_string(year));
  groups.Open();
  db::Query codes(connection_);
  codes.SetLive(true);
  codes.SetSql("SELECT * FROM CODE WHERE CATEGORY = :CAT");
  codes.SetParam("CAT", "GR#");
  codes.SetIndexFields("CODE");
  codes.Open();
  for (groups.First(); !groups.Eof(); groups.Next()) {
    const std::string pay_group = frame::AllTrim(groups.FieldByName("PAY_GROUP").AsString());
    // A group that already has a code is left alone, which keeps its description and
    // classification from earlier surveys.
    if (codes.FindKey({pay_group})) continue;
    codes.Append();
    codes.SetField("CODE", pay_group);
    codes.SetField("DESC", pay_group);
    codes.Post();
  }
}

void TFormSurvey::FormShow() {
  PageControl1->setCurrentIndex(0);
  // PeriodText must be set before showing and begin with the year: "201204" gives 2012. std::stoi
  // throws when there is no number at the start.
  const int year = std::stoi(PeriodText.substr(0, 4));
  const SurveyDates initial = InitialSurveyDates(year);
  SetDate(wwDBDateTimePicker1, initial.Reference);
  SetDate(wwDBDateTimePickerB1, initial.PeriodStart);
  SetDate(wwDBDateTimePickerB2, initial.PeriodEnd);
  leave_year_date_ = initial.LeaveYearDate;

  // Before the GR# query below is opened, so that the rows added here are among those its grid
  // shows.
  AddPayGroupCodes(year);
  // On a second showing the assignments below destroy the previous queries, so the grids let go of
  // them first.
  for (grid::DataGrid* g : {wwDBGridOCU, wwDBGridTerm, wwDBGridStatus, wwDBGridPayGroup})
    g->SetDataset(nullptr);
  ocu_ = CodeQuery("OCU");
  term_ = CodeQuery("TER");
  status_ = CodeQuery("TEN");
  pay_group_ = CodeQuery("GR#");
  wwDBGridOCU->SetDataset(ocu_.get());
  wwDBGridTerm->SetDataset(term_.get());
  wwDBGridStatus->SetDataset(status_.get());
  wwDBGridPayGroup->SetDataset(pay_group_.get());
}

// Qt brings Close, Esc and the window's close box through here, so returning early keeps the
// window open. A grid that cannot settle its edit stops the closing.
void TFormSurvey::done(int result) {
  if (run_->Running()) return;  // the count writes the window's P_HIST3 rows
  for (grid::DataGrid* g : {wwDBGridOCU, wwDBGridTerm, wwDBGridStatus, wwDBGridPayGroup})
    if (!g->SettleOnClose()) return;
  QDialog::done(result);
}

void TFormSurvey::BitBtnPreviewClick() {
  run_->Run([this] { Preview(); });
}

// The dates are taken once at the start, and both the count and the return use that copy, so the
// two agree on the period.
void TFormSurvey::Preview() {
  const SurveyDates dates = Dates();
  // Checked when both leave dates are given; a range of one day, with equal dates, passes.
  if (dates.LeaveFrom && dates.LeaveTo && *dates.LeaveTo < *dates.LeaveFrom) {
    ui::Messages().Inform(kSurveyCaption, kInvalidLeaveRange);
    return;
  }
  for (grid::DataGrid* g : {wwDBGridOCU, wwDBGridTerm, wwDBGridStatus, wwDBGridPayGroup}) {
    // First the text still in the open cell editor goes to its row, then the row is posted, so
    // that the latest classification is stored before counting starts.
    g->CommitEditor();
    if (!g->Model().PostPending()) return;  // the grid showed why
  }
  // Thrown inside the button's RunShowingErrors, which is where it is reported.
  if (frame::DataModule1 == nullptr) throw std::logic_error("the survey runs without the shared data module");
  const frame::TCallerParams& params = frame::DataModule1->CallerParams;

  SurveyRun run;
  run.UserId = UserId;
  run.SelectionUserId = frame::AllTrim(params.UserId);
  run.EmpFilterSQL = params.EmpFilterSQL;
  run.EmpFilterSQL2 = params.EmpFilterSQL2;
  run.Dates = dates;
  SurveyCount count(connection_, run);
  const SurveyCountResult counted = count.Run([this](int64_t employees) {
    LabelCOUNT->setText(QString::fromStdString("TOTAL EMPLOYEE COUNT : " + std::to_string(employees)));
  });
  // A return from part of the selection would be filed as the whole establishment's.
  if (counted.Cancelled) {
    // Leaves before the problem listing as well, so a cancelled count shows this message and no
    // preview.
    ui::Messages().Inform(kSurveyCaption, SurveyCancelledText(counted));
    return;
  }

  // Read after the count for the same user the count ran under. Problems do not hold back the
  // return: their listing is shown first, then the return.
  const std::vector<std::string> problems = payroll::ErrorLogMessages(connection_, UserId);
  if (!problems.empty()) report::ShowPreview(SurveyErrorListing(problems), kSurveyErrorListingTitle);
  SurveyReturn survey_return({UserId, PeriodText, dates, params.SystemName});
  report::ShowPreview(survey_return.Generate(connection_), kSurveyReturnCaption,
                      report::PreviewSize::kMaximised);
}

}  // namespace utilities
