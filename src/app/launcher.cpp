// TFormSH: the launcher window, its module buttons and the grid of pay items.
#include "app/launcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "app/career_check.h"
#include "app/email_check.h"
#include "batchentry/data_entry.h"
#include "frame/caller_params.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "gldialog/controls.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/form_msg.h"
#include "platform/ui/messages.h"
#include "utilities/entry_windows.h"
#include "utilities/form_read_file.h"
#include "utilities/form_survey.h"
#include "utilities/import_data_form.h"
#include "utilities/import_excel_dialog.h"
#include "utilities/leave_rebuild.h"

namespace {

constexpr const char* kCaption = "Utility";
constexpr int kButtonColumns = 6;  // the columns the rows below the folder field span

}  // namespace

// Builds the controls, wires the buttons and shows the run values when some were given. Most click
// handlers follow one path: CloseGrid gives up the grid's data module, RunValues settles company,
// period and user, and ModuleEntryOf turns them into an entry for EnterModule, whose body shows
// the form. btn3Click, btn5Click and btn6Click make a data module themselves, and must then look
// after the shared pointer frame::DataModule1 too.
TFormSH::TFormSH(std::optional<app::GlRunValues> values, QWidget* parent)
    : QWidget(parent), values_(std::move(values)) {
  setObjectName("FormSH");
  setWindowTitle(kCaption);
  resize(957, 398);
  auto* layout = new QGridLayout(this);
  Label1 = new QLabel("Database folder", this);
  Edit1 = new QLineEdit("C:\\MIRLOCK\\COMPANY\\GUMELDA\\GUMELDA.ADD", this);
  Edit1->setObjectName("Edit1");
  btn6 = new QPushButton("OPEN GRID", this);
  btn6->setObjectName("btn6");
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  wwDBGrid1 = new grid::DataGrid(this);
  wwDBGrid1->setObjectName("wwDBGrid1");
  wwDBGrid1->SetColumns({grid::Column("PERIOD", "PERIOD", 6), grid::Column("CYCLE", "CYCLE", 1),
                         grid::Column("EMPCODE", "EMPCODE", 12),
                         grid::Column("ALLW_DED_CODE", "ALLW_DED_CODE", 8), grid::Column("NO", "NO", 10),
                         grid::Column("AMOUNT", "AMOUNT", 10).Format("0.00000")});
  // The titles are left-aligned; the cells keep their own (numbers right).
  wwDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(Label1, 0, 0);
  layout->addWidget(Edit1, 0, 1, 1, 4);
  layout->addWidget(btn6, 0, 5);
  layout->addWidget(Label2, 1, 0, 1, kButtonColumns);

  struct NamedButton {
    // A reference to the member pointer, so that make can store the new button in the member
    // itself.
    QPushButton*& button;
    const char* name;
    const char* caption;
  };
  // The buttons in the row, or hidden without one.
  const auto make = [this](std::initializer_list<NamedButton> buttons, QHBoxLayout* row) {
    for (const NamedButton& b : buttons) {
      b.button = new QPushButton(b.caption, this);
      b.button->setObjectName(b.name);
      if (row != nullptr) {
        row->addWidget(b.button);
      } else {
        b.button->setVisible(false);
      }
    }
  };
  // The modules a payroll office works from, each captioned by the window it opens, in reading order.
  auto* modules = new QHBoxLayout;
  make({{Button4, "Button4", "General Ledger"},
        {BitBtn1, "BitBtn1", "Batch Entry"},
        {Button1, "Button1", "Re-Calculate Payroll"},
        {Button2, "Button2", "Overtime Import, Recalculate Leave"},
        {Button3, "Button3", "MOM Survey"},
        {Button7, "Button7", "Import Utility"}},
       modules);
  modules->addStretch();
  layout->addLayout(modules, 2, 0, 1, kButtonColumns);
  layout->addWidget(wwDBGrid1, 3, 0, 1, kButtonColumns);
  // The development checks, and the development form's second buttons of the modules above.
  make({{Button6, "Button6", "Re-Calculate Payroll"},
        {Button8, "Button8", "Button8"},
        {btn2, "btn2", "btn2"},
        {btn3, "btn3", "CHECK"},
        {btn5, "btn5", "CAREER"},
        {btn1, "btn1", "FormGL2"},
        {btn4, "btn4", "btn4"},
        {BitBtn2, "BitBtn2", "BitBtn2"},
        {Button5, "Button5", "Button5"}},
       nullptr);

  // These fields are never visible. Button1Click uses three of them to hold the company and
  // periods it passes on.
  const auto hidden_edit = [this](QLineEdit*& e, const char* text) {
    e = new QLineEdit(text, this);
    e->setVisible(false);
  };
  hidden_edit(Edit3, "");
  hidden_edit(Edit4, "");
  hidden_edit(edtcom, "");
  hidden_edit(Edit2, "");
  hidden_edit(edtREMOTE, "");
  mmo1 = new QPlainTextEdit(this);
  mmo1->setVisible(false);
  lbl1 = new QLabel(this);
  lbl1->setVisible(false);
  // Needs the controls to exist already, and names only visible ones, so the hidden fields and
  // buttons take no place in the order given here.
  gldialog::SetTabOrder({Edit1, btn6, Button4, BitBtn1, Button1, Button2, Button3, Button7, wwDBGrid1});

  // Handlers let their exceptions out, for instance when RunValues finds no database, and Qt does
  // not support a slot that throws. Each one is therefore run through RunShowingErrors.
  const auto on = [this](QPushButton* b, std::function<void()> handler) {
    connect(b, &QPushButton::clicked, this,
            [handler = std::move(handler)] { gldialog::RunShowingErrors(kCaption, handler); });
  };
  on(Button4, [this] { Button4Click(); });
  on(btn6, [this] { btn6Click(); });
  on(btn1, [this] { btn6Click(); });
  on(btn2, [this] { btn2Click(); });
  on(btn5, [this] { btn5Click(); });
  on(Button1, [this] { Button1Click(); });
  on(BitBtn1, [this] { BitBtn1Click(); });
  on(Button8, [this] { BitBtn1Click(); });
  on(Button3, [this] { SurveyClick(); });
  on(Button6, [this] { SurveyClick(); });
  on(Button2, [this] { Button2Click(); });
  on(Button7, [this] { Button7Click(); });
  on(btn3, [this] { btn3Click(); });
  utilities::ConnectEntryWindows();

  // Writing the path into the field makes the comparison in RunValues succeed, so the given values
  // stay in force until the field names another path.
  if (values_) {
    Edit1->setText(QString::fromStdString(values_->ConnectPath));
    ShowRunValues(*values_);
  }
  // Subtracting the window's own centre turns the screen's centre into a top-left corner. With an
  // available area of 1920 by 1040 at the origin, (959, 519) less (478, 198) puts the window at
  // (481, 321).
  if (QScreen* screen = QWidget::screen()) move(screen->availableGeometry().center() - rect().center());
}

