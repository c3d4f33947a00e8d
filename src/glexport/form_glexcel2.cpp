// TFormGLexcel2: the "Export Program" window, its file names and the "Generate File" dispatch.
#include "glexport/form_glexcel2.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frame/dates.h"
#include "frame/export_folder.h"
#include "frame/progress.h"
#include "frame/strings.h"
#include "glengine/files/file_tags.h"
#include "glexport/layout_tags.h"
#include "glexport/workbook_routines.h"
#include "platform/sys/format.h"
#include "platform/ui/files.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"

namespace glexport {

namespace {

constexpr const char* kCompleted = "-Export file completed -";

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
void SetText(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

// The id is captured by value because the lambda outlives this call in the table built by Routes.
TFormGLexcel2::Route Automation(std::string id) {
  return {id, "ExportAutomationWorkbook", "", [id](TFormGLexcel2& f) { f.ExportAutomationWorkbook(id); },
          false};
}

// Both ways of running the window call FormShow first, since it sets the file names and the
// visible fields that a press of Generate File then reads.
class ExportProgramWindow : public ui::ModalWindow {
 public:
  explicit ExportProgramWindow(TFormGLexcel2& form) : form_(form) {}
  int RunInteractive() override {
    form_.FormShow();
    return form_.exec();
  }
  int RunScripted() override {
    form_.FormShow();
    form_.Button1Click();
    if (!form_.Closed()) form_.done(QDialog::Accepted);
    return QDialog::Accepted;
  }
  std::string WindowName() const override { return "Export Program"; }

 private:
  TFormGLexcel2& form_;
};

}  // namespace

// ChooseRoute takes the first row that matches, so the order is part of the rules. GRENO, PUVANE,
// YU and TURMOLEV stand ahead of the template rule and keep their own writers whatever STDEXCEL
// says; a later id gets its row only when that rule does not apply. The table is built on the
// first call and shared afterwards.
const std::vector<TFormGLexcel2::Route>& TFormGLexcel2::Routes() {
  static const std::vector<Route> routes = [] {
    std::vector<Route> r;
    r.push_back({"GRENO", "DOGRENO", kCompleted, [](TFormGLexcel2& f) { f.DOGRENO(Text(f.Edit1)); }, false});
    r.push_back(
        {"PUVANE", "DOPUVANE", kCompleted, [](TFormGLexcel2& f) { f.DOPUVANE(Text(f.Edit1)); }, false});
    // YU and TURMOLEV write two files, the first named in Edit1 and the second in EditName, the
    // field FormShow reveals for them.
    r.push_back({"YU", "WriteHeaderWorkbook+WriteLineWorkbook", kCompleted,
                 [](TFormGLexcel2& f) {
                   f.WriteHeaderWorkbook("", Text(f.Edit1));
                   f.WriteLineWorkbook(Text(f.EditName));
                 },
                 false});
    r.push_back({"TURMOLEV", "WriteHeaderWorkbook+WriteTemplateWorkbook", kCompleted,
                 [](TFormGLexcel2& f) {
                   f.WriteHeaderWorkbook("FILE1", Text(f.Edit1));
                   f.WriteTemplateWorkbook("FILE2", Text(f.EditName));
                 },
                 false});
    // The empty id is not compared: TemplateRule sends ChooseRoute to the STDEXCEL parameter
    // instead.
    r.push_back({"", "WriteTemplateWorkbook", "",
                 [](TFormGLexcel2& f) { f.WriteTemplateWorkbook("TEMPLATE", Text(f.Edit1)); }, true});
    r.push_back({"DULMAR", "DODULMAR", "", [](TFormGLexcel2& f) { f.DODULMAR(); }, false});
    r.push_back({"MOSKARIN", "DOMOSKARIN", "", [](TFormGLexcel2& f) { f.DOMOSKARIN(); }, false});
    r.push_back({"VASKO", "DOVASKO", "", [](TFormGLexcel2& f) { f.DOVASKO(); }, false});
    r.push_back({"PIM", "DOPIM", "", [](TFormGLexcel2& f) { f.DOPIM(); }, false});
    r.push_back({"NEB", "DONEB", "", [](TFormGLexcel2& f) { f.DONEB(); }, false});
    r.push_back({"SELUK", "DOSELUK", "", [](TFormGLexcel2& f) { f.DOSELUK(); }, false});
    r.push_back({"SELUKGL", "DOSELUKGL", "", [](TFormGLexcel2& f) { f.DOSELUKGL(); }, false});
    r.push_back({"BRUNALKO", "WriteFourHeaderWorkbook", "",
                 [](TFormGLexcel2& f) { f.WriteFourHeaderWorkbook(); }, false});
    r.push_back({"POJ", "DOPOJ", "", [](TFormGLexcel2& f) { f.DOPOJ(); }, false});
    r.push_back({"VORT2", "DOEMPJOURNAL", "",
                 [](TFormGLexcel2& f) {
                   // The employee journal runs under the VORT3 layout; the id is put back whatever happens.
                   f.ClientCode = "VORT3";
                   // VORT2 can be written as a literal because only that id reaches this row.
                   // Until the destructor runs, LayoutParam looks up the parameters of VORT3.
                   struct Restore {
                     TFormGLexcel2& form;
                     ~Restore() { form.ClientCode = "VORT2"; }
                   } restore{f};
                   f.DOEMPJOURNAL();
                 },
                 false});
    r.push_back({"VORT", "DOVORT", "", [](TFormGLexcel2& f) { f.DOVORT(); }, false});
    r.push_back({"GRUVIT", "DOGRUVIT", "", [](TFormGLexcel2& f) { f.DOGRUVIT(); }, false});
    r.push_back({"ILDRAV", "DOILDRAV", "", [](TFormGLexcel2& f) { f.DOILDRAV(); }, false});
    r.push_back({"TOZ", "DOTOZ", "", [](TFormGLexcel2& f) { f.DOTOZ(); }, false});
    r.push_back({"DRUMON", "DODRUMON", "", [](TFormGLexcel2& f) { f.DODRUMON(); }, false});
    r.push_back({"TUK", "DOTUK", "", [](TFormGLexcel2& f) { f.DOTUK(); }, false});
    r.push_back({"OLUK", "DOOLUK", "", [](TFormGLexcel2& f) { f.DOOLUK(); }, false});
    r.push_back({"KY", "DOKY", "", [](TFormGLexcel2& f) { f.DOKY(); }, false});
    r.push_back({"KAF", "DOKAF", "", [](TFormGLexcel2& f) { f.DOKAF(); }, false});
    r.push_back({"BOSKAVEN", "WriteTitledWorkbook", "",
                 [](TFormGLexcel2& f) {
                   f.CompanyId = f.ClientCode;
                   f.WriteTitledWorkbook(Text(f.Edit1));
                 },
                 false});
    r.push_back(
        {"BOLTAR", "WriteHeadcountFile", "", [](TFormGLexcel2& f) { f.WriteHeadcountFile(); }, false});
    r.push_back({"KESTOL", "DOKESTOL", "", [](TFormGLexcel2& f) { f.DOKESTOL(); }, false});
    r.push_back({"KEB", "DOKEB", "", [](TFormGLexcel2& f) { f.DOKEB(); }, false});
    r.push_back({"VOZ", "DODOCUMENTUPLOAD", "", [](TFormGLexcel2& f) { f.DODOCUMENTUPLOAD(); }, false});
    r.push_back({"TOLV", "DOJOURNALTEMPLATE", "", [](TFormGLexcel2& f) { f.DOJOURNALTEMPLATE(); }, false});
    for (const char* id : {"PERVA", "BLOMA", "UROK"}) r.push_back(Automation(id));
    r.push_back({"PORTIVAN", "ExportAutomationWorkbook+ExportSecondAutomationWorkbook", "",
                 [](TFormGLexcel2& f) {
                   f.ExportAutomationWorkbook("PORTIVAN");
                   f.ExportSecondAutomationWorkbook();
                 },
                 false});
    for (const char* id : {"BUSKALE", "ZU-MA"}) r.push_back(Automation(id));
    // GroupCode supplies both arguments and the file name: AB gives AB.xls. Button1Click tries to
    // fill it from the parameters when it is still empty.
    r.push_back(
        {"XXX", "GenerateExcelReport", "",
         [](TFormGLexcel2& f) { f.GenerateExcelReport(f.GroupCode, f.GroupCode, f.GroupCode + ".xls"); },
         false});
    // The star matches every id, so a row placed after this one would never be chosen.
    r.push_back({"*", "WriteDefaultWorkbook", "", [](TFormGLexcel2& f) { f.WriteDefaultWorkbook(); }, false});
    return r;
  }();
  return routes;
}

// The datasets work over the data module's connection, not one of their own, so the data module
// has to outlive this window. The index fields set below must match the key order used by
// LayoutParam and ReadLayoutRange.
TFormGLexcel2::TFormGLexcel2(glengine::TGLRunState& state, frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent),
      AdsQueryGL(data_module.AdsConnection1),
      AdsQueryEmp(data_module.AdsConnection1),
      AdsTableGLPARA(data_module.AdsConnection1, "GLPARA.ADT"),
      AdsTableOUTGL(data_module.AdsConnection1, "OUTGL_D.ADT"),
      AdsTableCode(data_module.AdsConnection1, "CODE.ADT"),
      AdsTableGLcode(data_module.AdsConnection1, "GLCODE.ADT"),
      AdsTableMisc(data_module.AdsConnection1, "EMPMISC"),
      AdsQuerySupport(data_module.AdsConnection1),
      state_(state),
      data_module_(data_module) {
  setObjectName("FormGLexcel2");
  setWindowTitle("Export Program");
  resize(573, 269);
  Label1 = new QLabel("Filename", this);
  Label1->setGeometry(16, 20, 80, 20);
  Edit1 = new QLineEdit("C:\\KALVERIN\\GLREPORT.XLS", this);
  Edit1->setGeometry(100, 18, 400, 22);
  // It lies exactly over Edit1; FormShow hides one and shows the other when a folder is wanted
  // instead of a file.
  DirectoryEdit1 = new QLineEdit("C:\\KALVERIN", this);
  DirectoryEdit1->setGeometry(100, 18, 400, 22);
  DirectoryEdit1->setVisible(false);
  SpeedButton1 = new QPushButton("...", this);
  SpeedButton1->setGeometry(506, 18, 30, 22);
  Label2 = new QLabel("Filename", this);
  Label2->setGeometry(16, 56, 80, 20);
  EditName = new QLineEdit("C:\\KALVERIN\\GLREPORT2.XLS", this);
  EditName->setGeometry(100, 54, 400, 22);
  SpeedButton2 = new QPushButton("...", this);
  SpeedButton2->setGeometry(506, 54, 30, 22);
  for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(EditName),
                     static_cast<QWidget*>(SpeedButton2)}) {
    w->setVisible(false);
  }
  lblPayDate = new QLabel("Pay Date", this);
  lblPayDate->setGeometry(16, 92, 80, 20);
  lblPayDate->setVisible(false);
  wwDBDtpPayDate = new QDateTimeEdit(this);
  wwDBDtpPayDate->setGeometry(100, 90, 160, 22);
  wwDBDtpPayDate->setVisible(false);
  cbb1 = new QComboBox(this);
  cbb1->addItem("GROUP-A", "A");
  cbb1->addItem("GROUP-B", "B");
  cbb1->setCurrentIndex(0);
  cbb1->setGeometry(100, 126, 160, 22);
  cbb1->setVisible(false);
  Button1 = new QPushButton("Generate File", this);
  Button1->setGeometry(160, 220, 120, 30);
  BitBtn1 = new QPushButton("Close", this);
  BitBtn1->setGeometry(300, 220, 100, 30);
  // No button is the window's default: Enter in a file name must not generate a file or open a save
  // dialog. A button with the focus still takes Enter (keyPressEvent).
  for (QPushButton* b : {SpeedButton1, SpeedButton2, Button1, BitBtn1}) b->setAutoDefault(false);
  AdsTableGLPARA.SetIndexFields("CODE;KEY");
  AdsTableOUTGL.SetIndexFields("CODE;FIELDTYPE");
  AdsTableCode.SetIndexFields("CATEGORY;CODE");
  AdsTableGLcode.SetIndexFields("GLCODE");
  AdsTableMisc.SetIndexFields("EMP_NO");
  // This is the statement until OpenJournal replaces it. The join drops journal lines whose GLCODE
  // is missing from the GLCODE table.
  AdsQueryGL.SetSql(
      "SELECT GLCOST.* FROM GLCOST,GLCODE\nWHERE GLCODE.GLCODE=GLCOST.GLCODE\nORDER BY\nSEQ,GLCOST.GLCODE");
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  // QDialog emits finished whenever done ends the dialog, so FormClose runs for the Close button,
  // Escape and CloseWindow alike.
  connect(this, &QDialog::finished, this, [this](int) { FormClose(); });
  FormCreate();
}

