// The client text files of the Export Program (BOLTAR, ILDRAV, TOZ, DRUMON, TUK): golden bytes, the
// batch counter, Debian's python3 csv module as the reader, and DRUMON's OpenPGP step through a fake
// program and through the real gpg.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QLineEdit>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/query.h"
#include "platform/sys/process.h"
#include "program_env.h"
#include "support/gpg_home.h"

namespace {

using programtest::FileStart;
using programtest::Layout;
using programtest::Param;
using programtest::ProgramEnv;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Binary mode keeps the line ends exactly as they lie on disk. A file that cannot be opened gives
// an empty string and no error, so a test that expects an empty file must first check that it
// exists.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The run user's journal replaced by these lines (the other user's line stays): USERID, DEBIT_CREDIT,
// GLCODE, GLDESC, AMOUNT, DEBIT, CREDIT, COST_CENTRE, CST_DESC, EMPCODE, CHAR2, HEADER, COST_CENTRE_DESC.
std::string Journal(const std::string& values) {
  // The values go into the SQL unchanged, so a caller writes whole tuples of thirteen with their
  // own quotes and may use expressions such as 'Fin' || char(9) || 'ance'. Only U1's rows are
  // deleted, so a layout that picked up the other user's line would show it in the bytes.
  return "DELETE FROM GLCOST WHERE USERID='U1';\n"
         "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, AMOUNT, DEBIT, CREDIT, COST_CENTRE, "
         "CST_DESC, "
         "EMPCODE, CHAR2, HEADER, COST_CENTRE_DESC) VALUES " +
         values + ";\n";
}

// Rows of a delimited file as Debian's python3 csv module reads it (Windows-1252), one field a line
// in the form [row,column]=text.
std::vector<std::string> CsvCells(const std::filesystem::path& file, const std::string& delimiter) {
  // Rows and columns count from 0, so row 0 is the header where a layout has one. newline='' hands
  // the raw line ends to the csv module. Tabs inside a field are printed as a visible mark, but a
  // field holding a line break would come back as two entries.
  std::string out;
  const int rc = testsupport::RunProgram(
      {testsupport::kSystemPython, "-c",
       "import csv,sys\n"
       "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
       "  for r, row in enumerate(csv.reader(f, delimiter=sys.argv[2])):\n"
       "    for c, v in enumerate(row): print('[%d,%d]=%s' % (r, c, v.replace('\\t', '<TAB>')))\n",
       file.string(), delimiter},
      &out);
  EXPECT_EQ(rc, 0);
  std::vector<std::string> cells;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) cells.push_back(line);
  return cells;
}

// A missing row gives nullopt and an empty PARAMETER gives an empty string, so a counter that was
// never stored differs from a blank one.
std::optional<std::string> StoredParam(ProgramEnv& env, const std::string& key) {
  db::Query q(env.data_module->AdsConnection1);
  q.SetSql("SELECT PARAMETER FROM GLPARA WHERE CODE='ACME' AND \"KEY\"=:KEY");
  q.SetParam("KEY", db::Value(key));
  q.Open();
  if (q.Eof()) return std::nullopt;
  return q.FieldByName("PARAMETER").AsString();
}

// ---- BOLTAR ----

