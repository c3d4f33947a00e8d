// The client upload files fixed in code, each exported through the run handler from the journal of
// tests/fixtures/gldialog/upload_client_lines.sql and read back byte for byte (KULMA: its table rows).
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gldialog/qrjn_dialog.h"
#include "gldialog/qrjn_test_env.h"
#include "gldialog/run_handler.h"
#include "gldialog/upload_env_test.h"
#include "gldialog/upload_writer.h"
#include "platform/db/query.h"
#include "platform/ui/files.h"

namespace {

namespace fs = std::filesystem;
using qrjntest::Column;
using testing::HasSubstr;
using testing::Not;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string FixtureRows() {
  const fs::path source = testsupport::SourceDir();
  return db::ReadTextFile(source / "tests/fixtures/gldialog/upload_clients.sql") + "\n" +
         db::ReadTextFile(source / "schema/accounting/40_kulma_interface.sql") +
         "\nINSERT INTO KULMA_INTERFACE (\"type\", TRNNO, AMOUNT) VALUES ('D', 'EARLIER', 1);\n";
}

// Fields of a cp1252 text file as Debian's python3 csv module reads them: one line per record, the
// fields joined by "|".
std::string CsvFields(const fs::path& file, const char* delimiter) {
  const std::string script =
      "import csv,sys\n"
      "for r in csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter=sys.argv[2]):\n"
      "  print('|'.join(r))\n";
  std::string out;
  EXPECT_EQ(
      testsupport::RunProgram({testsupport::kSystemPython, "-c", script, file.string(), delimiter}, &out), 0);
  return out;
}

class UploadClientTest : public ::testing::Test {
 protected:
  UploadClientTest() : db_(qrjntest::DialogDb(FixtureRows())), env_(*db_), files_guard_(&files_) {}

  // A shown dialog of company (also its layout id) whose build posts the fixture journal; drive C: is
  // the test folder.
  std::unique_ptr<TQRJNDia> Dialog(const std::string& company) {
    env_.data_module->CompanyCode = company;
    auto d = env_.MakeDialog();
    d->FormShow();
    d->Drives = {{'C', env_.dir.path().string()}};
    d->BuildJournal = [this](TQRJNDia&) {
      Exec("DELETE FROM GLCOST; DELETE FROM GLCOST2;\n" +
           db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/upload_client_lines.sql"));
      return gldialog::BuildResult{};
    };
    return d;
  }
  // Exports company's journal into the file out (answered in the save dialog) and returns its bytes.
  std::string Export(const std::string& company, const std::string& out = "upload.txt") {
    auto d = Dialog(company);
    files_.QueueAnswer(Out(out).string());
    d->BitBtn2Click(d->BitBtn3);
    return ReadBytes(Out(out));
  }
  void Exec(const std::string& sql) { env_.connection().ExecScript(sql); }
  fs::path Out(const std::string& name) const { return env_.dir.path() / name; }

  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
  ui::ScriptedFileDialogs files_;
  ui::ScopedService<ui::FileDialogs> files_guard_;
};

// ---- MELKORAS: the tab-separated payroll file -------------------------------------------------

// Every journal line, the zero line too ("0.00" on its own side), in the journal's order; memos of
// exactly 50 characters of the file's code page; the cost-centre description only from category CST.
TEST_F(UploadClientTest, MelkorasTabFileHoldsEveryJournalLine) {
  fs::create_directories(Out("out"));
  auto d = Dialog("MELKORAS");
  d->BitBtn2Click(d->BitBtn3);
  const fs::path file = Out("out/PAYROLL072012.txt");
  const std::string pad13(13, ' '), pad31(31, ' '), pad32(32, ' ');
  EXPECT_EQ(ReadBytes(file),
            "Type\tGL Account\tJournal Memo\tDebit\tCredit\tCost Centre\tPosting Date\r\n"
            "H\t\tPayroll for Jul'12\r\n"
            "L\t2100\tNet pay for all staff of the Orchard Road branch -\t\t1012.75\tCC01\t31/07/2012\r\n"
            "L\t6000\tCaf\xe9 salary - Jul'12 - Orchard office" +
                pad13 +
                "\t1000.25\t\tCC01\t31/07/2012\r\n"
                "L\t2200\tCPF refund - Jul'12" +
                pad31 +
                "\t\t-12.50\tCC02\t31/07/2012\r\n"
                "L\t6100\tZero item - Jul'12" +
                pad32 + "\t0.00\t\tCC02\t31/07/2012\r\n");
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"Export Completed\n" + file.string()});
  EXPECT_EQ(d->OutboundPath, "C:\\out\\");

