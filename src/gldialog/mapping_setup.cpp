// The "Map Column for Excel Reporting" window.
#include "gldialog/mapping_setup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "frame/sql.h"
#include "frame/strings.h"
#include "gldialog/gl_setup_grid.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/messages.h"

namespace {

// Edits which table columns a group exports to Excel and under which alias, one group at a time.
// The group text sets the rows the grid shows and shown_group_, which the group queries, the
// saving of rows and the delete all use. A group's table name is not stored apart but read back
// from its rows, so changing it for a group that has rows means deleting them after a
// confirmation. Posts and deletes end in a refill of the group list, during which applying_ keeps
// the group handler from running.
constexpr const char* kCaption = "Map Column for Excel Reporting";

}  // namespace

TfrmMappingSetup::TfrmMappingSetup(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent),
      DataModule(data_module),
      AdsTableCOLUMN_TO_XLS_MAP_SETUP(data_module.AdsConnection1, "COLUMN_TO_XLS_MAP_SETUP"),
      AdsQueryGroup(data_module.AdsConnection1),
      AdsQueryFields(data_module.AdsConnection1) {
  setObjectName("frmMappingSetup");
  setWindowTitle(kCaption);
  AdsTableCOLUMN_TO_XLS_MAP_SETUP.SetIndexFields("GROUP_CODE;TABLE_NAME;EXCEL_COLUMN");
  AdsQueryGroup.SetSql("SELECT DISTINCT GROUP_CODE FROM COLUMN_TO_XLS_MAP_SETUP\nORDER BY GROUP_CODE");

  Label1 = new QLabel("Group Code:", this);
  wwDbLUCboGroupCode = new QComboBox(this);
  wwDbLUCboGroupCode->setEditable(true);
  wwDbLUCboGroupCode->setInsertPolicy(QComboBox::NoInsert);
  Label2 = new QLabel("Table Name", this);
  wwDBEditTableName = new QLineEdit(this);
  Label1->setBuddy(wwDbLUCboGroupCode);
  Label2->setBuddy(wwDBEditTableName);

  wwDBGrid1 = new grid::DataGrid(this);
  wwDBGrid1->SetColumns(
      {grid::Column("COLUMN_NAME", "FIELD", 50).PickListFrom([this] { return wwDBCboFieldsDropDown(); }),
       grid::Column("EXCEL_COLUMN_NAME", "ALIAS", 30)});
  auto& model = wwDBGrid1->Model();
  model.SetCaption(kCaption);
  model.SetBeforePost([this](db::Dataset& row) { return AdsTableCOLUMN_TO_XLS_MAP_SETUPBeforePost(row); });
  model.SetAfterPost([this](db::Dataset&) { AdsTableCOLUMN_TO_XLS_MAP_SETUPAfterPost(); });
  model.SetAfterDelete([this](db::Dataset&) { AdsTableCOLUMN_TO_XLS_MAP_SETUPAfterDelete(); });

  // Choosing a group only changes what is shown, so it can follow each keystroke.
  connect(wwDbLUCboGroupCode, &QComboBox::editTextChanged, this, [this] {
    if (!applying_) wwDbLUCboGroupCodeChange();
  });
  // The table name is acted on only once editing ends, because a changed name can delete the
  // group's rows and a half-typed one must not raise that question.
  connect(wwDBEditTableName, &QLineEdit::editingFinished, this, [this] { wwDBEditTableNameExit(); });

  auto* top = new QGridLayout;
  top->addWidget(Label1, 0, 0);
  top->addWidget(wwDbLUCboGroupCode, 0, 1);
  top->addWidget(Label2, 1, 0);
  top->addWidget(wwDBEditTableName, 1, 1);
  top->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(wwDBGrid1);
  wwDbLUCboGroupCode->setMinimumWidth(wwDBGrid1->CharsToPixels(17));
  wwDBEditTableName->setMinimumWidth(wwDBGrid1->CharsToPixels(17));
  wwDBEditTableName->setMaxLength(15);
  gldialog::FitWidthToGrids(*this, {wwDBGrid1}, 400);
}

