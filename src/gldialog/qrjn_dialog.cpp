// The General Ledger Dialog: controls, datasets, and the creation, show and destruction steps.
#include "gldialog/qrjn_dialog.h"

#include <filesystem>
#include <optional>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/ini_file.h"
#include "frame/secrets.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "gldialog/accrual_entry.h"
#include "gldialog/form_batch.h"
#include "gldialog/glpara.h"
#include "gldialog/manual_gl.h"
#include "gldialog/mapping_setup.h"
#include "gldialog/reference.h"
#include "gldialog/upload_layout.h"
#include "gldialog/viewer.h"
#include "glengine/core/errors.h"
#include "platform/sys/paths.h"
#include "platform/ui/windows.h"

namespace gldialog {

// The second member of each item goes unchanged into the ORDER BY of SetJournalQuery, so it has to
// be a valid column list of GLCOST. The list is static: it is built on the first call, and the
// reference stays good afterwards. BuildControls preselects the first item, so a new dialog starts
// with COST_CENTRE,GLCODE.
const std::vector<MappedItem>& DefaultOrderItems() {
  static const std::vector<MappedItem> items = {
      {"Cost Center+GL#", "COST_CENTRE,GLCODE"},
      {"GL#+Cost Center", "GLCODE,COST_CENTRE"},
      {"Dr/Cr,Department,Cost Center", "DEBIT_CREDIT,DEPARTMENT,COST_CENTRE"},
      {"Dr/Cr+GL#+Cost Center", "DEBIT_CREDIT,GLCODE,COST_CENTRE"},
      {"GL Line", "LINE"},
      {"DR/CR", "EMPCODE,DEBIT_CREDIT desc"},
  };
  return items;
}

}  // namespace gldialog

namespace {

using gldialog::MappedItem;

constexpr const char* kCaption = "General Ledger Dialog  Version 9.19";

// Stays in place for a company whose rule in ReportTypeRules carries no list. The second member is
// the value that ReadControls copies into ReportTypeValue.
const std::vector<MappedItem>& DesignReportTypes() {
  static const std::vector<MappedItem> items = {{"Detail Items (individually)", "0"},
                                                {"Consolidated Items by Department", "1"}};
  return items;
}

// The report types a company is offered at show, first match wins. No list: the items stay as they
// are; hidden: the report type and its label are not shown.
struct ReportTypeRule {
  std::vector<const char*> companies;  // empty: any company
  std::optional<std::vector<MappedItem>> items;
  bool shown;
};

// The entry without companies matches whatever is left and must stay last, since a rule placed
// after it would never be reached. Codes are compared whole, so VORT2 does not fall under the VORT
// rule. VORT keeps the two design items on view, while a company named nowhere in the table gets
// the report type hidden.
const std::vector<ReportTypeRule>& ReportTypeRules() {
  static const std::vector<ReportTypeRule> rules = {
      {{"SELUK"}, std::vector<MappedItem>{{"HEADER", "HEADER"}, {"DETAIL", "DETAIL"}}, true},
      {{"DAVRI1", "DAVRI2"},
       std::vector<MappedItem>{
           {"Main Run Report", "1"}, {"Accrued Bonus Report", "2"}, {"Accrued Leave Report", "3"}},
       true},
      {{"DREMOS"}, std::vector<MappedItem>{{"Casaul Cost Report ", "1"}, {"Casual Hrs Report", "2"}}, true},
      {{"VOB"},
       std::vector<MappedItem>{{"PY50(A) Main Run Report", "1"},
                               {"PY50(B) All Other Leave takern ( in $)", "2"},
                               {"PY51(A) Mgmt Productive Hours", "3"},
                               {"PY51(B) R&F Productive and OT Hours", "4"},
                               {"PY51(B) R&F Computed and OT Hours", "5"},
                               {"PY52 Accrual OT", "6"},
                               {"PY53 Annual leave Earned/Taken", "7"}},
       true},
      {{"VORT2"}, std::vector<MappedItem>{{"Summary Report", "1"}, {"Detailed Report", "2"}}, true},
      {{"VORT"}, std::nullopt, true},
      {{}, std::nullopt, false},
  };
  return rules;
}

// The order lists two companies get in place of the design list.
struct OrderListRule {
  const char* company;
  std::vector<MappedItem> items;
};

// A company's list replaces the design list as a whole; nothing is merged. As with the design
// items, the second member is used as ORDER BY text, so a new entry needs existing GLCOST columns
// separated by commas.
const std::vector<OrderListRule>& OrderListRules() {
  static const std::vector<OrderListRule> rules = {
      {"VOB",
       {{"Dr/Cr,Cost Center#", "CHAR1,DEBIT_CREDIT,COST_CENTRE,GLCODE"},
        {"Dr/Cr+GL#+Cost Center", "CHAR1,DEBIT_CREDIT,GLCODE,COST_CENTRE"},
        {"Dr/Cr+Line", "CHAR1,DEBIT_CREDIT,GLLINE,COST_CENTRE"}}},
      {"GRENO", {{"LINE+JDTNUM", "CST_DESC,LINE,JDTNUM"}}},
  };
  return rules;
}

// The comparison is exact: "A4" gives A4, and any other name, an empty one included, gives Letter.
report::Paper PaperOf(const std::string& name) {
  return name == "A4" ? report::Paper::kA4 : report::Paper::kLetter;
}

// A dataset that is already open is left as it is, with its position and any range. Use Reopen
// where the rows must be read afresh.
void OpenIfClosed(db::Dataset& dataset) {
  if (!dataset.Active()) dataset.Open();
}

void Reopen(db::Dataset& dataset) {
  dataset.Close();
  dataset.Open();
}

}  // namespace