  const std::string fields = CsvFields(file, "\t");
  EXPECT_THAT(fields, HasSubstr("L|6000|Café salary - Jul'12 - Orchard office" + pad13 +
                                "|1000.25||CC01|31/07/2012\n"));
  EXPECT_THAT(fields, HasSubstr("L|6100|Zero item - Jul'12" + pad32 + "|0.00||CC02|31/07/2012\n"));
}

TEST_F(UploadClientTest, MelkorasArchiveFileOnTheMappedDriveStopsTheExport) {
  fs::create_directories(Out("out"));
  fs::create_directories(Out("arc"));
  std::ofstream(Out("arc/PAYROLL072012.txt")) << "archived";
  auto d = Dialog("MELKORAS");
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"File Exist."});
  EXPECT_FALSE(fs::exists(Out("out/PAYROLL072012.txt")));
}

// A file that cannot be written is an error naming it, and "Export Completed" is not said.
TEST_F(UploadClientTest, MelkorasFileThatCannotBeWrittenIsNotReportedCompleted) {
  auto d = Dialog("MELKORAS");  // the folder C:\out\ does not exist
  std::string error;
  try {
    d->BitBtn2Click(d->BitBtn3);
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_THAT(error, HasSubstr("Cannot write the file " + Out("out/PAYROLL072012.txt").string()));
  EXPECT_TRUE(env_.messages.Texts().empty());
}

// ---- KULMA: the interface table ---------------------------------------------------------------

TEST_F(UploadClientTest, KulmaFillsItsInterfaceTableWithOneRowPerLineWithAnAmount) {
  auto d = Dialog("KULMA");
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(
      Column(
          env_.connection(),
          "SELECT \"type\" || '|' || TRNNO || '|' || TRN_DATE || '|' || GLCODE || '|' || LOCATION || '|' || "
          "AMOUNT || '|' || CLASS AS V FROM KULMA_INTERFACE ORDER BY rowid"),
      "C|B0712|2012-07-31|2100|LOC1|1012.75||"
      "D|B0712|2012-07-31|6000|LOC1|1000.25||"
      "C|B0712|2012-07-31|2200|LOC1|-12.5|");
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{" - EXPORT GL FILE COMPLETED - "});
  EXPECT_TRUE(files_.Requests().empty());
  EXPECT_EQ(d->BatchNo, "B0712");
  EXPECT_EQ(d->InterfaceDate, "31/07/2012");
}

