// The overtime workbook import over the batch entry's model: template checks, both passes, the
// problem list and the entry table's range.
#include "utilities/ot_import.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "batchentry/data_entry.h"
#include "frame/data_module.h"
#include "frame/secrets.h"
#include "platform/grid/data_grid.h"
#include "platform/report/preview.h"
#include "utilities/entry_windows.h"
#include "utilities/excel_template.h"
#include "utilities/import_excel_dialog.h"
#include "utilities/import_rules.h"
#include "utilities/schema_names.h"
#include "utilities_test_util.h"

namespace utilities {
namespace {

// Each row serves a case. E1 and E5 are active; R1 left in August 2011 without a last payment,
// while R2 left then but was paid on 30 September. Section S1 maps to CC9 and S2 to a blank.
// ERRORLOG starts with a line of U1 and one of U2, so a test can tell the two users' logs apart.
// Template OT2 puts DATECOL on the single cell B1 and spells ot2 in lower case.
constexpr const char* kRows =
    "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, PAY_TYPE, COST_CENTRE_CODE, TERMINATION_DATE, LAST_PAYMENT_DATE)"
    " VALUES ('E1', 'Ann', 'M', 'CC1', NULL, NULL), ('E5', 'Eve', 'M', '', NULL, NULL),"
    " ('R1', 'Ray', 'M', '', '2011-08-01', NULL), ('R2', 'Rex', 'M', '', '2011-08-01', '2011-09-30');"
    "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('SEC', 'S1', 'CC9'), ('SEC', 'S2', '');"
    "INSERT INTO ERRORLOG (USERID, MSG) VALUES ('U2', 'kept'), ('U1', 'old');"
    "INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, FIELD_CODE, COLUMN_NO) VALUES"
    " ('OT1', 1, 'EMP_NO', 'A'), ('OT1', 2, 'DATE', 'B'), ('OT1', 3, 'OT1', 'C'),"
    " ('OT2', 1, 'DATECOL', 'B1'), ('OT2', 2, 'EMP_NO', 'A'), ('OT2', 3, 'ot2', 'C');";

// Tests that loop over cases call Make and TearDown themselves, so a case never sees the rows, log
// lines or listings of the one before it. The framework calls TearDown once more at the end; it
// then finds empty pointers and does nothing.
class OtImportTest : public ::testing::Test {
 protected:
  // Builds the database, then the data module, then the model on the same connection. The optional
  // column is added before the model opens, so the model sees the table as the case wants it. The
  // rows text runs after kRows and must consist of complete SQL statements.
  void Make(const std::string& rows = {}, bool cost_centre = false) {
    env_ = std::make_unique<utiltest::UtilitiesEnv>(std::string(kRows) + rows);
    if (cost_centre) env_->AddOptionalColumn("OTSHIFTREST", "COST_CENTRE");
    dm_ = std::make_unique<frame::TDataModule1>(frame::DataModuleOptions{env_->dir.path() / "VARDO.Ini"});
    params_.UserId = "U1";
    params_.Year = 2011;
    params_.Month = 9;
    params_.Period = 201109;
    dm_->CallerParams = params_;
    frame::DataModule1 = dm_.get();
    report::SetScriptedPreviewFolder(env_->dir.path().string());
    model_ = std::make_unique<batchentry::EntryModel>(env_->connection(), params_);
    model_->Open();
  }
  // The model goes first because it works on the connection that env_ owns. The global pointer is
  // cleared before its data module is destroyed, so it never dangles.
  void TearDown() override {
    model_.reset();
    frame::DataModule1 = nullptr;
    dm_.reset();
    env_.reset();
  }
  // Runs the import of a workbook of one sheet (rows as a Python literal).
  bool Import(const std::string& sheet, const std::string& name = "OT1", int start = 0) {
    // The outer brackets are the workbook and the inner ones its single sheet, so the caller
    // passes only the rows, parted by commas: "['E1'], ['E5']" becomes "[[['E1'], ['E5']]]".
    const auto file = env_->Workbook("time.xls", "[[" + sheet + "]]");
    OtImport import(env_->connection(), *model_, {name, file.string(), start, 'E'});
    return import.Run();
  }
  // Reads the whole table with no filter on the user, so a row stored under a wrong user, period
  // or pay run shows up as well. Columns are joined by | and rows by a semicolon, and an empty
  // table gives "". The sort makes the result independent of the order of insertion.
  std::string Entries() {
    return env_->Rows(
        "SELECT USERID, PERIOD, CYCLE, EMP_NO, \"DATE\", OT1, OT2 FROM OTSHIFTREST ORDER BY EMP_NO, "
        "\"DATE\"");
  }
  // Rowid order is the order of logging, so a test can also check which of two messages came
  // first.
  std::string Problems() { return env_->Rows("SELECT MSG FROM ERRORLOG WHERE USERID = 'U1' ORDER BY rowid"); }

