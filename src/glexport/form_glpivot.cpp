// The GL listing through a listing template, and the summary template of KY and KAF.
#include "glexport/form_glpivot.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "frame/dates.h"
#include "frame/secrets.h"
#include "frame/strings.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/format.h"
#include "platform/workbook/listing_template.h"

namespace glexport {
namespace {

// Fills a listing template with the run user's GL lines and a set of named parameters, then saves
// the workbook under a company and period folder. ExportGLListing sets the order: parameters,
// paths and folder, rows read into memory, and only then the fill and the save. For KY and KAF it
// calls BuildSummaryTemplate, which needs TemplatePath already set and hands its workbook back
// through summary_template_. The connection and company code come from the shared data module, the
// user and period from the run state.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Copies the whole result set, so the caller can close the query before the fill. Names and values
// are pushed in the same field order, and a null still takes its slot, or later values would shift
// under the wrong column.
workbook::ListingData ReadListing(db::Dataset& query) {
  workbook::ListingData data;
  for (int i = 0; i < query.FieldCount(); ++i) data.columns.push_back(query.FieldName(i));
  for (query.First(); !query.Eof(); query.Next()) {
    std::vector<workbook::ListingValue> record;
    for (int i = 0; i < query.FieldCount(); ++i) {
      const db::Value v = query.Field(i);
      switch (v.type()) {
        case db::Value::Type::kNull:
          record.push_back({});
          break;
        case db::Value::Type::kText:
          record.push_back({workbook::Value::Text(TrimRight(v.AsString()))});
          break;
        case db::Value::Type::kDate:
        case db::Value::Type::kDateTime:
          // A date travels as its serial number with the second member set to true, which the
          // other kinds leave at its default. The dereference relies on null having its own case
          // above.
          record.push_back({workbook::Value::Number(v.AsDate()->Serial()), true});
          break;
        case db::Value::Type::kBoolean:
          record.push_back({workbook::Value::Boolean(v.AsBoolean())});
          break;
        case db::Value::Type::kInteger:
        case db::Value::Type::kFloat:
        case db::Value::Type::kCurrency:
          record.push_back({workbook::Value::Number(v.AsFloat())});
          break;
      }
    }
    data.records.push_back(std::move(record));
  }
  return data;
}

}  // namespace

TFormGLPivot::TFormGLPivot(const glengine::TGLRunState& state, frame::TDataModule1& data_module)
    : ProgramFolder(frame::ExecutableDir()), state_(state), dm_(data_module) {}

// Opens its own GLPARA for each call, indexed by CODE and KEY for the lookup under the company
// code. An empty result lets the callers keep their default.
std::optional<std::string> TFormGLPivot::Para(std::string_view key) {
  db::Table glpara(dm_.AdsConnection1, "GLPARA");
  glpara.SetIndexFields("CODE;KEY");
  glpara.Open();
  return glengine::FindParam(glpara, dm_.CompanyCode, key);
}

// Opens the shared parameter table if needed and leaves it open. The year is located only on that
// first opening; a table already active is read at its current row. An empty result puts the
// period folder directly under the reports folder.
std::string TFormGLPivot::CompanyFolderName() {
  db::Table& para = dm_.AdsTablePara;
  if (!para.Active()) {
    para.Open();
    if (!dm_.YearText.empty()) para.Locate("YEAR", {db::Value(dm_.YearText)});
  }
  if (para.Eof() && para.Bof()) return "";
  std::string name;
  // Slashes are dropped so that the name stays one path component: "A/B" becomes "AB" and not a
  // folder B inside A.
  for (char ch : TrimRight(para.FieldByName("COMPANY").AsString()))
    if (ch != '\\' && ch != '/') name += ch;
  name = frame::CleanFileName(name);
  // A name of dots alone would lead out of the reports folder.
  if (std::all_of(name.begin(), name.end(), [](char ch) { return ch == '.' || ch == ' '; })) name.clear();
  return name;
}

void TFormGLPivot::ExportGLListing(const std::string& company_code, const std::string& template_name) {
  const frame::TCallerParams& caller = state_.CallerParams;
  // The map is assigned whole, so nothing from an earlier listing survives. These are defaults
  // that the GLPARA rows below replace.
  Params = {{"TITLE", "GL Listing for " + dm_.GLCategoryValue + "  " + frame::MonthNameLong(caller.Month) +
                          std::to_string(caller.Year)},
            {"SA", "SA"},
            {"COMID", "NONE"},
            {"BUSSID", "NONE"},
            {"PAYROLLREF", "NONE"},
            {"CURRENCY", "SGD"},
            {"Reference", "Ref"}};
  // Without a DOC row the document date is the zero of the date type, 30 December 1899.
  sys::Date doc = sys::Date::FromSerial(0);
  if (const auto text = Para("DOC")) doc = frame::StrToDate(*text);
  const auto ymd = doc.Ymd();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", ymd.day, ymd.month, ymd.year);
  Params["DocumentDate"] = buf;
  if (const auto v = Para("CURR")) Params["CURRENCY"] = *v;
  if (const auto v = Para("REF")) Params["Reference"] = *v;
  if (const auto v = Para("SA")) Params["SA"] = *v;
  // REF feeds two parameters with different defaults: without the row, Reference stays "Ref" and
  // PAYROLLREF stays "NONE".
  if (const auto v = Para("REF")) Params["PAYROLLREF"] = *v;
  if (const auto v = Para("COMID")) Params["COMID"] = *v;
  if (const auto v = Para("BUSSID")) Params["BUSSID"] = *v;

  // The sums and the listing read the run user's lines only.
  db::Query sums(dm_.AdsConnection1);
  sums.SetSql("select SUM(DEBIT) AS DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST WHERE USERID=:USERID");
  sums.SetParam("USERID", db::Value(caller.UserId));
  sums.Open();
  // Amounts to the cent as every other amount is written: halves away from zero on the exact sum.
  const std::string debit = sys::FormatCurrency("0.00", sums.FieldByName("DEBIT").AsCurrency());
  const std::string credit = sys::FormatCurrency("0.00", sums.FieldByName("CREDIT").AsCurrency());
  sums.Close();
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", ymd.year, ymd.month, ymd.day);
  // Built after CURR had its chance to replace SGD. For 5 March 2024 with both totals at 100 the
  // text is "20240305,SGD, CR(-100.00) ,DR(-100.00)".
  Params["DESC"] =
      std::string(buf) + "," + Params["CURRENCY"] + ", CR(-" + credit + ")" + " ,DR(-" + debit + ")";

  TemplatePath = ProgramFolder / "RPT" / sys::MapStoredPath(template_name, {});

  const std::filesystem::path reports = sys::MapStoredPath("C:\\REPORTS", Drives);
  const std::filesystem::path company = reports / CompanyFolderName();
  const std::filesystem::path period = company / std::to_string(caller.Period);
  sys::MakeFolders(period);
  // An earlier JOURNAL.xls is replaced only by a complete new one (the save writes it whole): a listing
  // that fails leaves it as it was.
  OutputPath = period / "JOURNAL.xls";

  db::Query all(dm_.AdsConnection1);
  const bool summary = company_code == "KY" || company_code == "KAF";
  if (summary) {
    Params["COMPANY"] = caller.SystemName;
    BuildSummaryTemplate();
    // The run user's rows where the table carries its user (a database of an older schema does not).
    db::Query probe(dm_.AdsConnection1);
    // The condition is never true, so this fetches the column list without any rows.
    probe.SetSql("SELECT * FROM RP_HTRX WHERE 1=0");
    probe.Open();
    const bool per_user = probe.HasField("USERID");
    probe.Close();
    all.SetSql(std::string("SELECT * FROM RP_HTRX ") + (per_user ? "WHERE USERID=:USERID " : " ") +
               (company_code == "KY" ? "ORDER BY COSTCENTE" : "ORDER BY COSTCENTE,CATEGORY"));
    if (per_user) all.SetParam("USERID", db::Value(caller.UserId));
  } else {
    all.SetSql("SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY EMPCODE");
    all.SetParam("USERID", db::Value(caller.UserId));
  }
  all.Open();
  // From here the fill works on this copy, not on the query.
  const workbook::ListingData data = ReadListing(all);
  all.Close();

  workbook::Workbook book = summary ? std::move(*summary_template_) : workbook::Workbook::Open(TemplatePath);
  // Moving out of the optional leaves it engaged with a moved-from workbook; the reset empties it
  // so that a later listing cannot pick it up.
  summary_template_.reset();
  try {
    workbook::FillListingTemplate(book, data, Params);
  } catch (const workbook::Error& e) {
    // Only errors of the fill get the template's path added; an error from opening the template
    // above passes through unchanged.
    throw workbook::Error("The template " + TemplatePath.string() + " cannot be filled: " + e.what());
  }
  book.Save(OutputPath, workbook::SaveFormat::kXls);
}

void TFormGLPivot::BuildSummaryTemplate() {
  workbook::Workbook book = workbook::Workbook::Open(TemplatePath);
  book.SetActiveSheet(0);
  workbook::Sheet& sheet = book.sheet(0);
  db::Query map(dm_.AdsConnection1);
  // The inner join drops an EXCELMAP row that has no GLLINE with the same line and side. ROWID
  // order decides which row wins when two name the same column: the later one overwrites.
  map.SetSql(
      "SELECT GLLINE.\"DESC\" AS LINEDESC, EXCELMAP.* FROM EXCELMAP, GLLINE "
      "WHERE EXCELMAP.\"LINE\" = GLLINE.\"LINE\" AND EXCELMAP.DEBIT_CREDIT = GLLINE.DEBIT_CREDIT "
      "ORDER BY EXCELMAP.ROWID");
  map.Open();
  int first_col = -1, last_col = -1;
  workbook::Style wrap;
  wrap.wrap = true;
  workbook::Style sum;
  sum.border_top = workbook::BorderLine::kDouble;
  sum.border_bottom = workbook::BorderLine::kDouble;
  for (map.First(); !map.Eof(); map.Next()) {
    const std::string letters = TrimRight(map.FieldByName("EXCEL_COL").AsString());
    // The "7" only completes the reference for the parser ("C" becomes "C7"); the row is then
    // ignored.
    const int col = workbook::ParseCellRef(letters + "7").col;
    sheet.SetText(6, col, TrimRight(map.FieldByName("GLCODE").AsString()));
    sheet.SetStyle(6, col, wrap);
    sheet.SetText(7, col, TrimRight(map.FieldByName("LINEDESC").AsString()));
    sheet.SetStyle(7, col, wrap);
    sheet.SetText(8, col, "=qryAll_" + TrimRight(map.FieldByName("FIELDNAME").AsString()));
    sheet.SetText(9, col, "SUM");
    sheet.SetStyle(9, col, sum);
    // Tracks the span of mapped columns, with -1 meaning none yet: columns 4, 2 and 7 give 2 to 7.
    first_col = first_col < 0 ? col : std::min(first_col, col);
    last_col = std::max(last_col, col);
  }
  map.Close();
  const int pivot = book.SheetIndex("Pivot");
  if (first_col >= 0 && pivot >= 0) {
    workbook::Range area{{8, first_col}, {9, last_col}};
    // An existing SourceRange on the Pivot sheet is only widened, never narrowed: old columns 2 to
    // 5 and mapped columns 4 to 9 give 2 to 9. Its rows are replaced by 8 and 9, counted from
    // zero.
    if (const workbook::DefinedName* old = book.FindName("SourceRange"); old && old->sheet == pivot) {
      area.first.col = std::min(area.first.col, old->area.first.col);
      area.last.col = std::max(area.last.col, old->area.last.col);
    }
    book.RedefineName("SourceRange", pivot, area);
  }
  const auto temp = Para("TEMP");
  SummaryTemplatePath = temp ? std::filesystem::path(sys::MapStoredPath(*temp + "\\KY_EXCEL.XLS", Drives))
                             : ProgramFolder / "RPT" / "KY_EXCEL.XLS";
  book.Save(SummaryTemplatePath, workbook::SaveFormat::kXls);
  // The listing fills this copy: users running at once never read each other's saved file.
  summary_template_ = std::move(book);
}

}  // namespace glexport
