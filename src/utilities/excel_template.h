// TFormExcelTemplate, "Excel Template": the column templates of the workbook imports, edited in a grid.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "platform/db/connection.h"
#include "platform/db/query.h"

class QComboBox;
class QPushButton;

namespace grid {
class DataGrid;
}

namespace utilities {

inline constexpr const char* kExcelTemplateCaption = "Excel Template";

class TFormExcelTemplate : public QDialog {
 public:
  explicit TFormExcelTemplate(db::Connection& connection, QWidget* parent = nullptr);
  ~TFormExcelTemplate() override;

  std::string TemplateName;  // "CAREER" when created; the opener sets it before show

  // Runs FormShow, then shows the window modally through the window service.
  int ShowModal();
  // Closes only once the row being edited is saved or dropped as the user answers.
  void done(int result) override;

  void FormCreate();
  void FormShow();
  void wwDBComboBox1CloseUp();
  void wwTableTEMPLATENewRecord(db::Dataset& ds);
  // The target table whose columns the FIELD_CODE list offers.
  const std::string& TargetTable() const { return target_; }
  db::Query& Templates() { return *templates_; }

  QComboBox* wwDBComboBox1;
  grid::DataGrid* wwDBGrid1;
  QPushButton* BitBtnClose;

 private:
  void OpenTemplate();

  db::Connection& connection_;
  std::string target_;
  std::unique_ptr<db::Query> templates_;
};

}  // namespace utilities