  // Must stay declared before the guard, which holds its address: members are destroyed in reverse
  // order, so the guard lets go while the secrets still exist.
  frame::Secrets secrets_ = frame::Secrets::FromValues({{"DB_PASSWORD", "x"}, {"TABLE_PASSWORD", "x"}});
  frame::ScopedSecrets secrets_guard_{&secrets_};
  frame::TCallerParams params_;
  std::unique_ptr<utiltest::UtilitiesEnv> env_;
  std::unique_ptr<frame::TDataModule1> dm_;
  std::unique_ptr<batchentry::EntryModel> model_;
};

// Each line keeps its trailing comma so that another row can follow directly; Blank(2) gives
// "[],[],".
std::string Blank(int lines) {
  std::string out;
  for (int i = 0; i < lines; ++i) out += "[],";
  return out;
}

TEST_F(OtImportTest, LinesDatesAndTheEndOfTheSheet) {
  struct Case {
    const char* name;
    std::string sheet;
    const char* template_name;
    int start;
    const char* entries;
  };
  // The part of a result row that the import fills from its own parameters (user, period and pay
  // run), followed by the employee number.
  const std::string e1 = "U1|201109|E|E1|";
  const std::string e5 = "U1|201109|E|E5|";
  const Case cases[] = {
      {"ten empty key lines do not end the pass",
       "['E1', '01/09/2011', 2]," + Blank(10) + "['E5', '02/09/2011', 3]", "OT1", 0, "both"},
      {"eleven do", "['E1', '01/09/2011', 2]," + Blank(11) + "['E5', '02/09/2011', 3]", "OT1", 0, "E1"},
      {"an empty date takes the line before's", "['E1', '01/09/2011', 2], ['E5', None, 3]", "OT1", 0,
       "carried"},
      {"dashes read as slashes", "['E1', '05-03-2012', 2]", "OT1", 0, "dashes"},
      {"a date cell normalised first", "[None, '5/3/2012'], ['E1', None, 4]", "OT2", 2, "datecol"},
      {"start 0 reads line 1", "['E1', '01/09/2011', 2], ['E5', '02/09/2011', 3]", "OT1", 0, "both"},
      {"start 2 reads line 2 on", "['E1', '01/09/2011', 2], ['E5', '02/09/2011', 3]", "OT1", 2, "E5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new database for each case; rows left by the case before would otherwise appear in
    // Entries.
    Make();
    EXPECT_TRUE(Import(c.sheet, c.template_name, c.start));
    const std::string got = Entries();
    // A tag that matches none of the comparisons gets the last text, which is the OT2 case: there
    // the hours land in OT2, hence 0|4 instead of 2|0.
    const std::string expected =
        std::string(c.entries) == "both"      ? e1 + "01/09/2011|2|0;" + e5 + "02/09/2011|3|0"
        : std::string(c.entries) == "E1"      ? e1 + "01/09/2011|2|0"
        : std::string(c.entries) == "E5"      ? e5 + "02/09/2011|3|0"
        : std::string(c.entries) == "carried" ? e1 + "01/09/2011|2|0;" + e5 + "01/09/2011|3|0"
        : std::string(c.entries) == "dashes"  ? e1 + "05/03/2012|2|0"
                                              : e1 + "05/03/2012|0|4";
    EXPECT_EQ(got, expected);
    // This also shows that a run clears its user's earlier messages, since Make put the line 'old'
    // in U1's log.
    EXPECT_EQ(Problems(), "");
    // Needed before the next Make, which replaces env_ first: the old model would otherwise still
    // be there when its connection is destroyed.
    TearDown();
  }
}

TEST_F(OtImportTest, TheCsvTemplateReadsATextFile) {
  // The common rows hold no CSV template, so it is added here. Another test relies on its absence
  // to get the error for an empty template.
  Make(
      "INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, FIELD_CODE, COLUMN_NO) VALUES ('CSV', 1, 'EMP_NO', 'A'),"
      " ('CSV', 2, 'DATE', 'B'), ('CSV', 3, 'OT2', 'C');");
  // Written by Python's csv module as cp1252 text, not by the workbook helper, so the import meets
  // a real text file. The hours are the text '1.5' and must arrive as the number 1.5.
  const auto file = env_->dir.path() / "time.csv";
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], 'w', newline='', encoding='cp1252') as f:\n"
      "    csv.writer(f).writerows([['E1', '01/09/2011', '1.5']])\n";
  // Stops the test if the file could not be written, as the import's result would then say nothing
  // about reading it.
  ASSERT_EQ(testsupport::RunProgram({"/usr/bin/python3", "-c", script, file.string()}, nullptr), 0);
  OtImport import(env_->connection(), *model_, {"CSV", file.string(), 0, 'E'});
  EXPECT_TRUE(import.Run());
  EXPECT_EQ(Entries(), "U1|201109|E|E1|01/09/2011|0|1.5");
}

TEST_F(OtImportTest, TwelveEmptyCellsEndThePassAfterTheirLine) {
  std::string rows =
      "INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, FIELD_CODE, COLUMN_NO) VALUES ('OT3', 1, 'EMP_NO', 'A'),"
      " ('OT3', 2, 'DATE', 'B')";
  const char* columns = "CDEFGHIJKLM";
  // Step 1 gives sequence 3, OT1 in column C; step 10 gives OT10 in L; step 11 gives sequence 13,
  // SHIFT1 in M. The letters in columns must number as many as the steps of this loop.
  for (int i = 1; i <= 11; ++i)
    rows += ", ('OT3', " + std::to_string(i + 2) + ", '" + (i <= 10 ? "OT" + std::to_string(i) : "SHIFT1") +
            "', '" + columns[i - 1] + "')";
  Make(rows + ";");
  // Ending early is not a failure: the run returns true although nothing was stored.
  EXPECT_TRUE(Import("['E1'], ['E5', '02/09/2011', 3]", "OT3"));
  EXPECT_EQ(Entries(), "");
}

TEST_F(OtImportTest, ProblemsAreListedAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::string sheet;
    const char* problems;
  };
  // Each sheet has one line with one fault. The resigned case is worded as a warning, but it stops
  // the import like the others.
  const Case cases[] = {
      {"unknown section", "['E1', '01/09/2011', 2, 'S9']", "Invalid SECTION Code : S9"},
      {"blank map code", "['E1', '01/09/2011', 2, 'S2']", "Invalid Blank mapcode SECTION code : S2"},
      {"unknown employee", "['E9', '01/09/2011', 2, 'S1']", "Invalid Employee# : E9 Column : A1"},
      {"resigned, no last payment", "['R1', '01/09/2011', 2, 'S1']",
       "Warning. Employee already resigned  : R1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Column D feeds COST_CENTRE, and the second argument adds that column to the entry table, so
    // a section code has somewhere to go and no note about a dropped column joins the problem.
    Make(
        "INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, FIELD_CODE, COLUMN_NO) VALUES ('OT1', 4, "
        "'COST_CENTRE', 'D');",
        true);
    EXPECT_FALSE(Import(c.sheet));
    EXPECT_EQ(Entries(), "");
    EXPECT_EQ(Problems(), c.problems);
    // A run may clear only the log of its own user.
    EXPECT_EQ(env_->Value("SELECT MSG FROM ERRORLOG WHERE USERID = 'U2'"), "kept");
    // The checking pass previewed the listing.
    std::string text;
    // Make pointed the scripted previews at the database's own folder, which is new for each case,
    // so a listing found here belongs to this case.
    for (const auto& f : std::filesystem::directory_iterator(env_->dir.path())) {
      if (f.path().extension() == ".pdf") {
        EXPECT_EQ(testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", f.path().string(), "-"}, &text),
                  0);
      }
    }
    EXPECT_NE(text.find(kImportErrorLogTitle), std::string::npos);
    // One blank is erased at the first double blank, which is enough for the one message that has
    // any: "resigned  : R1" becomes "resigned : R1".
    std::string shown = c.problems;  // the reader shows a run of blanks as one
    if (const size_t two = shown.find("  "); two != std::string::npos) shown.erase(two, 1);
    EXPECT_NE(text.find(shown), std::string::npos) << text;
    TearDown();
  }
  // Paid in the month: no warning; the section's map code is written.
  Make(
      "INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, FIELD_CODE, COLUMN_NO) VALUES ('OT1', 4, 'COST_CENTRE', "
      "'D');",
      true);
  // R2 left in August like R1, but the last payment of 30 September falls in the imported month.
  // S1 is stored as its map code CC9, not as S1.
  EXPECT_TRUE(Import("['R2', '01/09/2011', 2, 'S1']"));
  EXPECT_EQ(env_->Value("SELECT EMP_NO || ' ' || COST_CENTRE FROM OTSHIFTREST"), "R2 CC9");
}

// COST_CENTRE and NORMAL are optional columns of the entry table. A template naming one the table lacks
// still imports its other columns; the dropped column is logged once, as a note that does not stop the
// writing pass. A section code is still checked.
TEST_F(OtImportTest, ATemplateColumnTheTableDoesNotStoreIsDroppedWithOneLogLine) {
  struct Case {
    const char* name;
    const char* field;
    bool stored;
    std::string sheet;
    // What Import returns. It is true even when no row results, as in the case where the only
    // figure was in the dropped column.
    bool written;
    std::string entries;
    std::string problems;
  };
  const std::string e1 = "U1|201109|E|E1|01/09/2011|2|0";
  const std::string e5 = "U1|201109|E|E5|02/09/2011|3|0";
  // The note repeats the field as the template spells it, so the lower-case cost_centre must come
  // back in lower case.
  const std::string cost_centre_note = std::string(kColumnNotStored) + "cost_centre";
  const std::string normal_note = std::string(kColumnNotStored) + "NORMAL";
  // The unknown section gives two log lines, the note first and then the problem; only the problem
  // makes the run return false. In the first case two lines use the dropped column and there is
  // still a single note.
  const Case cases[] = {
      {"cost centre dropped, one note for two lines", "cost_centre", false,
       "['E1', '01/09/2011', 2, 'S1'], ['E5', '02/09/2011', 3, 'S1']", true, e1 + ";" + e5, cost_centre_note},
      {"a line with only the dropped cell makes no row", "cost_centre", false,
       "['E1', '01/09/2011', None, 'S1']", true, "", cost_centre_note},
      {"an unknown section still stops the import", "cost_centre", false, "['E1', '01/09/2011', 2, 'S9']",
       false, "", cost_centre_note + ";Invalid SECTION Code : S9"},
      {"normal dropped", "NORMAL", false, "['E1', '01/09/2011', 2, 7]", true, e1, normal_note},
      {"cost centre stored: no note", "cost_centre", true, "['E1', '01/09/2011', 2, 'S1']", true, e1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(std::string(
             "INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, FIELD_CODE, COLUMN_NO) VALUES ('OT1', 4, '") +
             c.field + "', 'D');",
         c.stored);
    EXPECT_EQ(Import(c.sheet), c.written);
    EXPECT_EQ(Entries(), c.entries);
    EXPECT_EQ(Problems(), c.problems);
    // Entries does not select COST_CENTRE, because the column exists only in this case, so its
    // value is checked separately.
    if (c.stored) {
      EXPECT_EQ(env_->Value("SELECT COST_CENTRE FROM OTSHIFTREST"), "CC9");
    }
    TearDown();
  }
}

TEST_F(OtImportTest, ErrorsEndTheRunBeforeWritingAndTheRangeIsSetAgain) {
  struct Case {
    const char* name;
    std::string template_rows;
    std::string sheet;
    const char* message;
  };
  // Three faults lie in the template and one in the sheet: a field the table lacks, a field the
  // import fills itself, a column without letters, and 31 February, a date that does not exist.
  // The message of the last names the cell B1.
  const Case cases[] = {
      {"unknown field code", "('OT1', 4, 'NOSUCH', 'D')", "['E1', '01/09/2011', 2, 1]", "NOSUCH"},
      {"a column the import sets", "('OT1', 4, 'userid', 'D')", "['E1', '01/09/2011', 2, 'U2']", "userid"},
      {"missing column letters", "('OT1', 4, 'OT3', '')", "['E1', '01/09/2011', 2]", kInvalidColumnNo},
      {"bad date", "('OT1', 0, 'OT3', 'D')", "['E1', '31/02/2011', 2, 1]",
       "Date : 31/02/2011 Columns : B1 File : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // U2's row stands outside U1's range. It gives the two checks after the run something to find
    // if the table was changed or the range was left open.
    Make("INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, FIELD_CODE, COLUMN_NO) VALUES " + c.template_rows +
         ";INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO) VALUES ('U2', '201109', 'E', 'E5');");
    // ADD_FAILURE records a failure without throwing, so it is not swallowed by the handler below
    // when the import wrongly succeeds.
    try {
      Import(c.sheet);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Only U2's row from the set-up may be left; a line of the sheet stored before the error would
    // make it 2.
    EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM OTSHIFTREST"), "1");
    // Moving to the first record makes the model look at its range afresh. If the range were still
    // lifted, U2's row would be found and the table would not be empty.
    model_->Ot().First();
    EXPECT_TRUE(model_->Ot().IsEmpty());  // back on U1's range
    TearDown();
  }
  Make();
  try {
    // Although the lines start at 2, the date cell is read from row 1, and the error names row 1
    // and cell B1.
    Import("[None, 'soon'], ['E1', None, 4]", "OT2", 2);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Invalid date format :  Column : B1 File : " + (env_->dir.path() / "time.xls").string() +
                  " Row : 1 Cell : B1\nNothing was imported.");
  }
  EXPECT_EQ(Entries(), "");
  EXPECT_THROW(Import("[]", "CSV"), db::Error);  // "Template is empty!"
  // A file that does not exist must be named in the error, so the user can see which path was
  // tried.
  OtImport missing(env_->connection(), *model_, {"OT1", (env_->dir.path() / "none.xls").string(), 0, 'E'});
  try {
    missing.Run();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("none.xls"), std::string::npos) << e.what();
  }
}

// One row is one day: hours are never negative nor above 24, exponent form is read, and a refusal names the
// file, row and cell before anything is written.
TEST_F(OtImportTest, HoursAreADaysHoursOrTheRunStopsOnTheirCell) {
  struct Case {
    const char* name;
    // Pasted into the sheet as it stands, so the quotes decide the cell's type: 7.5 is a number
    // cell, '7.5E0' a text cell. Both must be stored as 7.5.
    const char* hours;  // a Python literal
    const char* stored;
    // An empty message marks a value that is accepted. For the large number cell the expected text
    // leaves out the value, so the check does not depend on how the number is written out.
    const char* message;
  } cases[] = {
      {"a part of an hour", "7.5", "7.5", ""},
      {"exponent form", "'7.5E0'", "7.5", ""},
      {"a whole day", "24", "24", ""},
      {"negative", "-5", "", "Value '-5' for column OT1 is negative"},
      {"far too large", "'1e300'", "", "Value '1e300' for column OT1 is more than 24 for one day"},
      {"with separators", "'99,999,999,999'", "", "Value '99,999,999,999' for column OT1 is not a number"},
      {"more than a day", "99999999999", "", "for column OT1 is more than 24 for one day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    // The first line is valid and the tested value is on the second. A refusal must therefore name
    // row 2 and cell C2, and an empty table afterwards proves that the good first line was not
    // stored either.
    const std::string sheet = std::string("['E1', '01/09/2011', 2], ['E5', '01/09/2011', ") + c.hours + "]";
    if (*c.message == '\0') {
      EXPECT_TRUE(Import(sheet));
      EXPECT_EQ(env_->Value("SELECT OT1 FROM OTSHIFTREST WHERE EMP_NO = 'E5'"), c.stored);
    } else {
      try {
        Import(sheet);
        ADD_FAILURE() << "no error";
      } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
        EXPECT_NE(what.find(" File : " + (env_->dir.path() / "time.xls").string() + " Row : 2 Cell : C2"),
                  std::string::npos)
            << what;
      }
      EXPECT_EQ(Entries(), "");
    }
    TearDown();
  }
  Make();
  // An empty file name ends in its own message before any file is opened, followed by the line
  // saying that nothing was imported.
  OtImport unnamed(env_->connection(), *model_, {"OT1", "", 0, 'E'});
  try {
    unnamed.Run();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), std::string(kNoFileChosen) + "\n" + kNothingImported);
  }
}