TQRJNDia::TQRJNDia(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent), DataModule(data_module) {
  // These pointers belong to the run state base. They are aimed at the dialog's own tables, so
  // they are good no longer than the dialog lives. They are set before FormCreate, which already
  // works with the run state.
  ParamTable = &wwTableBatch;
  CostCentreTable = &wwTableCst;
  CodeTable = &AdsTableCode;
  wwTableBatch.SetIndexFields("CODE;KEY");
  wwTableCst.SetIndexFields("CODE");
  wwTableCst.SetCached(true);  // sought for every posting of the build
  // The index fields fix the order in which key values are passed. FormShow gives this table's
  // range as layout code first and field type second, so changing the index here means changing
  // that SetRange call too.
  TableOutDiskDTL.SetIndexFields("CODE;FIELDTYPE");
  TableCoSetup.SetIndexFields("YEAR");
  AdsTableAllw.SetIndexFields("ALLOW_CODE;YEAR");
  AdsTableCode.SetIndexFields("CATEGORY;CODE");
  AdsTableGLCODE.SetIndexFields("GLCODE");
  AdsTablePGTRX.SetIndexFields("PAY_GROUP;PERIOD");
  wwTableGLMap.SetIndexFields("COSTCENTRE;ACCT");
  AdsTableEXRATE.SetIndexFields("CURR;PERIOD");
  wwQueryGL.SetSql("SELECT * FROM GLCOST WHERE USERID=:USERID");
  wwQueryGL.SetParam("USERID", db::Value(DataModule.CallerParams.UserId));

  // The controls must exist before FormCreate runs, because its SetJournalQuery reads the order
  // combo and its company steps fill the order and category combos.
  BuildControls();
  gldialog::InstallReportHandlers(*this);
  gldialog::BuildReportLayouts(*this);
  FormCreate();
  // Set last, so a constructor that throws part way leaves no pointer to a half-built dialog.
  QRJNDia = this;
}

// An exception leaving a destructor would end the program, so FormDestroy runs inside a catch-all.
// If it stops early, the objects held by unique_ptr are still released when the members are
// destroyed.
TQRJNDia::~TQRJNDia() {
  try {
    FormDestroy();
  } catch (...) {
    // Closing datasets of a connection that is already gone must not end the program.
  }
  // Cleared only when it still points here; a dialog made later may have taken the pointer over.
  if (QRJNDia == this) QRJNDia = nullptr;
}

