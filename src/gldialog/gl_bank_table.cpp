// The "Bank Source - GL Setup" window.
#include "gldialog/gl_bank_table.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "gldialog/gl_setup_grid.h"
#include "platform/grid/data_grid.h"

namespace {

// Edits the GL_BANKSOURCE table in a grid, with no range on company. The constructor only prepares
// the index and the grid; ShowModal calls FormShow, which opens the table and attaches it, before
// the window runs. Closing goes through done, which can refuse.
constexpr const char* kCaption = "Bank Source - GL Setup";

}  // namespace

TFormGLbankTABLE::TFormGLbankTABLE(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent), wwTableBank(data_module.AdsConnection1, "GL_BANKSOURCE") {
  setObjectName("FormGLbankTABLE");
  setWindowTitle(kCaption);
  wwTableBank.SetIndexFields("COMPANY;BANKID");

  wwDBGrid1 = new grid::DataGrid(this);
  wwDBGrid1->SetColumns({grid::Column("COMPANY", "COMPANY", 8), grid::Column("BANKID", "CURRENCY", 8),
                         grid::Column("GLCODE", "Code", 30),
                         grid::Column("CURRENCY_CODE", "BANK CURRENCY", 8)});
  gldialog::SetUpSetupGrid(*wwDBGrid1, kCaption);
  wwDBGrid1->Model().SetUniqueKey({"COMPANY", "BANKID"});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(wwDBGrid1);
  BitBtn1 = gldialog::AddCloseButton(this, *layout);
  connect(BitBtn1, &QPushButton::clicked, this, &TFormGLbankTABLE::BitBtn1Click);
  gldialog::FitWidthToGrids(*this, {wwDBGrid1}, 360);
}

// The table is a member and is destroyed before Qt deletes the child grid, so the grid must let go
// of it here.
TFormGLbankTABLE::~TFormGLbankTABLE() { wwDBGrid1->SetDataset(nullptr); }

int TFormGLbankTABLE::ShowModal() {
  FormShow();
  return gldialog::ShowSetupWindow(*this);
}

void TFormGLbankTABLE::FormShow() {
  // An already open table is kept as it is, so showing the window again does not reopen it.
  if (!wwTableBank.Active()) wwTableBank.Open();
  wwDBGrid1->SetDataset(&wwTableBank);
}

void TFormGLbankTABLE::BitBtn1Click() { done(QDialog::Rejected); }

// Every way of closing posts what was typed, as the Close button does.
void TFormGLbankTABLE::done(int result) {
  if (!wwDBGrid1->SettleOnClose()) return;
  QDialog::done(result);
}