// An overtime file is written whole or not at all: a line the database refuses in the writing pass undoes
// the lines stored before it and is named by its row and cell; a failed check says that nothing was
// imported; the end message says what was stored.
TEST_F(OtImportTest, AFileIsWrittenWholeOrNotAtAllAndTheEndSaysWhatWasDone) {
  struct Case {
    const char* name;
    std::string sheet;
    const char* entries;  // EMP_NO|OT1 afterwards
    std::string said;     // a part of the end message or error; %F is the file
  };
  // The hours 13 pass the import's own check, being below 24, and fail only at the trigger when
  // two lines are already stored. The long employee number has 22 characters against a column of
  // 20 and is refused on its cell A2.
  const Case cases[] = {
      {"two lines", "['E1', '01/09/2011', 2], ['E5', '02/09/2011', 3]", "E1|2;E5|3",
       std::string(kImportCompleted) + "\n2 rows stored, none refused. Nothing was logged."},
      {"the database refuses line 3",
       "['E1', '01/09/2011', 2], ['E1', '02/09/2011', 3], ['E5', '03/09/2011', 13]", "",
       "] Value : 13 File : %F Row : 3 Cell : C3\nNothing was imported."},
      {"an employee number longer than its column",
       "['E1', '01/09/2011', 2], ['E123456789012345678901', '02/09/2011', 3]", "",
       "Value 'E123456789012345678901' for column EMP_NO is longer than the column's 20 characters File : %F "
       "Row : 2 Cell : A2\nNothing was imported."},
      {"a failed check", "['E1', '01/09/2011', 2], ['E9', '01/09/2011', 2]", "",
       "Nothing was imported. The check found 1 problem, listed in the ERROR LOG."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In SQLite, RAISE(ABORT) undoes only the statement that failed and leaves the transaction
    // open. The two lines before it vanish only if the import rolls back itself.
    Make(
        "CREATE TRIGGER refuse_13 BEFORE INSERT ON OTSHIFTREST WHEN NEW.OT1 = 13 "
        "BEGIN SELECT RAISE(ABORT, 'refused by the database'); END;");
    const auto file = env_->Workbook("time.xls", "[[" + c.sheet + "]]");
    OtImport import(env_->connection(), *model_, {"OT1", file.string(), 0, 'E'});
    // Collects the outcome whichever way the run ends: through OnInform when it finishes, or from
    // the exception when it throws.
    std::string said;
    import.OnInform = [&](const std::string& message) { said = message;
  };
  try {
    // Run must return true exactly when rows are expected. When it throws, this comparison is
    // skipped and the checks on the message and the table remain.
    EXPECT_EQ(import.Run(), *c.entries != '\0');
  } catch (const std::exception& e) {
    said = e.what();
  }
  EXPECT_EQ(env_->Rows("SELECT EMP_NO, OT1 FROM OTSHIFTREST ORDER BY EMP_NO"), c.entries);
  std::string want = c.said;
  // The path is known only at run time, so it is put in here; one replacement is enough, as no
  // expected text has more than one %F.
  if (const size_t at = want.find("%F"); at != std::string::npos) want.replace(at, 2, file.string());
  EXPECT_NE(said.find(want), std::string::npos) << said;
  TearDown();
}
}  // namespace

TEST_F(OtImportTest, TheTemplateWindowEditsTheOvertimeTemplates) {
  Make();
  TFormExcelTemplate f(env_->connection());
  // CAREER is the default; a caller that wants the overtime templates sets the name before the
  // window is shown.
  EXPECT_EQ(f.TemplateName, "CAREER");
  f.TemplateName = "OT1";
  f.ShowModal();
  EXPECT_EQ(env_->windows.Shown().back(), "FormExcelTemplate");
  EXPECT_EQ(f.windowTitle().toStdString(), kExcelTemplateCaption);
  EXPECT_EQ(f.TargetTable(), "OTSHIFTREST");
  EXPECT_TRUE(f.wwDBComboBox1->isEnabled());
  EXPECT_EQ(f.wwDBComboBox1->currentText().toStdString(), "OT TEMPLATE1");
  grid::DatasetModel& m = f.wwDBGrid1->Model();
  ASSERT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.CellText(0, 1), "EMP_NO");
  const std::vector<grid::PickItem>& fields = m.column(1).pick_list;
  // The field list is taken from the target table in its column order, with USERID first.
  EXPECT_EQ(fields.front().value, "USERID");  // table order
  EXPECT_TRUE(
      std::any_of(fields.begin(), fields.end(), [](const grid::PickItem& i) { return i.value == "OT1"; }));
  // Shown for real and given its events, since the layout, and with it the scroll bar's state, is
  // settled only then.
  f.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.wwDBGrid1->horizontalScrollBar()->isVisible()) << "every column fits";
  utiltest::CheckGrab(f);

  // Setting the index from code does not close a drop-down list, so the handler is called by hand,
  // as after a user's choice.
  f.wwDBComboBox1->setCurrentIndex(1);
  f.wwDBComboBox1CloseUp();
  EXPECT_EQ(m.rowCount(), 3);  // OT2's rows
  ASSERT_TRUE(f.wwDBGrid1->InsertRow());
  m.setData(m.index(m.CurrentRow(), 0), "9", Qt::EditRole);
  // DATECOL is not a column of the entry table and so not in the pick list, yet templates need it;
  // the grid must not refuse it.
  m.setData(m.index(m.CurrentRow(), 1), "DATECOL",
            Qt::EditRole);  // typed by hand: accepted, the importer checks
  ASSERT_TRUE(m.PostPending());
  // TABLENAME was never typed: a new row takes the template that is chosen at that moment.
  EXPECT_EQ(env_->Value("SELECT TABLENAME || ' ' || FIELD_CODE FROM EXCELTEMPLATE WHERE SEQ_NO = 9"),
            "OT2 DATECOL");

  TFormExcelTemplate career(env_->connection());
  // With the default name the selector is locked and the fields come from EMP_PROS, so this window
  // offers no way over to the overtime templates.
  career.FormShow();
  EXPECT_FALSE(career.wwDBComboBox1->isEnabled());
  EXPECT_EQ(career.TargetTable(), "EMP_PROS");
}

