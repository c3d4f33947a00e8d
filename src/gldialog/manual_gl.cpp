// The "MANUAL GL PAY ITEM ENTRY" window.
#include "gldialog/manual_gl.h"

#include <vector>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "frame/strings.h"
#include "gldialog/gl_setup_grid.h"
#include "glengine/core/lookups.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/delegate.h"
#include "platform/sys/currency.h"
#include "platform/ui/messages.h"

namespace {

// Lets the user enter MANUAL_GL rows one employee at a time and keeps the window open until that
// employee's debits equal the credits. The look-up text drives the rest: a change of it sets the
// rows the grid shows, and the employee number that comes back in shown_employee_ then stamps
// saved rows, finds the name and picks the rows of the closing check. While code sets that text
// itself, applying_ is on so that the change handler stays quiet. FormShow opens the table and
// both queries, so it has to run before the grid is used.
constexpr const char* kCaption = "MANUAL GL PAY ITEM ENTRY";

}  // namespace

// Leaves the dataset at its end, so pass one whose position does not matter. A row of 100 with
// both codes and a debit-only row of 50 give 150 against 100 and fail; a further credit-only row
// of 50 makes it 150 on both sides. A dataset without rows balances.
bool ManualGLBalanced(db::Dataset& rows) {
  sys::Currency debit, credit;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const sys::Currency amount = rows.FieldByName("AMOUNT").AsCurrency();
    // Counted as the engine posts the row, so that what passes here balances in the journal. A debit
    // and a negative credit do not pass: the credit turns to a second debit there.
    const glengine::ManualGLSides sides = glengine::ManualGLRowSides(
        rows.FieldByName("D_GL_CODE").AsString(), rows.FieldByName("C_GL_CODE").AsString());
    if (sides.Debit) debit += amount;
    if (sides.Credit) credit += amount;
  }
  return debit == credit;
}

