// Tests of the .xls writer: every file is read back by xlrd, the third-party oracle.
#include <bit>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "oracle.h"
#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace workbook {
namespace {

std::string WriteAndDump(Workbook& book) {
  testsupport::TempDir dir;
  const auto path = dir / "out.xls";
  book.Save(path, SaveFormat::kXls);
  return wbtest::XlrdDump(path);
}

TEST(XlsWrite, ValuesTypesAndFormatsReadBackByXlrd) {
  Workbook book;
  Sheet& s = book.AddSheet("Journal");
  s.SetText(0, 0, "GL code");
  s.SetText(0, 1, "");
  s.SetNumber(1, 0, 1234.5);
  s.SetNumberFormat(ParseRange("A2"), "#,##0.00");
  s.SetNumber(1, 1, 0.1);
  s.SetNumberFormat(ParseRange("B2"), "###0.00");
  s.SetNumber(1, 2, -7);
  s.SetNumberFormat(ParseRange("C2"), "0.00");
  s.SetBoolean(2, 0, true);
  s.Set(2, 1, Value::Err(CellError::kNA));
  s.SetDate(2, 2, sys::Date::FromYmd(2012, 4, 30));
  s.SetText(3, 0, "Caf\xC3\xA9 \xE4\xB8\xAD");  // needs the two-byte string form
  EXPECT_EQ(WriteAndDump(book),
            "sheet Journal rows=4 cols=3\n"
            "A1 text GL code fmt=General\n"
            "B1 text  fmt=General\n"
            "A2 number 1234.5 fmt=#,##0.00\n"
            "B2 number 0.1 fmt=###0.00\n"
            "C2 number -7.0 fmt=0.00\n"
            "A3 bool True fmt=General\n"
            "B3 error #N/A fmt=General\n"
            "C3 date 41029.0 fmt=dd/mm/yyyy\n"
            "A4 text Caf\xC3\xA9 \xE4\xB8\xAD fmt=General\n");
}

// The cell records of the first sheet of a workbook we wrote ("RK A1", "MULRK B2:C2", "NUMBER D2" ...): our
// compound document holds the Workbook stream in one run of sectors from the second.
std::string CellRecords(const std::string& file) {
  const auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8);
  };
  std::string out;
  int eofs = 0;
  for (size_t pos = 512; pos + 4 <= file.size() && eofs < 2;) {
    const unsigned type = u16(pos), len = u16(pos + 2);
    const size_t body = pos + 4;
    pos = body + len;
    if (type == 0x000A) ++eofs;
    const std::map<unsigned, std::string> names = {
        {0x027E, "RK"}, {0x0203, "NUMBER"}, {0x00BD, "MULRK"}, {0x0006, "FORMULA"}};
    const auto name = names.find(type);
    if (name == names.end()) continue;
    const int row = static_cast<int>(u16(body)), col = static_cast<int>(u16(body + 2));
    out += name->second + " " + CellName(row, col);
    if (type == 0x00BD) out += ":" + CellName(row, static_cast<int>(u16(body + len - 2)));
    out += "\n";
  }
  return out;
}