// A row being typed is never dropped without a word: switching the template or closing asks first.
TEST_F(OtImportTest, TheTemplateWindowAsksBeforeATypedRowIsLeft) {
  Make();
  TFormExcelTemplate f(env_->connection());
  f.TemplateName = "OT1";
  f.ShowModal();
  grid::DatasetModel& m = f.wwDBGrid1->Model();
  ASSERT_TRUE(f.wwDBGrid1->InsertRow());
  // One cell is typed and the row is not posted, which is the state that makes the window ask.
  m.setData(m.index(m.CurrentRow(), 0), "9", Qt::EditRole);
  // Answers are queued before the action that asks, because the question is answered while the
  // handler runs.
  env_->messages.QueueAnswer(ui::Answer::kCancel);
  f.wwDBComboBox1->setCurrentIndex(1);
  f.wwDBComboBox1CloseUp();
  // Cancel must put back both the name and the selector, or the list would show a template other
  // than the one being edited.
  EXPECT_EQ(f.TemplateName, "OT1");
  EXPECT_EQ(f.wwDBComboBox1->currentIndex(), 0);
  EXPECT_TRUE(m.Modified());
  f.show();
  env_->messages.QueueAnswer(ui::Answer::kYes);
  f.reject();
  EXPECT_FALSE(f.isVisible());
  // The same question came exactly twice, once for the switch and once for the closing.
  EXPECT_EQ(env_->messages.Texts(), std::vector<std::string>(2, grid::kSaveOnCloseQuestion));
  // Yes at closing saves the row under OT1, the template it was typed in, since the switch was
  // cancelled.
  EXPECT_EQ(env_->Value("SELECT TABLENAME FROM EXCELTEMPLATE WHERE SEQ_NO = 9"), "OT1");
}