// A PATH that names no table, or a table of another shape, is said before the build; a value the
// interface column cannot take ends the records. The rows of the last complete run stay.
TEST_F(UploadClientTest, KulmaFailuresNameTheirCauseAndLeaveTheEarlierRows) {
  struct Case {
    const char* name;
    const char* sql;
    const char* undo;
    const char* error;
  };
  const char* const path =
      "UPDATE GLPARA SET PARAMETER = 'C:\\ACC\\KULMA_INTERFACE.ADT' WHERE CODE = 'KULMA' AND \"KEY\" = "
      "'PATH'";
  const Case cases[] = {
      {"no such table",
       "UPDATE GLPARA SET PARAMETER = 'C:\\ACC\\NOPE.ADT' WHERE CODE = 'KULMA' AND \"KEY\" = 'PATH'", path,
       "The interface table named by GLPARA PATH was not found: C:\\ACC\\NOPE.ADT"},
      {"no PATH row", "UPDATE GLPARA SET \"KEY\" = 'NOPATH' WHERE CODE = 'KULMA' AND \"KEY\" = 'PATH'",
       "UPDATE GLPARA SET \"KEY\" = 'PATH' WHERE CODE = 'KULMA' AND \"KEY\" = 'NOPATH'",
       "The interface table named by GLPARA PATH was not found: "},
      {"another shape", "UPDATE GLPARA SET PARAMETER = 'CODE.ADT' WHERE CODE = 'KULMA' AND \"KEY\" = 'PATH'",
       path, "The interface table named by GLPARA PATH has no column type: CODE.ADT"},
      {"date", "UPDATE GLPARA SET PARAMETER = 'not a date' WHERE CODE = 'KULMA' AND \"KEY\" = 'DATE'",
       "UPDATE GLPARA SET PARAMETER = '31/07/2012' WHERE CODE = 'KULMA' AND \"KEY\" = 'DATE'",
       "field TRN_DATE"},
      // The third line's amount, -12.50 filled with "0" in front, is no number.
      {"amount", "UPDATE OUTGL_D SET \"VALUE\" = '' WHERE CODE = 'KULMA' AND FIELDTYPE = 'D04'",
       "UPDATE OUTGL_D SET \"VALUE\" = 'X' WHERE CODE = 'KULMA' AND FIELDTYPE = 'D04'", "field AMOUNT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.sql);
    env_.messages.Clear();
    auto d = Dialog("KULMA");
    std::string error;
    try {
      d->BitBtn2Click(d->BitBtn3);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_THAT(error, HasSubstr(c.error));
    EXPECT_EQ(Column(env_.connection(), "SELECT TRNNO AS V FROM KULMA_INTERFACE"), "EARLIER");
    EXPECT_TRUE(env_.messages.Texts().empty()) << testing::PrintToString(env_.messages.Texts());
    d.reset();
    Exec(c.undo);
  }
}

// ---- Layouts with heading lines ---------------------------------------------------------------

TEST_F(UploadClientTest, KebWritesItsThreeColumnLinesBeforeTheRecords) {
  const std::string text = Export("KEB");
  std::istringstream lines(text);
  std::string names, headings, types;
  std::getline(lines, names);
  std::getline(lines, headings);
  std::getline(lines, types);
  EXPECT_EQ(names,
            "BLDAT\tBUDAT\tBLART\tMONAT\tBUKRS\tWAERS\tXBLNR\tBKTXT\tWWERT\tNEWKO\tNEWBS\tNEWUM\tWRBTR\tMWSKZ"
            "\tKOSTL\t"
            "PRCTR\tAUFNR\tZUONR\tSGTXT\r");
  EXPECT_EQ(headings,
            "Document date\tPosting date\tDocument type\tFiscal period\tCompany "
            "code\tCurrency\tReference\tDocument "
            "header text\tTranslation date\tG/L account\tPosting Keys\tSpecial G/L Ind.\tAmount in doc. "
            "curr.\tTax code\tCost center\tProfit center\tOrder number\tAssignment\tText\r");
  EXPECT_EQ(
      types,
      "Date 8 (DDMY)\tDate 8 (DDMY)\tChar 2\tN  2\tChar 4\tChar 5\tChar 16\tChar 25\tDate 8 (DDMY)\tChar "
      "17\tChar 2\tChar 1\tAmt4 13\tChar 2\tChar 10\tChar 10\tChar 12\tChar 18\tChar 50\r");
  // The records follow, with the batch the layout's counter raised.
  EXPECT_EQ(text.substr(text.find("Char 50\r\n") + 9),
            "JV6\tX\t2100\t\r\nJV6\tX\t6000\t\r\nJV6\tX\t2200\t\r\n");
  EXPECT_EQ(
      Column(env_.connection(), "SELECT PARAMETER AS V FROM GLPARA WHERE CODE='KEB' AND \"KEY\"='BATCH'"),
      "6");
}

// The heading lines, then records whose field D29 the piece turned into a location of width below 1:
// an empty field between the tabs. The layout row stays changed.
TEST_F(UploadClientTest, JibWritesItsHeadingLinesAndRewritesItsRowD29) {
  EXPECT_EQ(
      Export("JIB"),
      "BLDAT BUDAT BLART BUKRS WAERS XBLNR BKTXT BUPLA NEWBS NEWKO NEWUM\t"
      "WRBTR DMBTR WMWST FWBAS MWSTS HWBAS XSTBA XMWST MWSKZ XREF1 ZTERM ZFBDT\t"
      "ZLSCH KOSTL PRCTR AUFNR POSID ZUONR SGTXT artnr werks land1 vkorg vtweg spart wwfrs ktgrd\t"
      "wwaas wwsct pstyv matnr menge meins COBL-werks kvgr1 kndnr pspnr prodh vkbur wwvkg RKE_WWSAR "
      "RKE_KUNWE\r\n"
      "Document date Posting date Document type Company code Currency Reference Document header text "
      "Business place Posting Keys G/L account Special G/L Ind. Amount in doc. curr. Amount in local curr. "
      "Tax amount in doc curr Tax base amount in doc curr Tax amount in loc curr Tax base amount in loc "
      "curr Determine Tax base Calculate tax Tax code Ref Key 1 Payment terms Due on/Base. date Payment "
      "Method Cost center Profit center Internal Order WBS element Assignment Doc. text Product Plant "
      "Country Sales org Channel Division FRS Code Acc Ass grp Acc Ass grp Sales Category Item Category "
      "Material number Quantity UOM Plant Cust grp 1 Customer WBS element Prod hierarchy Sales office "
      "Sales group Sales Area Ship to Party\r\n"
      "2100\t\t\r\n6000\t\t\r\n2200\t\t\r\n");
  EXPECT_EQ(
      Column(env_.connection(),
             "SELECT FORMULA_CODE || ' ' || COL_FROM || '-' || COL_TO AS V FROM OUTGL_D WHERE CODE = 'JIB' "
             "AND FIELDTYPE = 'D29'"),
      "LOC 29-2");
}

// ---- Grouped layouts and the second journal ---------------------------------------------------

// Fixed lines; the lines without a project first, without a header; a header and a sequence from 1 at
// each project; the zero line included.
TEST_F(UploadClientTest, TolmarGroupsEveryLineByProject) {
  EXPECT_EQ(Export("TOLMAR"),
            "PAYROLL UPLOAD\r\n"
            "1 2200-CC02-D2\r\n"
            "2 6100-CC02-D2\r\n"
            "H 2100-CC01-D1\r\n"
            "1 2100-CC01-D1\r\n"
            "H 6000-CC01-D1\r\n"
            "1 6000-CC01-D1\r\n");
}

TEST_F(UploadClientTest, Jov2GroupsEveryLineByEmployee) {
  EXPECT_EQ(Export("JOV2"),
            "EMP\tE001\t\r\n"
            "6000\t1000.25\t\r\n"
            "2100\t1012.75\t\r\n"
            "EMP\tE002\t\r\n"
            "2200\t-12.50\t\r\n"
            "6100\t0.00\t\r\n");
}

// The journal's records and trailer, then the user's GLCOST2 lines counted again, a second trailer and
// "end".
TEST_F(UploadClientTest, TorveliEndsWithItsSecondJournal) {
  auto d = Dialog("TORVELI");
  files_.QueueAnswer(Out("t.txt").string());
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(ReadBytes(Out("t.txt")),
            "210050101275      \r\n"
            "600040100025      \r\n"
            "220050-1250       \r\n"
            "00004\r\n"
            "7000405000        \r\n"
            "2300505000        \r\n"
            "00002\r\n"
            "end\r\n");
  EXPECT_EQ(d->JournalSource, "GCF");
  EXPECT_EQ(d->JournalLineCount, 2);
}

// ---- BREKUN: the semicolon file -----------------------------------------------------------------

TEST_F(UploadClientTest, BrekunSemicolonFileByItsFieldOrderSwitch) {
  struct Case {
    const char* name;
    const char* sql;
    const char* lines;
  };
  // Any switch but "YES", and none, put CHAR1 last.
  const char* const char1_last =
      "31/07/2012;2100;1012.75;CC01;;D1;C;;A2;\r\n"
      "31/07/2012;2200;12.50;CC02;;D2;C;;;\r\n"
      "31/07/2012;6000;1000.25;CC01;;D1;D;;A1;\r\n"
      "31/07/2012;6100;0.00;CC02;;D2;D;;;\r\n";
  const Case cases[] = {
      {"switch YES", "",
       "31/07/2012;2100;1012.75;CC01;;D1;C;A2;;\r\n"
       "31/07/2012;2200;12.50;CC02;;D2;C;;;\r\n"
       "31/07/2012;6000;1000.25;CC01;;D1;D;A1;;\r\n"
       "31/07/2012;6100;0.00;CC02;;D2;D;;;\r\n"},
      {"other switch", "UPDATE CUSTOM SET PARAMETER = 'NO' WHERE PARAMETER <> 'NO';", char1_last},
      {"no switch", "DELETE FROM CUSTOM;", char1_last},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.sql);
    env_.messages.Clear();
    const std::string name = std::string(c.name) + ".txt";
    EXPECT_EQ(Export("BREKUN", name), std::string(c.lines) + "#records:4\r\nchecksum:2025.50\r\n");
    EXPECT_EQ(env_.messages.Texts(), (std::vector<std::string>{"exported done\n" + Out(name).string(),
                                                               " - EXPORT GL FILE COMPLETED - "}));
  }
  ASSERT_FALSE(files_.Requests().empty());
  EXPECT_EQ(files_.Requests()[0].dir,
            (env_.dir.path() / "export" / "BREKUN" / "AB_X1_201207_NEW.txt").string());
  EXPECT_EQ(CsvFields(Out("switch YES.txt"), ";"),
            "31/07/2012|2100|1012.75|CC01||D1|C|A2||\n"
            "31/07/2012|2200|12.50|CC02||D2|C|||\n"
            "31/07/2012|6000|1000.25|CC01||D1|D|A1||\n"
            "31/07/2012|6100|0.00|CC02||D2|D|||\n"
            "#records:4\n"
            "checksum:2025.50\n");
}

// Lines with fractions of a cent: the checksum adds the amounts as the lines show them (1.01 + 2.68 +
// 0.00 + 1.85 + 1.84), not the rounded sum of the fractions (7.368, which showed 7.37).
TEST_F(UploadClientTest, BrekunChecksumIsTheSumOfTheAmountsAsWritten) {
  auto d = Dialog("BREKUN");
  d->BuildJournal = [this](TQRJNDia&) {
    Exec(R"SQL(DELETE FROM GLCOST;
INSERT INTO GLCOST (USERID, "LINE", DEBIT_CREDIT, GLCODE, AMOUNT, DEBIT, CREDIT) VALUES
  ('USER1', 1, 'D', '6000', 1.005, 1.005, 0), ('USER1', 2, 'D', '6100', 2.675, 2.675, 0),
  ('USER1', 3, 'D', '6200', 0.004, 0.004, 0), ('USER1', 4, 'C', '2100', 1.845, 0, 1.845),
  ('USER1', 5, 'C', '2200', 1.839, 0, 1.839);)SQL");
    return gldialog::BuildResult{};
  };
  files_.QueueAnswer(Out("cents.txt").string());
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(CsvFields(Out("cents.txt"), ";"),
            "31/07/2012|2100|1.85||||C|||\n"
            "31/07/2012|2200|1.84||||C|||\n"
            "31/07/2012|6000|1.01||||D|||\n"
            "31/07/2012|6100|2.68||||D|||\n"
            "31/07/2012|6200|0.00||||D|||\n"
            "#records:5\n"
            "checksum:7.38\n");
}

// A value wider than its field stops the export with the refusal as its error; the file chosen keeps
// what it held.
TEST_F(UploadClientTest, AnAmountWiderThanItsFieldStopsTheExportAndKeepsTheEarlierFile) {
  auto d = Dialog("TORVELI");
  d->BuildJournal = [this](TQRJNDia&) {
    Exec("DELETE FROM GLCOST; DELETE FROM GLCOST2;\n" +
         db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/upload_client_lines.sql") +
         "UPDATE GLCOST SET AMOUNT = AMOUNT + 1e12 WHERE USERID = 'USER1' AND \"LINE\" IN (1, 2);");
    return gldialog::BuildResult{};
  };
  std::ofstream(Out("t.txt")) << "earlier upload";
  files_.QueueAnswer(Out("t.txt").string());
  std::string error;
  try {
    d->BitBtn2Click(d->BitBtn3);
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_EQ(
      error,
      "The value 100000000101275 does not fit field D03 (AMT, width 12) of detail record 1 (GL Code : 2100, "
      "Cost Centre : CC01, DR/CR : C); nothing was written.");
  EXPECT_EQ(ReadBytes(Out("t.txt")), "earlier upload");
}

TEST_F(UploadClientTest, BrekunCancelledSaveDialogWritesNothing) {
  auto d = Dialog("BREKUN");
  files_.QueueAnswer(std::nullopt);
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"Unable to generate the Export file!"});
  EXPECT_TRUE(fs::is_empty(env_.dir.path() / "export" / "BREKUN"));
}

