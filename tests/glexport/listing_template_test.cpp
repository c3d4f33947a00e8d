// Listing templates: templates made by openpyxl (.xlsx) and by our writer (.xls) filled with records and
// parameters, the result saved as .xls and read back by xlrd.
#include "platform/workbook/listing_template.h"

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/workbook/oracle.h"
#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace {

using workbook::ListingData;
using workbook::ListingValue;
using workbook::Value;
using workbook::Workbook;

// Pivot rows (1-based): 1 a title with parameters, 9 the row template, 10 the totals row, 12 a footer
// formula on the totals. Columns: A the employee, B the amount (text field, "SUM" below), C the date, D a
// formula of the row (=B9*2, a SUM formula below). A sheet "Cover" before Pivot holds a parameter.
constexpr const char* kOpenpyxlTemplate = R"py(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
book = openpyxl.Workbook()
cover = book.active
cover.title = "Cover"
cover["A1"] = "{{TITLE}} for {{company}}"
pivot = book.create_sheet("Pivot")
pivot["A1"] = "Listing {{title}} / {{Unknown}} / {{not a name}}"
pivot["A9"] = "=qryAll_EMPCODE"
pivot["B9"] = "=qryAll_amount"
pivot["B9"].data_type = "s"
pivot["B9"].number_format = "#,##0.00"
pivot["C9"] = "=QRYALL_DocDate"
pivot["C9"].number_format = "yyyy-mm-dd"
pivot["D9"] = "=B9*2"
pivot["B10"] = "SUM"
pivot["D10"] = "=SUM(D9)"
pivot["A12"] = "=B10+1"
pivot.row_dimensions[9].height = 20
local = sys.argv[2] == "local"
name = DefinedName("SourceRange", attr_text="Pivot!$A$9:$D$10", localSheetId=1 if local else None)
book.defined_names.append(name)
book.active = 0
book.save(sys.argv[1])
print("ok")
)py";

// The same layout from our own writer: fields as texts, no date format on the date field.
void WriteXlsTemplate(const std::filesystem::path& path) {
  Workbook book;
  book.AddSheet("Cover").SetText(0, 0, "{{TITLE}} for {{company}}");
  workbook::Sheet& p = book.AddSheet("Pivot");
  p.SetText(0, 0, "Listing {{title}} / {{Unknown}} / {{not a name}}");
  p.SetText(8, 0, "=qryAll_EMPCODE");
  p.SetText(8, 1, "'=qryAll_amount");
  p.SetNumberFormat(workbook::ParseRange("B9"), "#,##0.00");
  p.SetText(8, 2, "=QRYALL_DocDate");
  p.SetFormula(8, 3, "=B9*2");
  p.SetText(9, 1, "SUM");
  p.SetFormula(9, 3, "=SUM(D9)");
  p.SetFormula(11, 0, "=B10+1");
  p.SetRowHeight(8, 20);
  book.DefineName("SourceRange", 1, workbook::ParseRange("A9:D10"));
  book.SetActiveSheet(0);
  book.Save(path, workbook::SaveFormat::kXls);
}

ListingData Records(int n) {
  ListingData data;
  data.columns = {"EMPCODE", "AMOUNT", "DOCDATE", "OTHER"};
  for (int i = 0; i < n; ++i) {
    data.records.push_back({{Value::Text("E" + std::to_string(i + 1))},
                            {Value::Number(100.25 * (i + 1))},
                            {Value::Number(sys::Date::FromYmd(2012, 4, 10 + i).Serial()), true},
                            {Value::Boolean(true)}});
  }
  return data;
}

const std::map<std::string, std::string> kParams = {{"title", "GL Listing for  April2012"},
                                                    {"COMPANY", "ACME"}};

// xlrd's view of the filled Pivot sheet: cells with type and format, row heights, and the active sheet.
constexpr const char* kXlrdPivot = R"py(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print("cover", book.sheet_by_name("Cover").cell_value(0, 0))
s = book.sheet_by_name("Pivot")
print("active", [x.name for x in book.sheets() if x.sheet_visible and x.sheet_selected])
for r in range(s.nrows):
    cells = []
    for c in range(s.ncols):
        cell = s.cell(r, c)
        if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
            continue
        fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        kind = {1: "text", 2: "number", 3: "date", 4: "bool"}.get(cell.ctype, str(cell.ctype))
        cells.append("%s%d %s %r %s" % ("ABCD"[c], r + 1, kind, cell.value, fmt))
    info = s.rowinfo_map.get(r)
    height = " h=%d" % info.height if info is not None and not info.height_mismatch == 0 else ""
    if cells:
        print(" | ".join(cells) + height)
)py";

struct Filled {
  std::string xlrd;
  std::string footer_formula;  // A of the footer row, as our reader reads it back
};

Filled FillAndRead(const std::filesystem::path& template_path, int records, const testsupport::TempDir& dir) {
  Workbook book = Workbook::Open(template_path);
  workbook::FillListingTemplate(book, Records(records), kParams);
  const auto out = dir / "JOURNAL.xls";
  book.Save(out, workbook::SaveFormat::kXls);
  const Workbook back = Workbook::Open(out);
  const workbook::Sheet& pivot = *back.FindSheet("Pivot");
  Filled f{wbtest::Python(kXlrdPivot, {out.string()}), ""};
  for (int r = 0; r < pivot.RowCount(); ++r)
    if (!pivot.FormulaText(r, 0).empty()) f.footer_formula = pivot.FormulaText(r, 0);
  return f;
}