// Releases the grid's query and data module in CloseGrid's order while the child widgets still
// exist, as the base class deletes those later.
TFormSH::~TFormSH() { CloseGrid(); }

// Sets four fields and leaves the others as they were; a caller that needs a clean record resets
// it first, as ModuleEntryOf does.
void TFormSH::WriteRecord(int32_t year, int32_t month, const std::string& user) {
  CallerParams.Year = year;
  CallerParams.Month = month;
  CallerParams.Period = year * 100 + month;
  CallerParams.UserId = user;
}

// Reads the path at each click. The comparison is by exact text, so the same database spelled
// differently is looked up afresh. A lookup error leaves before a module is entered.
app::GlRunValues TFormSH::RunValues() {
  const std::string path = Edit1->text().toStdString();
  // The values given on the command line are those of their database; another one names its own.
  app::GlRunValues values = values_ && values_->ConnectPath == path ? *values_ : app::DatabaseGlValues(path);
  ShowRunValues(values);
  return values;
}

void TFormSH::ShowRunValues(const app::GlRunValues& values) {
  Label2->setText(QString::fromStdString(
      frame::RunLineText(values.Company, std::to_string(values.Year * 100 + values.Month), values.UserId)));
}

// Fills the launcher's own record as well as the entry's copy. BitBtn1Click and Button2Click
// depend on that, because their module bodies read the launcher's record.
frame::ModuleEntry TFormSH::ModuleEntryOf(const app::GlRunValues& values) {
  // The record the host hands a module: no filter, HideWageMode or CustomFilterSQL.
  CallerParams = frame::TCallerParams{};
  WriteRecord(values.Year, values.Month, values.UserId);
  CallerParams.EmpFilterSQL = values.EmpFilterSQL;
  CallerParams.SystemName = values.SystemName;
  frame::ModuleEntry entry;
  entry.ConnectPath = values.ConnectPath;
  entry.CallerParams = CallerParams;
  entry.DataModule = DataModuleOptions;
  // The company is captured by value, so the returned entry does not depend on how long the caller
  // keeps its run values.
  entry.BeforeConnect = [company = values.Company](frame::TDataModule1& dm) { dm.CompanyCode = company; };
  return entry;
}

