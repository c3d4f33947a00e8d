// The "GL Parameter Setup" window.
#include "gldialog/form_batch.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/strings.h"
#include "gldialog/controls.h"
#include "gldialog/gl_bank_table.h"
#include "gldialog/gl_bonus_cpf.h"
#include "gldialog/gl_claim.h"
#include "gldialog/gl_setup_grid.h"
#include "gldialog/glpara.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/windows.h"

namespace {

// Lets the user edit one company's rows of GLPARA.ADT in a grid and opens further setup windows
// from a menu. The constructor builds the widgets first and then calls FormCreate, which opens and
// narrows the table and attaches it to the grid. From there the grid drives the work through two
// callbacks, one for new rows and one for row changes. Closing passes through done, which lets the
// grid settle its pending row first.
constexpr const char* kCaption = "GL Parameter Setup";

}  // namespace

TFormBatch::TFormBatch(frame::TDataModule1& data_module, std::string company_code, QWidget* parent)
    : QDialog(parent),
      DataModule(data_module),
      CompanyCode(std::move(company_code)),
      wwTableBatch(data_module.AdsConnection1, "GLPARA.ADT") {
  setObjectName("FormBatch");
  setWindowTitle(kCaption);

  MainMenu1 = new QMenuBar(this);
  BankSourceSetup1 = MainMenu1->addAction("Bank Source Setup");
  BonusGLcodeSetup1 = MainMenu1->addAction("Bonus GLcode Setup");
  ClaimSetup1 = MainMenu1->addAction("Claim GL Setup");
  BonusFactor1 = MainMenu1->addAction("Bonus Factor");
  // The menu handlers run inside RunShowingErrors because Qt does not support exceptions that
  // leave a slot.
  connect(BankSourceSetup1, &QAction::triggered, this,
          [this] { gldialog::RunShowingErrors(kCaption, [this] { BankSourceSetup1Click(); }); });
  connect(BonusGLcodeSetup1, &QAction::triggered, this,
          [this] { gldialog::RunShowingErrors(kCaption, [this] { BonusGLcodeSetup1Click(); }); });
  connect(ClaimSetup1, &QAction::triggered, this,
          [this] { gldialog::RunShowingErrors(kCaption, [this] { ClaimSetup1Click(); }); });
  connect(BonusFactor1, &QAction::triggered, this,
          [this] { gldialog::RunShowingErrors(kCaption, [this] { BonusFactor1Click(); }); });

  wwDBGrid1 = new grid::DataGrid(this);
  wwDBGrid1->SetColumns({grid::Column("KEY", "Key", 14).UpperCase(), grid::Column("DESC", "Description", 40),
                         grid::Column("PARAMETER", "Parameter", 51)});
  wwDBGrid1->SetFrozenColumns(2);

  Panel1 = new QFrame(this);
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFixedHeight(41);
  BitBtn1 = new QPushButton("&Close", Panel1);
  auto* panel_layout = new QHBoxLayout(Panel1);
  panel_layout->addStretch();
  panel_layout->addWidget(BitBtn1);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(wwDBGrid1);
  layout->addWidget(Panel1);

  FormCreate();
  gldialog::FitWidthToGrids(*this, {wwDBGrid1}, 302);
}

TFormBatch::~TFormBatch() {
  // The grid reads the table: detach it before the table goes.
  wwDBGrid1->SetDataset(nullptr);
}

int TFormBatch::ShowModal() {
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

// Needs the menu actions and the grid to exist already. The table is closed first, so its index is
// chosen while it is not open.
void TFormBatch::FormCreate() {
  const std::string& shared_company = DataModule.CompanyCode;
  // Menu visibility follows the data module's company, while the rows follow this window's own
  // CompanyCode; the two codes may differ.
  BankSourceSetup1->setVisible(gldialog::IsOneOf(shared_company, {"SLEM", "KALDORA"}));
  BonusGLcodeSetup1->setVisible(gldialog::IsOneOf(shared_company, {"VUNT", "PUVANE"}));
  ClaimSetup1->setVisible(shared_company == "JIB");
  BonusFactor1->setVisible(gldialog::IsOneOf(shared_company, {"DAVRI1", "DAVRI2"}));

  wwTableBatch.Close();
  wwTableBatch.SetIndexFields("CODE;KEY");
  wwTableBatch.Open();
  if (CompanyCode == "PLUV") {
    // Seeding comes before the range and the new-row handler are set, so the company code is
    // passed along explicitly.
    for (const gldialog::SeedRow& row : gldialog::PluvSeedRows()) {
      gldialog::SeedParameterRow(wwTableBatch, CompanyCode, row);
    }
  }
  // Only CODE, the first field of the index CODE;KEY, is bounded. With PLUV as both low and high
  // end, the PLUV rows stay in view whatever their KEY, sorted by KEY.
  wwTableBatch.SetRange({db::Value(CompanyCode)}, {db::Value(CompanyCode)});
  // The range alone does not fill CODE: a new row would be saved outside the company and vanish.
  wwTableBatch.SetOnNewRecord([this](db::Dataset& ds) { NewRecord(ds); });

  auto& model = wwDBGrid1->Model();
  model.SetCaption(kCaption);
  // A setting is read from the first row of its key: a second row would be ignored without a word.
  model.SetUniqueKey({"KEY"});
  // Registered before the dataset is attached, so the lock on the ID row is in place from the
  // first row change on.
  model.SetOnRowChanged([this](db::Dataset& ds) { wwDataSource1DataChange(ds); });
  wwDBGrid1->SetDataset(&wwTableBatch);
}

void TFormBatch::NewRecord(db::Dataset& dataset) { dataset.SetField("CODE", db::Value(CompanyCode)); }

bool TFormBatch::FormCloseQuery() {
  return wwDBGrid1->SettleOnClose();
}

// QDialog's reject, used by the Close button, Esc and the close box, ends here. Returning early
// skips QDialog::done, so the window stays open with the refused row still in the grid.
void TFormBatch::done(int result) {
  if (!FormCloseQuery()) return;
  QDialog::done(result);
}

void TFormBatch::wwDataSource1DataChange(db::Dataset& dataset) {
  // The GL layout id is set up with the company, not typed over here.
  const bool on_id_row = dataset.Active() && frame::RTrim(dataset.FieldByName("KEY").AsString()) == "ID";
  // The lock covers the whole column, so it must be worked out again on each row change: moving
  // from ID to another key releases it. Trailing blanks are trimmed before the comparison, so a
  // KEY padded to "ID   " still matches.
  wwDBGrid1->Model().SetColumnReadOnly("PARAMETER", on_id_row);
}

void TFormBatch::BankSourceSetup1Click() {
  TFormGLbankTABLE form(DataModule, this);
  form.ShowModal();
}

void TFormBatch::BonusGLcodeSetup1Click() {
  TFormGLBONUGELDUVAN form(DataModule, this);
  form.ShowModal();
}

void TFormBatch::ClaimSetup1Click() {
  TFormGL_CLAIM form(DataModule, this);
  form.ShowModal();
}

void TFormBatch::BonusFactor1Click() {
  TFormGLBONUGELDUVAN form(DataModule, this);
  // Must precede ShowModal, which returns only once the window has closed. This item shares its
  // window class with the Bonus GLcode item.
  form.ShowBonusFactorOnly();
  form.ShowModal();
}
