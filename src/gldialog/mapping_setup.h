// The "Map Column for Excel Reporting" window: per map group, a source table and the columns of it
// that the column-map workbook lists, with their headings (COLUMN_TO_XLS_MAP_SETUP).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "frame/data_module.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/grid/column.h"
#include "platform/grid/dataset_model.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace grid {
class DataGrid;
}

// The grid shows the rows of the group in the group combo (a range on GROUP_CODE); a new code may be
// typed there, and the first row saved creates the group. A row is saved with the group and the
// table name of the window, and its heading defaults to the column name. Changing the table of a
// group with rows deletes the group's rows after an OK/Cancel question.
class TfrmMappingSetup : public QDialog {
 public:
  explicit TfrmMappingSetup(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TfrmMappingSetup() override;

  // FormShow, then the window modally through the window service; scripted, it closes at once.
  int ShowModal();

  // Handlers.
  void FormShow();
  void wwDbLUCboGroupCodeChange();
  // The column names of the table named in "Table Name" (one row of it read), for the FIELD drop-down.
  std::vector<grid::PickItem> wwDBCboFieldsDropDown();
  void wwDBEditTableNameExit();
  // Checks and fills a row before it is saved (group, table, heading, order); nullopt: save it.
  std::optional<grid::DatasetModel::Veto> AdsTableCOLUMN_TO_XLS_MAP_SETUPBeforePost(db::Dataset& row);
  void AdsTableCOLUMN_TO_XLS_MAP_SETUPAfterPost();
  void AdsTableCOLUMN_TO_XLS_MAP_SETUPAfterDelete();
  // Posts a pending row; false (the window stays) when the row was refused.
  bool FormCloseQuery();

  void done(int result) override;

  // The group whose rows are shown (the trimmed combo text).
  const std::string& ShownGroup() const { return shown_group_; }

  frame::TDataModule1& DataModule;

  QLabel* Label1;  // "Group Code:"
  QComboBox* wwDbLUCboGroupCode;
  QLabel* Label2;  // "Table Name"
  QLineEdit* wwDBEditTableName;
  grid::DataGrid* wwDBGrid1;

  db::Table AdsTableCOLUMN_TO_XLS_MAP_SETUP;  // index GROUP_CODE;TABLE_NAME;EXCEL_COLUMN
  db::Query AdsQueryGroup;                    // the distinct group codes
  db::Query AdsQueryFields;                   // one row of the named table

 private:
  void FillGroupList();
  // The TABLE_NAME of the shown group's first row; empty when the group has none.
  std::string GroupTable();
  // The first field of select (an aggregate) over the shown group's rows; NULL when it has none.
  db::Value GroupValue(const std::string& select);
  bool applying_ = false;
  std::string shown_group_;
};