void TFormSH::Button4Click() {
  CloseGrid();
  const app::GlRunValues values = RunValues();
  // EnterGl builds its record from the values alone; this call only brings the launcher's own
  // record up to date.
  WriteRecord(values.Year, values.Month, values.UserId);
  app::GlEntryHooks hooks;
  hooks.DataModule = DataModuleOptions;
  app::EnterGl(values, hooks);
}

void TFormSH::btn2Click() {
  CloseGrid();
  // The body is empty, so the click does no more than what EnterModule does around a body.
  frame::EnterModule(ModuleEntryOf(RunValues()), [](frame::TDataModule1&) {});
}

void TFormSH::Button1Click() {
  CloseGrid();
  const app::GlRunValues values = RunValues();
  const std::string period = std::to_string(values.Year * 100 + values.Month);
  // The values pass through hidden fields that the body below reads back. Both period fields get
  // the same month, for example 202403 twice, so the fields must be filled before the module is
  // entered.
  edtcom->setText(QString::fromStdString(values.Company));
  Edit3->setText(QString::fromStdString(period));
  Edit4->setText(QString::fromStdString(period));
  frame::EnterModule(ModuleEntryOf(values), [this](frame::TDataModule1& dm) {
    utilities::TFormReadFile form(dm.AdsConnection1);
    // Asks before it writes, closes the progress window and reports.
    if (!form.RecalculatePayrollAsked(edtcom->text().toStdString(), Edit3->text().toStdString(),
                                      Edit4->text().toStdString()))
      return;
    // The run's problems would be lost with the unshown window: show them when there are any.
    if (form.HasLog()) form.ShowModal();
  });
}

void TFormSH::Button7Click() {
  CloseGrid();
  frame::EnterModule(ModuleEntryOf(RunValues()), [this](frame::TDataModule1& dm) {
    // After the year's date format: the import reads and writes dates as CCYY-MM-DD.
    dm.AdsConnection1.SetDateFormat(db::DateFormat::kCcyyMmDd);
    utilities::TFormIMPORT_DATA form(dm.AdsConnection1, dm.CallerParams, dm.YearText, this);
    form.ShowModal();
  });
}

void TFormSH::BitBtn1Click() {
  CloseGrid();
  frame::EnterModule(ModuleEntryOf(RunValues()), [this](frame::TDataModule1& dm) {
    TDataEntry form(dm, this);
    // ModuleEntryOf is evaluated before EnterModule is called, so the launcher's record already
    // holds this run's values here.
    form.CallerParams = CallerParams;
    form.ShowModal();
  });
}

void TFormSH::SurveyClick() {
  CloseGrid();
  // Kept in a local because the body needs the period and user again after the entry has been
  // built from them.
  const app::GlRunValues values = RunValues();
  frame::EnterModule(ModuleEntryOf(values), [&values](frame::TDataModule1& dm) {
    utilities::TFormSurvey form(dm.AdsConnection1);
    form.PeriodText = std::to_string(values.Year * 100 + values.Month);
    form.UserId = values.UserId;
    form.ShowModal();
  });
}

// Works from the path alone and skips RunValues, so the database needs no pay run or GL company
// for this check.
void TFormSH::btn3Click() {
  CloseGrid();
  // The module's own login: the check needs no administrator rights.
  auto dm = std::make_unique<frame::TDataModule1>(DataModuleOptions);
  frame::DataModule1 = dm.get();
  try {
    dm->AdsConnection1.Disconnect();
    dm->AdsConnection1.SetConnectPath(Edit1->text().toStdString());
    dm->AdsConnection1.Connect();
    // Shown after connecting but before the rows are added, so the "ok" speaks for the connection
    // only.
    ui::Messages().Inform(kCaption, Edit1->text().toStdString() + " ok");
    app::AddMissingEmailRows(dm->AdsConnection1);
  } catch (...) {
    // The data module is destroyed as the exception leaves, so the shared pointer must be cleared
    // first or it would be left dangling.
    frame::DataModule1 = nullptr;
    throw;
  }
  dm.reset();
  frame::DataModule1 = nullptr;
}

