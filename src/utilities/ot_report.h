// TOTReport1, "OVERTIME & ALLOWANCE REPORT": the batch entry's rows of one user, period and pay run,
// listed by up to three group levels with ranges ("Overtime Analysis" or "Allowance Report").
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/model.h"
#include "platform/report/page_model.h"
#include "platform/report/template.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace ui {
class MappedComboBox;
}

namespace utilities {

inline constexpr const char* kOtReportCaption = "OVERTIME & ALLOWANCE REPORT";
inline constexpr const char* kNotForOtShift = "Not Appicable for OT/Shift Report!";
inline constexpr const char* kSameGroup = "Same Group Selection not allowed!";
inline constexpr const char* kInvalidGroup = "Invalid Group Selection!";
inline constexpr const char* kInvalidRange = " Invalid Range Selection!";
inline constexpr const char* kOtListingTitle = "Overtime Analysis";
inline constexpr const char* kAllowanceListingTitle = "Allowance Report";
inline constexpr const char* kListingPreviewCaption = "Report";
// The name a listed row shows when its employee number has no EMPLOYEE row.
inline constexpr const char* kUnknownEmployee = "*** UNKNOWN EMPLOYEE ***";

// The listing's query text for the group fields f1, f2 (or "NA") and fn. Only the values of the group
// boxes' own items name columns: any other name raises std::invalid_argument before any SQL is made.
std::string OvertimeListingSql(const std::string& f1, const std::string& f2, const std::string& fn);
std::string AllowanceListingSql(const std::string& f1, const std::string& f2, const std::string& fn);

// The type item the batch entry locks the report on by the user's rights: the allowance listing (1)
// without the overtime right, else the overtime listing (0) without the allowance right; none with
// both. Only 'T' grants here (an empty right does not).
std::optional<int> LockedReportType(char ot_right, char allowance_right);

// "January" ... "December" for 1 ... 12, empty for any other number.
std::string extractMonthName(int month);

class TOTReport1 : public QDialog {
 public:
  explicit TOTReport1(db::Connection& connection, QWidget* parent = nullptr);
  ~TOTReport1() override;

  std::string Cycle;   // pay run letter of the rows
  std::string Period;  // "YYYYMM"; its year keys the allowance codes
  std::string UserId;  // whose entry rows

  // Set by the caller before show: the printer "Print to Printer" goes to ("Default": the system's)
  // and the paper of both listings.
  std::string PrinterName = "Default";
  void SetPaperName(const std::string& paper);
  // Binds the normal-hours text, its three group sums and its summary sum to NORMAL and shows the
  // heading "Normal Hr/Day".
  void ShowNormalHours();
  // Locks the type box on its item (0 "OT/Shift", 1 "Allowance ").
  void LockType(int item);

  // Runs FormShow, then shows the window modally through the window service.
  int ShowModal();

  // ---- Handlers.
  void FormShow();
  void wwDBComboBox1CloseUp();
  void wwDBComboBox2CloseUp();
  void wwDBComboBoxTypeChange();
  void Button1Click();
  void OTShift();
  void AllwTRX();

  // ---- Report text handlers.
  std::string ppLabel4GetText() const;
  static void ppDBText7GetText(std::string& text);
  void ppDBText35GetText(std::string& text);
  void ppDBTextDescGetText(const report::Component& sender, std::string& text);

  // The value of a group box's shown text; none when it is typed and matches no item.
  static std::optional<std::string> GroupValue(const ui::MappedComboBox* box);

  report::Report ppReport1;  // allowance listing
  report::Report ppReport2;  // overtime listing
  report::Handlers ReportHandlers;
  // The pages of the listing previewed last.
  report::Document LastDocument;

  db::Query AdsQueryComp;
  db::Query AdsQueryDepartment;
  db::Table AdsTableEmp;
  db::Table AdsTableAllw;
  db::Query AdsQueryCode;
  db::Query AdsQueryOTS;
  db::Query AdsQueryAllwTRX;

  ui::MappedComboBox* wwDBComboBox1;     // "1st Group"
  ui::MappedComboBox* wwDBComboBox2;     // "2nd Group"
  ui::MappedComboBox* wwDBComboBoxName;  // "3rd Group"
  ui::MappedComboBox* wwDBComboBoxType;  // "Option"
  QCheckBox* CheckBoxNewpage1;
  QCheckBox* CheckBoxNewpage2;
  QCheckBox* CheckBoxNewpage3;
  QCheckBox* CheckBoxSubtotal1;
  QCheckBox* CheckBoxSubtotal2;
  QCheckBox* CheckBoxSubtotal3;
  QCheckBox* CheckBoxGrand;
  QCheckBox* CheckBoxDevice;
  QLabel* labelGroup1;
  QLabel* labelGroup2;
  QComboBox* wwDBLookupComboDlgComp1;
  QComboBox* wwDBLookupComboDlgComp2;
  QComboBox* wwDBLookupComboDlgDep1;
  QComboBox* wwDBLookupComboDlgDep2;
  QComboBox* wwDBLookupComboDlg1;
  QComboBox* wwDBLookupComboDlg2;
  QPushButton* Button1;
  QPushButton* BitBtn1;

 private:
  void BuildOvertimeListing();
  void BuildAllowanceListing();
  void InstallHandlers();
  // Sets up the report's first `levels` groups from the boxes (captions: the box text + suffix), binds
  // the listing's parameters, opens it and previews (and first prints) the report over it. A listing
  // that does not open shows its SQL text and stops.
  void RunListing(db::Query& query, const std::string& sql, const char* table, report::Report& report,
                  int levels, const std::string& caption_suffix, double zoom);
  void ApplyNormalHours();
  bool normal_hours_ = false;
};

}  // namespace utilities
