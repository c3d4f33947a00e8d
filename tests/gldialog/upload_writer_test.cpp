// Text upload files: records, golden files, counters, file names and the save dialog.
#include "gldialog/upload_writer.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "frame/export_folder.h"
#include "gldialog/upload_env_test.h"
#include "gldialog/upload_layout.h"
#include "gldialog/viewer.h"
#include "platform/db/query.h"
#include "support/write_faults.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF line ends and the single-byte letters as they lie on disk, which
// byte-for-byte comparison needs. A path that cannot be opened gives an empty string instead of an
// error, so a missing file shows up as a mismatch with the expected text.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path Golden(const char* name) { return testsupport::SourceDir() / "tests/fixtures/upload" / name; }

// A fixed-width layout: header with batch and month end, details, trailer with count and totals.
const char* const kFixedLayout = R"SQL(
INSERT INTO OUTGL_D (CODE, FIELDTYPE, FORMULA_CODE, COL_FROM, COL_TO, "VALUE", "FORMAT") VALUES
  ('ACME', 'H01', 'FIX', 1, 3, 'HDR', ''), ('ACME', 'H02', 'BATCH', 4, 9, '', ''),
  ('ACME', 'H03', 'JDATE', 10, 17, '', 'ddmmyyyy'), ('ACME', 'H10', 'SPC', 18, 19, '', ''),
  ('ACME', 'D01', 'ACT#', 1, 8, '', ''), ('ACME', 'D02', 'SPC', 9, 9, '', ''),
  ('ACME', 'D03', 'CST', 10, 15, '', ''), ('ACME', 'D04', 'DR_CR', 16, 16, '', ''),
  ('ACME', 'D05', 'AMT', 17, 28, '', ''), ('ACME', 'D06', 'DESCR', 29, 48, '', ''),
  ('ACME', 'D07', 'LN', 49, 52, '', ''),
  ('ACME', 'T01', 'FIX', 1, 3, 'TRL', ''), ('ACME', 'T02', 'TOTLN', 4, 8, '', ''),
  ('ACME', 'T03', 'CRD-D', 9, 20, '', ''), ('ACME', 'T04', 'CRD-C', 21, 32, '', ''),
  ('ACME', 'T10', 'FIX', 33, 35, 'END', '');
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('ACME', 'BATCH', '41');
)SQL";