// The grid is a child widget and outlives the member table, so it is detached before the table is
// destroyed.
TfrmMappingSetup::~TfrmMappingSetup() { wwDBGrid1->SetDataset(nullptr); }

int TfrmMappingSetup::ShowModal() {
  FormShow();
  return gldialog::ShowSetupWindow(*this);
}

void TfrmMappingSetup::FormShow() {
  if (!AdsTableCOLUMN_TO_XLS_MAP_SETUP.Active()) AdsTableCOLUMN_TO_XLS_MAP_SETUP.Open();
  if (!AdsQueryGroup.Active()) AdsQueryGroup.Open();
  FillGroupList();
  // Called by hand because the refill above is muted and keeps the group text as it was.
  wwDbLUCboGroupCodeChange();
}

void TfrmMappingSetup::FillGroupList() {
  // Clearing the combo and adding items changes its edit text, so the text is saved and restored;
  // a group just typed that has no rows yet stays in place.
  const QString text = wwDbLUCboGroupCode->currentText();
  applying_ = true;
  wwDbLUCboGroupCode->clear();
  for (AdsQueryGroup.First(); !AdsQueryGroup.Eof(); AdsQueryGroup.Next()) {
    wwDbLUCboGroupCode->addItem(
        QString::fromStdString(frame::RTrim(AdsQueryGroup.FieldByName("GROUP_CODE").AsString())));
  }
  wwDbLUCboGroupCode->setEditText(text);
  applying_ = false;
}

// Runs a one-value query over the shown group. The caller passes the select part without FROM, and
// only its first column is read; shown_group_ must already be up to date.
db::Value TfrmMappingSetup::GroupValue(const std::string& select) {
  db::Query query(DataModule.AdsConnection1);
  query.SetSql(select + " FROM COLUMN_TO_XLS_MAP_SETUP WHERE GROUP_CODE=:GROUP_CODE");
  query.SetParam("GROUP_CODE", db::Value(shown_group_));
  query.Open();
  return query.Eof() ? db::Value() : query.Field(0);
}

std::string TfrmMappingSetup::GroupTable() {
  // The group's first row in index order (TABLE_NAME, then EXCEL_COLUMN).
  return frame::AllTrim(GroupValue("SELECT MIN(TABLE_NAME)").AsString());
}

void TfrmMappingSetup::wwDbLUCboGroupCodeChange() {
  shown_group_ = gldialog::ShowRowsOf(*wwDBGrid1, AdsTableCOLUMN_TO_XLS_MAP_SETUP,
                                      wwDbLUCboGroupCode->currentText().toStdString());
  const std::string table = GroupTable();
  // A group without rows has no table name to show, so the text in the box stays and can serve the
  // new group.
  if (!table.empty()) wwDBEditTableName->setText(QString::fromStdString(table));
}

std::vector<grid::PickItem> TfrmMappingSetup::wwDBCboFieldsDropDown() {
  const std::string table = frame::AllTrim(wwDBEditTableName->text().toStdString());
  if (table.empty()) {
    ui::Messages().Error(kCaption, "Please key in the Table Name before proceed!");
    return {};
  }
  std::vector<grid::PickItem> names;
  // Only the column names are wanted, so one row is enough. A table name cannot be a query
  // parameter, hence the quoting; if the query fails, the list is simply empty.
  if (!frame::RunSQL(AdsQueryFields, "SELECT * FROM " + frame::QuotedIdentifier(table) + " LIMIT 1", 0))
    return names;
  for (int i = 0; i < AdsQueryFields.FieldCount(); ++i) {
    names.push_back({AdsQueryFields.FieldName(i), AdsQueryFields.FieldName(i)});
  }
  AdsQueryFields.Close();
  return names;
}

