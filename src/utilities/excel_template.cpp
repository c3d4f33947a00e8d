// TFormExcelTemplate: a template's rows in the grid kit, the field list from the target's columns.
#include "utilities/excel_template.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/grid/data_grid.h"
#include "platform/grid/grid_width.h"
#include "platform/ui/controls.h"
#include "platform/ui/windows.h"
#include "utilities/schema_names.h"

namespace utilities {

namespace {

// Edits the EXCELTEMPLATE rows of one template in a grid bound to a live query. ShowModal runs
// FormShow, which turns TemplateName into a target table and calls OpenTemplate to build the query
// and the field list; picking another template in the box runs OpenTemplate again. The grid is
// given a bare pointer to the query, so it is detached before the query is replaced or destroyed,
// and its edited row is settled before a switch or a close.
struct TemplateItem {
  const char* display;
  const char* value;
};
// The value travels as item data and becomes TemplateName: picking OT TEMPLATE2 makes it OT2.
constexpr TemplateItem kOtTemplates[] = {
    {"OT TEMPLATE1", "OT1"}, {"OT TEMPLATE2", "OT2"}, {"OT TEMPLATE3", "OT3"}};

}  // namespace

TFormExcelTemplate::TFormExcelTemplate(db::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
  setObjectName("FormExcelTemplate");
  setWindowTitle(kExcelTemplateCaption);
  resize(640, 420);
  wwDBComboBox1 = new QComboBox(this);
  wwDBGrid1 = new grid::DataGrid(this);
  BitBtnClose = new QPushButton("Close", this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Template:", this));
  top->addWidget(wwDBComboBox1);
  top->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(wwDBGrid1);
  layout->addWidget(BitBtnClose, 0, Qt::AlignRight);
  // activated fires for a user's pick only, so setting the index from code does not reopen the
  // template.
  connect(wwDBComboBox1, &QComboBox::activated, this,
          [this] { ui::RunShowingErrors(kExcelTemplateCaption, [this] { wwDBComboBox1CloseUp(); }); });
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
  // The defaults are set here so that an opener can replace TemplateName before ShowModal.
  FormCreate();
}

// Members are destroyed before the child widgets, so the grid would otherwise outlive the query it
// shows.
TFormExcelTemplate::~TFormExcelTemplate() { wwDBGrid1->SetDataset(nullptr); }

void TFormExcelTemplate::FormCreate() {
  TemplateName = "CAREER";
  target_ = "EMP_PROS";
}

int TFormExcelTemplate::ShowModal() {
  FormShow();
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

void TFormExcelTemplate::FormShow() {
  wwDBComboBox1->setEnabled(false);
  if (TemplateName != "CAREER") {
    target_ = "OTSHIFTREST";
    wwDBComboBox1->clear();
    for (const TemplateItem& t : kOtTemplates) wwDBComboBox1->addItem(t.display, t.value);
    wwDBComboBox1->setCurrentIndex(0);
    wwDBComboBox1->setEnabled(true);
  }
  OpenTemplate();
}

void TFormExcelTemplate::OpenTemplate() {
  wwDBGrid1->SetDataset(nullptr);
  templates_ = std::make_unique<db::Query>(connection_);
  templates_->SetLive(true);
  templates_->Add("SELECT * FROM EXCELTEMPLATE");
  templates_->Add("WHERE TABLENAME=:TEMPLATE");
  templates_->Add("ORDER BY TABLENAME,SEQ_NO");
  templates_->SetParam("TEMPLATE", TemplateName);
  // The grid has no TABLENAME column; without this a new row would lack it and not match the WHERE
  // above.
  templates_->SetOnNewRecord([this](db::Dataset& ds) { wwTableTEMPLATENewRecord(ds); });
  templates_->Open();
  // A help, not a check: a code typed by hand (such as "DATECOL") is stored as typed; the importer checks.
  std::vector<grid::PickItem> fields;
  for (const std::string& column : SchemaColumns(connection_, target_)) fields.push_back({{}, column});
  wwDBGrid1->SetColumns(
      {grid::Column("SEQ_NO", "SEQ_NO", 10), grid::Column("FIELD_CODE", "FIELD_CODE", 30).PickList(fields),
       grid::Column("COLUMN_NO", "COLUMN_NO", 11), grid::Column("MAP_COLUMN_NO", "MAP_COLUMN_NO", 16),
       grid::Column("MAPDESC", "MAPDESC", 26)});
  wwDBGrid1->SetDataset(templates_.get());
  // Wide enough for every column: the last one (MAPDESC) would otherwise sit behind a scroll bar.
  resize(std::max(width(), grid::WidthForGrids(*this, {wwDBGrid1})), height());
}

void TFormExcelTemplate::done(int result) {
  // Returning without the base call keeps the dialog open; Close and Esc both arrive here through
  // reject.
  if (!wwDBGrid1->SettleOnClose()) return;
  QDialog::done(result);
}

void TFormExcelTemplate::wwDBComboBox1CloseUp() {
  if (wwDBComboBox1->currentIndex() < 0) return;
  // Another template replaces the grid's rows: the row being edited is settled first.
  if (!wwDBGrid1->SettleOnClose()) {
    // The switch is refused, so the box goes back to the template still in the grid.
    wwDBComboBox1->setCurrentIndex(wwDBComboBox1->findData(QString::fromStdString(TemplateName)));
    return;
  }
  TemplateName = wwDBComboBox1->currentData().toString().toStdString();
  OpenTemplate();
}

void TFormExcelTemplate::wwTableTEMPLATENewRecord(db::Dataset& ds) { ds.SetField("TABLENAME", TemplateName); }

}  // namespace utilities