// Each widget is created with the dialog or Panel1 as parent, so Qt deletes it and the raw
// pointers need no delete. Controls for particular companies are created hidden and shown later by
// FormCreate or FormShow, which lets other code read them without a null check.
void TQRJNDia::BuildControls() {
  setObjectName("QRJNDia");
  setWindowTitle(kCaption);
  setFont(QFont("MS Sans Serif", 8));
  setFixedSize(622, 440);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  lblRun = new QLabel(this);
  lblRun->setObjectName("lblRun");
  RadioGroup1 = new gldialog::RadioGroup("Select Period", this);
  RadioGroup1->setObjectName("RadioGroup1");
  RadioGroup1->SetItems(
      {"Mid Month", "bonus Run", "Special Run", "End month", "Mid+End Month", "All Pay Run"});
  // Item indexes count from 0, so 5 is "All Pay Run". FormShow replaces these items for TOLMAR.
  RadioGroup1->SetItemIndex(5);

  lblOrderBy = new QLabel("Order by", this);
  wwDBComboBox1 = new gldialog::MappedComboBox(this);
  wwDBComboBox1->setObjectName("wwDBComboBox1");
  wwDBComboBox1->SetItems(gldialog::DefaultOrderItems());
  wwDBComboBox1->SetItemIndex(0);

  lbl1 = new QLabel("Report Type", this);
  lbl1->setObjectName("lbl1");
  wwDBComboBox2 = new gldialog::MappedComboBox(this);
  wwDBComboBox2->setObjectName("wwDBComboBox2");
  wwDBComboBox2->SetItems(DesignReportTypes());
  wwDBComboBox2->SetItemIndex(0);

  lblCategory = new QLabel("Category", this);
  lblCategory->setObjectName("lblCategory");
  lblCategory->hide();
  cboCategory = new gldialog::MappedComboBox(this);
  cboCategory->setObjectName("cboCategory");
  cboCategory->hide();

  ExcludeEmp = new gldialog::MappedComboBox(this);
  ExcludeEmp->setObjectName("ExcludeEmp");
  ExcludeEmp->SetItems({{"NA", "0"}, {"Exclude Employee No", "1"}, {"Summary Report", "2"}});
  ExcludeEmp->SetItemIndex(0);

  CheckBoxTrial = new QCheckBox("Check trail balance ?", this);
  CheckBoxSubtotal = new QCheckBox("Print Subtotal for each Cost Centre?", this);
  CheckBoxAccrual = new QCheckBox("Generate Accrual GL Entries", this);
  CheckBoxAccrual->hide();
  chkCheckPrintingRpt = new QCheckBox("Print Checking Report ?", this);
  chkCheckPrintingRpt->hide();

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFixedHeight(41);
  BitBtn2 = new QPushButton("&Preview", Panel1);
  BitBtn3 = new QPushButton("&Export", Panel1);
  BitBtn4 = new QPushButton("&Setup", Panel1);
  BitBtnAccrual = new QPushButton("&Accrual Entry", Panel1);
  BitBtnAccrual->hide();
  btnManualPay = new QPushButton("&Manual Pay Item", Panel1);
  btnManualPay->hide();
  btnEXCELMAP = new QPushButton("&Excel Map", Panel1);
  btnEXCELMAP->hide();
  Button1 = new QPushButton("Designer", Panel1);
  Button1->hide();
  BitBtn1 = new QPushButton("&Close", Panel1);
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(8, 6, 8, 6);
  for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4, BitBtnAccrual, btnManualPay, btnEXCELMAP, Button1}) {
    buttons->addWidget(b);
  }
  buttons->addStretch();
  buttons->addWidget(BitBtn1);

  auto* choices = new QGridLayout;
  choices->setColumnStretch(1, 1);
  choices->addWidget(lblOrderBy, 0, 0);
  choices->addWidget(wwDBComboBox1, 0, 1);
  choices->addWidget(lbl1, 1, 0);
  choices->addWidget(wwDBComboBox2, 1, 1);
  choices->addWidget(lblCategory, 2, 0);
  choices->addWidget(cboCategory, 2, 1);
  choices->addWidget(ExcludeEmp, 3, 1);
  choices->setRowStretch(4, 1);

  auto* top = new QHBoxLayout;
  top->addWidget(RadioGroup1);
  top->addLayout(choices, 1);

  auto* checks = new QVBoxLayout;
  for (QCheckBox* c : {CheckBoxTrial, CheckBoxSubtotal, CheckBoxAccrual, chkCheckPrintingRpt}) {
    checks->addWidget(c);
  }

  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 12, 12, 8);
  body->addWidget(lblRun);
  body->addLayout(top);
  body->addLayout(checks);
  body->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(body, 1);
  layout->addWidget(Panel1);

  // reject ends in done, so the Close button also does nothing while RunUnderWay is set.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  // The button handlers work on datasets and may throw. An exception must not pass through Qt's
  // event loop, so each call goes through RunShowingErrors.
  connect(BitBtn4, &QPushButton::clicked, this,
          [this] { gldialog::RunShowingErrors("Error", [this] { BitBtn4Click(); }); });
  // Preview and Export share one handler. The button passed in is what tells them apart, so each
  // connection must hand over its own.
  connect(BitBtn2, &QPushButton::clicked, this,
          [this] { gldialog::RunShowingErrors("Error", [this] { BitBtn2Click(BitBtn2); }); });
  connect(BitBtn3, &QPushButton::clicked, this,
          [this] { gldialog::RunShowingErrors("Error", [this] { BitBtn2Click(BitBtn3); }); });
  // The clicked signal is sent for a user's click and not for setChecked, so ticking a box from
  // code leaves the order list alone. The subtotal box calls the same handler, which looks at the
  // trial box; a click on either box therefore rebuilds the order list and selects its first item.
  connect(CheckBoxTrial, &QCheckBox::clicked, this, [this] { CheckBoxTrialClick(); });
  connect(CheckBoxSubtotal, &QCheckBox::clicked, this, [this] { CheckBoxTrialClick(); });
  connect(BitBtnAccrual, &QPushButton::clicked, this,
          [this] { gldialog::RunShowingErrors("Error", [this] { BitBtnAccrualClick(); }); });
  connect(btnManualPay, &QPushButton::clicked, this,
          [this] { gldialog::RunShowingErrors("Error", [this] { btnManualPayClick(); }); });
  connect(btnEXCELMAP, &QPushButton::clicked, this,
          [this] { gldialog::RunShowingErrors("Error", [this] { btnEXCELMAPClick(); }); });
}