// A tab-separated layout: a heading record of constants, details with an apostrophe field.
const char* const kTabLayout = R"SQL(
INSERT INTO OUTGL_D (CODE, FIELDTYPE, FORMULA_CODE, COL_FROM, COL_TO, "VALUE", "FORMAT", "DELIMITER") VALUES
  ('TABCO', 'H01', 'FIX', 1, 10, 'Account', '', 'TAB'), ('TABCO', 'H02', 'FIX', 1, 10, 'Debit', '', 'TAB'),
  ('TABCO', 'H03', 'FIX', 1, 10, 'Credit', '', 'TAB'), ('TABCO', 'H04', 'FIX', 1, 10, 'Text', '', 'TAB'),
  ('TABCO', 'H10', 'FIX', 1, 4, 'Side', '', ''),
  ('TABCO', 'D01', 'ACT#', 1, 10, '', '', 'TAB'), ('TABCO', 'D02', 'D_AMT', 1, 12, 'X', '', 'TAB'),
  ('TABCO', 'D03', 'C_AMT', 1, 12, 'X', '', 'TAB'), ('TABCO', 'D04', 'DESCR', 1, 30, '', '''', 'TAB'),
  ('TABCO', 'D05', 'DRCR', 1, 1, '', '', '');
)SQL";

// Runs whole uploads: a test calls Make, queues the save dialog's answer, calls WriteUploadFile
// and then looks at the file, the parameters and the viewer. env is null until Make has run, so
// Out, Param and the context cannot be used before it.
class UploadWriterTest : public ::testing::Test {
 protected:
  std::unique_ptr<uploadtest::UploadEnv> env;
  // Belongs to the fixture and not to the environment, so a second Make in the same test leaves
  // the texts gathered so far in place. The checks on the number of texts therefore sit in tests
  // that call Make once.
  TFormViewer viewer;

  // The rows go in under the company code that the layout is looked up by. Scripts built on
  // kFixedLayout for another company insert as ACME first and then rename the OUTGL_D rows with an
  // UPDATE; the GLPARA row of ACME is not renamed, which is why those scripts add a BATCH row of
  // their own when they check the counter.
  void Make(const char* company, const std::string& rows) {
    // make_unique completes the new environment before the assignment destroys the old one. A test
    // that calls Make in a loop must therefore reset env first, or two environments would be alive
    // together.
    env = std::make_unique<uploadtest::UploadEnv>(company, rows);
    // Must come after the rows are in the database, because the three switches are loaded from
    // there. The writer works from the copies in the context, not from this local value.
    const auto switches = gldialog::LoadUploadSwitches(env->db->connection(), company);
    env->context.HasHeaderLayout = switches.Header;
    env->context.HasBodyLayout = switches.Body;
    env->context.HasTrailerLayout = switches.Trailer;
    env->context.Viewer = &viewer;
  }
  fs::path Out(const char* name) { return env->dir / name; }
};

TEST_F(UploadWriterTest, FixedWidthFileMatchesItsGoldenFileByteForByte) {
  Make("ACME", kFixedLayout);
  env->files.QueueAnswer(Out("fixed.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  EXPECT_EQ(ReadBytes(Out("fixed.txt")), ReadBytes(Golden("fixed_width.txt")));
  // The layout's batch field takes the stored 41, raises it to 42 and the new number is saved with
  // the finished file.
  EXPECT_EQ(env->Param("ACME", "BATCH"), "42");
  // One finished file gives one text in the viewer, and the line buffer is empty afterwards, so
  // nothing is left over to appear with a later file.
  ASSERT_EQ(viewer.ScriptedTexts.size(), 1u);
  EXPECT_NE(viewer.ScriptedTexts[0].find("Café wages"), std::string::npos);
  EXPECT_TRUE(viewer.Lines().empty());
}

TEST_F(UploadWriterTest, TabSeparatedFileMatchesItsGoldenFileAndReadsAsTabText) {
  Make("TABCO", kTabLayout);
  env->files.QueueAnswer(Out("tab.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  EXPECT_EQ(ReadBytes(Out("tab.txt")), ReadBytes(Golden("tab_separated.txt")));

  // A second, independent reader checks the file: agreement with the golden file alone would not
  // show that a spreadsheet-like program splits the fields as meant.
  std::string out;
  // newline='' hands the CR LF ends to the csv module untouched, and cp1252 turns the byte E9 back
  // into é. Rows count from 0 with the heading as row 0, so rows[1][3] is the text of the first
  // detail and rows[2][2] the credit amount of the second.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter='\\t'))\n"
      "print('|'.join(str(len(r)) for r in rows)); print(rows[1][3]); print(rows[2][2])\n";
  ASSERT_EQ(
      testsupport::RunProgram({testsupport::kSystemPython, "-c", script, Out("tab.txt").string()}, &out), 0);
  // Three rows of five fields: the heading and two details. The journal has a third line, but its
  // amount is zero and it gives no record. The apostrophe before the text comes from the FORMAT of
  // field D04.
  EXPECT_EQ(out, "5|5|5\n'Café wages\n12.50\n");
}

TEST_F(UploadWriterTest, HeaderAndDetailFilesKeepTheirCounters) {
  Make("PLUV", std::string(kFixedLayout) + R"SQL(
UPDATE OUTGL_D SET CODE = 'PLUV';
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('PLUV', 'BATCH', '7');
)SQL");
  env->files.QueueAnswer(Out("h.txt").string());
  // Header mode still walks the whole journal, since the header file needs its count and totals.
  // That is why the line count is 3 and the totals are filled while the detail number stays 0.
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, 'H'));
  EXPECT_EQ(env->Param("PLUV", "BATCH"), "8");
  EXPECT_EQ(env->context.BatchNo, "8");
  EXPECT_EQ(env->context.JournalLineCount, 3);
  EXPECT_EQ(env->context.DetailLineNo, 0);
  // Raw currency values count ten-thousandths: 12345000 is 1234.50 and 125000 is 12.50.
  EXPECT_EQ(env->context.FileDebitTotal, sys::Currency::FromRaw(12345000));
  EXPECT_EQ(env->context.FileCreditTotal, sys::Currency::FromRaw(125000));
  // Writing the header turns its switch off in the context. The detail run below uses the same
  // context, so a test or caller that wants a second header has to set the switch again.
  EXPECT_FALSE(env->context.HasHeaderLayout);
  // The batch field covers columns 4 to 9, six characters, so "8" is followed by five blanks and
  // the two fields together make nine characters.
  EXPECT_EQ(ReadBytes(Out("h.txt")).substr(0, 9), "HDR8     ");

  env->files.QueueAnswer(Out("d.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, 'D'));
  // The detail file belongs to the batch of the header file before it, so the number stays at 8
  // and is not raised to 9.
  EXPECT_EQ(env->Param("PLUV", "BATCH"), "8");
  // Two of the three journal lines become records, as the zero line is left out. The journal count
  // stays 3 across both runs; it is not added up to 6.
  EXPECT_EQ(env->context.DetailLineNo, 2);
  EXPECT_EQ(env->context.JournalLineCount, 3);
  const std::string detail = ReadBytes(Out("d.txt"));
  EXPECT_EQ(detail.substr(0, 8), "6100    ");
  EXPECT_EQ(detail.find("HDR"), std::string::npos);
}

TEST_F(UploadWriterTest, HeaderModeOfAnOrdinaryLayoutWritesNoDetails) {
  Make("ACME", kFixedLayout);
  env->files.QueueAnswer(Out("h.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, 'H'));
  const std::string text = ReadBytes(Out("h.txt"));
  // 6100 is the account of the first journal line, so its absence shows that no detail record was
  // written.
  EXPECT_EQ(text.find("6100"), std::string::npos);
  EXPECT_EQ(env->context.DetailLineNo, 0);
}

TEST_F(UploadWriterTest, JournalOfZeroAmountsGivesHeaderAndTrailerOnly) {
  Make("ACME", std::string(kFixedLayout) + "UPDATE GLCOST SET AMOUNT = 0, DEBIT = 0, CREDIT = 0;");
  env->files.QueueAnswer(Out("z.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  const std::string text = ReadBytes(Out("z.txt"));
  // The trailer by columns: TRL in 1 to 3, the count 00003 in 4 to 8, debit and credit as
  // 000000000.00 in 9 to 20 and 21 to 32, END in 33 to 35. The count covers journal lines, not
  // written records, so it is 3 although there are no details. The two blanks that end the header
  // are columns 18 and 19 and must not be trimmed.
  EXPECT_EQ(text,
            "HDR42    31012024  \r\n"
            "TRL00003000000000.00000000000.00END\r\n");
  EXPECT_EQ(env->context.JournalLineCount, 3);
}

// TOSK used to write under its proposed name after a cancel: a cancel writes nothing for any layout.
TEST_F(UploadWriterTest, CancelledSaveDialogWritesNothingAndRaisesNoBatch) {
  for (const char* layout : {"GARVIL", "TOSK"}) {
    SCOPED_TRACE(layout);
    env.reset();  // the earlier layout's database goes first
    Make(layout, std::string(kFixedLayout) + "UPDATE OUTGL_D SET CODE = '" + layout +
                     "';\nINSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('" + layout +
                     "', 'BATCH', '9');\n");
    // An empty optional is the dialog's cancel, while a string is the chosen path.
    env->files.QueueAnswer(std::nullopt);
    EXPECT_FALSE(gldialog::WriteUploadFile(env->context, ' '));
    EXPECT_EQ(env->Param(layout, "BATCH"), "9");
    ASSERT_EQ(env->messages.Records().size(), 1u);
    EXPECT_EQ(env->messages.Records()[0].text, "Unable to generate the Export file!");
    // An empty folder rules out a temporary file as well as the upload itself.
    EXPECT_TRUE(fs::is_empty(env->dir.path()));
  }
}

TEST_F(UploadWriterTest, ExistingFileIsReplaced) {
  Make("ACME", kFixedLayout);
  // 5000 characters are far more than this upload of a few short records needs, so a file that was
  // overwritten in place without being cut would show its old tail in the comparison.
  std::ofstream(Out("fixed.txt")) << std::string(5000, 'x');
  env->files.QueueAnswer(Out("fixed.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  EXPECT_EQ(ReadBytes(Out("fixed.txt")), ReadBytes(Golden("fixed_width.txt")));
}

// The layout's counter and the company's header counter on one row: the header sees the value the
// layout raised, and both are saved once the file is complete.
TEST_F(UploadWriterTest, CountersRaisedTwiceOnOneRowAreSavedWithTheFile) {
  Make("GARVIL", std::string(kFixedLayout) + R"SQL(
UPDATE OUTGL_D SET CODE = 'GARVIL';
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('GARVIL', 'BATCH', '9');
)SQL");
  env->files.QueueAnswer(Out("g.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  // 9 becomes 10 with the first raise and 11 with the second. The header prints the later value,
  // and the stored value must be the same, or the next upload would repeat or skip a number.
  EXPECT_EQ(ReadBytes(Out("g.txt")).substr(0, 9), "HDR11    ");
  EXPECT_EQ(env->Param("GARVIL", "BATCH"), "11");
}

// A file that cannot be completed (the disk, the folder, a record that fails half-way, the save dialog
// cancelled) leaves the earlier file as it was, no temporary file, and both batch counters unraised: the
// header's company counter and the layout's own.
TEST_F(UploadWriterTest, AFileNotCompletedKeepsTheEarlierFileAndTheCounters) {
  using testsupport::WriteFault;
  struct Case {
    const char* name;
    // Empty for the cases where the folder works and the run ends early for another reason: a
    // record that cannot be built, or a cancel.
    std::optional<WriteFault> fault;
    std::string sql;
    bool cancel;
  };
  // The field's formula asks for a currency code, which this environment does not set up. It sits
  // in the detail records, so the run fails after the header has already been produced and the
  // counters raised in memory.
  const std::string fails_half_way = "UPDATE OUTGL_D SET FORMULA_CODE = 'CUR' WHERE FIELDTYPE = 'D06';";
  const Case cases[] = {
      {"disk full", WriteFault::kDiskFull, "", false},
      {"read-only folder", WriteFault::kReadOnly, "", false},
      {"file size limit", WriteFault::kFileSizeLimit, "", false},
      {"stops half-way", std::nullopt, fails_half_way, false},
      {"cancelled", std::nullopt, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder needs a kind of fault even when the case has none. The file size limit is a
    // filler there and has no effect, because Arm is then not called.
    testsupport::FaultyFolder folder(c.fault.value_or(WriteFault::kFileSizeLimit));
    if (!folder.Available()) continue;  // no tmpfs for this process
    env.reset();                        // the services of one environment at a time
    Make("GARVIL", std::string(kFixedLayout) + "UPDATE OUTGL_D SET CODE = 'GARVIL';" + c.sql + R"SQL(
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('GARVIL', 'BATCH', '9');
)SQL");
    const fs::path path = folder / "upload.txt";
    // Written before the fault is armed; afterwards the folder would refuse this file too, and
    // there would be nothing earlier to keep.
    std::ofstream(path) << "earlier upload";
    env->files.QueueAnswer(c.cancel ? std::nullopt : std::optional<std::string>(path.string()));
    if (c.fault) folder.Arm();
    std::string error;
    try {
      // When the call throws, this comparison is not reached. A fault that went unnoticed would
      // return true and pass here, but error would stay empty and fail the text comparison further
      // down.
      EXPECT_EQ(gldialog::WriteUploadFile(env->context, ' '), !c.cancel);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Runs on both ways out of the try block, so the checks that follow read the folder without
    // the fault.
    folder.Disarm();
    if (c.fault) {
      EXPECT_EQ(error, "Cannot write the file " + path.string() + ": " + folder.Cause());
    } else if (!c.sql.empty()) {
      EXPECT_EQ(error, "Unable to Locate Currency Code in the Setup Parameter!");
    }
    EXPECT_EQ(ReadBytes(path), "earlier upload");
    // The exact list, not just the presence of upload.txt, is what rules out a temporary file left
    // beside it.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"upload.txt"});
    EXPECT_EQ(env->Param("GARVIL", "BATCH"), "9");
  }
}

// The viewer kept the lines of a file that stopped half-way and showed them above the next file's.
TEST_F(UploadWriterTest, TheViewerShowsOnlyTheFileJustWritten) {
  Make("ACME",
       std::string(kFixedLayout) + "UPDATE OUTGL_D SET FORMULA_CODE = 'CUR' WHERE FIELDTYPE = 'D06';");
  env->files.QueueAnswer(Out("failed.txt").string());
  EXPECT_THROW(gldialog::WriteUploadFile(env->context, ' '), std::exception);
  // Puts the formula back so that the second run on the same environment can succeed. The context
  // is carried over as the failed run left it.
  env->db->connection().ExecScript("UPDATE OUTGL_D SET FORMULA_CODE = 'DESCR' WHERE FIELDTYPE = 'D06';");
  env->files.QueueAnswer(Out("fixed.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  ASSERT_EQ(viewer.ScriptedTexts.size(), 1u);
  // The failed file wrote the layout's header ("HDR42 ..."), which a run writes once: the second file
  // starts with its lines.
  const std::string& shown = viewer.ScriptedTexts[0];
  // rfind with position 0 matches at the start of the text or not at all, so this tests the first
  // characters.
  EXPECT_EQ(shown.rfind("6100", 0), 0u) << shown;
  EXPECT_EQ(shown.find("HDR"), std::string::npos) << shown;
}

// A fixed-width layout with 15-wide amounts: "0.00" amounts with blanks in front.
const char* const kWideLayout = R"SQL(
INSERT INTO OUTGL_D (CODE, FIELDTYPE, FORMULA_CODE, COL_FROM, COL_TO, "DESC", "VALUE") VALUES
  ('WIDE', 'H10', 'FIX', 1, 3, '', 'HDR'),
  ('WIDE', 'D01', 'ACT#', 1, 6, '', ''), ('WIDE', 'D02', 'DRCR', 7, 7, '', ''),
  ('WIDE', 'D03', 'AMT', 8, 22, '0.00', 'RSPACE'), ('WIDE', 'D04', 'DESCR', 23, 32, '', ''),
  ('WIDE', 'T10', 'FIX', 1, 3, '', 'TRL'), ('WIDE', 'T11', 'CRD-D', 4, 18, '', 'RSPACE'),
  ('WIDE', 'T12', 'CRD-C', 19, 33, '', 'RSPACE');
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('WIDE', 'BATCH', '9');
)SQL";

// An amount of 10^12 took 16 characters of its 15: the line moved every field after it and the
// trailer's totals ran together, in a file written as if nothing were wrong. Now the file is refused,
// naming the record and the field; the earlier file and the batch counter stay as they were. A
// delimited field has no width to keep and takes the amount whole.
TEST_F(UploadWriterTest, AnAmountWiderThanItsFieldRefusesTheFile) {
  struct Case {
    const char* name;
    const char* layout;
    std::string sql;
    std::string refusal;  // empty: written as bytes
    std::string bytes = {};
  };
  const auto amounts = [](const char* line1, const char* line2, const char* line3 = "0") {
    return std::string("UPDATE GLCOST SET AMOUNT = CASE \"LINE\" WHEN 1 THEN ") + line1 + " WHEN 2 THEN " +
           line2 + " ELSE " + line3 + " END WHERE USERID = 'U1';";
  };
  // The limit is 15 characters. 999999999999.99 is 12 digits, a point and 2 decimals, exactly 15,
  // and fits. A minus sign counts too, so -1000000000000.00 needs 17. Two debits of
  // 600000000000.00 fit with 15 each, but their sum 1200000000000.00 needs 16, so the refusal
  // comes from the trailer, after both details were accepted.
  const Case cases[] = {
      {"10^12 on a debit line", "WIDE", amounts("1e12", "12.5"),
       "The value 1000000000000.00 does not fit field D03 (AMT, width 15) of detail record 1 (GL Code : "
       "6100, "
       "Cost Centre : CC01, DR/CR : D); nothing was written."},
      {"a negative wide amount", "WIDE", amounts("1234.5", "-1e12"),
       "The value -1000000000000.00 does not fit field D03 (AMT, width 15) of detail record 2 (GL Code : "
       "2100, "
       "DR/CR : C); nothing was written."},
      {"the lines fit, their total does not", "WIDE", amounts("600000000000", "12.5", "600000000000"),
       "The value 1200000000000.00 does not fit field T11 (CRD-D, width 15) of the trailer record; nothing "
       "was "
       "written."},
      {"just fitting", "WIDE", amounts("999999999999.99", "999999999999.99"), "",
       "HDR\r\n6100  D999999999999.99Caf\xe9 wages\r\n2100  C999999999999.99Accrued CP\r\n"
       "TRL999999999999.99999999999999.99\r\n"},
      {"tab-separated", "TABCO", amounts("1e12", "12.5"), "",
       "Account\tDebit\tCredit\tText\tSide\r\n6100\t1000000000000.00\t0.00\t'Caf\xe9 wages\tD\r\n"
       "2100\t0.00\t12.50\t'Accrued CPF\tC\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.reset();
    // The tab-separated layout has no BATCH row, so the counter is checked for the wide one alone.
    const bool wide = std::string(c.layout) == "WIDE";
    Make(c.layout, std::string(wide ? kWideLayout : kTabLayout) + c.sql);
    std::ofstream(Out("upload.txt")) << "earlier upload";
    env->files.QueueAnswer(Out("upload.txt").string());
    std::string error;
    try {
      EXPECT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.refusal);
    EXPECT_EQ(ReadBytes(Out("upload.txt")), c.refusal.empty() ? c.bytes : "earlier upload");
    // Counts the folder's entries: the upload and nothing else, whether the file was written or
    // refused.
    EXPECT_EQ(std::distance(fs::directory_iterator(env->dir.path()), fs::directory_iterator()), 1);
    if (wide) {
      // The wide layout has no batch field, yet its BATCH row goes from 9 to 10 with a completed
      // file.
      EXPECT_EQ(env->Param("WIDE", "BATCH"), c.refusal.empty() ? "10" : "9");
    }
  }
}

// A layout's deliberate cuts stay: a detail record's constant is cut to its width, a header's written
// whole, and texts of the journal are cut to their fields.
TEST_F(UploadWriterTest, TextsTheLayoutCutsStayCut) {
  Make("WIDE", std::string(kWideLayout) + R"SQL(
UPDATE OUTGL_D SET "VALUE" = 'HEADER' WHERE FIELDTYPE = 'H10';
INSERT INTO OUTGL_D (CODE, FIELDTYPE, FORMULA_CODE, COL_FROM, COL_TO, "DESC", "VALUE") VALUES
  ('WIDE', 'D05', 'FIX', 33, 34, '', 'END');
UPDATE GLCOST SET GLCODE = '6100123456' WHERE "LINE" = 1;
)SQL");
  env->files.QueueAnswer(Out("cut.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  // The constant HEADER stays six characters although its field is three wide. In the details the
  // account 6100123456 becomes 610012 (width 6), the constant END becomes EN (width 2) and
  // "Accrued CPF" loses its last letter (width 10). These are texts; an amount that is too wide is
  // refused instead.
  EXPECT_EQ(ReadBytes(Out("cut.txt")),
            "HEADER\r\n610012D        1234.50Caf\xe9 wagesEN\r\n2100  C          12.50Accrued CPEN\r\n"
            "TRL        1234.50          12.50\r\n");
}

// Lines hold fractions of a cent (the engine rounds them, but a file must agree with itself whatever it
// is given): each line prints its amount rounded to the cent, and the trailer's totals are the sums of
// those, not the rounded sum of the fractions (3.684, which printed 3.68 under lines adding to 3.69).
TEST_F(UploadWriterTest, TrailerTotalsAreTheSumsOfTheLinesAsPrinted) {
  // 1.005 and 2.675 lie just under the half cent as binary doubles, so rounding them as such would
  // give 1.00 and 2.67. The added fourth line of 0.004 is not zero and so keeps its record, though
  // it prints as 0.00.
  Make("WIDE", std::string(kWideLayout) + R"SQL(
INSERT INTO OUTGL_D (CODE, FIELDTYPE, FORMULA_CODE, COL_FROM, COL_TO, "DESC", "VALUE") VALUES
  ('WIDE', 'T13', 'CRD', 34, 43, '', 'RSPACE');
UPDATE GLCOST SET AMOUNT = CASE "LINE" WHEN 1 THEN 1.005 WHEN 2 THEN 3.684 ELSE 2.675 END WHERE USERID = 'U1';
INSERT INTO GLCOST (USERID, "LINE", DEBIT_CREDIT, GLCODE, AMOUNT, DESCR) VALUES ('U1', 4, 'D', '6200', 0.004, 'Levy');
)SQL");
  env->files.QueueAnswer(Out("cents.txt").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  const std::string text = ReadBytes(Out("cents.txt"));
  // Debits: 1.01 + 2.68 + 0.00 = 3.69, where the unrounded amounts add up to 3.684. The CRD field
  // prints the same total as whole cents with the sign behind, 369+.
  EXPECT_EQ(text,
            "HDR\r\n6100  D           1.01Caf\xe9 wages\r\n2100  C           3.68Accrued CP\r\n"
            "CB9876D           2.68Nothing   \r\n6200  D           0.00Levy      \r\n"
            "TRL           3.69           3.68      369+\r\n");
  // Read back as a reader of the file would: the sums of the detail lines' amounts.
  std::istringstream lines(text);
  long long debit = 0, credit = 0;
  std::string trailer;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("TRL")) trailer = line;
    // The length check comes before the substr calls, so a short line cannot make them throw; an
    // amount field ends at column 22.
    if (line.size() < 22 || line.starts_with("HDR") || line.starts_with("TRL")) continue;
    // Columns 8 to 22 hold the amount. A value such as 2.68 is not exact as a double, so it is
    // rounded to whole cents and the sums are compared as integers.
    const long long cents = std::llround(std::stod(line.substr(7, 15)) * 100);
    (line[6] == 'D' ? debit : credit) += cents;
  }
  EXPECT_EQ(std::llround(std::stod(trailer.substr(3, 15)) * 100), debit);
  EXPECT_EQ(std::llround(std::stod(trailer.substr(18, 15)) * 100), credit);
  // Nine characters from column 34 leave out the sign in column 43; stoll skips the blanks in
  // front.
  EXPECT_EQ(std::stoll(trailer.substr(33, 9)), debit);
}

// Stands in for the client pieces: each writes its mark through the writer's line output.
class MarkingSteps : public gldialog::TUploadClientSteps {
 public:
  void WriteSapColumnLines(gldialog::TUploadWriter& w) override { w.WriteLine("<KEB>"); }
  void WriteJibHeadingLines(gldialog::TUploadWriter& w) override { w.WriteLine("<JIB>"); }
  void WriteProjectGroups(gldialog::TUploadWriter& w) override { w.WriteLine("<TOLMAR>"); }
  void WriteEmployeeGroups(gldialog::TUploadWriter& w) override { w.WriteLine("<JOV2>"); }
  // This mark and that of the project groups both begin with "<TO", the three characters the test
  // compares. The layout and the position in the file tell them apart.
  void WriteSecondJournal(gldialog::TUploadWriter& w) override { w.WriteLine("<TORVELI>"); }
};

// Heading pieces come before the header, the groupings take the place of the details (JOV2 without
// the header), the second journal follows the trailer.
TEST_F(UploadWriterTest, ClientPiecesRunAtTheirPlaceInTheFile) {
  struct Case {
    const char* layout;
    std::vector<std::string> starts;  // the first three characters of each line
  };
  // 610 and 210 are the accounts 6100 and 2100 of the two journal lines with an amount. Where they
  // are missing, the client piece has replaced the details.
  const Case cases[] = {
      {"KEB", {"<KE", "HDR", "610", "210", "TRL"}},
      {"JIB", {"<JI", "HDR", "610", "210", "TRL"}},
      {"TOLMAR", {"HDR", "<TO", "TRL"}},
      {"JOV2", {"<JO", "TRL"}},
      {"TORVELI", {"HDR", "610", "210", "TRL", "<TO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    env.reset();
    // The code is all that selects a client piece: the layout rows are the same in the five cases.
    Make(c.layout, std::string(kFixedLayout) + "UPDATE OUTGL_D SET CODE = '" + c.layout + "';");
    env->files.QueueAnswer(Out("c.txt").string());
    MarkingSteps steps;
    ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' ', &steps));
    std::istringstream text(ReadBytes(Out("c.txt")));
    std::vector<std::string> starts;
    for (std::string line; std::getline(text, line);) starts.push_back(line.substr(0, 3));
    EXPECT_EQ(starts, c.starts);
  }
}

// ---- File names ---------------------------------------------------------------------------------

class UploadFileNameTest : public ::testing::Test {
 protected:
  // Returns the name the save dialog would propose, without opening it or writing a file. The
  // temporary folder is replaced by {dir} so that the expected names are fixed; a path outside
  // that folder comes back unchanged and fails the comparison.
  std::string Proposed(const char* company, const std::string& params, char mode = ' ') {
    env = std::make_unique<uploadtest::UploadEnv>(company, params);
    env->state.CompanyText = company_text;
    // D is the one mapped drive, so stored paths on C show what happens to a drive without a
    // mapping.
    env->context.Drives = {{'D', env->dir.path().string()}};
    gldialog::TUploadWriter writer(env->context);
    std::string path = writer.ProposedFileName(mode).Path();
    const std::string folder = env->dir.path().string() + "/";
    if (path.starts_with(folder)) path = "{dir}/" + path.substr(folder.size());
    return path;
  }
  std::unique_ptr<uploadtest::UploadEnv> env;
  // Proposed copies it into the environment's state, so a test has to change it before the call.
  std::string company_text = "A1";
};

TEST_F(UploadFileNameTest, DefaultNamesByMode) {
  // 0302 is the day and month of the environment's date, 3 February 2024; the longer names below
  // show the same date with its year.
  EXPECT_EQ(Proposed("ACME", ""), "{dir}/PAYSYS0302.txt");
  EXPECT_EQ(Proposed("ACME", "", 'H'), "{dir}/GLHDR0302.txt");
  EXPECT_EQ(Proposed("ACME", "", 'D'), "{dir}/GLDTL0302.txt");
}

TEST_F(UploadFileNameTest, CompanyAndParameterRules) {
  // Three sources can change the default: the company (UVREK changes the extension, SKOLDA the
  // whole name even with EXPORTFI set), FILEEXT, which also brings in the year, and the file name
  // parameters.
  EXPECT_EQ(Proposed("UVREK", ""), "{dir}/PAYSYS0302.CSV");
  EXPECT_EQ(
      Proposed("SKOLDA", "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('SKOLDA', 'EXPORTFI', 'x');"),
      "{dir}/GL20240203.CSV");
  EXPECT_EQ(
      Proposed("ACME", "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'FILEEXT', 'DAT');"),
      "{dir}/PAYSYS03022024.DAT");
  EXPECT_EQ(Proposed("ACME", R"SQL(INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES
      ('ACME', 'EXPORTFI', 'user@example.com'), ('ACME', 'COMID', '123'), ('ACME', 'REFD', 'JAN24');)SQL"),
            "{dir}/123-P-JAN24.CSV");
  // The same EXPORTFI value without the other two parameters: a missing COMID leaves its place
  // empty and a missing REFD becomes XXXX.
  EXPECT_EQ(
      Proposed(
          "ACME",
          "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'EXPORTFI', 'user@example.com');"),
      "{dir}/-P-XXXX.CSV");
  EXPECT_EQ(
      Proposed(
          "ACME",
          "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'EXPORTFI', 'D:\\gl\\out.txt');"),
      "{dir}/gl/out.txt");
  // A name without a folder, and a relative folder, lie in the export folder.
  EXPECT_EQ(
      Proposed("ACME",
               "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'EXPFILEDTL', 'dtl.txt');",
               'D'),
      "{dir}/dtl.txt");
  EXPECT_EQ(
      Proposed("ACME",
               "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'EXPORTFI', 'gl\\out.txt');"),
      "{dir}/gl/out.txt");
  EXPECT_EQ(
      Proposed("ACME",
               "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'FILENAME', 'jn\\x.txt');"),
      "{dir}/jn/x.txt");
  EXPECT_EQ(
      Proposed("ACME",
               "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'EXPFILEHD', 'C:\\hd.txt');",
               'H'),
      "{dir}/hd.txt");  // an unmapped drive's root is the export folder, never the file-system root
  // EXPFILEHD counts in header mode; a detail file with the same row falls back to its default
  // name.
  EXPECT_EQ(
      Proposed("ACME",
               "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'EXPFILEHD', 'C:\\hd.txt');",
               'D'),
      "{dir}/GLDTL0302.txt");
}

TEST_F(UploadFileNameTest, TagsOfTheFileNameParameterAndItsMappedPath) {
  const std::string name = Proposed("ACME", R"SQL(INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES
      ('ACME', 'FILENAME', ' D:\exports\GL_<#COMPANY>_<#jndate>-<#MMM>.txt '), ('ACME', 'REFD', '31/01/2024');)SQL");
  // Blanks around the parameter are dropped, tags match in either case, and the date loses its
  // slashes. The hyphen between the last two tags does not reach the name. The month is January,
  // that of the journal, not the February of the environment's date.
  EXPECT_EQ(name, "{dir}/exports/GL_A1_31012024JANUARY.txt");
}

// A company text that empties a folder or the name is refused: it used to leave "{dir}/out//x.txt".
TEST_F(UploadFileNameTest, NameBuiltFromDataStaysInsideTheFolder) {
  // The first case shows that dots and slashes are taken out of the company text before it is put
  // in, so it cannot add folders: "../../etc/passwd" becomes etcpasswd. With ".." nothing remains,
  // and the message depends on whether the tag stood for a folder or for the name.
  struct Case {
    const char* company;
    const char* filename;
    std::string proposed;  // empty: refused with refusal
    std::string refusal = {};
  } cases[] = {
      {"../../etc/passwd", "D:\\out\\<#COMPANY>.txt", "{dir}/out/etcpasswd.txt"},
      {"..", "D:\\out\\<#COMPANY>\\x.txt", "",
       "The folder name made from \"D:\\out\\<#COMPANY>\\x.txt\" is empty; nothing was written."},
      {"..", "D:\\out\\<#COMPANY>", "",
       "The file name made from \"D:\\out\\<#COMPANY>\" is empty; nothing was written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    company_text = c.company;
    const std::string rows =
        std::string("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'FILENAME', '") +
        c.filename + "');";
    if (!c.proposed.empty()) {
      EXPECT_EQ(Proposed("ACME", rows), c.proposed);
      continue;
    }
    try {
      Proposed("ACME", rows);
      // Reached when nothing was thrown; another kind of exception is not caught here and fails
      // the test by itself.
      ADD_FAILURE() << "not refused";
    } catch (const frame::UnsafePathError& e) {
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
  }
}

TEST_F(UploadFileNameTest, WithoutAnExportFolderSettingTheDocumentsFolderIsProposedNeverTheProgramsFolder) {
  env = std::make_unique<uploadtest::UploadEnv>("ACME", "");
  env->context.ExportFolder.clear();
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  // The test needs this variable from its surroundings and stops here without it, since the
  // expected path is built from it.
  ASSERT_NE(documents, nullptr);
  const std::string proposal = gldialog::TUploadWriter(env->context).ProposedFileName(' ').Path();
  EXPECT_EQ(proposal, std::string(documents) + "/GL Export/PAYSYS0302.txt");
  // The folder exists once the name has been proposed, so the dialog can open in it.
  EXPECT_TRUE(fs::is_directory(std::string(documents) + "/GL Export"));
}

TEST_F(UploadFileNameTest, SlashesAreRemovedFromTheNameOnly) {
  const std::string name = Proposed("ACME", R"SQL(INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES
      ('ACME', 'FILEEXT', 'a/b'), ('ACME', 'FILENAME', 'D:/deep/er/JN<#JNDATE>.txt'), ('ACME', 'REFD', '1/2/24');)SQL");
  // The slashes of 1/2/24 go, giving 1224, while those between the stored folders stay. FILEEXT
  // has no effect on a name that comes from FILENAME.
  EXPECT_EQ(name, "{dir}/deep/er/JN1224.txt");
}

TEST_F(UploadFileNameTest, WrittenFileLandsWhereTheUserChose) {
  // Called for its setup, the environment and the drive mapping; the returned name is not used.
  Proposed("ACME",
           std::string(kFixedLayout) +
               "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'FILENAME', 'D:\\JN<#YYYY>');");
  fs::create_directories(env->dir / "sub");
  env->files.QueueAnswer((env->dir / "sub" / "mine").string());
  ASSERT_TRUE(gldialog::WriteUploadFile(env->context, ' '));
  ASSERT_EQ(env->files.Requests().size(), 1u);
  // The request's dir holds the whole proposed path including the name, with <#YYYY> filled in as
  // 2024.
  EXPECT_EQ(env->files.Requests()[0].dir, env->dir.path().string() + "/JN2024");
  // The chosen name had no extension and gets .TXT. The context must record the name with it, as
  // that is the file on disk.
  EXPECT_TRUE(fs::exists(env->dir / "sub" / "mine.TXT"));
  EXPECT_EQ(env->context.ChosenFileName, (env->dir / "sub" / "mine.TXT").string());
}

// ---- Path mapping -------------------------------------------------------------------------------

TEST(StoredPathTest, MapsDrivesAndBackslashes) {
  // Blanks around entries are trimmed, the letter may be in either case and a closing slash of the
  // folder is dropped. "bad" has no equals sign and Q has no folder, so neither is kept and two
  // drives remain.
  const sys::DriveMap drives = sys::ParseDriveMap(" c=/srv/pay/ ; H=/mnt/home;bad;Q= ");
  struct Case {
    const char* stored;
    const char* expected;
  };
  // A mapped drive gets a slash after it even when the stored path has none (c:GL), but a bare
  // "H:" stays without one. A drive that is not mapped loses its letter and starts at the root;
  // keeping such a path in the export folder is up to ProposedFileName, not to this mapping.
  const Case cases[] = {
      {"C:\\GL\\a.txt", "/srv/pay/GL/a.txt"},
      {"c:GL\\a.txt", "/srv/pay/GL/a.txt"},
      {"H:\\", "/mnt/home/"},
      {"H:", "/mnt/home"},
      {"X:\\GL\\a.txt", "/GL/a.txt"},
      {"\\\\server\\share\\a", "//server/share/a"},
      {"/already/unix", "/already/unix"},
      {"relative\\a.txt", "relative/a.txt"},
      {"Q:\\x", "/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(sys::MapStoredPath(c.stored, drives), c.expected) << c.stored;
  EXPECT_EQ(drives.size(), 2u);
}

}  // namespace