TFormGLexcel2::~TFormGLexcel2() {
  FormDestroy();
  // ShowModal publishes the window in this pointer and leaves it set, so it is cleared here,
  // unless another window has taken it over.
  if (FormGLexcel2 == this) FormGLexcel2 = nullptr;
}

void TFormGLexcel2::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out; with Shift,
  // Ctrl or Alt held the key goes on to QDialog.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
      button->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

int TFormGLexcel2::ShowModal() {
  FormGLexcel2 = this;
  ExportProgramWindow window(*this);
  return ui::Windows().ShowModal(window);
}

// form3_ works on this window's own layout table and journal query through plain pointers. Form3
// and state_.ExportJournal make the same objects reachable from outside, and FormDestroy has to
// withdraw them before the datasets are destroyed.
void TFormGLexcel2::FormCreate() {
  form3_ = std::make_unique<TForm3>(data_module_.AdsConnection1, state_);
  form3_->LayoutTable = &AdsTableOUTGL;
  form3_->JournalQuery = &AdsQueryGL;
  Form3 = form3_.get();
  state_.ExportJournal = &AdsQueryGL;
}

void TFormGLexcel2::FormDestroy() {
  // Each shared pointer is cleared only while it still points at this window's object, so a newer
  // window's entry survives. A second call finds nothing left to do.
  if (state_.ExportJournal == &AdsQueryGL) state_.ExportJournal = nullptr;
  if (Form3 == form3_.get()) Form3 = nullptr;
  form3_.reset();
}