TEST_F(OtImportTest, TheImportDialogRunsThePassesWithTheUsersRight) {
  // The right to import comes from this PASS row; without it the button would only show the
  // refusal checked at the end.
  Make("INSERT INTO PASS (ID, ENABLED_OT) VALUES ('U1', 'T');");
  const auto file = env_->Workbook("time.xls", "[[['E1', '01/09/2011', 2]]]");
  TFormImportExcel f(env_->connection(), *model_);
  f.CycleCode = 'E';
  f.ShowModal();
  EXPECT_EQ(env_->windows.Shown().back(), "FormImportExcel");
  EXPECT_EQ(f.windowTitle().toStdString(), "Import Excel Dialog Period : 201109 Cycle : E");
  EXPECT_EQ(f.EditStartRow->text().toStdString(), "0");
  f.wwDBComboBox1->setCurrentIndex(1);
  f.wwDBComboBox1CloseUp();
  // Choosing the second template moves the start row to 9.
  EXPECT_EQ(f.EditStartRow->text().toStdString(), "9");
  f.wwDBComboBox1->setCurrentIndex(0);
  // Put back by hand because the handler is not called here. With 9 the only line of the sheet
  // would be skipped.
  f.EditStartRow->setText("0");
  f.EditFilename->setText(QString::fromStdString(file.string()));
  utiltest::CheckGrab(f);
  f.BitBtn1->click();
  EXPECT_TRUE(env_->messages.Records().back().text.starts_with(kImportCompleted));
  EXPECT_EQ(Entries(), "U1|201109|E|E1|01/09/2011|2|0");

  // The right is looked at on each press, so taking it away while the dialog is open has effect at
  // once.
  model_->OTRight = 'F';
  f.BitBtn1->click();
  EXPECT_EQ(env_->messages.Records().back().text, "You are not allowed to use Import");
}

