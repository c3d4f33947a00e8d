// TFormSH: the launcher window, its module buttons and the grid of pay items.
#include "app/launcher.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "app/career_check.h"
#include "app/email_check.h"
#include "batchentry/data_entry.h"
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

}  // namespace

TFormSH::TFormSH(std::optional<app::GlRunValues> demo, QWidget* parent)
    : QWidget(parent), demo_(std::move(demo)) {
  setObjectName("FormSH");
  setWindowTitle(kCaption);
  resize(957, 398);
  auto* layout = new QGridLayout(this);
  Label1 = new QLabel("Database folder", this);
  Edit1 = new QLineEdit("C:\\MIRLOCK\\COMPANY\\GUMELDA\\GUMELDA.ADD", this);
  btn6 = new QPushButton("OPEN GRID", this);
  wwDBGrid1 = new grid::DataGrid(this);
  wwDBGrid1->SetColumns({grid::Column("PERIOD", "PERIOD", 6), grid::Column("CYCLE", "CYCLE", 1),
                         grid::Column("EMPCODE", "EMPCODE", 12),
                         grid::Column("ALLW_DED_CODE", "ALLW_DED_CODE", 8), grid::Column("NO", "NO", 10),
                         grid::Column("AMOUNT", "AMOUNT", 10).Format("0.00000")});
  // The titles are left-aligned; the cells keep their own (numbers right).
  wwDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(Label1, 0, 0);
  layout->addWidget(Edit1, 0, 1);
  layout->addWidget(btn6, 0, 2);

  const auto button = [this, layout](QPushButton*& b, const char* name, const char* caption, int column) {
    b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setVisible(false);
    layout->addWidget(b, 1, column);
  };
  button(Button4, "Button4", "GL", 0);
  button(Button2, "Button2", "RECALCULATE LEAVE", 1);
  button(Button3, "Button3", "Check Career", 2);
  button(Button6, "Button6", "Re-Calculate Payroll", 3);
  button(BitBtn1, "BitBtn1", "ns", 4);
  button(Button8, "Button8", "Button8", 5);
  button(Button1, "Button1", "RE-CALCULATE PAYROLL", 6);
  button(Button7, "Button7", "UPLOAD ", 7);
  button(btn2, "btn2", "btn2", 8);
  button(btn3, "btn3", "CHECK", 9);
  button(btn5, "btn5", "CAREER", 10);
  button(btn1, "btn1", "FormGL2", 11);
  button(btn4, "btn4", "btn4", 12);
  button(BitBtn2, "BitBtn2", "BitBtn2", 13);
  button(Button5, "Button5", "Button5", 14);
  layout->addWidget(wwDBGrid1, 2, 0, 1, 15);

  const auto hidden_edit = [this](QLineEdit*& e, const char* text) {
    e = new QLineEdit(text, this);
    e->setVisible(false);
  };
  hidden_edit(Edit3, "201001");
  hidden_edit(Edit4, "201012");
  hidden_edit(edtcom, "ABC");
  hidden_edit(Edit2, "");
  hidden_edit(edtREMOTE, "");
  mmo1 = new QPlainTextEdit(this);
  mmo1->setVisible(false);
  Label2 = new QLabel(this);
  Label2->setVisible(false);
  lbl1 = new QLabel(this);
  lbl1->setVisible(false);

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

  if (demo_) {
    Edit1->setText(QString::fromStdString(demo_->ConnectPath));
    Button4->setVisible(true);
    BitBtn1->setVisible(true);
  }
  if (QScreen* screen = QWidget::screen()) move(screen->availableGeometry().center() - rect().center());
}

TFormSH::~TFormSH() { CloseGrid(); }

void TFormSH::WriteRecord(int32_t year, int32_t month, const std::string& user) {
  CallerParams.Year = year;
  CallerParams.Month = month;
  CallerParams.Period = year * 100 + month;
  CallerParams.UserId = user;
}

frame::ModuleEntry TFormSH::MasterUserEntry(int32_t year, int32_t month) {
  WriteRecord(year, month, frame::CurrentSecrets().Require(frame::secret::kMasterUserId));
  frame::ModuleEntry entry;
  entry.ConnectPath = Edit1->text().toStdString();
  entry.CallerParams = CallerParams;
  entry.DataModule = DataModuleOptions;
  return entry;
}

frame::ModuleEntry TFormSH::PayrollUtilityEntry() {
  frame::ModuleEntry entry = MasterUserEntry(2007, 1);
  entry.BeforeConnect = [](frame::TDataModule1& dm) { dm.CompanyCode = "TOLMAR"; };
  entry.AfterConnect = [](frame::TDataModule1& dm) { dm.InitTestParameters(); };
  return entry;
}

void TFormSH::Button4Click() {
  CloseGrid();
  app::GlRunValues values = demo_ ? *demo_ : app::DevelopmentGlValues(Edit1->text().toStdString());
  values.ConnectPath = Edit1->text().toStdString();
  WriteRecord(values.Year, values.RecordMonth != 0 ? values.RecordMonth : values.Month, values.UserId);
  app::GlEntryHooks hooks;
  hooks.DataModule = DataModuleOptions;
  app::EnterGl(values, hooks);
}

void TFormSH::btn2Click() {
  CloseGrid();
  frame::ModuleEntry entry = MasterUserEntry(2009, 12);
  entry.BeforeConnect = [](frame::TDataModule1& dm) {
    dm.CompanyCode = "VOZ";
    dm.GLType.clear();
  };
  entry.AfterConnect = [this](frame::TDataModule1& dm) {
    dm.InitTestParameters();
    dm.CallerParams = CallerParams;
  };
  frame::EnterModule(entry, [](frame::TDataModule1&) {});
}