void TFormGLexcel2::FormShow() {
  closed_ = false;
  AdsTableMisc.Close();
  AdsTableMisc.Open();
  cbb1->setVisible(state_.CompanyCode == "U3O");
  // The company's FILENAME is the general setting. The branches below run after it and replace the
  // name for particular clients, so their order matters.
  if (auto name = CompanyParam("FILENAME")) {
    const auto [folder, file] = frame::ExpandPathTemplate(
        frame::AllTrim(*name),
        [this](std::string_view part) { return glengine::ExpandFileTags(part, state_, Today); });
    SetText(Edit1, folder + file);
  }
  const auto show_second = [this] {
    Label2->setVisible(true);
    EditName->setVisible(true);
    SpeedButton2->setVisible(true);
  };
  if (ClientCode == "TURMOLEV") {
    show_second();
    if (auto p = CompanyParam("FILENAME1")) SetText(Edit1, *p);
    if (auto p = CompanyParam("FILENAME2")) SetText(EditName, *p);
  } else if (ClientCode == "YU") {
    show_second();
    const auto& params = data_module_.CallerParams;
    // Day 0 is the same request MonthEnd makes of MakeDate, but month and year come from the data
    // module here and from the run state there. The result replaces YYYYMMDD in the two names.
    const std::string date = sys::FormatDateTime("yyyymmdd", frame::MakeDate(params.Month, params.Year, 0));
    if (auto p = CompanyParam("FILE1")) SetText(Edit1, frame::StrTran(frame::AllTrim(*p), "YYYYMMDD", date));
    if (auto p = CompanyParam("FILE2"))
      SetText(EditName, frame::StrTran(frame::AllTrim(*p), "YYYYMMDD", date));
  } else if (ClientCode == "VOB") {
    const int item = state_.ReportTypeItem;
    // Items 0 to 6 select the parameters FILE1 to FILE7, so item 2 reads FILE3. Any other item
    // keeps the name set above.
    if (item >= 0 && item <= 6) {
      if (auto p = CompanyParam("FILE" + std::to_string(item + 1))) SetText(Edit1, frame::AllTrim(*p));
    }
  }
  const std::string code = frame::AllTrim(ClientCode);
  if (code == "ILDRAV") {
    Edit1->setVisible(false);
    DirectoryEdit1->setVisible(true);
    Label1->setText("Folder ");
  } else if (code == "TUK" || code == "DRUMON" || code == "TOZ") {
    // These three get a fixed CSV name, even when the company has a FILENAME of its own.
    SetText(Edit1, "C:\\GLREPORT.CSV");
  } else if (code == "PORTIVAN") {
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton2), static_cast<QWidget*>(EditName),
                       static_cast<QWidget*>(lblPayDate), static_cast<QWidget*>(wwDBDtpPayDate),
                       static_cast<QWidget*>(Label2)}) {
      w->setVisible(true);
    }
    wwDBDtpPayDate->setDateTime(QDateTime::currentDateTime());
  }
}