// The status line lets events through: a press of Import or Close arriving then does nothing, and the
// rows are imported once.
TEST_F(OtImportTest, APressDuringTheImportDoesNothing) {
  Make("INSERT INTO PASS (ID, ENABLED_OT) VALUES ('U1', 'T');");
  const auto file = env_->Workbook("time.xls", "[[['E1', '01/09/2011', 2]]]");
  TFormImportExcel f(env_->connection(), *model_);
  f.FormShow();
  f.EditFilename->setText(QString::fromStdString(file.string()));
  int finished = 0;
  QObject::connect(&f, &QDialog::finished, [&] { ++finished; });
  std::vector<bool> enabled;  // Import and Close while the run lets events through
  // Queued before the press, so it fires the first time the import lets events through. If it did
  // not fire during the run, enabled would still be empty and the comparison below would fail.
  QTimer::singleShot(0, &f, [&] {
    enabled = {f.BitBtn1->isEnabled(), f.BitBtnClose->isEnabled()};
    EXPECT_TRUE(f.Importing());
    // Calls the handler directly, past the disabled button, so the guard inside it is tested too;
    // click and reject then try the other ways in and out.
    f.BitBtn1Click();
    f.BitBtn1->click();
    f.reject();
  });
  f.BitBtn1->click();
  EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
  EXPECT_EQ(finished, 0);
  // A second import would have shown a second message.
  ASSERT_EQ(env_->messages.Records().size(), 1u);
  EXPECT_TRUE(env_->messages.Records().back().text.starts_with(kImportCompleted));
  EXPECT_EQ(Entries(), "U1|201109|E|E1|01/09/2011|2|0");
  EXPECT_TRUE(f.BitBtn1->isEnabled());
  EXPECT_TRUE(f.BitBtnClose->isEnabled());
}

