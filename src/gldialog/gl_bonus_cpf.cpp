// The "GL Code for  Bonus's CPF " window.
#include "gldialog/gl_bonus_cpf.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gldialog/gl_setup_grid.h"
#include "platform/grid/data_grid.h"

namespace {

constexpr const char* kCaption = "GL Code for  Bonus's CPF ";
constexpr const char* kBonusFactorCategory = "CAT";

grid::DataGrid* NewGrid(QWidget* page) {
  auto* grid = new grid::DataGrid(page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);  // the page's frame is margin enough
  layout->addWidget(grid);
  return grid;
}

}  // namespace

TFormGLBONUGELDUVAN::TFormGLBONUGELDUVAN(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent),
      DataModule(data_module),
      AdsQueryBonus(data_module.AdsConnection1),
      AdsQueryAllow(data_module.AdsConnection1),
      AdsQueryGLCODE(data_module.AdsConnection1),
      AdsQueryFactor(data_module.AdsConnection1) {
  setObjectName("FormGLBONUGELDUVAN");
  setWindowTitle(kCaption);

  AdsQueryBonus.SetSql("SELECT * FROM GLBONUCPFER ORDER BY TYPE");
  AdsQueryBonus.SetLive(true);
  AdsQueryAllow.SetSql(
      "SELECT ALLOW_CODE, [DESC] AS DESCR FROM ALLOWNCE WHERE YEAR=:YEAR ORDER BY ALLOW_CODE");
  AdsQueryGLCODE.SetSql("SELECT * FROM GLCODE");
  // The whole row, so that the query is editable: only DAY is shown editable.
  AdsQueryFactor.SetSql("SELECT * FROM CODE WHERE CATEGORY=:CATEGORY");
  AdsQueryFactor.SetLive(true);

  PageControl1 = new QTabWidget(this);
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  PageControl1->addTab(TabSheet1, "Employer's CPF GL Code Setup");
  PageControl1->addTab(TabSheet2, "Bonus Factor");

  wwDBGrid1 = NewGrid(TabSheet1);
  wwDBGrid1->SetColumns(
      {grid::Column("TYPE", "CYCLE RUN", 18)
           .PickList({{"BONUS RUN", "B"},
                      {"SPECIAL RUN", "S"},
                      {"END MONTH RUN", "E"},
                      {"1", "1"},
                      {"2", "2"},
                      {"3", "3"}}),
       grid::Column("ALLW_DED_CODE", "ALLW_DED_CODE", 27)
           .LookupInto(grid::Lookup(&AdsQueryAllow, "ALLOW_CODE", {},
                                    {{"ALLOW_CODE", "ALLOW CODE", 8}, {"DESCR", "DESCRIPTION", 30}})),
       grid::Column("GLCODE", "GLCODE", 41)
           .LookupInto(gldialog::GLCodeLookup(&AdsQueryGLCODE, "GLCODE", "DESCRIPTION"))});
  gldialog::SetUpSetupGrid(*wwDBGrid1, kCaption);
  // Each row of a run type posts its code: a second row of one code would post it twice.
  wwDBGrid1->Model().SetUniqueKey({"TYPE", "ALLW_DED_CODE"});

  wwDBGrid2 = NewGrid(TabSheet2);
  wwDBGrid2->SetColumns({grid::Column("CODE", "CODE", 8).ReadOnly(),
                         grid::Column("DESC", "DESC", 60).ReadOnly(),
                         grid::Column("DAY", "Bonus Factor", 10)});
  gldialog::SetUpSetupGrid(*wwDBGrid2, kCaption);
  // The categories belong to the payroll: here only their factor is set, none is added or deleted.
  wwDBGrid2->Model().SetInsertAllowed(false);
  wwDBGrid2->SetDeleteKey(Qt::Key_unknown);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  BitBtn1 = gldialog::AddCloseButton(this, *layout);
  connect(BitBtn1, &QPushButton::clicked, this, &TFormGLBONUGELDUVAN::BitBtn1Click);
  gldialog::FitWidthToGrids(*this, {wwDBGrid1, wwDBGrid2}, 420);
}

TFormGLBONUGELDUVAN::~TFormGLBONUGELDUVAN() {
  wwDBGrid1->SetDataset(nullptr);
  wwDBGrid2->SetDataset(nullptr);
}

void TFormGLBONUGELDUVAN::ShowBonusFactorOnly() { bonus_factor_only_ = true; }

int TFormGLBONUGELDUVAN::ShowModal() {
  FormShow();
  return gldialog::ShowSetupWindow(*this);
}

void TFormGLBONUGELDUVAN::FormShow() {
  // Each way in shows one page; the other page's query is not opened.
  PageControl1->setTabVisible(0, !bonus_factor_only_);
  PageControl1->setTabVisible(1, bonus_factor_only_);
  PageControl1->setCurrentIndex(bonus_factor_only_ ? 1 : 0);
  // The grid, not the page's tab, takes the keys from the start (Insert, F4, typing).
  ShownGrid().setFocus();
  if (bonus_factor_only_) {
    AdsQueryFactor.Close();
    AdsQueryFactor.SetParam("CATEGORY", db::Value(kBonusFactorCategory));
    AdsQueryFactor.Open();
    wwDBGrid2->SetDataset(&AdsQueryFactor);
    return;
  }
  AdsQueryAllow.Close();
  AdsQueryAllow.SetParam("YEAR", db::Value(DataModule.YearText));
  AdsQueryAllow.Open();
  AdsQueryGLCODE.Close();
  AdsQueryGLCODE.Open();
  AdsQueryBonus.Close();
  AdsQueryBonus.Open();
  wwDBGrid1->SetDataset(&AdsQueryBonus);
}

grid::DataGrid& TFormGLBONUGELDUVAN::ShownGrid() { return bonus_factor_only_ ? *wwDBGrid2 : *wwDBGrid1; }

void TFormGLBONUGELDUVAN::BitBtn1Click() { done(QDialog::Rejected); }

// Every way of closing posts what was typed, as the Close button does.
void TFormGLBONUGELDUVAN::done(int result) {
  if (!ShownGrid().SettleOnClose()) return;
  QDialog::done(result);
}