TEST(XlsWrite, NumbersAreRkRecordsOnlyWhereTheyReadBackExactly) {
  struct Case {
    double value;
    const char* record;
    const char* xlrd;  // repr() of what xlrd reads
  };
  const Case cases[] = {
      {0, "RK", "0.0"},
      {-7, "RK", "-7.0"},
      {536870911, "RK", "536870911.0"},      // largest 30-bit integer
      {-536870912, "RK", "-536870912.0"},    // smallest
      {536870913, "NUMBER", "536870913.0"},  // past 30 bits, low bits of the double set
      {1073741824, "RK", "1073741824.0"},    // 2^30: the top bits of the double are enough
      {1234.56, "RK", "1234.56"},            // cents: 123456 / 100
      {-0.01, "RK", "-0.01"},
      {0.1, "RK", "0.1"},
      {5368709.11, "RK", "5368709.11"},        // 536870911 cents
      {12345678.91, "NUMBER", "12345678.91"},  // too many cents for 30 bits
      {0.5, "RK", "0.5"},
      {-0.0, "RK", "-0.0"},  // the top bits keep the sign; the integer form would not
      {1.0 / 3, "NUMBER", "0.3333333333333333"},
      {1e300, "NUMBER", "1e+300"},
      {1e-300, "NUMBER", "1e-300"},
      {41029, "RK", "41029.0"},
  };
  Workbook book;
  Sheet& s = book.AddSheet("V");
  std::string want_records, want_xlrd = "sheet V rows=" + std::to_string(std::size(cases) + 1) + " cols=7\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int row = static_cast<int>(i);
    s.SetNumber(row, 0, cases[i].value);
    want_records += std::string(cases[i].record) + " " + CellName(row, 0) + "\n";
    want_xlrd += CellName(row, 0) + " number " + cases[i].xlrd + " fmt=General\n";
  }
  // One row: runs of RK neighbours share a MULRK, keeping each cell's format; a NUMBER or a formula
  // (whose cached result stays in its FORMULA record) ends a run.
  const int row = static_cast<int>(std::size(cases));
  s.SetNumber(row, 0, 1);
  s.SetNumber(row, 1, 2.5);
  s.SetNumberFormat(ParseRange("B18"), "#,##0.00");
  s.SetNumber(row, 2, 0.3);
  s.SetNumber(row, 3, 1.0 / 7);
  s.SetNumber(row, 4, 4);
  s.SetFormula(row, 5, "=E18*2");
  s.SetNumber(row, 6, 9);
  want_records += "MULRK A18:C18\nNUMBER D18\nRK E18\nFORMULA F18\nRK G18\n";
  want_xlrd +=
      "A18 number 1.0 fmt=General\n"
      "B18 number 2.5 fmt=#,##0.00\n"
      "C18 number 0.3 fmt=General\n"
      "D18 number 0.14285714285714285 fmt=General\n"
      "E18 number 4.0 fmt=General\n"
      "F18 number 8.0 fmt=General\n"
      "G18 number 9.0 fmt=General\n";

  testsupport::TempDir dir;
  const auto path = dir / "numbers.xls";
  book.Save(path, SaveFormat::kXls);
  EXPECT_EQ(CellRecords(book.SaveToBytes(SaveFormat::kXls)), want_records);
  EXPECT_EQ(wbtest::XlrdDump(path), want_xlrd);
  // Our reader gets the same bits back, the sign of -0.0 included.
  const Workbook back = Workbook::Open(path);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Value v = back.sheet(0).Get(static_cast<int>(i), 0);
    ASSERT_TRUE(v.IsNumber()) << cases[i].xlrd;
    EXPECT_EQ(std::bit_cast<uint64_t>(v.number()), std::bit_cast<uint64_t>(cases[i].value)) << cases[i].xlrd;
  }
}

TEST(XlsWrite, FontsFillsAlignmentBordersAndPaletteColours) {
  Workbook book;
  Sheet& s = book.AddSheet("TimeCard");
  s.SetText(0, 0, "Sequence Number");
  s.SetText(0, 1, "Timecard Number");
  // yellow fill $00FFFF, blue font $FF0000 (Windows RGB), and a near colour that maps to the palette
  s.SetColours(ParseRange("A1:B1"), 0x00FFFF, 0xFF0000);
  s.SetColours(ParseRange("C1"), 0x10F0F0, std::nullopt);
  s.SetText(0, 2, "near");
  s.SetText(1, 0, "b");
  s.Format(ParseRange("A2"), [](Style& st) {
    st.bold = true;
    st.italic = true;
    st.underline = true;
    st.align = HAlign::kCenter;
  });
  s.SetText(1, 1, "SUM");
  s.Format(ParseRange("B2"), [](Style& st) {
    st.border_top = BorderLine::kDouble;
    st.border_bottom = BorderLine::kDouble;
    st.wrap = true;
  });
  s.SetText(1, 2, "big");
  s.Format(ParseRange("C2"), [](Style& st) {
    st.font_name = "Courier New";
    st.font_size = 14;
  });
  EXPECT_EQ(WriteAndDump(book),
            "sheet TimeCard rows=2 cols=3\n"
            "A1 text Sequence Number fmt=General font=0000FF fill=FFFF00\n"
            "B1 text Timecard Number fmt=General font=0000FF fill=FFFF00\n"
            "C1 text near fmt=General fill=FFFF00\n"
            "A2 text b fmt=General bold italic underline align=2\n"
            "B2 text SUM fmt=General wrap border=6/6\n"
            "C2 text big fmt=General font=Courier New/14\n");
}

