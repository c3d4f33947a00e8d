// The import utility's window on a payroll database: column maps written as rows, workbooks made by
// python3-xlwt and "IMPORT" pressed as a person would.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "utilities/import_data_form.h"
#include "utilities_test_util.h"

namespace utiltest {

struct MapLine {
  const char* column;
  const char* field;
  const char* map_column = "";
  const char* map_code = "";
};

class ImportFixture : public ::testing::Test {
 protected:
  explicit ImportFixture(std::string_view rows) : env_(rows) {}

  std::unique_ptr<utilities::TFormIMPORT_DATA> Form() {
    frame::TCallerParams params;
    params.Year = 2012;
    params.Month = 3;
    params.Period = 201203;
    return std::make_unique<utilities::TFormIMPORT_DATA>(env_.connection(), params, "2012");
  }
  void Map(const std::string& table, const std::vector<MapLine>& lines) {
    int seq = 0;
    for (const MapLine& l : lines) {
      env_.connection().ExecScript(
          "INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, COLUMN_NO, FIELD_CODE, MAP_COLUMN_NO, MAPCODE) "
          "VALUES ('" +
          table + "', " + std::to_string(++seq) + ", '" + l.column + "', '" + l.field + "', '" +
          l.map_column + "', '" + l.map_code + "')");
    }
  }
  // Presses "IMPORT" as a person would; failures become the message box's text.
  void Import(utilities::TFormIMPORT_DATA& form, const std::string& target, const std::string& sheet_rows,
              int mode = 0, const std::string& batch = "") {
    form.FilenameEdit1->setText(
        QString::fromStdString(env_.Workbook("in.xls", "[" + sheet_rows + "]").string()));
    form.TargetFile->setEditText(QString::fromStdString(target));
    form.wwDBComboBox1->setCurrentIndex(mode);
    form.EditBatch->setText(QString::fromStdString(batch));
    form.BitBtn1->click();
  }
  std::vector<std::string> Texts() { return env_.messages.Texts(); }

  utiltest::UtilitiesEnv env_;
};

}  // namespace utiltest