void TFormGLexcel2::FormClose() {
  if (closed_) return;
  closed_ = true;
  if (OnClose) OnClose();
}

void TFormGLexcel2::CloseWindow() { done(QDialog::Accepted); }

const TFormGLexcel2::Route& TFormGLexcel2::ChooseRoute() {
  const auto& routes = Routes();
  for (const Route& route : routes) {
    if (route.TemplateRule) {
      // The parameter is read only when the search gets this far. It must equal YES exactly; a
      // missing one counts as no. With YES, KEB gets WriteTemplateWorkbook, otherwise the search
      // goes on to DOKEB.
      if (LayoutParam("STDEXCEL") == std::optional<std::string>("YES")) return route;
    } else if (route.Id == ClientCode || route.Id == "*") {
      return route;
    }
  }
  return routes.back();
}

void TFormGLexcel2::Button1Click() {
  // The earlier files stay until their replacements are complete: a run that fails or writes nothing
  // leaves them as they were.
  AdsTableGLPARA.Close();
  // Reopening lets this press see parameters changed since the last one, STDEXCEL among them, even
  // though the window stayed open.
  AdsTableGLPARA.Open();
  if (ClientCode == "XXX" && GroupCode.empty()) GroupCode = LayoutParam("GROUPCODE").value_or(std::string());
  const Route& route = ChooseRoute();
  // Both belong to a single press: written_ feeds the completion message and MayReplace, and
  // cancelled_ stays set once Step has seen a cancel.
  written_.clear();
  cancelled_ = false;
  // A route that ends in any way, its own early closes aside, leaves no progress window.
  frame::ProgressScope progress;
  try {
    route.Run(*this);
    if (!route.Completion.empty()) ui::Messages().Inform("Information", WithWrittenPaths(route.Completion));
  } catch (const NothingSaved&) {
    // SaveByName raises this after a cancel, a refused replacement or a save that did not happen,
    // so the press ends without an error message.
    Discard();
  } catch (const std::exception& e) {
    Discard();
    ui::Messages().Error("Error", e.what());
  }
}