TEST(XlsWrite, SheetsMergesWidthsHeightsAndNames) {
  Workbook book;
  book.AddSheet("Cost Centre Allocation").SetText(0, 0, "x");
  Sheet& s = book.AddSheet("Deduction");
  s.SetText(0, 0, "Title");
  s.Merge(ParseRange("A1:D1"));
  s.SetColumnWidth(1, 20);
  s.SetRowHeight(2, 30);
  s.SetNumber(2, 0, 5);
  book.DefineName("SourceRange", 1, ParseRange("A3:C9"));
  book.SetActiveSheet(0);
  EXPECT_EQ(WriteAndDump(book),
            "name SourceRange Deduction!$A$3:$C$9\n"
            "sheet Cost Centre Allocation rows=1 cols=1\n"
            "A1 text x fmt=General\n"
            "sheet Deduction rows=3 cols=4\n"  // xlrd widens the sheet to its merged area
            "A1 text Title fmt=General\n"
            "A3 number 5.0 fmt=General\n"
            "merge 0:1 0:4\n"
            "width B 5120\n"
            "height 3 600\n");
}

TEST(XlsWrite, FormulasCarryTheirCachedResults) {
  Workbook book;
  Sheet& chart = book.AddSheet("Chart of Accounts");
  chart.SetText(6, 4, "6000");
  chart.SetText(6, 5, "Salaries");
  chart.SetText(7, 4, "6100");
  chart.SetText(7, 5, "CPF");
  Sheet& s = book.AddSheet("Journal");
  s.SetText(0, 1, "6100");
  s.SetNumber(0, 13, 40);
  s.SetNumber(0, 19, 100);
  s.SetNumber(1, 13, 50);
  s.SetNumber(1, 19, 30.5);
  s.SetNumber(2, 13, 40);
  s.SetNumber(2, 19, 1.25);
  s.SetFormula("S4", "=SUMIF($N$1:$N$3,\"40\",$T$1:$T$3)");
  s.SetFormula("T4", "=SUMIF($N$1:$N$3,\"50\",$T$1:$T$3)");
  s.SetFormula("A1", "=IF(B1=\"\",\"\",VLOOKUP(B1,'Chart of Accounts'!$E$7:$F$9000,2,FALSE)) ");
  s.SetFormula("A2", "=IF(B2=\"\",\"\",VLOOKUP(B2,'Chart of Accounts'!$E$7:$F$9000,2,FALSE))");
  s.SetFormula("C1", "=SUM(T1:T3)-S4");
  s.SetFormula("C2", "=-C1*2/4&\"!\"");
  s.SetFormula("C3", "=T1>T2");
  s.SetFormula("D1", "=T1/0");
  s.SetFormula("D2", "=VLOOKUP(\"9999\",'Chart of Accounts'!E7:F8,2,FALSE)");
  const std::string dump = WriteAndDump(book);
  for (const char* line :
       {"A1 text CPF fmt=General", "A2 text  fmt=General", "C1 number 30.5 fmt=General",
        "C2 text -15.25! fmt=General", "C3 bool True fmt=General", "D1 error #DIV/0! fmt=General",
        "D2 error #N/A fmt=General", "S4 number 101.25 fmt=General", "T4 number 30.5 fmt=General"}) {
    EXPECT_NE(dump.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << dump;
  }
}

TEST(XlsWrite, UnsupportedFormulasAreRefusedWithTheirText) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  for (const char* bad : {"=NOW()", "=A1+", "=SUM(", "=\"open", "=[Book]Sheet!A1", "=A1:", "=SUM()", "=IF(1)",
                          "=A1^2", "=", "=1 2"}) {
    try {
      s.SetFormula(0, 0, bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
  }
  s.SetFormula(0, 0, "=Missing!A1");
  EXPECT_THROW(book.SaveToBytes(SaveFormat::kXls), Error);
  s.SetFormula(0, 0, "=NoSuchName");
  EXPECT_THROW(book.SaveToBytes(SaveFormat::kXls), Error);
}

TEST(XlsWrite, SheetNamesOfNonLatinLettersReadBackWhole) {
  // 25 Cyrillic letters: within the 31-character limit though their UTF-8 takes 50 bytes.
  const std::string name =
      "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB \xD0\xB7\xD0\xB0\xD1\x82\xD1\x80\xD0\xB0\xD1\x82 "
      "\xD0\xBF\xD0\xBE \xD0\xB7\xD0\xB0\xD1\x80\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB5";
  Workbook book;
  book.AddSheet(name).SetText(0, 0, "x");
  EXPECT_EQ(WriteAndDump(book), "sheet " + name + " rows=1 cols=1\nA1 text x fmt=General\n");
  EXPECT_EQ(Workbook::FromXlsBytes(book.SaveToBytes(SaveFormat::kXls)).sheet(0).name(), name);
}

TEST(XlsWrite, CircularFormulaIsAnError) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetFormula("A1", "=B1+1");
  s.SetFormula("B1", "=A1");
  EXPECT_THROW(book.Recalculate(), Error);
}

TEST(XlsWrite, ManyAndLongStringsSpanContinueRecords) {
  // Long texts in both string forms cross the 8224-byte record limit of the shared string table.
  Workbook book;
  Sheet& s = book.AddSheet("S");
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "\xE4\xB8\xAD";
  s.SetText(0, 0, std::string(20000, 'a'));
  s.SetText(1, 0, wide);
  for (int r = 2; r < 3000; ++r) s.SetText(r, 1, "text number " + std::to_string(r));
  testsupport::TempDir dir;
  book.Save(dir / "s.xls", 2);
  const std::string out = wbtest::Python(
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
      "print(s.cell_value(0,0) == 'a'*20000, s.cell_value(1,0) == '\\u4e2d'*5000)\n"
      "print(all(s.cell_value(r,1) == 'text number %d' % r for r in range(2, 3000)))\n",
      {(dir / "s.xls").string()});
  EXPECT_EQ(out, "True True\nTrue\n");
}

TEST(XlsWrite, RepeatedTextsShareOneEntryOfTheStringTable) {
  // 3,000 text cells of 700 texts, met out of order and past the table's first growth: each text is stored
  // once and every cell finds its own.
  Workbook book;
  Sheet& s = book.AddSheet("S");
  for (int r = 0; r < 3000; ++r) s.SetText(r, 0, "text " + std::to_string(r * 13 % 700));
  const std::string file = book.SaveToBytes(SaveFormat::kXls);
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(file[at + static_cast<size_t>(i)]);
    return v;
  };
  size_t sst = 512;  // the SST record of the globals, found by walking the records
  while (sst + 4 <= file.size() && (u32(sst) & 0xFFFF) != 0x00FC) sst += 4 + (u32(sst) >> 16);
  ASSERT_LT(sst + 12, file.size());
  EXPECT_EQ(u32(sst + 4), 3000u);  // cells
  EXPECT_EQ(u32(sst + 8), 700u);   // unique texts
  testsupport::TempDir dir;
  std::ofstream(dir / "s.xls", std::ios::binary) << file;
  EXPECT_EQ(
      wbtest::Python("import sys, xlrd\n"
                     "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                     "print(all(s.cell_value(r,0) == 'text %d' % (r * 13 % 700) for r in range(3000)))\n",
                     {(dir / "s.xls").string()}),
      "True\n");
}

TEST(XlsWrite, LargeWorkbookNeedsExtraFatSectors) {
  // Over 7 MB of stream needs more FAT sectors than the header lists.
  Workbook book;
  Sheet& s = book.AddSheet("S");
  for (int r = 0; r < 65536; ++r) {
    for (int c = 0; c < 8; ++c) s.SetNumber(r, c, r * 8 + c);
  }
  testsupport::TempDir dir;
  book.Save(dir / "big.xls", 2);
  const std::string out = wbtest::Python(
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
      "print(s.nrows, s.ncols, s.cell_value(65535, 7))\n",
      {(dir / "big.xls").string()});
  EXPECT_EQ(out, "65536 8 524287.0\n");
}

}  // namespace
}  // namespace workbook