TEST_F(OtImportTest, TheEntryWindowsMenuOpensTheTemplatesAndTheImport) {
  Make("INSERT INTO PASS (ID, ENABLED_OT) VALUES ('U1', 'T');");
  // The entry window works through the data module's own connection, so that is pointed at the
  // folder of the same test database.
  dm_->AdsConnection1.SetConnectPath(env_->db->folder().string());
  dm_->AdsConnection1.Connect();
  ConnectEntryWindows();
  {
    // Lives in a block of its own so that the window is gone before the connection is closed.
    TDataEntry entry(*dm_);
    entry.CallerParams = params_;
    entry.FormShow();
    entry.Setup2->trigger();
    entry.Import1->trigger();
  }
  // The order is that of the two menu actions, and the right in PASS keeps both free of a refusal.
  EXPECT_EQ(env_->windows.Shown(), (std::vector<std::string>{"FormExcelTemplate", "FormImportExcel"}));
  EXPECT_TRUE(env_->messages.Records().empty());
  dm_->AdsConnection1.Disconnect();
}

TEST(SchemaNames, TablesAndColumnsOfTheDatabaseOnly) {
  utiltest::UtilitiesEnv env;
  db::Connection& c = env.connection();
  // Names are compared without regard to case, but SQLite's own tables do not count as part of the
  // database.
  EXPECT_TRUE(IsSchemaTable(c, "otshiftrest"));
  EXPECT_FALSE(IsSchemaTable(c, "sqlite_schema"));
  EXPECT_FALSE(IsSchemaTable(c, "NOSUCH"));
  EXPECT_TRUE(IsSchemaColumn(c, "OTSHIFTREST", "ot1"));
  // The whole text must equal a column's name, so a real name followed by more SQL does not match.
  EXPECT_FALSE(IsSchemaColumn(c, "OTSHIFTREST", "OT1; DROP TABLE X"));
  EXPECT_EQ(SchemaColumns(c, "EXCELTEMPLATE").front(), "TABLENAME");
  // An unknown table gives an empty list and no error.
  EXPECT_TRUE(SchemaColumns(c, "NOSUCH").empty());
}

}  // namespace utilities
}  // namespace utilities