class ListingTemplate : public testing::TestWithParam<std::string> {
 protected:
  std::filesystem::path Template() {
    const auto path = dir / (GetParam() == "xls" ? "t.xls" : "t.xlsx");
    if (GetParam() == "xls") {
      WriteXlsTemplate(path);
    } else {
      EXPECT_EQ(
          wbtest::Python(kOpenpyxlTemplate, {path.string(), GetParam() == "xlsx-local" ? "local" : "book"}),
          "ok\n");
    }
    return path;
  }
  // The date field's format: the template cell's where it has one (openpyxl's), else dd/mm/yyyy.
  std::string DateFormat() const { return GetParam() == "xls" ? "dd/mm/yyyy" : "yyyy-mm-dd"; }
  testsupport::TempDir dir;
};

TEST_P(ListingTemplate, ThreeRecordsFillRowsTotalsFooterAndParameters) {
  const Filled f = FillAndRead(Template(), 3, dir);
  EXPECT_EQ(f.xlrd,
            "cover GL Listing for  April2012 for ACME\n"
            "active ['Pivot']\n"
            "A1 text 'Listing GL Listing for  April2012 /  / {{not a name}}' General\n"
            "A9 text 'E1' General | B9 number 100.25 #,##0.00 | C9 date 41009.0 " +
                DateFormat() +
                " | D9 number 200.5 General h=400\n"
                "A10 text 'E2' General | B10 number 200.5 #,##0.00 | C10 date 41010.0 " +
                DateFormat() +
                " | D10 number 401.0 General h=400\n"
                "A11 text 'E3' General | B11 number 300.75 #,##0.00 | C11 date 41011.0 " +
                DateFormat() +
                " | D11 number 601.5 General h=400\n"
                "B12 number 601.5 General | D12 number 1203.0 General\n"
                "A14 number 602.5 General\n");
  EXPECT_EQ(f.footer_formula, "=B12+1");
  // LibreOffice, computing every formula again, finds the results we stored (the check reads date cells as
  // LibreOffice shows them, so the date column C is left out).
  if (GetParam() == "xlsx" && wbtest::HaveLibreOffice()) {
    std::istringstream lines(wbtest::LibreOfficeDisagreements(dir / "JOURNAL.xls"));
    std::string line, others;
    while (std::getline(lines, line))
      if (line.rfind("Pivot!C", 0) != 0) others += line + "\n";
    EXPECT_EQ(others, "compared 17\n");
  }
}

TEST_P(ListingTemplate, NoRecordsRemoveTheRowTemplateAndSumToZero) {
  const Filled f = FillAndRead(Template(), 0, dir);
  EXPECT_EQ(f.xlrd,
            "cover GL Listing for  April2012 for ACME\n"
            "active ['Pivot']\n"
            "A1 text 'Listing GL Listing for  April2012 /  / {{not a name}}' General\n"
            "B9 number 0.0 General | D9 number 0.0 General\n"
            "A11 number 1.0 General\n");
  EXPECT_EQ(f.footer_formula, "=B9+1");
}

INSTANTIATE_TEST_SUITE_P(Templates, ListingTemplate, testing::Values("xlsx", "xlsx-local", "xls"));

TEST(ListingTemplateErrors, TemplatesOutsideTheConventionSayWhy) {
  struct Case {
    const char* what;
    std::function<void(Workbook&)> make;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no Pivot", [](Workbook& b) { b.AddSheet("Sheet1"); }, "the template has no sheet \"Pivot\""},
      {"no SourceRange", [](Workbook& b) { b.AddSheet("Pivot"); },
       "the template has no range \"SourceRange\" on its sheet \"Pivot\""},
      {"range on another sheet",
       [](Workbook& b) {
         b.AddSheet("Pivot");
         b.AddSheet("Other");
         b.DefineName("SourceRange", 1, workbook::ParseRange("A1:B1"));
       },
       "the template has no range \"SourceRange\" on its sheet \"Pivot\""},
      {"three rows",
       [](Workbook& b) {
         b.AddSheet("pivot");  // any case
         b.DefineName("sourcerange", 0, workbook::ParseRange("A1:B3"));
       },
       "the range \"SourceRange\" is more than two rows high"},
      {"unknown field",
       [](Workbook& b) {
         b.AddSheet("Pivot").SetText(0, 1, "=qryAll_NOSUCH");
         b.DefineName("SourceRange", 0, workbook::ParseRange("A1:B1"));
       },
       "cell B1 of \"SourceRange\" names the field qryAll_NOSUCH, which the listing does not have"},
  };
  for (const Case& c : cases) {
    Workbook book;
    c.make(book);
    try {
      workbook::FillListingTemplate(book, Records(1), {});
      ADD_FAILURE() << c.what << ": no error";
    } catch (const workbook::Error& e) {
      EXPECT_EQ(e.what(), c.error) << c.what;
    }
  }
}

}  // namespace