TfrmManualGL::TfrmManualGL(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent),
      DataModule(data_module),
      AdsTableManualGL(data_module.AdsConnection1, "MANUAL_GL"),
      AdsQueryEmp(data_module.AdsConnection1),
      AdsQueryPay(data_module.AdsConnection1) {
  setObjectName("frmManualGL");
  setWindowTitle(kCaption);

  AdsTableManualGL.SetIndexFields("EMP_NO;PAYCODE");
  AdsQueryEmp.SetSql("SELECT EMP_NO, EMP_NAME\nFROM EMPLOYEE\nORDER BY EMP_NO");
  AdsQueryPay.SetSql("SELECT ALLOW_CODE, [DESC] FROM ALLOWNCE WHERE YEAR=:YEAR");

  Label1 = new QLabel("Employee", this);
  wwDbLuCboDlgEmployee = new QComboBox(this);
  wwDbLuCboDlgEmployee->setEditable(true);
  wwDbLuCboDlgEmployee->setInsertPolicy(QComboBox::NoInsert);
  wwDbLuCboDlgEmployee->lineEdit()->setMaxLength(12);
  lblEmpName = new QLabel(this);
  Label1->setBuddy(wwDbLuCboDlgEmployee);

  wwDBGrid1 = new grid::DataGrid(this);
  wwDBGrid1->SetColumns(
      {grid::Column("PAYCODE", "PAYCODE", 16)
           .LookupInto(grid::Lookup(&AdsQueryPay, "ALLOW_CODE", {},
                                    {{"ALLOW_CODE", "CODE", 8}, {"DESC", "DESCRIPTION", 60}})),
       grid::Column("D_GL_CODE", "D_GL_CODE", 30), grid::Column("C_GL_CODE", "C_GL_CODE", 30),
       grid::Column("AMOUNT", "AMOUNT", 10)});
  auto& model = wwDBGrid1->Model();
  model.SetCaption(kCaption);
  // EMP_NO is not a grid column, so the row gets it here, just before it is saved. Without an
  // employee the row is refused, as it would belong to nobody.
  model.SetBeforePost([this](db::Dataset& ds) -> std::optional<grid::DatasetModel::Veto> {
    if (shown_employee_.empty()) return grid::DatasetModel::Veto{"Please key select employee!!!", true};
    ds.SetField("EMP_NO", db::Value(shown_employee_));
    return std::nullopt;
  });
  model.SetAfterPost([this](db::Dataset&) { AdsTableManualGLAfterPost(); });
  model.SetAfterDelete([this](db::Dataset&) { AdsTableManualGLAfterDelete(); });

  // The signal comes with every keystroke: typing E01 shows the rows of E, E0 and E01 in turn.
  connect(wwDbLuCboDlgEmployee, &QComboBox::editTextChanged, this, [this] {
    if (!applying_) wwDbLuCboDlgEmployeeChange();
  });

  auto* top = new QHBoxLayout;
  top->addWidget(Label1);
  top->addWidget(wwDbLuCboDlgEmployee);
  top->addWidget(lblEmpName, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(wwDBGrid1);
  wwDbLuCboDlgEmployee->setMinimumWidth(wwDBGrid1->CharsToPixels(14));
  gldialog::FitWidthToGrids(*this, {wwDBGrid1}, 420);
}

// The table is a member and is destroyed before the base class deletes the child widgets, so the
// grid has to let go of it first.
TfrmManualGL::~TfrmManualGL() { wwDBGrid1->SetDataset(nullptr); }

int TfrmManualGL::ShowModal() {
  FormShow();
  return gldialog::ShowSetupWindow(*this);
}

void TfrmManualGL::FormShow() {
  if (!AdsTableManualGL.Active()) AdsTableManualGL.Open();
  if (!AdsQueryEmp.Active()) AdsQueryEmp.Open();
  if (!AdsQueryPay.Active()) {
    // The year is the first four characters of the period, 2024 for 202403. It is set only when
    // the query is opened, so PeriodText must be filled in before the first show.
    AdsQueryPay.SetParam("YEAR", db::Value(PeriodText.substr(0, 4)));
    AdsQueryPay.Open();
  }
  FillEmployeeList();
  AdsQueryEmp.First();
  const std::string first =
      AdsQueryEmp.Eof() ? "" : frame::RTrim(AdsQueryEmp.FieldByName("EMP_NO").AsString());
  // Setting a text equal to the current one sends no signal, so the handler is muted here and
  // called once by hand below.
  applying_ = true;
  wwDbLuCboDlgEmployee->setEditText(QString::fromStdString(first));
  applying_ = false;
  wwDbLuCboDlgEmployeeChange();
}

void TfrmManualGL::FillEmployeeList() {
  std::vector<std::vector<std::string>> rows;
  for (AdsQueryEmp.First(); !AdsQueryEmp.Eof(); AdsQueryEmp.Next()) {
    rows.push_back({frame::RTrim(AdsQueryEmp.FieldByName("EMP_NO").AsString()),
                    frame::RTrim(AdsQueryEmp.FieldByName("EMP_NAME").AsString())});
  }
  // Filling the list can disturb the typed text, so it is put back afterwards, with the handler
  // muted to leave the shown rows alone.
  const QString text = wwDbLuCboDlgEmployee->currentText();
  applying_ = true;
  grid::SetLookupList(*wwDbLuCboDlgEmployee, {{"EMP_NO", "EMP_NO", 12}, {"EMP_NAME", "EMP_NAME", 40}}, rows,
                      [this](int chars) { return wwDBGrid1->CharsToPixels(chars); });
  wwDbLuCboDlgEmployee->setEditText(text);
  applying_ = false;
}

void TfrmManualGL::wwDbLuCboDlgEmployeeChange() {
  shown_employee_ =
      gldialog::ShowRowsOf(*wwDBGrid1, AdsTableManualGL, wwDbLuCboDlgEmployee->currentText().toStdString());
  ShowEmployeeName();
}

void TfrmManualGL::ShowEmployeeName() {
  std::string name;
  // A blank or half-typed number finds no employee, and the label is then cleared rather than left
  // with the previous name.
  if (!shown_employee_.empty() && AdsQueryEmp.Locate("EMP_NO", {db::Value(shown_employee_)})) {
    name = frame::RTrim(AdsQueryEmp.FieldByName("EMP_NAME").AsString());
  }
  lblEmpName->setText(QString::fromStdString(name));
}

void TfrmManualGL::AdsTableManualGLAfterPost() { ReopenEmployees(); }
void TfrmManualGL::AdsTableManualGLAfterDelete() { ReopenEmployees(); }

// So that the shown name and the list are current.
void TfrmManualGL::ReopenEmployees() {
  AdsQueryEmp.Close();
  AdsQueryEmp.Open();
  FillEmployeeList();
  ShowEmployeeName();
}

bool TfrmManualGL::FormCloseQuery() {
  auto& model = wwDBGrid1->Model();
  // A pending row is settled first so that the totals below include it; if it is still being
  // edited after that, the window stays open.
  if (!wwDBGrid1->SettleOnClose() && model.Editing()) return false;
  // The check walks a table of its own, so the grid's cursor does not move when the window stays
  // open.
  db::Table shown(DataModule.AdsConnection1, "MANUAL_GL");
  shown.SetIndexFields("EMP_NO;PAYCODE");
  shown.Open();
  shown.SetRange({db::Value(shown_employee_)}, {db::Value(shown_employee_)});
  if (ManualGLBalanced(shown)) return true;
  ui::Messages().Warn("Warning", "Manual GL is not Balance!!!");
  return false;
}

void TfrmManualGL::done(int result) {
  // QDialog sends accept, reject and the close button through here, so the balance check covers
  // each of these ways out.
  if (!FormCloseQuery()) return;
  QDialog::done(result);
}