// No piece reads another user's journal: neither USER2's lines nor its GLCOST2 line (both on 9999).
TEST_F(UploadClientTest, AnotherUsersLinesAppearInNoOutput) {
  fs::create_directories(Out("out"));
  for (const std::string company :
       {"KEB", "JIB", "TOLMAR", "JOV2", "TORVELI", "BREKUN", "MELKORAS", "KULMA"}) {
    SCOPED_TRACE(company);
    std::string text;
    if (company == "MELKORAS" || company == "KULMA") {
      auto d = Dialog(company);
      d->BitBtn2Click(d->BitBtn3);
      text = company == "KULMA" ? Column(env_.connection(), "SELECT GLCODE AS V FROM KULMA_INTERFACE")
                                : ReadBytes(Out("out/PAYROLL072012.txt"));
    } else {
      text = Export(company, company + ".txt");
    }
    EXPECT_THAT(text, HasSubstr("2100"));
    EXPECT_THAT(text, Not(HasSubstr("9999")));
    EXPECT_THAT(text, Not(HasSubstr("Other user")));
  }
}

// ---- The semicolon file's name, at the writer --------------------------------------------------

// From the layout id's GLPARA rows, upper-cased and trimmed, the period as YYYYMM, "/" removed and
// nothing that leaves the folder; empty without an ID row.
TEST(SemicolonFileNameTest, BuiltFromTheLayoutsParameters) {
  struct Case {
    const char* name;
    const char* params;
    const char* expected;
  };
  const Case cases[] = {
      {"indicator and company", "('ID','BREKUN'), ('INDCTR',' ab '), ('COMID','x1')", "AB_X1_202403_NEW.txt"},
      {"every part", "('ID','BREKUN'), ('INDCTR','ab'), ('COMID','x1'), ('FREE','f/r'), ('SEQ','..\\07')",
       "AB_X1_202403_FR_..07_NEW.txt"},
      {"no indicator", "('ID','BREKUN'), ('COMID','x1')", "_X1_202403_NEW.txt"},
      {"no ID row", "('INDCTR','ab'), ('COMID','x1')", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uploadtest::UploadEnv env("BREKUN",
                              std::string("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) SELECT 'BREKUN', "
                                          "column1, column2 FROM (VALUES ") +
                                  c.params + ");",
                              2024, 3);
    env.files.QueueAnswer(std::nullopt);
    gldialog::TUploadWriter writer(env.context);
    gldialog::TUploadClientSteps().WriteSemicolonFile(writer);
    ASSERT_EQ(env.files.Requests().size(), 1u);
    EXPECT_EQ(env.files.Requests()[0].dir, env.dir.path().string() + "/" + c.expected);
  }
}

}  // namespace