int TQRJNDia::ShowModal() {
  FormShow();
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

// Runs inside the constructor, so it works with the company code of the shared data module; a code
// the creator sets afterwards is first seen by FormShow. The order matters: CompanyCode is settled
// before the journal query, the category list and the order list, which depend on it, and Drives
// is parsed before TemplateFile can use it.
void TQRJNDia::FormCreate() {
  // 1.
  Reopen(AdsTablePGTRX);
  OpenIfClosed(wwTableBatch);
  OpenIfClosed(AdsTableCode);
  // 2.
  const report::Paper paper = PaperOf(frame::GetPaperName(CallerParams.PrinterIndex));
  // FormShow sets the paper of ppReport1 again, since the creator fills CallerParams after
  // construction.
  ppReport1.PaperSize = paper;
  prprtERROR.PaperSize = paper;
  ppReport3.PaperSize = paper;
  // 3.
  CompanyCode =
      DataModule.CompanyCode.empty() ? std::string(frame::kDefaultCompanyCode) : DataModule.CompanyCode;
  // 4.
  FormRef = std::make_unique<TFormRef>();
  FormViewer = std::make_unique<TFormViewer>();
  FormViewer->ReportKind = "BANKDISK";
  FormViewer->wwDBRichEdit1->clear();
  // The data module keeps no drive map; the settings file it reads lies beside the program.
  Drives = sys::ParseDriveMap(
      frame::IniFile(frame::ExecutableDir() / frame::kSettingsFileName).ReadString("PATH", "DRIVES"));
  // 5.
  OpenIfClosed(wwTableCst);
  // 6. The run user's work matrix is emptied by the first build's publish (MakeDataModule).
  wwTableGL.Close();
  wwTableGL.Clear();
  // 7.
  SetJournalQuery();
  wwTableGL.Open();
  // 8.
  if (CompanyCode == "VALDRU2") FillCategoriesFromCodes();
  // 9.
  Reopen(AdsTableGLCODE);
  Reopen(TableOutDiskDTL);
  ReadLayoutFlags();
  // Closed again here; FormShow opens it anew and narrows it to the detail rows of the layout.
  TableOutDiskDTL.Close();
  // 10.
  for (const OrderListRule& rule : OrderListRules()) {
    if (CompanyCode != rule.company) continue;
    // The journal query opened above still has the order of the design list. The company's own
    // order takes effect when SetJournalQuery is next called.
    wwDBComboBox1->SetItems(rule.items);
    wwDBComboBox1->SetItemIndex(0);
    break;
  }
}

// A returned path says that the parameter row exists, not that the file does. FormShow therefore
// tests for the file itself before loading it.
std::optional<std::string> TQRJNDia::TemplateFile(std::string_view key) {
  const auto stored = glengine::RunParam(*this, key);
  if (!stored) return std::nullopt;
  return sys::MapStoredPath(*stored, Drives);
}

// Leaves the query closed, so the caller has to open it. With the filter on and "GL#+Cost Center"
// chosen, the text becomes SELECT * FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0 ORDER BY
// GLCODE,COST_CENTRE. BOLTAR has the amount condition written into its SQL and ignores
// wwTableGLFiltered; TOLMAR follows the flag but gets no ORDER BY.
void TQRJNDia::SetJournalQuery() {
  wwTableGL.Close();
  wwTableGL.ClearParams();
  // The leading space keeps the condition apart from the :USERID before it. In SQL, a row whose
  // AMOUNT is NULL also fails this condition and is left out.
  const std::string amount_filter = wwTableGLFiltered ? " AND AMOUNT <> 0" : "";
  if (CompanyCode == "BOLTAR") {
    wwTableGL.SetSql(
        "SELECT * FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0 ORDER BY "
        "DEBIT_CREDIT,GLLINE,GLDESC,DESCR,CHAR1");
  } else if (CompanyCode == "TOLMAR") {
    wwTableGL.SetSql("SELECT * FROM GLCOST WHERE USERID=:USERID" + amount_filter);
  } else {
    // A combo without a value gives an empty string. The ORDER BY is then dropped altogether, as
    // the keyword without columns would be a syntax error.
    const std::string order = wwDBComboBox1->Value();
    wwTableGL.SetSql("SELECT * FROM GLCOST WHERE USERID=:USERID" + amount_filter +
                     (order.empty() ? std::string() : " ORDER BY " + order));
  }
  // Set after the SQL is in place, because the parameters were cleared at the start and each of
  // the three texts uses :USERID.
  wwTableGL.SetParam("USERID", db::Value(DataModule.CallerParams.UserId));
}

// The trimmed code serves as both the text and the value of an item. AdsQuerySupport is a
// general-purpose query, so it is closed before its SQL is replaced and again once the rows are
// copied.
void TQRJNDia::FillCategoriesFromCodes() {
  lblCategory->show();
  cboCategory->show();
  std::vector<MappedItem> items;
  AdsQuerySupport.Close();
  AdsQuerySupport.SetSql("SELECT CODE FROM CODE WHERE CATEGORY='CAT' ORDER BY CODE");
  AdsQuerySupport.Open();
  for (AdsQuerySupport.First(); !AdsQuerySupport.Eof(); AdsQuerySupport.Next()) {
    const std::string code = frame::AllTrim(AdsQuerySupport.FieldByName("CODE").AsString());
    items.push_back({code, code});
  }
  AdsQuerySupport.Close();
  cboCategory->SetItems(items);
  // With no CAT rows the list is empty and there is no item 0 to select.
  if (!items.empty()) cboCategory->SetItemIndex(0);
}

// The three flags are references into Upload, so these assignments change the upload writer's
// context directly. BitBtn2Click calls this again before a run, which picks up layout changes made
// while the dialog was open.
void TQRJNDia::ReadLayoutFlags() {
  const gldialog::TUploadSwitches switches =
      gldialog::LoadUploadSwitches(DataModule.AdsConnection1, CompanyCode);
  HasHeaderLayout = switches.Header;
  HasBodyLayout = switches.Body;
  HasTrailerLayout = switches.Trailer;
}

// Shows the label and the combo as well, because ApplyReportTypeRule may have hidden them. The
// list must not be empty, since its first item is selected without a check.
void TQRJNDia::SetReportTypes(const std::vector<MappedItem>& items) {
  wwDBComboBox2->SetItems(items);
  lbl1->show();
  wwDBComboBox2->show();
  wwDBComboBox2->SetItemIndex(0);
}

// Unlike FillCategoriesFromCodes, this selects item 0 without testing for an empty list, so
// callers must pass at least one item.
void TQRJNDia::SetCategoryItems(const std::vector<MappedItem>& items) {
  lblCategory->show();
  cboCategory->show();
  cboCategory->SetItems(items);
  cboCategory->SetItemIndex(0);
}

// A rule with a list always shows the controls, so its shown member counts only when there is no
// list. Hiding leaves the combo's items and selection as they were, and ReadControls still copies
// them.
void TQRJNDia::ApplyReportTypeRule() {
  for (const ReportTypeRule& rule : ReportTypeRules()) {
    // An empty company list starts as a match, which is how the last rule catches every remaining
    // company.
    bool applies = rule.companies.empty();
    for (const char* c : rule.companies) applies = applies || CompanyCode == c;
    if (!applies) continue;
    if (rule.items) {
      SetReportTypes(*rule.items);
    } else {
      lbl1->setVisible(rule.shown);
      wwDBComboBox2->setVisible(rule.shown);
    }
    return;
  }
}

// The steps depend on each other. FillShowTimeFields supplies GLID for the detail range and
// PeriodText for the run line. All changes to the choice lists come before ReadControls, and the
// data module is made last, from the finished run state. An exception on the way leaves the later
// steps undone and reaches the creator through ShowModal.
void TQRJNDia::FormShow() {
  // 1.
  if (CompanyCode == "DRUMON") {
    btnManualPay->show();
    chkCheckPrintingRpt->show();
  }
  if (CompanyCode == "VASKO") btnEXCELMAP->show();
  if (CompanyCode == "XXX") {
    lblCategory->setText("Group");
    SetCategoryItems({{"HEADER", "HEADER"}, {"DETAIL", "DETAIL"}});
  }
  // 2.
  OpenIfClosed(AdsTableAllw);
  // 3.
  ApplyReportTypeRule();
  // 4. The department column goes from the built-in journal of QI.
  if (CompanyCode == "QI") {
    for (const char* name : {"ppDBText42", "ppLabelDEPT"}) {
      if (report::Component* c = ppReport1.FindComponent(name)) c->Visible = false;
    }
  }
  // 5.
  ExcludeEmp->setVisible(CompanyCode == "KALDORA");
  // 6.
  FileFormat.clear();
  if (const auto v = glengine::RunParam(*this, "FORMAT")) FileFormat = *v;
  // Unlike FileFormat, TrialBalance is not cleared first; without a row it keeps the value it
  // already had.
  if (const auto v = glengine::RunParam(*this, "TRIAL_BALANCE")) TrialBalance = *v;
  // 7, 8, 10, 16: GLID (required), ExportFlag, PeriodText, PivotFlag, Para1 to Para3.
  glengine::FillShowTimeFields(*this);
  // 9. The detail field rows of the layout id.
  OpenIfClosed(TableOutDiskDTL);
  // Field types are compared as text, so the two digits matter: D01 to D99 takes in D07 and leaves
  // out rows of other kinds. BitBtn2Click lifts the range before a run.
  TableOutDiskDTL.SetRange({db::Value(GLID), db::Value("D01")}, {db::Value(GLID), db::Value("D99")});
  // 11.
  Reopen(TableCoSetup);
  CompanyName.clear();
  // The year is looked up as text, for example "2020". CompanyName was emptied just before, so a
  // year without a row cannot leave an earlier name behind.
  if (TableCoSetup.FindKey({db::Value(std::to_string(CallerParams.Year))}))
    CompanyName = frame::AllTrim(TableCoSetup.FieldByName("COMPANY").AsString());
  lblRun->setText(QString::fromStdString(
      frame::RunLineText(CompanyCode, PeriodText, frame::AllTrim(CallerParams.UserId))));
  // 12.
  ppReport1PrinterName = frame::GetPrinterName(CallerParams.PrinterIndex);
  ppReport1.PaperSize = PaperOf(frame::GetPaperName(CallerParams.PrinterIndex));
  // 13.
  if (CompanyCode == "TOLMAR") {
    // Six weeks take the place of the six period choices, so for TOLMAR the PeriodItem set by
    // ReadControls means a week: "Week3" gives 2.
    RadioGroup1->SetItems({"Week1", "Week2", "Week3", "Week4", "Week5", "Week6"});
    RadioGroup1->SetItemIndex(0);
  }
  // 14.
  if (CompanyCode == "KESTOL") {
    BitBtn3->setText("HeadCount Report");
    BitBtn3->setEnabled(false);
  }
  // 15.
  if (gldialog::IsOneOf(CompanyCode, {"PEW", "HUV"})) {
    CheckBoxAccrual->show();
    BitBtnAccrual->show();
  }
  // 17. Every showing consumes one number.
  gldialog::IncrementAutoNumber(wwTableBatch, CompanyCode);
  // 18. A template file that is not there leaves the built-in layout.
  if (const auto file = TemplateFile("FILE"); file && std::filesystem::exists(*file)) {
    report::LoadTemplate(ppReport1, *file, ReportHandlers);
  }
  // 19.
  if (CompanyCode == "615KLOMB") {
    SetCategoryItems(
        {{"Giro payment", "1"}, {"Cheque/Cash payment Report", "2"}, {"All payment Report", "3"}});
  }
  // 20.
  if (gldialog::ParamExists(wwTableBatch, CompanyCode, "FWLOPT")) {
    // Comes after ApplyReportTypeRule on purpose: a company with an FWLOPT row gets these two
    // types instead of its own list, and sees them even if the rule had hidden the combo.
    SetReportTypes({{"GL Report W/O FWL", "0"}, {"GL Report with FWL only", "1"}});
  }
  // Must follow the list changes above. Replacing a list resets its selection, and copies taken
  // earlier would describe the old one.
  ReadControls();
  // 21.
  MakeDataModule();
}

void TQRJNDia::MakeDataModule() {
  // The old data module is destroyed before the new one is made, so two never exist side by side
  // on the same run state.
  DataGL1.reset();
  DataGL1 = std::make_unique<glengine::TDataGL1>(DataModule, RunState());
  DataGL1->Drives = Drives;
  // Only the run user's rows, and only when a build replaces them: other users' work matrices (and the
  // shared headcount rows, which the headcount pass rebuilds itself) are left alone.
  DataGL1->WorkTablesToEmpty.emplace_back("P_HIST3");
}

// Takes a snapshot; a later change of a control is not seen until this is called again. The Item
// fields are indexes from 0 and the Value fields are the mapped strings. OrderItem has to be read
// together with TrialCheck: index 1 is "GL#+Cost Center" in the starting list but "COST CENTRE" in
// the trial list.
void TQRJNDia::ReadControls() {
  PeriodItem = RadioGroup1->ItemIndex();
  OrderItem = wwDBComboBox1->ItemIndex();
  ReportTypeItem = wwDBComboBox2->ItemIndex();
  ReportTypeValue = wwDBComboBox2->Value();
  CategoryItem = cboCategory->ItemIndex();
  CategoryValue = cboCategory->Value();
  ExcludeEmpItem = ExcludeEmp->ItemIndex();
  TrialCheck = CheckBoxTrial->isChecked();
  CheckPrintingRpt = chkCheckPrintingRpt->isChecked();
}

void TQRJNDia::FormDestroy() {
  wwTableGLMap.Close();
  wwTableGL.Close();
  wwTableCst.Close();
  FormRef.reset();
  FormViewer.reset();
  // Released here while the dialog's tables still exist. Members are destroyed in reverse order of
  // declaration, and DataGL1 is declared before the tables, so left to itself it would outlive
  // them.
  DataGL1.reset();
}

// The UROK rows are put in before the setup window is made, so they are in the parameter table
// when it opens. The test is on GLID, which FormShow fills, and not on the company code.
void TQRJNDia::BitBtn4Click() {
  if (GLID == "UROK") {
    for (const gldialog::SeedRow& row : gldialog::UrokSeedRows()) {
      gldialog::SeedParameterRow(wwTableBatch, "UROK", row);
    }
  }
  TFormBatch form(DataModule, CompanyCode);
  form.ShowModal();
}

void TQRJNDia::btnManualPayClick() {
  TfrmManualGL form(DataModule, this);
  // Handed over before ShowModal, which returns only when the window has closed.
  form.PeriodText = PeriodText;
  form.ShowModal();
}

void TQRJNDia::btnEXCELMAPClick() {
  TfrmMappingSetup form(DataModule, this);
  form.ShowModal();
}

void TQRJNDia::BitBtnAccrualClick() {
  TFormGLENTRY form(DataModule, this);
  form.CompanyCode = CompanyCode;
  form.ShowModal();
}

// Lifts the range FormShow put on the detail table, so the run can reach rows outside D01 to D99,
// and opens the table if something closed it.
void TQRJNDia::BitBtn2Click(QPushButton* sender) {
  // Step 1.2 of the run: the layout rows of the company.
  TableOutDiskDTL.CancelRange();
  if (!TableOutDiskDTL.Active()) TableOutDiskDTL.Open();
  ReadLayoutFlags();
  // Has to follow ReadLayoutFlags, which would otherwise set the header flag again from the stored
  // layout.
  if (GLID == "TOLMAR") HasHeaderLayout = false;
  // The second argument is true for Export; any other sender counts as Preview.
  gldialog::RunJournal(*this, sender == BitBtn3);
}

// QDialog's accept and reject both end in done, so this one test covers every ordinary way of
// closing. The request is dropped, not postponed: after the run the user has to close the dialog
// again.
void TQRJNDia::done(int result) {
  if (RunUnderWay) return;
  QDialog::done(result);
}

// Ticked, the list offers orders by employee; cleared, it offers three journal orders, not the six
// of DefaultOrderItems. The journal query is not touched here, so the choice counts from the next
// SetJournalQuery.
void TQRJNDia::CheckBoxTrialClick() {
  if (CheckBoxTrial->isChecked()) {
    wwDBComboBox1->SetItems({{"EMPLOYEE#", "EMPCODE"}, {"COST CENTRE", "COST_CENTRE,EMPCODE"}});
  } else {
    wwDBComboBox1->SetItems({{"Cost Center+GL#", "COST_CENTRE,GLCODE"},
                             {"GL#+Cost Center", "GLCODE,COST_CENTRE"},
                             {"DEBIT_CREDIT,DEPARTMENT,COST_CENTRE", "DEBIT_CREDIT,DEPARTMENT,COST_CENTRE"}});
  }
  wwDBComboBox1->SetItemIndex(0);
}