void TFormGLexcel2::Discard() {
  // The half-built workbook goes, with the automation session that held it: the next press starts
  // afresh, and the window stays open for it.
  DisconnectAutomation();
  // Closed now and not left to the ProgressScope in Button1Click, whose end comes only after the
  // error message.
  frame::CloseProgressIfAny();
}

void TFormGLexcel2::SpeedButton1Click() {
  if (auto name = ui::Files().SaveFileName("Save As", SaveAsProposal(Text(Edit1)), "XLS (*.XLS)"))
    SetText(Edit1, *name);
}

void TFormGLexcel2::SpeedButton2Click() {
  if (auto name = ui::Files().SaveFileName("Save As", SaveAsProposal(Text(EditName)), "XLS (*.XLS)"))
    SetText(EditName, *name);
}

// Looks in the run's parameter table by company code, whereas LayoutParam goes by ClientCode in
// this window's GLPARA table. Without a parameter table every key counts as not set.
std::optional<std::string> TFormGLexcel2::CompanyParam(std::string_view key) {
  if (state_.ParamTable == nullptr) return std::nullopt;
  return glengine::FindParam(*state_.ParamTable, state_.CompanyCode, key);
}

std::optional<std::string> TFormGLexcel2::LayoutParam(std::string_view key) {
  if (!AdsTableGLPARA.Active()) AdsTableGLPARA.Open();
  if (!AdsTableGLPARA.FindKey({db::Value(ClientCode), db::Value(key)})) return std::nullopt;
  return AdsTableGLPARA.FieldByName("PARAMETER").AsString();
}

