// The "General Ledger Claim Setup" window.
#include "gldialog/gl_claim.h"

#include <array>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gldialog/controls.h"
#include "gldialog/gl_setup_grid.h"
#include "platform/grid/data_grid.h"
#include "platform/report/db_source.h"
#include "platform/report/preview.h"
#include "platform/ui/messages.h"

namespace {

// The same text titles the window, the grid's error boxes and the errors of the Report button.
constexpr const char* kCaption = "General Ledger Claim Setup";
constexpr const char* kClaimCategory = "MED";

// The nine columns of the grid and the report, with their widths in the grid (characters) and on
// the report (mm of a landscape letter page).
struct ClaimColumn {
  // Serves as dataset field, grid title and tail of the report component names, so it must be
  // spelled as in the table and be unique in the list.
  const char* field;
  int chars;
  double report_mm;
};
// The report widths add up to 256 mm (22+14+40+14+40+23+40+23+40) on paper about 279 mm wide, so a
// wider column must take its room from another.
constexpr std::array<ClaimColumn, 9> kClaimColumns = {{{"ALLOW_CODE", 8, 22},
                                                       {"DR_KEY", 2, 14},
                                                       {"DR_GL", 30, 40},
                                                       {"CR_KEY", 2, 14},
                                                       {"CR_GL", 30, 40},
                                                       {"GST_DR_KEY", 2, 23},
                                                       {"GST_DR_GL", 30, 40},
                                                       {"GST_CR_KEY", 2, 23},
                                                       {"GST_CR_GL", 30, 40}}};

// Decides by the end of the name: "DR_GL" and "GST_CR_GL" match, "DR_KEY" does not. A new column
// ending in "_GL" gets the GL code drop-down without further code.
bool IsGLColumn(const ClaimColumn& c) { return std::string_view(c.field).ends_with("_GL"); }

}  // namespace

TFormGL_CLAIM::TFormGL_CLAIM(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent),
      DataModule(data_module),
      AdsQueryClaim(data_module.AdsConnection1),
      AdsQueryMED(data_module.AdsConnection1),
      AdsTableGLCODE(data_module.AdsConnection1, "GLCODE") {
  setObjectName("FormGL_CLAIM");
  setWindowTitle(kCaption);
  resize(1200, 420);

  AdsQueryClaim.SetSql("SELECT * FROM GLHEADER_CLM ORDER BY ALLOW_CODE");
  AdsQueryClaim.SetLive(true);
  AdsQueryMED.SetSql("SELECT CODE, CATEGORY, [DESC] FROM CODE WHERE CATEGORY=:CATEGORY ORDER BY CODE");
  // Bound once here, because the category is fixed; FormShow reopens the query without setting it
  // again.
  AdsQueryMED.SetParam("CATEGORY", db::Value(kClaimCategory));
  AdsTableGLCODE.SetIndexFields("GLCODE");

  wwDBGrid2 = new grid::DataGrid(this);
  std::vector<grid::Column> columns;
  for (const ClaimColumn& c : kClaimColumns) {
    grid::Column column(c.field, c.field, c.chars);
    // GL columns choose from GLCODE, ALLOW_CODE from the claim codes; the four posting key columns
    // get no drop-down and are typed.
    if (IsGLColumn(c)) {
      column.LookupInto(gldialog::GLCodeLookup(&AdsTableGLCODE, "Code", "Description"));
    } else if (std::string_view(c.field) == "ALLOW_CODE") {
      column.LookupInto(
          grid::Lookup(&AdsQueryMED, "CODE", {}, {{"CODE", "CODE", 8}, {"DESC", "Description", 30}}));
    }
    columns.push_back(std::move(column));
  }
  wwDBGrid2->SetColumns(std::move(columns));
  gldialog::SetUpSetupGrid(*wwDBGrid2, kCaption);
  wwDBGrid2->Model().SetUniqueKey({"ALLOW_CODE"});

  Label1 = new QLabel("[INS] - New record  [F4] - Delete record  [ESC] - Cancel record ", this);
  Button1 = new QPushButton("Report", this);
  connect(Button1, &QPushButton::clicked, this,
          [this] { gldialog::RunShowingErrors(kCaption, [this] { Button1Click(); }); });
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label1);
  bottom->addStretch();
  bottom->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(wwDBGrid2);
  layout->addLayout(bottom);

  // Belongs in the constructor: each call adds the components again, while Button1Click only
  // attaches rows and generates.
  BuildReport();
}