void TFormSH::btn5Click() {
  CloseGrid();
  // Only the shared data module and its connection: a read-only check, no module entered.
  auto dm = std::make_unique<frame::TDataModule1>(DataModuleOptions);
  frame::DataModule1 = dm.get();
  // Cleared before connecting, so a failed run does not leave the lines of an earlier one. The new
  // lines are added only once CareerCheckLines has returned them all.
  mmo1->clear();
  try {
    dm->AdsConnection1.Disconnect();
    dm->AdsConnection1.SetConnectPath(Edit1->text().toStdString());
    dm->AdsConnection1.Connect();
    for (const std::string& line : app::CareerCheckLines(dm->AdsConnection1))
      mmo1->appendPlainText(QString::fromStdString(line));
  } catch (...) {
    frame::DataModule1 = nullptr;
    throw;
  }
  dm.reset();
  frame::DataModule1 = nullptr;
  // Reached only when the check succeeded, and after its data module is gone.
  ui::Messages().Inform(kCaption, "DONE");
}

void TFormSH::btn6Click() {
  // A second click would otherwise replace the data module while the old query still runs on its
  // connection.
  CloseGrid();
  // The grid uses a fixed record, period 201501, and takes no company or period from RunValues.
  // Its year also selects the parameter row read below.
  WriteRecord(2015, 1, frame::CurrentSecrets().Require(frame::secret::kMasterUserId));
  // The grid's query runs on the data module's connection, so both stay until the launcher closes
  // or another module is entered.
  grid_progress_ = std::make_unique<ui::TFormMsg>();
  frame::FormMsg = grid_progress_.get();
  grid_module_ = std::make_unique<frame::TDataModule1>(DataModuleOptions);
  frame::DataModule1 = grid_module_.get();
  try {
    frame::TDataModule1& dm = *grid_module_;
    dm.AdsConnection1.Disconnect();
    dm.AdsConnection1.SetConnectPath(Edit1->text().toStdString());
    dm.CallerParams = CallerParams;
    dm.YearText = std::to_string(CallerParams.Year);
    dm.AdsConnection1.Connect();
    // Assigned again so that the record is the launcher's, whatever connecting did to it.
    dm.CallerParams = CallerParams;
    dm.AdsConnection1.SetDateFormat(db::DateFormat::kDdMmCcyy);
    dm.AdsTablePara.Close();
    dm.AdsTablePara.Open();
    // The key test comes first, so the field is read only on a found row. Day first stays in force
    // when the year has no row or its format is anything but exactly "MM/DD/YYYY".
    if (dm.AdsTablePara.FindKey({dm.YearText}) &&
        dm.AdsTablePara.FieldByName("G_DATEFORMAT").AsString() == "MM/DD/YYYY") {
      dm.AdsConnection1.SetDateFormat(db::DateFormat::kMmDdCcyy);
    }
    // Held in a member because the grid goes on reading from the query after this handler has
    // returned.
    AdsQuery1 = std::make_unique<db::Query>(dm.AdsConnection1);
    AdsQuery1->SetSql("select * from p_dtrxaw ORDER BY PERIOD,CYCLE,EMPCODE");
    AdsQuery1->Open();
    wwDBGrid1->SetDataset(AdsQuery1.get());
  } catch (...) {
    // Undoes whatever was set up before the error, shared pointers included, so no half-open grid
    // remains.
    CloseGrid();
    throw;
  }
}

// The order matters: the grid lets go of the query, the query goes before the data module whose
// connection it uses, and the progress window goes last. The shared pointers are cleared only if
// they still name the launcher's objects, so another owner's are left alone. With no grid open it
// changes nothing, which lets every handler call it first.
void TFormSH::CloseGrid() {
  wwDBGrid1->SetDataset(nullptr);
  AdsQuery1.reset();
  if (frame::DataModule1 == grid_module_.get()) frame::DataModule1 = nullptr;
  grid_module_.reset();
  if (frame::FormMsg == grid_progress_.get()) frame::FormMsg = nullptr;
  grid_progress_.reset();
}

void TFormSH::Button2Click() {
  CloseGrid();
  frame::EnterModule(ModuleEntryOf(RunValues()), [this](frame::TDataModule1& dm) {
    {
      // The entry's model, never shown: the import writes through its tables and rules.
      batchentry::EntryModel model(dm.AdsConnection1, CallerParams);
      model.Open();
      utilities::TFormImportExcel form(dm.AdsConnection1, model, this);
      // Taken after Open, so the form starts with the cycle the opened model holds.
      form.CycleCode = model.CycleCode;
      form.ShowModal();
    }
    // The import utility's datasets without its window.
    utilities::ImportContext context(dm.AdsConnection1, dm.CallerParams, dm.YearText);
    // Runs whenever the import window closes without an exception, as the result of ShowModal is
    // not looked at.
    utilities::RecalculateLeave(context);
  });
}
