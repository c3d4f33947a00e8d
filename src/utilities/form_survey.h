// TFormSurvey, "MOM Survey Dialog": the survey's dates, the mapping codes in four grids on CODE, and the
// run that counts the selection and previews the error listing and the return.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "utilities/survey_count.h"

class QDate;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;

namespace grid {
class DataGrid;
}

namespace ui {
class LongRun;
}

namespace utilities {

inline constexpr const char* kSurveyCaption = "MOM Survey Dialog";
inline constexpr const char* kInvalidLeaveRange = "Invalid Leave date range!";

// The message of a count stopped by Esc: how far it got, and that nothing was printed.
std::string SurveyCancelledText(const SurveyCountResult& counted);

class TFormSurvey : public QDialog {
 public:
  // connection: the shared data module's; the run parameters are read from frame::DataModule1.
  explicit TFormSurvey(db::Connection& connection, QWidget* parent = nullptr);
  ~TFormSurvey() override;

  std::string UserId;      // owner of the P_HIST3 and ERRORLOG rows the window writes
  std::string PeriodText;  // "YYYYMM": the survey year

  // Runs FormShow, then shows the window modally through the window service.
  int ShowModal();

  void FormShow();
  // One survey run: counts, then previews the error listing (when there are problems) and the
  // return. Errors are raised; the "Survey Report" button is enabled again on every path, and a press
  // while a run is under way does nothing.
  void BitBtnPreviewClick();

  // The dates as the pickers hold them now (the leave year's date as fixed by FormShow).
  SurveyDates Dates() const;
  // A picker's date; the leave range pickers may be empty.
  static std::optional<sys::Date> DateOf(const QDateEdit* picker);
  static void SetDate(QDateEdit* picker, std::optional<sys::Date> date);

  db::Query& AdsQueryOCU() { return *ocu_; }
  db::Query& AdsQueryTerm() { return *term_; }
  db::Query& AdsQueryStatus() { return *status_; }
  db::Query& AdsQueryPayGroup() { return *pay_group_; }

  QTabWidget* PageControl1;
  QDateEdit* wwDBDateTimePicker1;
  QDateEdit* wwDBDateTimePickerB1;
  QDateEdit* wwDBDateTimePickerB2;
  QDateEdit* wdbdtmpckrLV1;
  QDateEdit* wdbdtmpckrLV2;
  grid::DataGrid* wwDBGridOCU;
  grid::DataGrid* wwDBGridTerm;
  grid::DataGrid* wwDBGridStatus;
  grid::DataGrid* wwDBGridPayGroup;
  QPushButton* BitBtnPreview;
  QPushButton* BitBtnClose;
  QLabel* LabelCOUNT;

 protected:
  void done(int result) override;

 private:
  void Preview();
  // The month a blank picker opens at: the picker's date, else the period of PeriodText.
  QDate AnchorOf(const QDateEdit* picker) const;
  std::unique_ptr<db::Query> CodeQuery(const char* category);
  void AddPayGroupCodes(int year);

  db::Connection& connection_;
  std::unique_ptr<db::Query> ocu_, term_, status_, pay_group_;
  sys::Date leave_year_date_;
  std::unique_ptr<ui::LongRun> run_;
};

}  // namespace utilities