std::string TFormGLexcel2::ChartOfAccountsFile() {
  return frame::AllTrim(LayoutParam("COAFILE").value_or(""));
}

std::string TFormGLexcel2::OutputPath(const std::string& stored) const {
  return frame::ExportPath(stored, data_module_.ExportFolderSetting, data_module_.ExportCompany(), Drives);
}

// Same as OutputPath but with an empty company, so the company setting does not affect where a
// template is looked for.
std::string TFormGLexcel2::TemplatePath(const std::string& stored) const {
  return frame::ExportPath(stored, data_module_.ExportFolderSetting, "", Drives);
}

std::string TFormGLexcel2::SaveAsProposal(const std::string& stored) const {
  const std::filesystem::path path = OutputPath(stored);
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_directory(path.parent_path(), ec)) return path.string();
  // A name whose folder is not on this machine (the window's default among them) starts in the export
  // folder.
  return frame::ExportFolder(data_module_.ExportFolderSetting, data_module_.ExportCompany()) +
         path.filename().string();
}

std::string TFormGLexcel2::UserId() const { return frame::AllTrim(data_module_.CallerParams.UserId); }

sys::Date TFormGLexcel2::MonthEnd() const {
  return frame::MakeDate(state_.CallerParams.Month, state_.CallerParams.Year, 0);
}

sys::Date TFormGLexcel2::MonthStart() const {
  return frame::MakeDate(state_.CallerParams.Month, state_.CallerParams.Year, 1);
}

// Replaces the rows under form3_ and state_.ExportJournal as well, since they hold pointers to
// this same query. The statement needs a :USERID parameter, and the query is left on its first
// row.
void TFormGLexcel2::OpenJournal(const std::string& sql) {
  AdsQueryGL.Close();
  AdsQueryGL.SetSql(sql);
  AdsQueryGL.SetParam("USERID", db::Value(UserId()));
  AdsQueryGL.Open();
  AdsQueryGL.First();
}

// Once a cancel is seen the answer stays false for the rest of the press, even if StepProgress
// later reports otherwise, so a loop may stop at its next check and SaveByName still refuses to
// save.
bool TFormGLexcel2::Step() {
  if (!frame::StepProgress()) cancelled_ = true;
  return !cancelled_;
}

// A caller gets a path back only when the file was written; otherwise an exception ends the route
// and Button1Click clears up after it.
std::string TFormGLexcel2::SaveByName(const std::string& file_name, bool csv_by_name) {
  // A cancel leaves no part-written file and no completion message.
  if (cancelled_) throw NothingSaved();
  const std::string path = OutputPath(file_name);
  if (!MayReplace(path)) throw NothingSaved();
  // The test is on capital letters: with csv_by_name set, GLREPORT.CSV passes 7, while
  // glreport.csv passes 2.
  const bool saved = SaveWorkbook(path, csv_by_name && file_name.find(".CSV") != std::string::npos ? 7 : 2);
  // The blank name has been told; no completion may follow a file that was not written.
  if (!saved) throw NothingSaved();
  // Recorded after the save, so a file that failed is neither listed nor treated as this press's
  // own.
  written_.push_back(path);
  return path;
}