void TFormSH::Button1Click() {
  CloseGrid();
  const frame::ModuleEntry entry = PayrollUtilityEntry();
  frame::EnterModule(entry, [this](frame::TDataModule1& dm) {
    utilities::TFormReadFile form(dm.AdsConnection1);
    // Asks before it writes, closes the progress window and reports.
    if (!form.RecalculatePayrollAsked(edtcom->text().toStdString(), Edit3->text().toStdString(),
                                      Edit4->text().toStdString()))
      return;
    // The run's problems would be lost with the unshown window: show them when there are any.
    if (form.HasLog()) form.ShowModal();
  });
  close();
}

void TFormSH::Button7Click() {
  CloseGrid();
  const frame::ModuleEntry entry = PayrollUtilityEntry();
  frame::EnterModule(entry, [this](frame::TDataModule1& dm) {
    // After the year's date format: the import reads and writes dates as CCYY-MM-DD.
    dm.AdsConnection1.SetDateFormat(db::DateFormat::kCcyyMmDd);
    utilities::TFormIMPORT_DATA form(dm.AdsConnection1, dm.CallerParams, dm.YearText, this);
    form.ShowModal();
  });
  close();
}

void TFormSH::BitBtn1Click() {
  CloseGrid();
  // The record's filters, HideWageMode and CustomFilterSQL stay empty.
  CallerParams = frame::TCallerParams{};
  if (demo_)
    WriteRecord(demo_->Year, demo_->Month, demo_->UserId);
  else
    WriteRecord(2011, 9, frame::CurrentSecrets().Require(frame::secret::kSuperUserId));
  frame::ModuleEntry entry;
  entry.ConnectPath = Edit1->text().toStdString();
  entry.CallerParams = CallerParams;
  entry.DataModule = DataModuleOptions;
  frame::EnterModule(entry, [this](frame::TDataModule1& dm) {
    TDataEntry form(dm, this);
    form.CallerParams = CallerParams;
    form.ShowModal();
  });
}

void TFormSH::SurveyClick() {
  CloseGrid();
  CallerParams.CompanyId = "#TOLMAR";
  CallerParams.EmpFilterSQL.clear();
  CallerParams.EmpFilterSQL2.clear();
  frame::ModuleEntry entry = MasterUserEntry(2012, 7);
  entry.BeforeConnect = [](frame::TDataModule1& dm) { dm.CompanyCode = "TOLMAR"; };
  frame::EnterModule(entry, [](frame::TDataModule1& dm) {
    utilities::TFormSurvey form(dm.AdsConnection1);
    form.PeriodText = "201207";
    form.UserId = frame::CurrentSecrets().Require(frame::secret::kSuperUserId);
    form.ShowModal();
  });
}

void TFormSH::btn3Click() {
  CloseGrid();
  // The module's own login: the check needs no administrator rights.
  auto dm = std::make_unique<frame::TDataModule1>(DataModuleOptions);
  frame::DataModule1 = dm.get();
  try {
    dm->AdsConnection1.Disconnect();
    dm->AdsConnection1.SetConnectPath(Edit1->text().toStdString());
    dm->AdsConnection1.Connect();
    ui::Messages().Inform(kCaption, Edit1->text().toStdString() + " ok");
    app::AddMissingEmailRows(dm->AdsConnection1);
  } catch (...) {
    frame::DataModule1 = nullptr;
    throw;
  }
  close();
  dm.reset();
  frame::DataModule1 = nullptr;
}

void TFormSH::btn5Click() {
  CloseGrid();
  // Only the shared data module and its connection: a read-only check, no module entered.
  auto dm = std::make_unique<frame::TDataModule1>(DataModuleOptions);
  frame::DataModule1 = dm.get();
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
  ui::Messages().Inform(kCaption, "DONE");
}

void TFormSH::btn6Click() {
  CloseGrid();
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
    dm.CallerParams = CallerParams;
    dm.AdsConnection1.SetDateFormat(db::DateFormat::kDdMmCcyy);
    dm.AdsTablePara.Close();
    dm.AdsTablePara.Open();
    if (dm.AdsTablePara.FindKey({dm.YearText}) &&
        dm.AdsTablePara.FieldByName("G_DATEFORMAT").AsString() == "MM/DD/YYYY") {
      dm.AdsConnection1.SetDateFormat(db::DateFormat::kMmDdCcyy);
    }
    AdsQuery1 = std::make_unique<db::Query>(dm.AdsConnection1);
    AdsQuery1->SetSql("select * from p_dtrxaw ORDER BY PERIOD,CYCLE,EMPCODE");
    AdsQuery1->Open();
    wwDBGrid1->SetDataset(AdsQuery1.get());
  } catch (...) {
    CloseGrid();
    throw;
  }
}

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
  frame::ModuleEntry entry = MasterUserEntry(2008, 1);
  frame::EnterModule(entry, [this](frame::TDataModule1& dm) {
    {
      // The entry's model, never shown: the import writes through its tables and rules.
      batchentry::EntryModel model(dm.AdsConnection1, CallerParams);
      model.Open();
      utilities::TFormImportExcel form(dm.AdsConnection1, model, this);
      form.CycleCode = model.CycleCode;
      form.ShowModal();
    }
    dm.CompanyCode = "0TOLMAR";
    dm.CallerParams.EmpFilterSQL.clear();
    dm.CallerParams.EmpFilterSQL2.clear();
    dm.CallerParams.Year = 2006;
    dm.CallerParams.Period = 200601;
    // The import utility's datasets without its window.
    utilities::ImportContext context(dm.AdsConnection1, dm.CallerParams, dm.YearText);
    utilities::RecalculateLeave(context);
  });
}
