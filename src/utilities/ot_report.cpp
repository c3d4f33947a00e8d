// TOTReport1: the group and range choices, their checks, the two listings' SQL and layouts, preview
// and printing.
#include "utilities/ot_report.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/dates.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "payroll/param_values.h"
#include "platform/report/db_source.h"
#include "platform/report/listing_pieces.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/printers.h"
#include "platform/ui/windows.h"

namespace utilities {

namespace {

using report::pieces::AddColumns;
using report::pieces::Column;
using report::pieces::Count;
using report::pieces::Field;
using report::pieces::Sum;
using report::pieces::Text;
using report::pieces::Var;
using ui::MappedItem;

// The text is what the box shows and GroupValue matches on; the value goes into the SQL as a
// column name through RequireGroupField. The order counts too: the constructor preselects by
// index, so an item put in before "Category" would change the default group.
const std::vector<MappedItem> kGroup1Items = {
    {"Company", "COMPANY_CODE"},         {"Department", "DEPARTMENT_CODE"}, {"Category", "CATEGORY_CODE"},
    {"Cost Centre", "COST_CENTRE_CODE"}, {"Section", "SECTION_CODE"},       {"NA", "NA"}};
// ALLW_CODE is a column of ALLOW_TRX, so it suits the allowance listing alone; Button1Click turns
// it down for OT/Shift before any SQL is built.
const std::vector<MappedItem> kGroup2Items = {
    {"Company", "COMPANY_CODE"}, {"Department", "DEPARTMENT_CODE"}, {"Category", "CATEGORY_CODE"},
    {"Section", "SECTION_CODE"}, {"Allowance Code", "ALLW_CODE"},   {"NA", "NA"}};
// These values become the last sort key of both listings. There is no "NA" here, so the third
// level has a real column to sort by.
const std::vector<MappedItem> kGroup3Items = {{"Employee#", "EMP_NO"}, {"Emloyee Name", "EMP_NAME"}};
// The value, not the caption, tells the listings apart: "1" is overtime, anything else runs the
// allowances. LockedReportType and LockType work with the index instead, where overtime is 0 and
// allowances 1, so the two items must keep their order.
const std::vector<MappedItem> kTypeItems = {{"OT/Shift", "1"}, {"Allowance ", "2"}};

constexpr const char* kAllowanceCode = "ALLW_CODE";

// A group field enters the SQL text as a column name: only the values of the box's own items may.
void RequireGroupField(const std::string& field, const std::vector<MappedItem>& items) {
  // The comparison is exact and on the value, so a caption such as "Cost Centre" is refused where
  // COST_CENTRE_CODE passes. An empty string, which callers pass for an unknown caption, is
  // refused as well.
  const bool listed =
      std::any_of(items.begin(), items.end(), [&](const MappedItem& i) { return i.value == field; });
  if (!listed) throw std::invalid_argument("Not a group field of the report: " + field);
}

// A range clause on a group field, or nothing for "NA".
std::string RangeLine(const std::string& prefix, const std::string& field, const char* from, const char* to) {
  if (field == report::kNoBreakField) return {};
  // For prefix "EMPLOYEE.", field SECTION_CODE and the names DEPT1 and DEPT2 this gives "and
  // EMPLOYEE.SECTION_CODE >=:DEPT1 AND EMPLOYEE.SECTION_CODE<=:DEPT2". Both ends are included, and
  // the codes themselves travel as parameters.
  return "and " + prefix + field + " >=:" + from + " AND " + prefix + field + "<=:" + to + " \n";
}

// The match is exact: any name other than "A4" gives Letter.
report::Paper PaperOf(const std::string& name) {
  return name == "A4" ? report::Paper::kA4 : report::Paper::kLetter;
}

// The value a lookup box holds: the code typed or picked.
std::string LookupValue(const QComboBox* box) { return frame::AllTrim(box->currentText().toStdString()); }

QComboBox* MakeLookup(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  // Editable, so a code that is not in the list can be typed; LookupValue therefore reads the text
  // and not the selected item.
  box->setEditable(true);
  box->setMinimumContentsLength(12);
  return box;
}

// Fills both lookups of a range with the codes of the dataset's code column (its description as tool
// tip) and sets the range to the first and the last code.
void FillRange(db::Dataset& codes, const char* code_field, QComboBox* from, QComboBox* to,
               const char* desc_field = "DESC") {
  for (QComboBox* box : {from, to}) box->clear();
  // A dataset that is already open is read as it stands. Callers close it first when its
  // parameters have changed or fresh rows are wanted.
  if (!codes.Active()) codes.Open();
  for (codes.First(); !codes.Eof(); codes.Next()) {
    const QString code = QString::fromStdString(frame::AllTrim(codes.FieldByName(code_field).AsString()));
    const QString desc = QString::fromStdString(frame::AllTrim(codes.FieldByName(desc_field).AsString()));
    for (QComboBox* box : {from, to}) {
      box->addItem(code);
      // The tool tip belongs to the item just added, which is the last one.
      box->setItemData(box->count() - 1, desc, Qt::ToolTipRole);
    }
  }
  from->setCurrentIndex(from->count() ? 0 : -1);
  // The first and last items are the lowest and highest code because the datasets passed in are
  // sorted by code. Without rows the count is 0, so both boxes end at index -1 with nothing
  // selected.
  to->setCurrentIndex(to->count() - 1);
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

ui::MappedComboBox* MakeGroupBox(QWidget* parent, const char* name, const std::vector<MappedItem>& items,
                                 bool editable) {
  auto* box = new ui::MappedComboBox(parent);
  box->setObjectName(name);
  box->SetItems(items);
  // In an editable box the text may match none of the items, which is why the first two groups are
  // read through GroupValue.
  box->setEditable(editable);
  return box;
}

// One figure of the overtime listing: its field, heading and place in the row's first or second line.
struct Figure {
  const char* field;
  const char* heading;
  double x, w;
  int line;
  bool shift;  // printed as stored, not "0.00"
};

constexpr double kFigW = 11;
// Built once, when the program starts: 8 overtime, 10 shift and 10 paired figures. Headings, rows,
// group footers and summary are all laid out from this one table, so a figure added or moved here
// changes in each of them together.
const std::vector<Figure> kFigures = [] {
  std::vector<Figure> f;
  static constexpr std::array<const char*, 8> kOt = {"OT1", "OT2", "OT3", "OT4", "OT5", "OT6", "OT7", "OT8"};
  static constexpr std::array<const char*, 8> kOtHead = {"1.00", "2.00", "3.00", "4.00",
                                                         "5.00", "6.00", "7.00", "8.00"};
  // Four to a line at a pitch of 12: OT6 has i = 5, so it stands at 60 + 1 * 12 = 72 on the second
  // line, right under OT2.
  for (size_t i = 0; i < 8; ++i)
    f.push_back(
        {kOt[i], kOtHead[i], 60 + static_cast<double>(i % 4) * 12, kFigW, static_cast<int>(i / 4), false});
  static constexpr std::array<const char*, 10> kShift = {"SHIFT1", "SHIFT2", "SHIFT3", "SHIFT4", "SHIFT5",
                                                         "SHIFT6", "SHIFT7", "SHIFT8", "SHIFT9", "SHIFT10"};
  static constexpr std::array<const char*, 10> kShiftHead = {"SHIFT 1", "SHIFT 2", "SHIFT 3", "SHIFT 4",
                                                             "SHIFT 5", "SHIFT 6", "SHIFT 7", "SHIFT 8",
                                                             "SHIFT 9", "SHIFT 10"};
  // Five to a line, starting at 108 where the four overtime columns end (60 + 4 * 12). SHIFT8 has
  // i = 7 and stands at 108 + 2 * 12 = 132 on the second line.
  for (size_t i = 0; i < 10; ++i)
    f.push_back({kShift[i], kShiftHead[i], 108 + static_cast<double>(i % 5) * 12, 11.5,
                 static_cast<int>(i / 5), true});
  // One column of two figures: c with heading hc goes on the first line, l with heading hl
  // directly below it.
  struct Pair {
    const char *c, *l, *hc, *hl;
  };
  static constexpr std::array<Pair, 5> kPairs = {{{"NPL_DAY_C", "NPL_DAY_L", "NPL DAY-C", "NPL DAY-L"},
                                                  {"NPL_HR_C", "NPL_HR_L", "NPL HR-C", "NPL HR-L"},
                                                  {"ABS_C", "ABS_L", "ABS-C", "ABS-L"},
                                                  {"P_REST_DAY_1", "P_REST_DAY_1L", "1X PH(C)", "1X PH(L)"},
                                                  {"REST_DAY_2", "REST_DAY_2L", "2X RD(C)", "2X RD(L)"}}};
  for (size_t i = 0; i < kPairs.size(); ++i) {
    // The pairs are wider, 15 at a pitch of 17: the third one, ABS_C over ABS_L, stands at 172 + 2
    // * 17 = 206.
    const double x = 172 + static_cast<double>(i) * 17;
    f.push_back({kPairs[i].c, kPairs[i].hc, x, 15, 0, false});
    f.push_back({kPairs[i].l, kPairs[i].hl, x, 15, 1, false});
  }
  return f;
}();
constexpr double kNormalX = 244;
constexpr const char* kNormalField = "NORMAL";
// Distance between the two lines of a row. Headings and figures both multiply Figure::line by it,
// which keeps each heading in step with its figure.
constexpr double kLine = 4.5;

// The component names of the normal-hours column in each band that shows it.
const std::array<const char*, 5> kNormalNames = {"ppDBTextNormal", "ppG0Normal", "ppG1Normal", "ppG2Normal",
                                                 "ppSumNormal"};

}  // namespace

namespace {

// A listing's text: its head, the range lines of the group fields that are not "NA", its tail and the
// order of the three levels. The fields are checked before any of it is put together.
std::string ListingSql(const std::string& head, const std::string& range_prefix, const std::string& tail,
                       const std::string& order_prefix, const std::string& f1, const std::string& f2,
                       const std::string& fn) {
  // One item list per box serves both listings, so ALLW_CODE passes here for the overtime listing
  // too; keeping it out is left to Button1Click.
  RequireGroupField(f1, kGroup1Items);
  RequireGroupField(f2, kGroup2Items);
  RequireGroupField(fn, kGroup3Items);
  // The head leaves two parentheses open and the tail closes them, so the range lines fall inside
  // the part that applies to known employees. Placed after the tail they would drop the rows
  // without an EMPLOYEE row, whose group columns are null. RunListing looks for the parameter
  // names used here.
  return head + RangeLine(range_prefix, f1, "comp1", "comp2") +
         RangeLine(range_prefix, f2, "DEPT1", "DEPT2") + tail +
         frame::BuildOrderByClause(order_prefix, order_prefix, "EMPLOYEE.", f1, f2, fn, "");
}

}  // namespace

// Rows whose employee number has no EMPLOYEE row are always listed, marked in the name column: no
// group or range can place them, and leaving them out would hide what was keyed. The other rows are
// those of the user's employees within the ranges.
std::string OvertimeListingSql(const std::string& f1, const std::string& f2, const std::string& fn) {
  // EMPSERV is joined on employee and user together, so "EMPSERV.EMP_NO IS NOT NULL" means that
  // this user has that employee. Period, cycle and user stand outside the parentheses and hold for
  // unknown employees too.
  return ListingSql(
      std::string("SELECT CASE WHEN EMPLOYEE.EMP_NO IS NULL THEN '") + kUnknownEmployee +
          "' ELSE OTSHIFTREST.EMP_NAME END AS EMP_NAME,\n"
          "OTSHIFTREST.*,EMPLOYEE.EMP_NO,EMPLOYEE.EMP_NAME ,EMPSERV.USERID,\n"
          "EMPLOYEE.CATEGORY_CODE,EMPLOYEE.SECTION_CODE, EMPLOYEE.COST_CENTRE_CODE,\n"
          "EMPLOYEE.DEPARTMENT_CODE,EMPLOYEE.COMPANY_CODE\n"
          "FROM OTSHIFTREST LEFT JOIN EMPLOYEE ON EMPLOYEE.EMP_NO=OTSHIFTREST.EMP_NO\n"
          "LEFT JOIN EMPSERV ON EMPSERV.EMP_NO=OTSHIFTREST.EMP_NO AND EMPSERV.USERID=OTSHIFTREST.USERID\n"
          "WHERE PERIOD=:PERIOD\n"
          "AND (EMPLOYEE.EMP_NO IS NULL OR (EMPSERV.EMP_NO IS NOT NULL\n"
          "AND EMPLOYEE.EMP_NO>=:EMPNO1 AND EMPLOYEE.EMP_NO<=:EMPNO2\n",
      "EMPLOYEE.",
      "))\n"
      "and OTSHIFTREST.CYCLE=:CYCLE\n"
      "and OTSHIFTREST.USERID=:USERID\n",
      "EMPLOYEE.", f1, f2, fn);
}

// Keeps and marks rows of unknown employees in the same way as the overtime listing, and COALESCE
// falls back to the number stored in ALLOW_TRX so that such a row still shows one. The range and
// order prefixes are empty because ALLW_CODE comes from ALLOW_TRX and the other group fields from
// EMPLOYEE, so no single prefix would fit. The aliases AMOUNTS and DAYS are the field names the
// layout binds to.
std::string AllowanceListingSql(const std::string& f1, const std::string& f2, const std::string& fn) {
  return ListingSql(
      std::string("SELECT ALLOW_TRX.AMOUNT AS AMOUNTS,\n"
                  "ALLOW_TRX.DAY AS DAYS,\n"
                  "ALLOW_TRX.RATE ,\n"
                  "ALLOW_TRX.TOTAL_UNIT_AMT,\n"
                  "COALESCE(EMPLOYEE.EMP_NO,ALLOW_TRX.EMP_NO) AS EMP_NO, ALLOW_TRX.ALLW_CODE, "
                  "ALLOW_TRX.PERIOD,\n"
                  "CASE WHEN EMPLOYEE.EMP_NO IS NULL THEN '") +
          kUnknownEmployee +
          "' ELSE EMPLOYEE.EMP_NAME END AS EMP_NAME,EMPLOYEE.COMPANY_CODE, EMPLOYEE.DEPARTMENT_CODE,\n"
          "EMPLOYEE.CATEGORY_CODE,EMPLOYEE.SECTION_CODE, EMPLOYEE.COST_CENTRE_CODE\n"
          "FROM ALLOW_TRX LEFT JOIN EMPLOYEE ON ALLOW_TRX.EMP_NO=EMPLOYEE.EMP_NO\n"
          "LEFT JOIN EMPSERV ON EMPSERV.EMP_NO=ALLOW_TRX.EMP_NO AND EMPSERV.USERID=ALLOW_TRX.USERID\n"
          "WHERE ALLOW_TRX.PERIOD=:PERIOD \n"
          "AND (EMPLOYEE.EMP_NO IS NULL OR (EMPSERV.EMP_NO IS NOT NULL\n"
          "AND EMPLOYEE.EMP_NO >=:EMPNO1 AND EMPLOYEE.EMP_NO <=:EMPNO2\n",
      "",
      "))\n"
      "and ALLOW_TRX.CYCLE=:CYCLE\n"
      "and ALLOW_TRX.USERID=:USERID\n",
      "", f1, f2, fn);
}

// The answer is an index into kTypeItems for LockType, or nothing when both rights are 'T' and the
// user may choose. The overtime right is looked at first: without it the answer is 1 whatever the
// second right says. 'T' with 'F' gives 0.
std::optional<int> LockedReportType(char ot_right, char allowance_right) {
  if (ot_right != 'T') return 1;
  if (allowance_right != 'T') return 0;
  return std::nullopt;
}

// A month outside 1 to 12, such as 0 or 13, gives an empty name instead of reaching the name
// lookup.
std::string extractMonthName(int month) {
  return month >= 1 && month <= 12 ? frame::MonthNameLong(month) : "";
}

// ---- Window

TOTReport1::TOTReport1(db::Connection& connection, QWidget* parent)
    : QDialog(parent),
      AdsQueryComp(connection),
      AdsQueryDepartment(connection),
      AdsTableEmp(connection, "EMPLOYEE"),
      AdsTableAllw(connection, "ALLOWNCE"),
      AdsQueryCode(connection),
      AdsQueryOTS(connection),
      AdsQueryAllwTRX(connection) {
  setObjectName("OTReport1");
  setWindowTitle(kOtReportCaption);

  AdsQueryComp.SetSql("SELECT * FROM CODE WHERE CATEGORY=:CAT ORDER BY CODE");
  // Only a starting value; the close-up handlers set the real category, first from FormShow and
  // then after each choice.
  AdsQueryComp.SetParam("CAT", std::string());
  AdsQueryDepartment.SetSql("SELECT * FROM CODE WHERE CATEGORY=:CAT ORDER BY CODE");
  AdsQueryDepartment.SetParam("CAT", std::string());
  // Sorts the employees by number, which FillRange needs to take the first and last row as the
  // range.
  AdsTableEmp.SetIndexFields("EMP_NO");
  // ppDBText35GetText searches with a year and a code in this order, so its key values must follow
  // these fields.
  AdsTableAllw.SetIndexFields("YEAR;ALLOW_CODE");
  AdsQueryCode.SetSql("SELECT CATEGORY, CODE, \"DESC\" FROM CODE");
  AdsQueryCode.SetIndexFields("CATEGORY;CODE");
  // Without a data dictionary the table needs the password itself. It is given in the after-open
  // event because FormShow closes the table and FillRange opens it again.
  if (!connection.IsDictionary()) {
    AdsTableEmp.SetOnAfterOpen([](db::Dataset& d) { d.EnableEncryption(frame::GetTablePassword()); });
  }

  wwDBComboBox1 = MakeGroupBox(this, "wwDBComboBox1", kGroup1Items, true);
  wwDBComboBox2 = MakeGroupBox(this, "wwDBComboBox2", kGroup2Items, true);
  wwDBComboBoxName = MakeGroupBox(this, "wwDBComboBoxName", kGroup3Items, false);
  wwDBComboBoxType = MakeGroupBox(this, "wwDBComboBoxType", kTypeItems, false);
  // Indexes count from 0 in the item lists above, so the lists and these defaults have to be
  // changed together.
  wwDBComboBox1->SetItemIndex(2);     // "Category"
  wwDBComboBox2->SetItemIndex(1);     // "Department"
  wwDBComboBoxName->SetItemIndex(1);  // "Emloyee Name"
  wwDBComboBoxType->SetItemIndex(0);
  CheckBoxNewpage1 = MakeCheck(this, "CheckBoxNewpage1", "New Page for each Group?");
  CheckBoxNewpage2 = MakeCheck(this, "CheckBoxNewpage2", "New Page for each Group?");
  CheckBoxNewpage3 = MakeCheck(this, "CheckBoxNewpage3", "New Page for each Group?");
  CheckBoxSubtotal1 = MakeCheck(this, "CheckBoxSubtotal1", "Subtotal for each Group?");
  CheckBoxSubtotal2 = MakeCheck(this, "CheckBoxSubtotal2", "Subtotal for each Group?");
  CheckBoxSubtotal3 = MakeCheck(this, "CheckBoxSubtotal3", "Subtotal for each Group?");
  CheckBoxGrand = MakeCheck(this, "CheckBoxGrand", "Print Grand Total?");
  CheckBoxGrand->setChecked(true);
  CheckBoxDevice = MakeCheck(this, "CheckBoxDevice", "Print to Printer");
  // Both labels get their text from the close-up handlers. Button1Click puts the same text in
  // front of its range message, so the message names the group the user sees.
  labelGroup1 = new QLabel(this);
  labelGroup1->setObjectName("labelGroup1");
  labelGroup2 = new QLabel(this);
  labelGroup2->setObjectName("labelGroup2");
  wwDBLookupComboDlgComp1 = MakeLookup(this, "wwDBLookupComboDlgComp1");
  wwDBLookupComboDlgComp2 = MakeLookup(this, "wwDBLookupComboDlgComp2");
  wwDBLookupComboDlgDep1 = MakeLookup(this, "wwDBLookupComboDlgDep1");
  wwDBLookupComboDlgDep2 = MakeLookup(this, "wwDBLookupComboDlgDep2");
  wwDBLookupComboDlg1 = MakeLookup(this, "wwDBLookupComboDlg1");
  wwDBLookupComboDlg2 = MakeLookup(this, "wwDBLookupComboDlg2");
  Button1 = new QPushButton("Preview", this);
  Button1->setObjectName("Button1");
  BitBtn1 = new QPushButton("Close", this);
  BitBtn1->setObjectName("BitBtn1");

  auto* grid = new QGridLayout;
  int row = 0;
  // Captures the row counter by reference and moves it on, so the order of the calls below is the
  // order on the window.
  auto group_row = [&](const char* caption, QComboBox* box, QCheckBox* page, QCheckBox* sub) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(page, row, 2);
    grid->addWidget(sub, row, 3);
    ++row;
  };
  group_row("1st Group", wwDBComboBox1, CheckBoxNewpage1, CheckBoxSubtotal1);
  group_row("2nd Group", wwDBComboBox2, CheckBoxNewpage2, CheckBoxSubtotal2);
  group_row("3rd Group", wwDBComboBoxName, CheckBoxNewpage3, CheckBoxSubtotal3);
  // Takes a finished label rather than a caption, because the first two labels are members whose
  // text changes with the chosen group.
  auto range_row = [&](QWidget* label, QComboBox* from, QComboBox* to) {
    grid->addWidget(label, row, 0);
    grid->addWidget(from, row, 1);
    grid->addWidget(new QLabel("To", this), row, 2, Qt::AlignRight);
    grid->addWidget(to, row, 3);
    ++row;
  };
  range_row(labelGroup1, wwDBLookupComboDlgComp1, wwDBLookupComboDlgComp2);
  range_row(labelGroup2, wwDBLookupComboDlgDep1, wwDBLookupComboDlgDep2);
  range_row(new QLabel("Employee", this), wwDBLookupComboDlg1, wwDBLookupComboDlg2);
  grid->addWidget(new QLabel("Option", this), row, 0);
  grid->addWidget(wwDBComboBoxType, row, 1);
  grid->addWidget(CheckBoxGrand, row, 2);
  grid->addWidget(CheckBoxDevice, row, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(BitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // Wraps a handler so that an exception ends in a message to the user; it must not escape from a
  // slot into Qt's event loop.
  auto guarded = [](std::function<void()> handler) {
    return [handler = std::move(handler)] { ui::RunShowingErrors(kOtReportCaption, handler); };
  };
  // The activated signal comes from the user's choice and not from an index set in code, so
  // FormShow has to call the two close-up handlers itself.
  connect(wwDBComboBox1, &QComboBox::activated, this, guarded([this] { wwDBComboBox1CloseUp(); }));
  connect(wwDBComboBox2, &QComboBox::activated, this, guarded([this] { wwDBComboBox2CloseUp(); }));
  // This signal also comes when code changes the index, so the third group's check boxes follow a
  // type set by the program.
  connect(wwDBComboBoxType, &QComboBox::currentIndexChanged, this, [this](int) { wwDBComboBoxTypeChange(); });
  connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  // The handlers have to be installed before the layouts are built: the builders fetch them with
  // at(), which throws when a name is missing.
  InstallHandlers();
  BuildOvertimeListing();
  BuildAllowanceListing();
}

TOTReport1::~TOTReport1() = default;

// Replaces the sizes the builders chose, Letter for overtime and A4 for allowances, with one size
// for both listings.
void TOTReport1::SetPaperName(const std::string& paper) {
  ppReport1.PaperSize = PaperOf(paper);
  ppReport2.PaperSize = PaperOf(paper);
}

// Binds the normal-hours column, which the layout creates without a field, in the rows, footers
// and summary. The flag makes ApplyNormalHours leave the column alone from then on; nothing here
// turns it off again.
void TOTReport1::ShowNormalHours() {
  normal_hours_ = true;
  for (const char* name : kNormalNames) {
    ppReport2.ComponentNamed(name).DataField = kNormalField;
    ppReport2.ComponentNamed(name).Visible = true;  // the group set-up decides for the footers
  }
  // The heading is a plain label without a data field, so it is not among kNormalNames and is
  // shown separately.
  ppReport2.ComponentNamed("ppLabelNormal").Visible = true;
}

void TOTReport1::ApplyNormalHours() {
  // The group set-up shows whole bands; the column stays hidden unless the caller bound it.
  if (normal_hours_) return;
  for (const char* name : kNormalNames) ppReport2.ComponentNamed(name).Visible = false;
}

// The disabled box is also the sign FormShow goes by: it resets the type to the first item only
// while the box is enabled, so a locked type survives the opening of the window.
void TOTReport1::LockType(int item) {
  wwDBComboBoxType->SetItemIndex(item);
  wwDBComboBoxType->setEnabled(false);
}

// The ranges are filled before the window appears. Period must be set by then, because the
// allowance codes offered depend on its year.
int TOTReport1::ShowModal() {
  FormShow();
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

void TOTReport1::FormShow() {
  if (!AdsTableEmp.Active()) AdsTableEmp.Open();
  wwDBComboBox2CloseUp();
  wwDBComboBox1CloseUp();
  if (wwDBComboBoxType->isEnabled()) wwDBComboBoxType->SetItemIndex(0);
  wwDBComboBoxTypeChange();
  // Closed so that FillRange opens it again and lists the employees as they are now, not as they
  // were at an earlier showing.
  AdsTableEmp.Close();
  FillRange(AdsTableEmp, "EMP_NO", wwDBLookupComboDlg1, wwDBLookupComboDlg2, "EMP_NAME");
}

void TOTReport1::wwDBComboBox1CloseUp() {
  // Has to come before FillRange, which would otherwise reuse the open rows of the previous
  // category.
  AdsQueryComp.Close();
  AdsQueryComp.SetParam("CAT", frame::CodeCategoryOfField(GroupValue(wwDBComboBox1).value_or("")));
  FillRange(AdsQueryComp, "CODE", wwDBLookupComboDlgComp1, wwDBLookupComboDlgComp2);
  labelGroup1->setText(wwDBComboBox1->currentText());
}

void TOTReport1::wwDBComboBox2CloseUp() {
  const std::string value = GroupValue(wwDBComboBox2).value_or("");
  AdsQueryDepartment.Close();
  AdsQueryDepartment.ClearParams();
  // Allowance codes are kept by year in ALLOWNCE and not in CODE, so text and parameter both
  // change. Here :CAT carries the year: a Period of "202403" gives "2024".
  if (value == kAllowanceCode) {
    AdsQueryDepartment.SetSql(
        "SELECT allow_code, \"DESC\" FROM ALLOWNCE WHERE \"YEAR\" = :CAT ORDER BY ALLOW_CODE");
    AdsQueryDepartment.SetParam("CAT", frame::SubStr(Period, 1, 4));
    FillRange(AdsQueryDepartment, "ALLOW_CODE", wwDBLookupComboDlgDep1, wwDBLookupComboDlgDep2);
  } else {
    AdsQueryDepartment.SetSql("SELECT * FROM CODE WHERE CATEGORY=:CAT ORDER BY CODE");
    AdsQueryDepartment.SetParam("CAT", frame::CodeCategoryOfField(value));
    FillRange(AdsQueryDepartment, "CODE", wwDBLookupComboDlgDep1, wwDBLookupComboDlgDep2);
  }
  labelGroup2->setText(wwDBComboBox2->currentText());
}

// The allowance listing takes its options from the first two groups only, so the third pair of
// check boxes is hidden for it.
void TOTReport1::wwDBComboBoxTypeChange() {
  const bool ot = wwDBComboBoxType->Value() == "1";
  CheckBoxNewpage3->setVisible(ot);
  CheckBoxSubtotal3->setVisible(ot);
}

// Goes by the text shown and not the index, so a typed caption counts as a choice when it equals
// an item exactly. "section" in lower case matches nothing and gives no value, which Button1Click
// reports as an invalid group.
std::optional<std::string> TOTReport1::GroupValue(const ui::MappedComboBox* box) {
  const std::string shown = box->currentText().toStdString();
  for (const MappedItem& item : box->Items())
    if (item.text == shown) return item.value;
  return std::nullopt;
}

// Each failed check shows its message and returns before any listing is touched. Once the checks
// have passed, both group boxes are known to hold a listed item, which the later value_or("")
// calls build on.
void TOTReport1::Button1Click() {
  const auto stop = [](const std::string& text) { ui::Messages().Inform(kOtReportCaption, text); };
  const bool ot = wwDBComboBoxType->Value() == "1";
  const std::optional<std::string> f1 = GroupValue(wwDBComboBox1);
  const std::optional<std::string> f2 = GroupValue(wwDBComboBox2);
  // An empty optional never equals the code, so an unknown caption passes this test and is caught
  // by the check for missing values below.
  if (ot && f2 == kAllowanceCode) return stop(kNotForOtShift);
  if (wwDBComboBox1->currentText() == wwDBComboBox2->currentText() && wwDBComboBox1->currentText() == "NA")
    return stop(kSameGroup);
  if (!f1 || !f2) return stop(kInvalidGroup);
  // Codes compare as text, character by character: "10" comes before "9", so a range from "9" to
  // "10" is refused. An empty box sorts before any code.
  if (LookupValue(wwDBLookupComboDlgComp1) > LookupValue(wwDBLookupComboDlgComp2))
    return stop(labelGroup1->text().toStdString() + kInvalidRange);
  if (LookupValue(wwDBLookupComboDlgDep1) > LookupValue(wwDBLookupComboDlgDep2))
    return stop(labelGroup2->text().toStdString() + kInvalidRange);
  // The description tables are opened before the report runs, as its text handlers look codes up
  // in them while it is generated.
  if (!AdsTableAllw.Active()) AdsTableAllw.Open();
  if (!AdsQueryCode.Active()) AdsQueryCode.Open();
  if (ot) {
    OTShift();
  } else {
    AllwTRX();
  }
}

// All three levels take their options from the window. The third box is not editable, so its value
// can be read directly without GroupValue.
void TOTReport1::OTShift() {
  const std::string fn = wwDBComboBoxName->Value();
  const std::string sql =
      OvertimeListingSql(GroupValue(wwDBComboBox1).value_or(""), GroupValue(wwDBComboBox2).value_or(""), fn);
  RunListing(AdsQueryOTS, sql, "OTSHIFTREST", ppReport2, 3, " Count", 0.8);
}

// Two levels are set up from the window; the layout's third group, on the employee number, is
// fixed and left as it was built. The third box still decides the sort order within them.
void TOTReport1::AllwTRX() {
  const std::string fn = wwDBComboBoxName->Value();
  const std::string sql =
      AllowanceListingSql(GroupValue(wwDBComboBox1).value_or(""), GroupValue(wwDBComboBox2).value_or(""), fn);
  RunListing(AdsQueryAllwTRX, sql, "ALLOW_TRX", ppReport1, 2, " Subtotal", 1.0);
}

void TOTReport1::RunListing(db::Query& query, const std::string& sql, const char* table,
                            report::Report& report, int levels, const std::string& caption_suffix,
                            double zoom) {
  // Without a dictionary each table the SQL reads needs its password, the two joined ones as well
  // as the listing's own.
  if (!query.connection().IsDictionary()) {
    for (const char* read : {table, "EMPLOYEE", "EMPSERV"})
      query.SetTablePassword(read, frame::GetTablePassword());
  }
  // The SQL text was built from these same boxes, so their values are group fields.
  struct Level {
    ui::MappedComboBox* box;
    QCheckBox* new_page;
    QCheckBox* subtotal;
  };
  const std::array<Level, 3> kLevels = {{{wwDBComboBox1, CheckBoxNewpage1, CheckBoxSubtotal1},
                                         {wwDBComboBox2, CheckBoxNewpage2, CheckBoxSubtotal2},
                                         {wwDBComboBoxName, CheckBoxNewpage3, CheckBoxSubtotal3}}};
  // Groups are addressed by position, so the order of kLevels has to match the order in which the
  // layouts added them.
  for (int i = 0; i < levels; ++i) {
    const Level& l = kLevels[static_cast<size_t>(i)];
    report::SetupReportGroup(report.GroupAt(i), l.new_page->isChecked(), GroupValue(l.box).value_or(""),
                             l.box->currentText().toStdString() + caption_suffix, CheckBoxGrand->isChecked(),
                             l.subtotal->isChecked(), i, report, "ppDBTextDescGetText", ReportHandlers);
  }
  // Has to follow the loop, since the set-up shows whole footer bands and with them the
  // normal-hours column.
  if (&report == &ppReport2) ApplyNormalHours();
  query.Close();
  // The parameters differ from run to run: a group set to "NA" has no range line, so values left
  // from the last listing must go before the new text is set.
  query.ClearParams();
  query.SetSql(sql);
  query.SetParam("CYCLE", Cycle);
  query.SetParam("PERIOD", Period);
  query.SetParam("USERID", UserId);
  // The text itself tells whether the first group has a range. For "NA" RangeLine added nothing,
  // so there is no :comp1 to give a value to.
  if (sql.find(":comp1") != std::string::npos) {
    query.SetParam("comp1", LookupValue(wwDBLookupComboDlgComp1));
    query.SetParam("comp2", LookupValue(wwDBLookupComboDlgComp2));
  }
  if (sql.find(":DEPT1") != std::string::npos) {
    query.SetParam("DEPT1", LookupValue(wwDBLookupComboDlgDep1));
    query.SetParam("DEPT2", LookupValue(wwDBLookupComboDlgDep2));
  }
  query.SetParam("EMPNO1", LookupValue(wwDBLookupComboDlg1));
  query.SetParam("EMPNO2", LookupValue(wwDBLookupComboDlg2));
  try {
    query.Open();
  } catch (const db::Error&) {
    // The listing would be empty or the last one's: show what could not run, and no preview.
    ui::Messages().Inform(kOtReportCaption, query.Sql());
    return;
  }
  report::DatasetSource source(query, {"AMOUNTS", "DAYS", "RATE", "TOTAL_UNIT_AMT"});
  report.SetPipeline(&source);
  // The source is a local object while the report outlives this call, so the report must let go of
  // it on every way out, also when Generate throws. Being declared after the source, this object
  // is destroyed first.
  struct Detach {
    report::Report& r;
    ~Detach() { r.SetPipeline(nullptr); }
  } detach{report};
  LastDocument = report.Generate();
  if (CheckBoxDevice->isChecked()) {
    QPrinter printer(QPrinter::HighResolution);
    // "Default" is not passed on as a name, which leaves QPrinter on the system's default printer.
    if (PrinterName != "Default") printer.setPrinterName(QString::fromStdString(PrinterName));
    // Declining the printer choice skips the printing alone; the preview below appears either way.
    if (ui::Printers().ChoosePrinter(printer, kListingPreviewCaption))
      report::PrintDocument(LastDocument, printer);
  }
  report::ShowPreview(LastDocument, kListingPreviewCaption, report::PreviewSize::kMaximised, zoom);
}

// ---- Report handlers

std::string TOTReport1::ppLabel4GetText() const {
  // Period holds the year in its first four characters and the month in the next two: "202403"
  // gives "Month of March 2024".
  const int month = payroll::ParamInteger(frame::SubStr(Period, 5, 2));
  return "Month of " + extractMonthName(month) + " " + frame::SubStr(Period, 1, 4);
}

// Fills in figures that come out empty. The shift figures use it too, so they print "0.00" when
// empty although they have no number format of their own.
void TOTReport1::ppDBText7GetText(std::string& text) {
  if (text.empty()) text = "0.00";
}

void TOTReport1::ppDBText35GetText(std::string& text) {
  if (!AdsTableAllw.Active()) AdsTableAllw.Open();
  // The same code can exist in several years, so the year of the period is part of the key. When
  // nothing is found the code stays as the printed text.
  if (AdsTableAllw.FindKey({db::Value(frame::SubStr(Period, 1, 4)), db::Value(text)}))
    text = AdsTableAllw.FieldByName("DESC").AsString();
}

void TOTReport1::ppDBTextDescGetText(const report::Component& sender, std::string& text) {
  // Employee numbers, names and allowance codes have no CODE category: they print as they are.
  if (frame::CodeCategoryOfField(sender.DataField).empty()) return;
  if (!AdsQueryCode.Active()) AdsQueryCode.Open();
  text = frame::CodeDescription(AdsQueryCode, sender, text);
}

// The keys are the names by which the builders and RunListing refer to these handlers, so renaming
// one means changing it there as well. Those that capture this read the window's period and tables
// and must not be called after it is gone.
void TOTReport1::InstallHandlers() {
  auto& h = ReportHandlers.get_text;
  h["ppLabel4GetText"] = [this](report::Component&, std::string& t) { t = ppLabel4GetText(); };
  h["ppDBText7GetText"] = [](report::Component&, std::string& t) { ppDBText7GetText(t); };
  h["ppDBText35GetText"] = [this](report::Component&, std::string& t) { ppDBText35GetText(t); };
  h["ppDBTextDescGetText"] = [this](report::Component& c, std::string& t) { ppDBTextDescGetText(c, t); };
}

// ---- Layouts

namespace {

// Title, "Period:" with the month text, "Date:" with date and time, and the page number. Returns the
// height below them.
double ListingHeading(report::Report& r, const std::string& title, const report::GetTextHandler& month,
                      double right) {
  report::Band& h = r.PageHeader;
  Text(h, "ppLabelTitle", title, 0, 120, 0, true).TextFont.size = 11;
  Text(h, "ppLabelPeriod", "Period:", 0, 14, 6);
  Text(h, "ppLabel4", "Month of", 14, 80, 6).OnGetText = month;
  Text(h, "ppLabelDate", "Date:", right - 60, 10, 0);
  Var(h, "ppSysDate", report::SystemVar::kDate, right - 50, 20, 0);
  Var(h, "ppSysTime", report::SystemVar::kTime, right - 28, 18, 0);
  Var(h, "ppSysPage", report::SystemVar::kPageNOfM, right - 28, 28, 6).Alignment = report::Align::kRight;
  // The second heading line starts at 6, so the column headings the callers place from 13 stay
  // clear of it.
  return 13;
}

}  // namespace

void TOTReport1::BuildOvertimeListing() {
  report::Report& r = ppReport2;
  r.Name = "ppReport2";
  r.PaperSize = report::Paper::kLetter;
  r.PageOrientation = report::Orientation::kLandscape;
  r.MarginLeft = r.MarginTop = r.MarginRight = r.MarginBottom = 6.35;
  const auto& handlers = ReportHandlers.get_text;
  const report::GetTextHandler& zero = handlers.at("ppDBText7GetText");
  const double y = ListingHeading(r, kOtListingTitle, handlers.at("ppLabel4GetText"), 266);
  report::Band& head = r.PageHeader;
  Text(head, "ppLabelEmpNo", "Emp No", 0, 40, y, true);
  Text(head, "ppLabelName", "Name", 0, 40, y + kLine, true);
  Text(head, "ppLabelDateCol", "Date", 41, 18, y, true);
  // Stands one line above the column headings and spans the four overtime columns, from 60 to 107.
  Text(head, "ppLabelOT", "-----------OVERTIME(HRS)-----------", 60, 47, y - kLine, true);
  for (const Figure& f : kFigures) {
    report::Component& heading =
        Text(head, std::string("ppLabel") + f.field, f.heading, f.x, f.w, y + f.line * kLine, true);
    heading.Alignment = report::Align::kRight;
    if (f.shift) heading.TextFont.size = 7;
  }
  report::Component& normal_label = Text(head, "ppLabelNormal", "Normal Hr/Day", kNormalX, 22, y, true);
  normal_label.Visible = false;

  Field(r.Detail, "ppDBTextEmpNo", "EMP_NO", 0, 40);
  // The name goes on the row's second line below the number, so it can be wider and run under the
  // date.
  Field(r.Detail, "ppDBTextName", "EMP_NAME", 0, 58).Bounds.top = kLine;
  Field(r.Detail, "ppDBTextDate", "DATE", 41, 18);
  // The rows, the three group footers and the summary show the same figures, named after the band.
  auto figures = [&](report::Band& band, const std::string& prefix, bool sums) {
    for (const Figure& f : kFigures) {
      // With an empty format a shift figure prints as it is stored; the others get two decimals.
      const std::string format = f.shift ? "" : "0.00";
      report::Component& c = sums ? Sum(band, prefix + f.field, f.field, f.x, f.w, format)
                                  : Field(band, prefix + f.field, f.field, f.x, f.w, format);
      c.Alignment = report::Align::kRight;
      c.Bounds.top = f.line * kLine;
      c.OnGetText = zero;
    }
  };
  figures(r.Detail, "ppDBText", false);
  // Created without a field; ShowNormalHours binds it, and until then ApplyNormalHours keeps it
  // hidden.
  report::Component& normal = Field(r.Detail, "ppDBTextNormal", "", kNormalX, 14, "0.00");
  normal.OnGetText = zero;

  for (int level = 0; level < 3; ++level) {
    // Component names count levels from 0 and group names from 1, so "ppGroup1" holds
    // "ppG0Normal". kNormalNames relies on these exact names.
    const std::string g = "ppG" + std::to_string(level);
    r.AddGroup("ppGroup" + std::to_string(level + 1));
    // No field is given here because the user picks the group column in the window.
    Field(r.GroupHeader(level), g + "Value", "", 0, 120).TextFont.bold = true;
    report::Band& footer = r.GroupFooter(level);
    Text(footer, g + "Total", "TOTAL", 0, 40, 0, true);
    Text(footer, g + "CountCaption", "Record Counts", 0, 40, kLine, true).Tag = 1;
    Count(footer, g + "Count", 41, 16, kLine, report::kResetWithBand).Alignment = report::Align::kRight;
    figures(footer, g, true);
    Sum(footer, g + "Normal", "", kNormalX, 14, "0.00").OnGetText = zero;
  }
  Text(r.Summary, "ppSumTotal", "TOTAL", 0, 40, 0, true);
  Text(r.Summary, "ppSumCountCaption", "Total Record Counts", 0, 40, kLine, true);
  Count(r.Summary, "ppSumCount", 41, 16, kLine, report::kResetWithBand).Alignment = report::Align::kRight;
  figures(r.Summary, "ppSum", true);
  Sum(r.Summary, "ppSumNormal", "", kNormalX, 14, "0.00").OnGetText = zero;
  // Has to come last, as it finds the normal-hours columns of rows, footers and summary by name
  // and they must all exist.
  ApplyNormalHours();
}

void TOTReport1::BuildAllowanceListing() {
  report::Report& r = ppReport1;
  r.Name = "ppReport1";
  r.PaperSize = report::Paper::kA4;
  r.PageOrientation = report::Orientation::kPortrait;
  r.MarginLeft = r.MarginRight = 3.81;
  r.MarginTop = r.MarginBottom = 6.35;
  const auto& handlers = ReportHandlers.get_text;
  const double y = ListingHeading(r, kAllowanceListingTitle, handlers.at("ppLabel4GetText"), 202);
  // Heading, field, left edge, width and number format. The last column ends at 182 + 20 = 202,
  // the same right edge that is passed to the heading.
  static constexpr std::array<Column, 7> kCols = {{{"Emp No", "EMP_NO", 0, 22, ""},
                                                   {"Name", "EMP_NAME", 23, 55, ""},
                                                   {"Allowance Code", "ALLW_CODE", 79, 45, ""},
                                                   {"Unit", "DAYS", 125, 18, "0.00"},
                                                   {"Rate", "RATE", 144, 18, "0.00"},
                                                   {"Amount", "TOTAL_UNIT_AMT", 163, 18, "0.00"},
                                                   {"Variable Amt", "AMOUNTS", 182, 20, "0.00"}}};
  AddColumns(r, "ppLabel", "ppDBText", kCols, y,
             [](const Column& c, report::Component& label, report::Component&) {
               // A column with a number format is a figure, so its heading moves to the right
               // above the digits.
               if (*c.format) label.Alignment = report::Align::kRight;
             });
  // AddColumns joins the prefix and the field name, which is how this column is found; changing
  // either breaks the lookup. The handler prints the allowance's description in place of its code.
  r.ComponentNamed("ppDBTextALLW_CODE").OnGetText = handlers.at("ppDBText35GetText");
  for (int level = 0; level < 2; ++level) {
    const std::string g = "ppG" + std::to_string(level);
    r.AddGroup("ppGroup" + std::to_string(level + 1));
    Field(r.GroupHeader(level), g + "Value", "", 0, 120).TextFont.bold = true;
    Text(r.GroupFooter(level), g + "Caption", " Subtotal", 23, 100, 0, true).Tag = 1;
    // Position and width repeat those of the amount columns in kCols, so the totals stand under
    // their figures; they have to be moved together.
    Sum(r.GroupFooter(level), g + "Amount", "TOTAL_UNIT_AMT", 163, 18, "0.00");
    Sum(r.GroupFooter(level), g + "Variable", "AMOUNTS", 182, 20, "0.00");
  }
  // Breaks on the employee number whatever groups the user picks, below the two chosen levels. Its
  // header and footer are hidden, so it prints nothing of its own.
  report::Group& employee = r.AddGroup("ppGroupEmp");
  employee.BreakField = "EMP_NO";
  r.GroupHeader(2).Visible = false;
  r.GroupFooter(2).Visible = false;
  Text(r.Summary, "ppSumCaption", "Grand Total", 23, 100, 0, true);
  Sum(r.Summary, "ppSumAmount", "TOTAL_UNIT_AMT", 163, 18, "0.00");
  Sum(r.Summary, "ppSumVariable", "AMOUNTS", 182, 20, "0.00");
}

}  // namespace utilities