TEST(TextExports, HeadcountLinesAre147CharactersPerCostCentre) {
  const std::string blanks50(50, ' ');
  // C01 counts H1 and H2, which makes 2; C02 counts H4 alone, because H5 is hired one day too
  // late. Only C01 gets a CTRSETUP row, and its name of 13 characters has to be cut to the
  // column's 10.
  const std::string employees =
      "DELETE FROM EMPLOYEE;"
      "INSERT INTO EMPLOYEE (EMP_NO, COST_CENTRE_CODE, HIRED_DATE, TERMINATION_DATE) VALUES "
      "('H1', 'C01', '2010-01-01', NULL),"
      "('H2', 'C01', '2012-05-01', '2012-10-01'),"  // leaves on the month's first day: counted
      "('H3', 'C01', '2012-05-01', '2012-09-30'),"  // gone before the month
      "('H4', 'C02', '2013-09-30', NULL),"          // hired on the last day of the year period
      "('H5', 'C02', '2013-10-01', NULL);"
      "INSERT INTO CTRSETUP (CODE, COSTCTR) VALUES ('C01', 'CC-FINANCE-HQ');";
  struct Case {
    const char* name;
    std::string rows;
    std::string bytes;
  };
  // One line adds up as twice 8 for the date cut to 31/10/20, 50 blanks, 10 for the cost centre, 6
  // blanks, 15 for the right-aligned count and 50 for the description, which is 147. C02 has no
  // names of its own, so its code fills both columns.
  const Case cases[] = {
      {"two cost centres, the second without CTRSETUP and CODE rows", employees,
       "31/10/2031/10/20" + blanks50 + "CC-FINANCE" + std::string(6, ' ') + std::string(14, ' ') + "2" +
           "Finance" + std::string(43, ' ') + "\r\n" + "31/10/2031/10/20" + blanks50 + "C02       " +
           std::string(6, ' ') + std::string(14, ' ') + "1" + "C02" + std::string(47, ' ') + "\r\n"},
      {"no employees", "DELETE FROM EMPLOYEE;", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramEnv env(c.rows);
    db::Table centres(env.data_module->AdsConnection1, "CTRSETUP");
    // The state keeps only the address of this local table, so the table has to live until
    // Generate has returned.
    env.state.CostCentreTable = &centres;
    env.form->JournalDate = "31/10/2012";
    env.Generate("BOLTAR", "HEADCOUNT.TXT");
    const std::string path = env.Path("HEADCOUNT.TXT");
    // The case without employees expects an empty file, which ReadBytes cannot tell from a missing
    // one; this check makes the difference.
    ASSERT_TRUE(std::filesystem::exists(path)) << testing::PrintToString(env.messages.Texts());
    EXPECT_EQ(ReadBytes(path), c.bytes);
    // With its two line end characters a line takes 149, so the lines start at 0 and 149 and their
    // ends lie at 147 and 296. Without expected bytes the loop does not run.
    for (size_t at = 0; at < c.bytes.size(); at += 149) EXPECT_EQ(c.bytes.find("\r\n", at), at + 147);
    EXPECT_THAT(env.messages.Texts(), ElementsAre("-Export Completed-\n" + path));
  }
}

// ---- ILDRAV ----

TEST(TextExports, IldravWritesOneFilePerCostCentreDescription) {
  // The header lines are chosen so that sorting by LINE and by CATEGORY disagree: category A would
  // give TTT for 6000 and SDF for 6100, and the whole units would land on the wrong account. Only
  // C01 gets a MAPCODE, and the period is January 2013.
  ProgramEnv env(
      "UPDATE CODE SET MAPCODE='-M1' WHERE CATEGORY='CST' AND CODE='C01';"
      "INSERT INTO GLHEADER (CATEGORY, GLCODE, \"LINE\") VALUES "
      "('A','6000','TTT'),('B','6000','SDF'),('A','6100','SDF'),"
      "('B','6100','AAA');" +
          Journal("('U1','C','6000','Levy',100.75,0,100.75,'C01','Finance','','','',''),"
                  "('U1','C','6100','Fund',100.75,0,100.75,'C01','Finance','','','',''),"
                  "('U1','D','5000','Salary',201.5,201.5,0,'C01','Finance','','','',''),"
                  "('U1','D','5000','Salary',10,10,0,'C02','Ops/HQ','','','',''),"
                  "('U1','D','5000','Salary',5,5,0,'','','','','','')"),
      "ACME", 2013, 1);
  const std::filesystem::path folder = env.dir / "ildrav" / "out";
  env.form->ClientCode = "ILDRAV";
  env.form->DirectoryEdit1->setText(QString::fromStdString(folder.string()));
  env.form->Button1Click();

  const std::string header = "001|Payroll for the month of Jan'13|20130131\r\n";
  // The field between the two bars stays empty. Credits carry a minus sign and debits none; 100.75
  // in whole units becomes 100.00, so it is cut and not rounded to 101.
  const std::string detail = "002||Jan'13-Payroll|";
  // The first GL line of 6000 in ascending order is SDF: whole units; 6100's is AAA.
  EXPECT_EQ(ReadBytes(folder / "Finance-20121105.csv"), header + detail + "6000-M1|-100.00\r\n" + detail +
                                                            "6100-M1|-100.75\r\n" + detail +
                                                            "5000-M1|201.50\r\n");
  // The slash of Ops/HQ is dropped, as it would otherwise name a subfolder. C02 has no MAPCODE, so
  // the account stays a plain 5000.
  EXPECT_EQ(ReadBytes(folder / "OpsHQ-20121105.csv"), header + detail + "5000|10.00\r\n");
  // An empty description still gets its own file, named by the hyphen and the date. That date is
  // 20121105, while the header line inside carries the end of the pay period, 20130131.
  EXPECT_EQ(ReadBytes(folder / "-20121105.csv"), header + detail + "5000|5.00\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            3);
  // The names are listed in ascending order, with the hyphen before the letters, and not in the
  // order of the journal rows.
  EXPECT_THAT(env.messages.Texts(),
              ElementsAre("File successfully generated\n" + (folder / "-20121105.csv").string() + "\n" +
                          (folder / "Finance-20121105.csv").string() + "\n" +
                          (folder / "OpsHQ-20121105.csv").string()));
  EXPECT_THAT(CsvCells(folder / "Finance-20121105.csv", "|"),
              testing::IsSupersetOf(std::vector<std::string>{"[0,1]=Payroll for the month of Jan'13",
                                                             "[0,2]=20130131", "[1,1]=", "[1,3]=6000-M1",
                                                             "[1,4]=-100.00", "[3,4]=201.50"}));
}

// ---- TOZ ----

TEST(TextExports, TozSplitsTheCostCentreAndQuotesFieldsHoldingACommaOrAQuote) {
  // Each line tries one split of the cost centre: ABC-12 gives division ABC and department 12, ABC
  // leaves the department empty, and an empty one leaves both empty. PDATE and ACCTYPE supply the
  // first and third columns.
  ProgramEnv env(Param("ACME", "PDATE", "31/10/2012") + Param("ACME", "ACCTYPE", "G/L Account") +
                 Journal("('U1','D','5000','Salary, bonus',100,100,0,'ABC-12','','','','',''),"
                         "('U1','D','5100','CPF \"Employer\"',50.5,50.5,0,'ABC','','','','',''),"
                         "('U1','C','2000','Café Payable',150.5,0,150.5,'','','','','','')"));
  env.Generate("TOZ", "GLREPORT.CSV");
  const std::string path = env.Path("GLREPORT.CSV");
  // The zero side of an amount is left blank, not written as 0.00. The lines come out as 5100,
  // 5000, 2000 although 5000 was inserted first, so the bytes fix the order too. The accented
  // letter must be the single Windows-1252 byte E9; the blank after it ends the hex escape.
  EXPECT_EQ(ReadBytes(path),
            "Posting Date,Document No.,Account Type,Account No.,Description,Debit Amount,Credit Amount,"
            "Division Code,Department Code\r\n"
            "31/10/2012,PAYROLL12/10,G/L Account,5100,\"CPF \"\"Employer\"\"\",50.50,,ABC,\r\n"
            "31/10/2012,PAYROLL12/10,G/L Account,5000,\"Salary, bonus\",100.00,,ABC,12\r\n"
            "31/10/2012,PAYROLL12/10,G/L Account,2000,Caf\xe9 Payable,,150.50,,\r\n");
  EXPECT_THAT(env.messages.Texts(), ElementsAre("File successfully generated in " + path));
  EXPECT_THAT(CsvCells(path, ","), testing::IsSupersetOf(std::vector<std::string>{
                                       "[1,4]=CPF \"Employer\"", "[1,8]=", "[2,4]=Salary, bonus", "[2,7]=ABC",
                                       "[2,8]=12", "[3,4]=Café Payable", "[3,6]=150.50", "[3,8]="}));
  EXPECT_THAT(CsvCells(path, ","), Not(testing::Contains(HasSubstr("[1,9]"))));
}

// ---- DRUMON ----

std::string DrumonRows(const std::string& batch_row) {
  // COMPANY has to exist before the closing UPDATE, and its default lets Journal's INSERT leave it
  // out. DEBIT and CREDIT stay 0, so the amounts in the file must come from AMOUNT. HEADER
  // supplies the From Date and CST_DESC the To Date.
  return "ALTER TABLE GLCOST ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT '';" + batch_row +
         Journal(
             "('U1','D','5000','Salary',100,0,0,'','31/10/2012','E01','GP7','01/10/2012',''),"
             "('U1','C','2000','Payable, net',150.5,0,0,'','31/10/2012','E01','GP7','01/10/2012','')") +
         "UPDATE GLCOST SET COMPANY='SG01' WHERE USERID='U1';";
}

// A batch number wider than its seven digits used to lose its last digits; it refuses the file, and an
// earlier file stays as it was.
TEST(TextExports, DrumonCarriesTheBatchNumberItRaisedBeforeWriting) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // BATCHNO before the run; nullopt: no row
    const char* batch;                  // in the file; nullptr: nothing written, error said
    std::optional<std::string> after;
    const char* error = "";
  };
  // The counter is raised before the width is checked: 10000000 is refused, yet 10000001 stays
  // stored. 9999999 still fits while its stored successor already has eight digits, so the
  // following run would be refused. Text that is no number leaves the counter alone, and a missing
  // row gives zeros and is not created.
  const Case cases[] = {
      {"41", "41", "0000041", "42"},
      {"blanks around", " 7 ", "0000007", "8"},
      {"no row", std::nullopt, "0000000", std::nullopt},
      {"just fitting", "9999999", "9999999", "10000000"},
      {"not a whole number", "4X", nullptr, "4X", "'4X' is not a valid integer value"},
      {"eight digits", "10000000", nullptr, "10000001",
       "The value 10000000 does not fit the Payroll Run Number field (width 7) of every journal line; "
       "nothing was written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramEnv env(DrumonRows(c.stored ? Param("ACME", "BATCHNO", *c.stored) : ""));
    // With this flag set the run ends in the success message although PGPSETUP has no row.
    // EncryptionRun leaves the flag alone and does reach the OpenPGP step.
    env.state.CheckPrintingRpt = true;
    const std::string path = env.Path("GLREPORT.CSV");
    // The temporary stream closes at the end of this statement, so the earlier text is on disk
    // before Generate runs.
    if (c.batch == nullptr) std::ofstream(path) << "earlier journal";
    env.Generate("DRUMON", "GLREPORT.CSV");
    EXPECT_EQ(StoredParam(env, "BATCHNO"), c.after);
    if (c.batch == nullptr) {
      EXPECT_EQ(ReadBytes(path), "earlier journal");
      EXPECT_THAT(env.messages.Texts(), ElementsAre(c.error));
      continue;
    }
    const std::string batch = c.batch;
    EXPECT_EQ(ReadBytes(path),
              "Employee No.,Company,Payroll Element,Debit/Credit Indicator,Amount,GPID,Payroll From Date,"
              "Payroll To Date,Payroll Run Number,Payroll Type\r\n"
              "E01,SG01,\"Payable, net\",C,150.50,GP7,01/10/2012,31/10/2012," +
                  batch + ",S\r\nE01,SG01,Salary,D,100.00,GP7,01/10/2012,31/10/2012," + batch + ",S\r\n");
    EXPECT_THAT(env.messages.Texts(), ElementsAre("File successfully generated in " + path));
    EXPECT_THAT(CsvCells(path, ","), testing::IsSupersetOf(std::vector<std::string>{
                                         "[1,2]=Payable, net", "[1,8]=" + batch, "[2,9]=S"}));
  }
}

// ---- TUK ----

TEST(TextExports, TukCutsTheReferenceTo16AndTheTextTo50Characters) {
  // COST_CENTRE stays empty; the last value, COST_CENTRE_DESC, fills the Cost Center column.
  // char(9) puts this layout's own delimiter inside a value, which forces quotes, and the blanks
  // round USD have to be trimmed.
  ProgramEnv env(
      Param("ACME", "BATCHNO", "7") + Param("ACME", "CUR", " USD ") +
      Journal("('U1','D','5000','Salary and wages for October 1',100,0,0,'','','','','','Finance'),"
              "('U1','C','2000','Pay',150.5,0,0,'','','','','','Fin' || char(9) || 'ance')"));
  env.Generate("TUK", "GLREPORT.CSV");
  const std::string path = env.Path("GLREPORT.CSV");
  // Posting key 50 marks the credit and 40 the debit. The short text has 14 characters, so it gets
  // 2 blanks to reach 16 and 36 to reach 50. The long description is cut to 'Salary and wages',
  // exactly 16, while its text of 41 characters is filled with 9 blanks. Unlike DRUMON's, the
  // batch number has no leading zeros.
  EXPECT_EQ(ReadBytes(path),
            "Batch Number\tDocument Date\tCompany Code\tCurrency\tReference\tPosting Key\tGL Code\t"
            "Amount in Doc Currency\tCost Center\tText\r\n"
            "7\t05.11.2012\tCID9\tUSD\tPay for 201210  \t50\t2000\t150.50\t\"Fin\tance\"\tPay for 201210" +
                std::string(36, ' ') +
                "\r\n"
                "7\t05.11.2012\tCID9\tUSD\tSalary and wages\t40\t5000\t100.00\tFinance\t"
                "Salary and wages for October 1 for 201210" +
                std::string(9, ' ') + "\r\n");
  EXPECT_EQ(StoredParam(env, "BATCHNO"), "8");
  EXPECT_THAT(env.messages.Texts(), ElementsAre("File successfully generated in " + path));
  EXPECT_THAT(CsvCells(path, "\t"),
              testing::IsSupersetOf(std::vector<std::string>{"[1,4]=Pay for 201210  ", "[1,8]=Fin<TAB>ance",
                                                             "[2,4]=Salary and wages", "[2,5]=40",
                                                             "[2,9]=Salary "
                                                             "and wages for October 1 for 201210         "}));

  // Without the company's COMID and CUR rows: the window's company id, trimmed, and SGD.
  ProgramEnv plain("DELETE FROM GLPARA WHERE \"KEY\"='COMID';" +
                   Journal("('U1','D','5000','Pay',1,0,0,'','','','','','')"));
  plain.form->CompanyId = " X1 ";
  plain.Generate("TUK", "GLREPORT.CSV");
  // This run has no BATCHNO row either, which puts batch number 0 at the start of the line.
  EXPECT_THAT(ReadBytes(plain.Path("GLREPORT.CSV")),
              HasSubstr("\r\n0\t05.11.2012\tX1\tSGD\tPay for 201210  \t40\t"));
}

// ---- the window's rules ----

// A cancel in the progress window leaves no file and no message; a blank name is told and uses up no
// batch number.
TEST(TextExports, CancelAndBlankNameLeaveNoFile) {
  for (const char* layout : {"ILDRAV", "TOZ", "DRUMON", "TUK"}) {
    SCOPED_TRACE(layout);
    ProgramEnv env(Param("ACME", "BATCHNO", "41"));
    env.progress.CancelAfter(1);
    // ILDRAV writes into this folder and the other three to the name passed to Generate, so both
    // targets are set here and both are checked below.
    env.form->DirectoryEdit1->setText(QString::fromStdString(env.Path("folder")));
    env.Generate(layout, "GLREPORT.CSV");
    // Google Test evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(env.messages.Texts().empty()) << env.messages.Texts().front();
    EXPECT_FALSE(std::filesystem::exists(env.Path("GLREPORT.CSV")));
    EXPECT_TRUE(!std::filesystem::exists(env.Path("folder")) ||
                std::filesystem::is_empty(env.Path("folder")));
    EXPECT_FALSE(env.progress.Visible());

    env.messages.Clear();
    env.form->ClientCode = layout;
    env.form->Edit1->setText("  ");
    env.form->DirectoryEdit1->setText("  ");
    env.form->Button1Click();
    EXPECT_THAT(env.messages.Texts(), ElementsAre("File path cannot blank"));
    // DRUMON and TUK show 42 and not 43: the cancelled run had already taken number 41, and the
    // run with the blank name adds nothing. ILDRAV and TOZ leave the counter at 41.
    EXPECT_EQ(StoredParam(env, "BATCHNO"),
              std::string(layout) == "ILDRAV" || std::string(layout) == "TOZ" ? "41" : "42");
  }
}

// ---- DRUMON's OpenPGP step ----

// The encryption program of PGPSETUP replaced by a script that records its arguments, what it read on
// descriptor 3 and its environment.
class EncryptionRun {
 public:
  // The constructor does the whole run, so a test only examines what is left behind. Without a
  // secret, PGP_PASSPHRASE is absent from the set rather than empty.
  EncryptionRun(const std::string& setup_rows, const std::string& script_tail,
                std::optional<std::string> secret)
      : env(DrumonRows(Param("ACME", "BATCHNO", "41")) + setup_rows),
        secrets(frame::Secrets::FromValues(
            secret ? std::map<std::string, std::string, std::less<>>{{"TABLE_PASSWORD", "Tbl-Pass-2"},
                                                                     {"PGP_PASSPHRASE", *secret}}
                   : std::map<std::string, std::string, std::less<>>{{"TABLE_PASSWORD", "Tbl-Pass-2"}})),
        guard(&secrets) {
    const std::filesystem::path script = env.dir / "fakepgp";
    // The script writes its records beside itself, in env.dir. Its cat reads descriptor 3 to the
    // end, so the run would hang if the writing side stayed open. script_tail comes last and
    // decides the exit code.
    std::ofstream(script) << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/args.txt\"\n"
                             "cat <&3 > \"$d/fd3.txt\"\nenv > \"$d/env.txt\"\n"
                          << script_tail;
    // A file made by ofstream has no execute permission, and the script could not be started
    // without it.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Drive P leads to the test's own folder, so P:\fakepgp in PGPSETUP finds the script and
    // P:\out.asc lies beside it.
    env.form->Drives = {{'P', env.dir.path().string()}};
    env.Generate("DRUMON", "GLREPORT.CSV");
  }
  std::string File(const std::string& name) const { return ReadBytes(env.dir / name); }

  // Members are built in this order and destroyed in reverse. guard takes the address of secrets,
  // so secrets must be declared before it.
  ProgramEnv env;
  frame::Secrets secrets;
  frame::ScopedSecrets guard;
};

// The blanks round the recipient must not reach the command line.
const char* kSetup =
    "INSERT INTO PGPSETUP (PGPEXEPATH, CLIENTPUBLICKEYID, OUTPUTTO, SENDERPASSPHRASE) VALUES "
    "('P:\\fakepgp', ' client@example.com ', 'P:\\out.asc', 'Row-Pass-2');";

// When both exist, the PGP_PASSPHRASE secret wins over the row's SENDERPASSPHRASE; the second case
// has no secret and falls back to the row.
TEST(TextExports, ThePassPhraseReachesTheProgramOnlyOnDescriptor3) {
  struct Case {
    std::optional<std::string> secret;
    std::string expected;
  };
  for (const Case& c : {Case{"Secret-Pass-1", "Secret-Pass-1"}, Case{std::nullopt, "Row-Pass-2"}}) {
    SCOPED_TRACE(c.expected);
    EncryptionRun run(kSetup, "exit 0\n", c.secret);
    const std::string journal = run.env.Path("GLREPORT.CSV");
    EXPECT_TRUE(run.env.messages.Texts().empty()) << run.env.messages.Texts().front();
    EXPECT_EQ(run.File("args.txt"),
              "--batch\n--yes\n--pinentry-mode\nloopback\n--passphrase-fd\n3\n--armor\n"
              "--recipient\nclient@example.com\n--output\n" +
                  run.env.Path("out.asc") + "\n--encrypt\n--sign\n" + journal + "\n");
    EXPECT_EQ(run.File("fd3.txt"), c.expected);
    // Pass-2 ends both the row's pass phrase and the table password Tbl-Pass-2, so one search
    // covers the two.
    for (const char* other : {"args.txt", "env.txt"}) {
      EXPECT_THAT(run.File(other), Not(HasSubstr("Pass-1")));
      EXPECT_THAT(run.File(other), Not(HasSubstr("Pass-2")));
    }
    // No encrypted copy was made: the plain journal stays.
    EXPECT_THAT(run.File("GLREPORT.CSV"), HasSubstr(",0000041,S\r\n"));
  }
}

// The program got the whole environment, secrets included, and the plain journal stayed beside its
// encrypted copy. Now: no GL_SECRET_* variable reaches it, the copy is owner-only, the plain text goes.
TEST(TextExports, TheEncryptionProgramSeesNoSecretAndThePlainJournalGoesOnceTheCopyIsComplete) {
  setenv("GL_SECRET_DB_PASSWORD", "Env-Pass-3", 1);
  // The script gives its copy mode 644, so the owner-only mode checked below has to be set after
  // the script has run.
  EncryptionRun run(kSetup, "cat \"$d/GLREPORT.CSV\" > \"$d/out.asc\"\nchmod 644 \"$d/out.asc\"\nexit 0\n",
                    std::nullopt);
  unsetenv("GL_SECRET_DB_PASSWORD");
  EXPECT_TRUE(run.env.messages.Texts().empty()) << run.env.messages.Texts().front();
  EXPECT_THAT(run.File("env.txt"), Not(HasSubstr("GL_SECRET")));
  EXPECT_THAT(run.File("env.txt"), Not(HasSubstr("Env-Pass-3")));
  // PATH shows that the environment was filtered and not simply emptied.
  EXPECT_THAT(run.File("env.txt"), HasSubstr("PATH="));
  EXPECT_FALSE(std::filesystem::exists(run.env.Path("GLREPORT.CSV")));
  EXPECT_THAT(run.File("out.asc"), HasSubstr(",0000041,S\r\n"));
  EXPECT_EQ(std::filesystem::status(run.env.Path("out.asc")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(TextExports, AFailedEncryptionShowsTheProgramsErrorText) {
  struct Case {
    const char* name;
    std::string setup;
    std::string script_tail;
    std::vector<std::string> parts;  // of the one error shown
  };
  // The cases fail at three points: the program runs and exits with 2, it cannot be started, or no
  // row names it. In the second the fake script exists, but PGPEXEPATH points elsewhere.
  const Case cases[] = {
      {"non-zero exit",
       kSetup,
       "echo 'gpg: client@example.com: skipped: No public key' >&2\nexit 2\n",
       {"ended with exit code 2:\ngpg: client@example.com: skipped: No public key\n", "was not encrypted"}},
      {"missing program",
       "INSERT INTO PGPSETUP (PGPEXEPATH, CLIENTPUBLICKEYID, OUTPUTTO) VALUES ('P:\\nopgp', 'c', "
       "'P:\\o.asc');",
       "",
       {"could not be run:\nNo such file or directory"}},
      {"no setup row", "", "", {"PGPSETUP", "has no row"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncryptionRun run(c.setup, c.script_tail, std::nullopt);
    ASSERT_EQ(run.env.messages.Records().size(), 1u);
    EXPECT_EQ(run.env.messages.Records()[0].kind, ui::MessageKind::kError);
    for (const std::string& part : c.parts) EXPECT_THAT(run.env.messages.Texts()[0], HasSubstr(part));
    EXPECT_THAT(run.env.messages.Texts()[0], Not(HasSubstr("Row-Pass-2")));
    // The journal itself was written before the step.
    EXPECT_THAT(run.File("GLREPORT.CSV"), HasSubstr(",0000041,S\r\n"));
  }
}

// The client's key has no pass phrase, so the decryption at the end needs none. The sender's key
// has one, so signing depends on the pass phrase the run hands to gpg.
TEST(TextExports, GpgEncryptsAndSignsTheDrumonJournal) {
  const testsupport::GpgHome gpg(
      {{"Sender <sender@example.com>", "Sender-Pass-9"}, {"Client <client@example.com>", ""}},
      "sender@example.com");
  const std::string setup =
      "INSERT INTO PGPSETUP (PGPEXEPATH, CLIENTPUBLICKEYID, OUTPUTTO, SENDERPASSPHRASE) VALUES "
      "('/usr/bin/gpg', 'client@example.com', 'P:\\journal.asc', 'Sender-Pass-9');";
  {
    // A wrong pass phrase: gpg's own error reaches the user, and no encrypted file is left.
    EncryptionRun wrong(setup, "", std::string("not-the-pass"));
    // The row holds the right pass phrase, so this failure also shows that the secret is preferred
    // to it.
    ASSERT_EQ(wrong.env.messages.Texts().size(), 1u);
    EXPECT_THAT(wrong.env.messages.Texts()[0], HasSubstr("Bad passphrase"));
    EXPECT_FALSE(std::filesystem::exists(wrong.env.Path("journal.asc")));
  }
  // Without a secret the row's own pass phrase is used. The fake script is still written, but
  // PGPEXEPATH names the real gpg.
  EncryptionRun run(setup, "", std::nullopt);
  EXPECT_TRUE(run.env.messages.Texts().empty()) << run.env.messages.Texts().front();
  ASSERT_TRUE(std::filesystem::exists(run.env.Path("journal.asc")));
  EXPECT_THAT(run.File("journal.asc"), HasSubstr("-----BEGIN PGP MESSAGE-----"));
  // The plain journal is gone once its encrypted copy is complete.
  EXPECT_FALSE(std::filesystem::exists(run.env.Path("GLREPORT.CSV")));
  // Status descriptor 2 sends gpg's status lines to standard error, which is why GOODSIG, the sign
  // of a valid signature, is looked for in ErrorText.
  const auto decrypted = gpg.Gpg({"--status-fd", "2", "--output", run.env.Path("decrypted.csv"), "--decrypt",
                                  run.env.Path("journal.asc")});
  ASSERT_EQ(decrypted.ExitCode, 0) << decrypted.ErrorText;
  EXPECT_THAT(run.File("decrypted.csv"), HasSubstr(",0000041,S\r\n"));
  EXPECT_THAT(decrypted.ErrorText, HasSubstr("[GNUPG:] GOODSIG"));
  EXPECT_THAT(decrypted.ErrorText, HasSubstr("Sender <sender@example.com>"));
}

}  // namespace
