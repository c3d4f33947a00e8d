// Tests of the .xls reader: workbooks written by xlwt and by our writer, and damaged or protected files.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "oracle.h"
#include "peak_memory.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace workbook {
namespace {

// Workbooks are read through Workbook::Open or FromXlsBytes, and their cells, styles and layout
// are compared with what was put in. The input comes from Python libraries, from this project's
// own writer, or from bytes assembled here. The structural tests patch a good file with Set32 and
// DirectoryEntry, so they rely on the writer's layout: the directory lists the root first and the
// Workbook stream second. Bad input must end in an Error, and where the tests check the message,
// it has to name the file.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a caller can open it straight away. Binary mode keeps the bytes from being translated.
void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(XlsRead, WorkbookMadeByXlwt) {
  testsupport::TempDir dir;
  const auto path = dir / "xlwt.xls";
  const std::string out = wbtest::Python(
      "import sys, datetime, xlwt\n"
      "b = xlwt.Workbook()\n"
      "s = b.add_sheet('Time Sheet')\n"
      "s.write(0, 0, 'EMP_NO')\n"
      "s.write(1, 0, 'E001')\n"
      "s.write(1, 1, 7.5)\n"
      "s.write(1, 2, 12)\n"
      "s.write(1, 3, datetime.date(2012, 3, 5), xlwt.easyxf(num_format_str='dd/mm/yyyy'))\n"
      "s.write(1, 4, True)\n"
      "s.write(1, 5, 1234567.891)\n"
      "s.write(2, 0, 'Caf\\u00e9 \\u4e2d')\n"
      "s.write(3, 1, None, xlwt.easyxf('pattern: pattern solid, fore_colour yellow'))\n"
      "s.write(3, 2, None, xlwt.easyxf('pattern: pattern solid, fore_colour yellow'))\n"
      "s.write(4, 0, 'bold', xlwt.easyxf('font: bold on, color red; align: horiz center'))\n"
      "s.write(5, 0, xlwt.Formula('B2*2'))\n"
      "s.write(5, 1, xlwt.Formula('TODAY()'))\n"
      "s.write_merge(6, 6, 0, 2, 'merged')\n"
      "s.col(0).width = 256 * 20\n"
      "b.add_sheet('Second').write(0, 0, 'two')\n"
      "b.save(sys.argv[1])\n"
      "print('ok')\n",
      {path.string()});
  // The script prints only after saving, so this stops the test before it tries to open a file
  // that was never finished.
  ASSERT_EQ(out, "ok\n");
  Workbook book = Workbook::Open(path);
  ASSERT_EQ(book.SheetCount(), 2);
  EXPECT_EQ(book.active_sheet(), 0);
  const Sheet& s = book.sheet(0);
  EXPECT_EQ(s.name(), "Time Sheet");
  EXPECT_EQ(s.Get("A1"), Value::Text("EMP_NO"));
  EXPECT_EQ(s.Get("B2"), Value::Number(7.5));
  EXPECT_EQ(s.Get("C2"), Value::Number(12));
  // The file stores a date as a plain number; the cell's dd/mm/yyyy format is what makes it one,
  // and Text follows that format.
  EXPECT_TRUE(s.IsDate(1, 3));
  EXPECT_EQ(s.Text("D2"), "05/03/2012");
  EXPECT_EQ(s.Get("E2"), Value::Boolean(true));
  EXPECT_EQ(s.Get("F2"), Value::Number(1234567.891));
  EXPECT_EQ(s.Text("C2"), "12");
  EXPECT_EQ(s.Get("A3").text(), "Caf\xC3\xA9 \xE4\xB8\xAD");
  // A cell with a format but no value reads as empty, yet its style is kept: the fill of this same
  // cell is checked below.
  EXPECT_TRUE(s.Get("B4").IsEmpty());
  // xlwt stores every formula's result as an empty text: ours is computed, another stays that text.
  EXPECT_EQ(s.Get("A6"), Value::Number(15));
  EXPECT_EQ(s.Get("B6"), Value::Text(""));
  EXPECT_EQ(s.StyleAt(3, 1).fill_colour, 0x00FFFFu);  // yellow as Windows RGB
  EXPECT_EQ(s.StyleAt(3, 2).fill_colour, 0x00FFFFu);
  EXPECT_TRUE(s.StyleAt(4, 0).bold);
  EXPECT_EQ(s.StyleAt(4, 0).font_colour, 0x0000FFu);  // red
  EXPECT_EQ(s.StyleAt(4, 0).align, HAlign::kCenter);
  ASSERT_EQ(s.merges().size(), 1u);
  EXPECT_EQ(s.merges()[0], ParseRange("A7:C7"));
  // The file counts column widths in 1/256 of a character, so the 256 * 20 set by the script reads
  // back as 20.
  EXPECT_DOUBLE_EQ(*s.ColumnWidth(0), 20);
  EXPECT_EQ(book.sheet(1).Get("A1"), Value::Text("two"));
}

// xlwt keeps one copy of a string in the file's string table, however many cells use it; the reader keeps
// one in memory too, not 20,000 copies of 32 KB (650 MB).
TEST(XlsRead, ASharedStringIsHeldOnce) {
  testsupport::TempDir dir;
  const auto path = dir / "shared.xls";
  // 2,500 rows by 8 columns give 20,000 cells ending at H2500. The helper called below looks for
  // that cell and for 32,767 characters, and its memory limits are worked out from these sizes, so
  // change them together.
  ASSERT_EQ(wbtest::Python("import sys, xlwt\n"
                           "b = xlwt.Workbook()\n"
                           "s = b.add_sheet('S')\n"
                           "text = 'x' * 32767\n"
                           "for r in range(2500):\n"
                           "    for c in range(8): s.write(r, c, text)\n"
                           "b.save(sys.argv[1])\n"
                           "print('ok')\n",
                           {path.string()}),
            "ok\n");
  wbtest::ExpectOneSharedStringReadOnce(path);
}

// Shared strings in one-byte form (ASCII alone or not), in two-byte form, empty, and enough of them that
// some run over into the table's CONTINUE records, read back as they were written.
TEST(XlsRead, SharedStringsOfEachFormReadBack) {
  const std::vector<std::string> kinds = {"ALW12", "", "caf\xC3\xA9", "\xE2\x82\xAC 5", std::string(300, 'r'),
                                          "tab\there", "x\xC3\xBF"};
  Workbook book;
  Sheet& s = book.AddSheet("S");
  std::vector<std::string> written;
  for (int r = 0; r < 3000; ++r) {
    // The row number makes each text different, so nothing is shared and the table gets 3,000
    // entries: row 0 is "ALW120", row 1 just "1". The rows of 300 letters alone come to over
    // 120,000 characters, far more than one record holds.
    written.push_back(kinds[static_cast<size_t>(r) % kinds.size()] + std::to_string(r));
    s.SetText(r, 0, written.back());
  }
  const Workbook back = Workbook::FromXlsBytes(book.SaveToBytes(SaveFormat::kXls));
  for (int r = 0; r < 3000; ++r) ASSERT_EQ(back.sheet(0).Text(r, 0), written[static_cast<size_t>(r)]) << r;
}

TEST(XlsRead, OurWorkbookRoundTrips) {
  Workbook book;
  Sheet& a = book.AddSheet("A");
  a.SetText(0, 0, "x");
  Sheet& s = book.AddSheet("Journal");
  s.SetText(0, 0, "");
  s.SetText(0, 1, std::string(9000, 'q'));  // crosses a CONTINUE record
  s.SetNumber(1, 0, 1234.5);
  s.SetNumberFormat(ParseRange("A2"), "#,##0.00");
  s.SetDate(1, 1, sys::Date::FromYmd(2012, 12, 31));
  // The formulas cover each kind of result: a number (1234.5 * 2 = 2469), a text, a boolean, an
  // error and an empty text. The last must come back as an empty text, not as an empty cell.
  s.SetFormula("C2", "=A2*2");
  s.SetFormula("D2", "=\"n=\"&A2");
  s.SetFormula("E2", "=A2>1");
  s.SetFormula("F2", "=1/0");
  s.SetFormula("G2", "=\"\"");
  s.SetColours(ParseRange("A1:B1"), 0x00FFFF, 0xFF0000);
  s.Merge(ParseRange("A5:C6"));
  s.SetColumnWidth(2, 14.5);
  s.SetRowHeight(3, 25);
  book.DefineName("Totals", 1, ParseRange("A2:C2"));
  // The second sheet is chosen because a reader that ignored the setting and left the first one
  // active would otherwise pass.
  book.SetActiveSheet(1);
  Workbook back = Workbook::FromXlsBytes(book.SaveToBytes(SaveFormat::kXls));
  ASSERT_EQ(back.SheetCount(), 2);
  EXPECT_EQ(back.active_sheet(), 1);
  const Sheet& r = back.sheet(1);
  EXPECT_EQ(r.Get("A1"), Value::Text(""));
  EXPECT_EQ(r.Get("B1").text().size(), 9000u);
  EXPECT_EQ(r.Get("A2"), Value::Number(1234.5));
  EXPECT_EQ(r.StyleAt(1, 0).number_format, "#,##0.00");
  // A number format with digits and separators must not be taken for a date; B2, which is one, is
  // the counterpart.
  EXPECT_FALSE(r.IsDate(1, 0));
  EXPECT_TRUE(r.IsDate(1, 1));
  EXPECT_EQ(r.Text("B2"), "31/12/2012");
  EXPECT_EQ(r.Get("C2"), Value::Number(2469));
  EXPECT_EQ(r.Get("D2"), Value::Text("n=1234.5"));
  EXPECT_EQ(r.Get("E2"), Value::Boolean(true));
  EXPECT_EQ(r.Get("F2"), Value::Err(CellError::kDiv0));
  EXPECT_EQ(r.Get("G2"), Value::Text(""));
  EXPECT_EQ(r.StyleAt(0, 1).fill_colour, 0x00FFFFu);
  EXPECT_EQ(r.StyleAt(0, 1).font_colour, 0xFF0000u);
  EXPECT_EQ(r.merges(), std::vector<Range>{ParseRange("A5:C6")});
  EXPECT_DOUBLE_EQ(*r.ColumnWidth(2), 14.5);
  EXPECT_DOUBLE_EQ(r.row_heights().at(3), 25);
  ASSERT_EQ(back.names().size(), 1u);
  EXPECT_EQ(back.names()[0].name, "Totals");
  EXPECT_EQ(back.names()[0].area, ParseRange("A2:C2"));
}

TEST(XlsRead, LoadedTemplateResavesWithValuesFormatsWidthsAndMerges) {
  testsupport::TempDir dir;
  const auto tpl = dir / "template.xls";
  wbtest::Python(
      "import sys, xlwt\n"
      "b = xlwt.Workbook()\n"
      "s = b.add_sheet('Journal')\n"
      "s.write_merge(0, 0, 0, 3, 'Journal Upload', xlwt.easyxf('font: bold on'))\n"
      "s.write(1, 0, 1.5, xlwt.easyxf(num_format_str='#,##0.00'))\n"
      "s.col(1).width = 256 * 30\n"
      "b.add_sheet('Lines')\n"
      "b.save(sys.argv[1])\n",
      {tpl.string()});
  Workbook book = Workbook::Open(tpl);
  // Only the second sheet is changed, so everything expected of the first has to survive loading
  // and saving by itself.
  book.sheet(1).SetText(1, 0, "added");
  const auto out = dir / "out.xls";
  book.Save(out, 2);
  // In the dump, merge ranges count from 0 and exclude their end, so 0:1 0:4 is A1:D1. The width
  // is in 1/256 of a character: 30 * 256 = 7680.
  EXPECT_EQ(wbtest::XlrdDump(out),
            "sheet Journal rows=2 cols=4\n"
            "A1 text Journal Upload fmt=General bold\n"
            "B1 blank  fmt=General bold\n"  // the merged area's formatted blanks stay
            "C1 blank  fmt=General bold\n"
            "D1 blank  fmt=General bold\n"
            "A2 number 1.5 fmt=#,##0.00\n"
            "merge 0:1 0:4\n"
            "width B 7680\n"
            "sheet Lines rows=2 cols=1\n"
            "A2 text added fmt=General\n");
}

// Overwrites four bytes with v in little-endian order. The position must leave four bytes before
// the end; then the length stays the same and offsets worked out earlier remain valid.
void Set32(std::string& bytes, size_t at, uint32_t v) {
  std::string le;
  detail::Put32(le, v);
  bytes.replace(at, 4, le);
}

// Builds one 128-byte directory entry of a compound document. The name field is 64 bytes of
// UTF-16LE, so a name can have at most 31 characters, and its length is in bytes with the
// terminator: "Workbook" gives 8 * 2 + 2 = 18. The fields must keep this order, since callers
// patch them by offset: right sibling at 72, start sector at 116, size at 120.
std::string DirectoryEntry(std::string_view name, uint8_t type, uint32_t child, uint32_t start,
                           uint32_t size) {
  std::string e;
  for (char ch : name) e += {ch, '\0'};
  e.resize(64, '\0');
  detail::Put16(e, static_cast<uint32_t>(name.size() * 2 + 2));
  e += static_cast<char>(type);
  e += '\1';
  // 0xFFFFFFFF means no entry, here for the left and right siblings. A caller that wants the entry
  // found must link to it from another one.
  detail::Put32(e, 0xFFFFFFFF);
  detail::Put32(e, 0xFFFFFFFF);
  detail::Put32(e, child);
  e.append(36, '\0');
  detail::Put32(e, start);
  detail::Put32(e, size);
  detail::Put32(e, 0);
  return e;
}

// Our one-stream compound document with an embedded object added: a storage beside the root's "Workbook"
// stream, holding a "Workbook" stream of its own that the directory lists after the root's.
std::string WithEmbeddedWorkbook(std::string file, std::string embedded) {
  // Sector n starts at byte (n + 1) * 512, because the header fills the first 512 bytes. The
  // header gives the first directory sector at offset 48 and the first FAT sector at 76.
  const uint32_t dir_at = (detail::Get32(file, 48) + 1) * 512;
  const uint32_t fat_at = (detail::Get32(file, 76) + 1) * 512;
  // The number of the next free sector, taken before anything is appended: a file of 5,120 bytes
  // has a header and sectors 0 to 8, so the new stream starts at 9.
  const auto first = static_cast<uint32_t>(file.size() / 512 - 1);
  // Rounds up to whole sectors, so 5,000 bytes become 5,120. The minimum is 4,096 because a
  // shorter stream would belong in the mini stream, which this fixture does not build.
  embedded.resize(std::max<size_t>(4096, (embedded.size() + 511) / 512 * 512), '\0');
  const auto count = static_cast<uint32_t>(embedded.size() / 512);
  EXPECT_LE(first + count, 128u) << "the fixture has one FAT sector";
  file += embedded;
  // Chains the new sectors in the FAT: each entry holds the number of the next sector and the last
  // holds the end mark. With first 9 and count 8, entries 9 to 15 hold 10 to 16 and entry 16 ends
  // the chain.
  for (uint32_t i = 0; i < count; ++i)
    Set32(file, fat_at + (first + i) * 4, i + 1 < count ? first + i + 1 : 0xFFFFFFFE);
  Set32(file, dir_at + 128 + 72, 2);  // the root's stream gets the storage as its right sibling
  // Entries 2 and 3 fill the rest of the 512-byte directory sector. The storage names entry 3 as
  // its child, which is what puts the second "Workbook" inside it and not beside the root's.
  file.replace(dir_at + 256, 128, DirectoryEntry("MBD00F1A2B3", 1, 3, 0, 0));
  file.replace(dir_at + 384, 128,
               DirectoryEntry("Workbook", 2, 0xFFFFFFFF, first, static_cast<uint32_t>(embedded.size())));
  return file;
}

// A Workbook stream whose sectors do not follow one another (a file edited in place) is gathered along
// its chain; one in a single run is read where it lies. Both read the same.
TEST(XlsRead, StreamInScatteredSectorsIsReadAlongItsChain) {
  Workbook book;
  Sheet& s = book.AddSheet("Ledger");
  for (int r = 0; r < 300; ++r) {
    s.SetText(r, 0, "line " + std::to_string(r));
    s.SetNumber(r, 1, r * 1.25);
  }
  const std::string file = book.SaveToBytes(SaveFormat::kXls);
  const uint32_t dir_at = (detail::Get32(file, 48) + 1) * 512;
  const uint32_t fat_at = (detail::Get32(file, 76) + 1) * 512;
  const uint32_t count = detail::Get32(file, dir_at + 128 + 120) / 512;
  // More than 8 sectors means more than 4,096 bytes, so the stream is chained in the main FAT,
  // which the code below rewrites.
  ASSERT_GT(count, 8u);
  // The copying below takes sector i of the stream to be sector i of the file, which holds only if
  // the stream starts at sector 0.
  ASSERT_EQ(detail::Get32(file, dir_at + 128 + 116), 0u);
  std::string scattered = file;  // the stream's sectors in reverse order
  for (uint32_t i = 0; i < count; ++i) {
    // With 10 sectors, the first piece moves to sector 9, whose FAT entry then points to 8, and so
    // on down to sector 0, which ends the chain. The pieces are copied from the untouched file, so
    // no source is overwritten before it is read.
    const uint32_t at = count - 1 - i;
    scattered.replace((at + 1) * 512, 512, file, (i + 1) * 512, 512);
    Set32(scattered, fat_at + at * 4, i + 1 < count ? at - 1 : 0xFFFFFFFE);
  }
  // The directory must name the new first sector, or reading would start at the stream's last
  // piece.
  Set32(scattered, dir_at + 128 + 116, count - 1);
  for (const std::string_view bytes : {std::string_view(file), std::string_view(scattered)}) {
    const Workbook back = Workbook::FromXlsBytes(bytes);
    ASSERT_EQ(back.sheet(0).RowCount(), 300);
    for (int r : {0, 150, 299}) {
      EXPECT_EQ(back.sheet(0).Get(r, 0), Value::Text("line " + std::to_string(r)));
      EXPECT_EQ(back.sheet(0).Get(r, 1), Value::Number(r * 1.25));
    }
  }
  // The directory still gives the full size, so the chain is now too short for it; the reader has
  // to refuse this instead of returning part of the workbook.
  Set32(scattered, fat_at + (count - 1) * 4, 0xFFFFFFFE);  // the chain now ends after its first sector
  EXPECT_THROW(Workbook::FromXlsBytes(scattered), Error);
}

TEST(XlsRead, WorkbookStreamComesFromTheRootStorageNotFromAnEmbeddedObject) {
  Workbook root;
  root.AddSheet("Ledger").SetText(0, 0, "root");
  root.AddSheet("Second").SetNumber(2, 1, 7);
  Workbook inner;
  inner.AddSheet("Embedded").SetText(0, 0, "embedded");
  const std::string inner_file = inner.SaveToBytes(SaveFormat::kXls);
  std::string storage;
  // Takes the bare stream out of its compound file, since the fixture wraps it in a storage of its
  // own. The explicit std::string makes a copy that does not depend on the file or the storage
  // buffer.
  const std::string inner_stream(detail::ReadCompoundStream(inner_file, "Workbook", storage));
  testsupport::TempDir dir;
  const auto path = dir / "with-object.xls";
  WriteAll(path, WithEmbeddedWorkbook(root.SaveToBytes(SaveFormat::kXls), inner_stream));
  Workbook back = Workbook::Open(path);
  // The embedded workbook has one sheet and the root two, so the count already tells which stream
  // was read.
  ASSERT_EQ(back.SheetCount(), 2);
  EXPECT_EQ(back.sheet(0).name(), "Ledger");
  EXPECT_EQ(back.sheet(0).Get("A1"), Value::Text("root"));
  EXPECT_EQ(back.sheet(1).Get("B3"), Value::Number(7));
  EXPECT_EQ(wbtest::XlrdDump(path),
            "sheet Ledger rows=1 cols=1\n"
            "A1 text root fmt=General\n"
            "sheet Second rows=3 cols=2\n"
            "B3 number 7.0 fmt=General\n");
}

TEST(XlsRead, PasswordProtectedWorkbookIsRefusedByName) {
  // A minimal stream made by hand. A record is a type, a body length and the body, all in two-byte
  // values, so the eight values of the first give its length of 16. Record 0x002F is the one that
  // marks a workbook as encrypted; it comes right after the opening record.
  std::string stream;
  detail::Put16(stream, 0x0809);
  detail::Put16(stream, 16);
  for (uint32_t v : {0x0600u, 0x0005u, 0u, 0u, 0u, 0u, 0u, 0u}) detail::Put16(stream, v);
  detail::Put16(stream, 0x002F);
  detail::Put16(stream, 2);
  detail::Put16(stream, 1);
  detail::Put16(stream, 0x000A);
  detail::Put16(stream, 0);
  testsupport::TempDir dir;
  const auto path = dir / "locked.xls";
  WriteAll(path, detail::WriteCompoundFile("Workbook", {stream}));
  try {
    Workbook::Open(path);
    // Reached only if Open returns without throwing.
    FAIL();
  } catch (const Error& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("password"), std::string::npos) << msg;
    EXPECT_NE(msg.find(path.string()), std::string::npos) << msg;
  }
}