void TFormGLexcel2::ShowCompleted(const std::string& file_name) {
  ui::Messages().Inform("Information", "File successfully generated in " + OutputPath(file_name));
}

bool TFormGLexcel2::MayReplace(const std::string& path) const {
  // A file this press wrote already is its own to replace.
  return std::find(written_.begin(), written_.end(), path) != written_.end() ||
         data_module_.MayReplaceExport("Information", path);
}

std::string TFormGLexcel2::WithWrittenPaths(const std::string& text) const {
  std::string message = text;
  // With one file saved, the text gets one more line holding its path; with none it is unchanged.
  for (const std::string& path : written_) message += "\n" + path;
  return message;
}

// Block H reads the rows with FIELDTYPE from H10 to H99; a row such as H05 lies outside.
std::vector<LayoutCell> TFormGLexcel2::ReadBlock(const std::string& layout, const std::string& block) {
  return ReadLayoutRange(layout, {db::Value(layout), db::Value(block + "10")},
                         {db::Value(layout), db::Value(block + "99")});
}

std::vector<LayoutCell> TFormGLexcel2::ReadLayout(const std::string& layout) {
  // Only the first index field is given, so every FIELDTYPE of the layout falls in the range.
  return ReadLayoutRange(layout, {db::Value(layout)}, {db::Value(layout)});
}

std::vector<LayoutCell> TFormGLexcel2::ReadLayoutRange(const std::string& layout,
                                                       const std::vector<db::Value>& first,
                                                       const std::vector<db::Value>& last) {
  if (!AdsTableOUTGL.Active()) AdsTableOUTGL.Open();
  std::vector<LayoutCell> cells;
  // The loop below has no First call and relies on SetRange leaving the table at the start of the
  // range.
  AdsTableOUTGL.SetRange(first, last);
  // A table without a FORMAT column is accepted; its cells keep the default Format.
  const bool has_format = AdsTableOUTGL.HasField("FORMAT");
  for (; !AdsTableOUTGL.Eof(); AdsTableOUTGL.Next()) {
    LayoutCell c;
    c.Layout = layout;
    c.FieldType = AdsTableOUTGL.FieldByName("FIELDTYPE").AsString();
    c.StoredCell = AdsTableOUTGL.FieldByName("CELL").AsString();
    c.Cell = frame::AllTrim(c.StoredCell);
    c.FormulaCode = frame::AllTrim(AdsTableOUTGL.FieldByName("FORMULA_CODE").AsString());
    c.Value = AdsTableOUTGL.FieldByName("VALUE").AsString();
    c.Desc = AdsTableOUTGL.FieldByName("DESC").AsString();
    if (has_format) c.Format = AdsTableOUTGL.FieldByName("FORMAT").AsString();
    cells.push_back(std::move(c));
  }
  // Lifted again because form3_ uses this same table and would otherwise see just these rows.
  AdsTableOUTGL.CancelRange();
  return cells;
}

// Reads each cell as a column number in base 26 with A as 1. IV gives 9 * 26 + 22 = 256 and
// passes; IW gives 257 and is refused. Lower-case letters are accepted, an empty cell is not, and
// the first bad row stops the check with an exception.
void TFormGLexcel2::CheckColumnCells(const std::vector<LayoutCell>& cells) {
  for (const LayoutCell& c : cells) {
    int column = 0;
    bool letters = !c.Cell.empty();
    for (const char ch : c.Cell) {
      const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      // Checking the size before each further letter keeps a long text from overflowing column.
      if (up < 'A' || up > 'Z' || column > 256) {
        letters = false;
        break;
      }
      column = column * 26 + (up - 'A' + 1);
    }
    if (!letters || column > 256) {
      throw std::runtime_error("Layout " + c.Layout + " row " + c.FieldType + ": the cell \"" + c.Cell +
                               "\" is not a column from A to IV.");
    }
  }
}

}  // namespace glexport