void TfrmMappingSetup::wwDBEditTableNameExit() {
  const std::string current = GroupTable();
  const std::string typed = frame::AllTrim(wwDBEditTableName->text().toStdString());
  // A group without rows has nothing to delete, so its name can be changed freely. An unchanged
  // name also ends here, as the signal comes whenever the box is left after editing.
  if (current.empty() || typed == current) return;
  // An unsaved row belongs to the old table, so it is dropped before it could be posted after the
  // delete.
  wwDBGrid1->Model().CancelPending();
  const ui::Answer answer = ui::Messages().Confirm(
      "Information",
      "All existing map records to " + current + " in this group will be deleted!!!. Proceed with changes?",
      ui::Buttons::kOkCancel);
  if (!ui::IsAffirmative(answer)) {
    wwDBEditTableName->setText(QString::fromStdString(current));
    return;
  }
  db::Query wipe(DataModule.AdsConnection1);
  // Deletes by group alone, so rows of the group go whatever their TABLE_NAME is.
  wipe.SetSql("DELETE FROM COLUMN_TO_XLS_MAP_SETUP WHERE GROUP_CODE=:GROUP_CODE");
  wipe.SetParam("GROUP_CODE", db::Value(shown_group_));
  wipe.ExecSQL();
  // The delete went past the grid's model, so the grid is refreshed and the after-delete handler
  // called by hand. The group text stays, and new rows are saved under the new table name.
  wwDBGrid1->Model().Refresh();
  AdsTableCOLUMN_TO_XLS_MAP_SETUPAfterDelete();
}

std::optional<grid::DatasetModel::Veto> TfrmMappingSetup::AdsTableCOLUMN_TO_XLS_MAP_SETUPBeforePost(
    db::Dataset& row) {
  const std::string table = frame::AllTrim(wwDBEditTableName->text().toStdString());
  // Both fields are checked before the row is refused, so a user who left both blank sees both
  // messages at once.
  if (shown_group_.empty() || table.empty()) {
    if (shown_group_.empty()) ui::Messages().Error(kCaption, "Please key in Group Code!!!");
    if (table.empty()) ui::Messages().Error(kCaption, "Please key in Table Name!!!");
    return grid::DatasetModel::Veto{"", true};
  }
  row.SetField("GROUP_CODE", db::Value(shown_group_));
  row.SetField("TABLE_NAME", db::Value(table));
  // A blank alias falls back to the column's own name: BASIC without an alias is saved with the
  // alias BASIC.
  if (frame::AllTrim(row.FieldByName("EXCEL_COLUMN_NAME").AsString()).empty()) {
    row.SetField("EXCEL_COLUMN_NAME", row.FieldByName("COLUMN_NAME"));
  }
  if (row.state() == db::Dataset::State::kInsert) {
    // The workbook lists a group's columns by COLUMN_ORDER: a new column goes after the others.
    row.SetField("COLUMN_ORDER",
                 db::Value(GroupValue("SELECT COALESCE(MAX(COLUMN_ORDER), 0)").AsInteger() + 1));
  }
  return std::nullopt;
}

// So that a group created by its first row is listed in the combo.
void TfrmMappingSetup::AdsTableCOLUMN_TO_XLS_MAP_SETUPAfterPost() {
  // The query has to be run again to see the new set of groups; the refill then keeps the group
  // text, so the shown rows do not change.
  AdsQueryGroup.Close();
  AdsQueryGroup.Open();
  FillGroupList();
}
void TfrmMappingSetup::AdsTableCOLUMN_TO_XLS_MAP_SETUPAfterDelete() {
  // Deleting a group's last row takes the group out of the distinct list, so the same refill is
  // needed.
  AdsTableCOLUMN_TO_XLS_MAP_SETUPAfterPost();
}

bool TfrmMappingSetup::FormCloseQuery() {
  return wwDBGrid1->SettleOnClose();
}

void TfrmMappingSetup::done(int result) {
  // A row that cannot be settled keeps the window open, whichever way the user tries to close it.
  if (!FormCloseQuery()) return;
  QDialog::done(result);
}