// The queries are members and are destroyed before the QDialog base deletes its child widgets, so
// the grid must let go of its dataset first.
TFormGL_CLAIM::~TFormGL_CLAIM() { wwDBGrid2->SetDataset(nullptr); }

int TFormGL_CLAIM::ShowModal() {
  FormShow();
  return gldialog::ShowSetupWindow(*this);
}

void TFormGL_CLAIM::FormShow() {
  // Detached while the queries are reopened and rows are appended, so the grid does not follow
  // those cursor moves; it is attached again as the last step.
  wwDBGrid2->SetDataset(nullptr);
  AdsTableGLCODE.Close();
  AdsTableGLCODE.Open();
  AdsQueryMED.Close();
  AdsQueryMED.Open();
  AdsQueryClaim.Close();
  AdsQueryClaim.Open();
  // Needs both queries open: it walks AdsQueryMED and searches and appends in AdsQueryClaim. It
  // leaves the cursor on the last row found or added, hence the First that follows.
  AddMissingClaimCodes();
  AdsQueryClaim.First();
  wwDBGrid2->SetDataset(&AdsQueryClaim);
}

// So the grid always lists every claim code, also one whose row was deleted.
void TFormGL_CLAIM::AddMissingClaimCodes() {
  // With claim codes A, B and C and rows for A and C, only B is appended. The row is posted at
  // once, so it is stored even if the user then changes nothing.
  for (AdsQueryMED.First(); !AdsQueryMED.Eof(); AdsQueryMED.Next()) {
    const db::Value code = AdsQueryMED.FieldByName("CODE");
    if (AdsQueryClaim.Locate("ALLOW_CODE", {code})) continue;
    AdsQueryClaim.Append();
    AdsQueryClaim.SetField("ALLOW_CODE", code);
    AdsQueryClaim.Post();
  }
}

void TFormGL_CLAIM::BuildReport() {
  ppReport1.Name = "ppReport1";
  ppReport1.PaperSize = report::Paper::kLetter;
  ppReport1.PageOrientation = report::Orientation::kLandscape;
  report::Component& title = ppReport1.PageHeader.Add("ppLabel1", report::ComponentKind::kLabel);
  title.Caption = "Claim GL Setup ";
  title.TextFont.size = 12;
  title.TextFont.bold = true;
  title.Bounds = {0, 0, 120, 7};
  // Left edge of the current column. Title and data text share it, so they stay aligned: 0, 22,
  // 36, 76, 90, 130, 153, 193, 216.
  double x = 0;
  for (const ClaimColumn& c : kClaimColumns) {
    report::Component& label =
        ppReport1.PageHeader.Add(std::string("ppLabel") + c.field, report::ComponentKind::kLabel);
    label.Caption = c.field;
    label.TextFont.size = 8;
    label.TextFont.bold = true;
    label.Bounds = {x, 10, c.report_mm, 5};
    report::Component& field =
        ppReport1.Detail.Add(std::string("ppDBText") + c.field, report::ComponentKind::kDataText);
    field.DataField = c.field;
    field.TextFont.size = 8;
    field.Bounds = {x, 0, c.report_mm, 5};
    x += c.report_mm;
  }
}

void TFormGL_CLAIM::Button1Click() {
  // Posts nothing: the report lists the rows as stored, read by a query of its own.
  db::Query rows(DataModule.AdsConnection1);
  rows.SetSql("SELECT * FROM GLHEADER_CLM ORDER BY ALLOW_CODE");
  rows.Open();
  report::DatasetSource source(rows);
  ppReport1.SetPipeline(&source);
  const report::Document doc = ppReport1.Generate();
  ppReport1.SetPipeline(nullptr);
  report::ShowPreview(doc, "Claim GL Setup ", report::PreviewSize::kMaximised);
}

bool TFormGL_CLAIM::FormCloseQuery() {
  // Must come first: text still in the open cell editor has to reach the row before Modified is
  // asked.
  wwDBGrid2->CommitEditor();
  auto& model = wwDBGrid2->Model();
  if (!model.Editing()) return true;
  // A row in edit but unchanged skips the question and is cancelled below, as is a changed row the
  // user chooses not to save.
  if (model.Modified() &&
      ui::IsAffirmative(ui::Messages().Confirm("Information", "Save Record ? ", ui::Buttons::kNoOk))) {
    return model.PostPending();
  }
  model.CancelPending();
  return true;
}

// QDialog sends accept, reject and the title bar's close through done, so the save question cannot
// be passed by.
void TFormGL_CLAIM::done(int result) {
  if (!FormCloseQuery()) return;
  QDialog::done(result);
}