TEST(XlsRead, DamagedFilesGiveAClearErrorNamingTheFile) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  for (int r = 0; r < 200; ++r) s.SetText(r, 0, "row " + std::to_string(r));
  const std::string good = book.SaveToBytes(SaveFormat::kXls);
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  // Inverts 88 bytes from the start of the first sector after the header, so the compound file's
  // header is intact and the damage lies behind it.
  for (size_t i = 512; i < 600; ++i) flipped[i] = static_cast<char>(~flipped[i]);
  const Case cases[] = {
      {"empty.xls", ""},
      {"text.xls", "GL code,Amount\r\n"},
      {"truncated.xls", good.substr(0, good.size() / 3)},
      {"header-only.xls", good.substr(0, 512)},
      {"flipped.xls", flipped},
  };
  for (const Case& c : cases) {
    const auto path = dir / c.name;
    WriteAll(path, c.bytes);
    try {
      Workbook::Open(path);
      // Records the failure without leaving the test, so the remaining cases still run. An
      // exception of another type than Error is not caught here and fails the test as well.
      ADD_FAILURE() << c.name;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
}

TEST(XlsRead, XlsxBytesUnderAnXlsNameAreRefused) {
  testsupport::TempDir dir;
  const auto xlsx = dir / "book.xlsx";
  wbtest::Python("import sys, openpyxl\nb = openpyxl.Workbook()\nb.save(sys.argv[1])\n", {xlsx.string()});
  const auto renamed = dir / "book.xls";
  // The bytes are copied unchanged under the other name, so the refusal has to come from the
  // content: an .xlsx is a ZIP archive, not a compound document.
  WriteAll(renamed, ReadAll(xlsx));
  EXPECT_THROW(Workbook::Open(renamed), Error);
}

}  // namespace
}  // namespace workbook
