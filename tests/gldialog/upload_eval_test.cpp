// Field codes of text upload files: value, width, justification, fill and separator per code.
#include "gldialog/upload_eval.h"

#include <QDate>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "gldialog/reference.h"
#include "gldialog/upload_env_test.h"
#include "platform/db/query.h"

namespace {

using gldialog::TUploadField;
using gldialog::TUploadLayout;

const char* const kRows = R"SQL(
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES
  ('ACME', 'REFN', 'REF123'), ('ACME', 'REFD', 'YYYY/MM/DD'), ('ACME', 'AUTO', '42'),
  ('ACME', 'LEDGE', '  L1 '), ('ACME', 'USER', ''), ('ACME', 'COMID', 'C9'), ('ACME', 'BKID', 'BK7'),
  ('TORVELI', 'REFD', 'JNL');
INSERT INTO CTRSETUP (CODE, COSTCTR, BUSINESS_AREA) VALUES ('CC01', 'AAAAABBBBBCCCCCDD', ''),
  ('X1', 'CC01', 'BA01');
INSERT INTO GLCODE (GLCODE, CONTROL, GLTYPE) VALUES ('2100', 'E', 'P');
INSERT INTO GLMAP (COSTCENTRE, ACCT, GLACT) VALUES ('CC01', '6100', '7000100');
INSERT INTO CODE (CATEGORY, CODE, "DESC") VALUES ('CST', 'CC01', 'Sales dept');
INSERT INTO EXRATE (CURR, PERIOD, EX_RATE) VALUES ('USD', '202401', 1.35);
)SQL";

// One row of the table below. The members with defaults come last so that a row can stop early; a
// row that needs only a delimiter still has to write empty texts for desc and format before it.
struct Case {
  const char* code;
  const char* id;  // layout id and company
  int line;
  int width;
  const char* value;
  const char* expected;
  const char* desc = "";
  const char* format = "";
  const char* delimiter = "";
  int month = 1;
};

const Case kCases[] = {
    // Dates and periods (January 2024, the clock at 3 Feb 2024 10:11:12)
    {"YYMM", "ACME", 1, 5, "", "241"},
    {"MMYY", "ACME", 1, 5, "", "0124"},
    {"4Y2M", "ACME", 1, 6, "", "202401"},
    {"4Y2M", "ACME", 1, 4, "", "2024"},
    {"4Y3M", "ACME", 1, 7, "", "2024001"},
    {"YYYYMMM", "ACME", 1, 2, "", "2024001"},
    {"YYYY", "ACME", 1, 6, "", "2024  "},
    {"MM", "ACME", 1, 2, "", "1 "},
    {"MM", "KIRO", 1, 2, "", "01"},
    {"MM", "KEB", 1, 2, "", "01\t"},
    {"MM", "PEW", 1, 2, "", "01", "", "", "", 10},
    {"MM", "PEW", 1, 2, "", "04"},
    {"JDATE", "ACME", 1, 8, "", "31012024", "", "ddmmyyyy"},
    {"YMD", "ACME", 1, 8, "", "20240131", "", "yyyymmdd"},
    {"DATE", "ACME", 1, 6, "yyyymmdd", "202402"},
    {"TODAT", "ACME", 1, 0, "", "03/02/24", "", "dd/mm/yy"},
    {"HMS", "ACME", 1, 0, "", "101112"},
    {"TODAY", "ACME", 1, 0, "", "124034"},
    {"PWEEK", "ACME", 1, 0, "", "PAYROLL FOR WEEK # 6"},
    {"JDEDT", "ACME", 1, 4, "", ""},
    // Journal-line texts
    {"EMPCODE", "ACME", 2, 6, "", "E001  "},
    {"EMPC", "ACME", 1, 3, "", "N00"},
    {"FIX", "ACME", 1, 5, "AB", "AB   "},
    {"CSTDESC", "ACME", 1, 12, "", "Sales dept  "},
    {"CSTDESC", "ACME", 2, 3, "", "   "},
    {"ACT2", "ACME", 1, 4, "2", "61  "},
    {"C_ACT", "ACME", 2, 8, "", "2100"},
    {"C_ACT", "ACME", 1, 8, "", ""},
    {"D_ACT", "ACME", 1, 2, "", "61"},
    {"FIELD", "ACME", 1, 10, "AMOUNT", "1234.50"},
    {"FIELD", "ACME", 1, 10, "CLAIM_DATE", "15-01-2024"},
    {"FIELD", "ACME", 1, 10, "EX_RATE", "1.500000"},
    {"FIELD", "ACME", 1, 4, "GLDESC", "Sala"},
    {"FIELD", "PUVANE", 1, 10, "AMOUNT", "0000123450"},
    {"FIELD", "PUVANE", 1, 10, "GLDESC", "  Salaries"},
    {"FIELD", "PUVANE", 1, 10, "GLDESC", "Salaries  ", "", "", "R"},
    {"FIELD2", "ACME", 1, 6, "GLCODE", "  6100"},
    {"CSTGL", "ACME", 1, 0, "", "CC01-6100"},
    {"GL#", "ACME", 2, 0, "", "2100-"},
    {"ADC", "ACME", 2, 0, "", "2100-X1-"},
    {"ADC", "ACME", 1, 0, "", "6100"},
    {"SUBLG", "ACME", 2, 0, "", "A"},
    {"GLDES", "ACME", 1, 10, "ALL", "Salaries"},
    {"GLDES", "MIR", 2, 12, "", ", E001\t"},
    {"DESCR", "ACME", 2, 6, "", "Accrue"},
    {"DIV", "ACME", 1, 6, "ALL", "DIV1"},
    {"LOCATION", "ACME", 1, 6, "", "LOC1  "},
    {"CST", "ACME", 1, 3, "", "CC0"},
    {"DIVS", "ACME", 2, 4, "", "0000"},
    {"DEPT", "ACME", 2, 3, "", "000"},
    {"DIVS", "ACME", 3, 4, "", "PS12"},
    {"DEPT", "ACME", 3, 3, "", "345"},
    {"CTR2", "ACME", 1, 6, "", "DEP1  "},
    {"GLDESC", "ACME", 2, 3, "", ""},
    {"GLDESC", "BOLTAR", 2, 3, "", "   "},
    {"ITEMTEXT", "ACME", 1, 10, "", "Item one  "},
    {"CTR1", "ACME", 1, 0, "", "CC01"},
    {"CTR1", "ACME", 2, 0, "", ""},
    {"BS", "ACME", 1, 0, "", "0C9"},
    {"BS", "ACME", 2, 0, "", "0AB"},
    {"COMID2", "ACME", 1, 0, "", "S9 Sales"},
    {"IS", "ACME", 1, 0, "6100", "  "},
    {"IS", "ACME", 2, 0, "6100", "IS"},
    {"T1", "ACME", 1, 5, "", "AAAAA"},
    {"T5", "ACME", 1, 3, "", "DD "},
    {"T1", "ACME", 2, 5, "", "     "},
    {"ACTAM", "ACME", 3, 14, "", "01.234.5CB987 "},
    {"ACT#", "ACME", 1, 6, "", "6100  "},
    {"ACT#", "ACME", 1, 6, "ALL", "6100"},
    {"ACT#", "HUV", 2, 16, "", "2100-000-000-000"},
    {"ACT#", "HUV", 1, 12, "", "6100CC01    "},
    {"ACT#", "VUNT", 1, 10, "", "CC01.6100 "},
    {"ACT#", "TOLMAR", 1, 20, "", "6100-CC01-DEP1"},
    {"ACT#", "ACME", 1, 16, "GLCODE+COST_CENTRE", "6100-DEP1-CC01  "},
    {"ACT#", "ACME", 2, 6, "GLCODE_COST_CENTRE", "2100  "},
    {"ACT#", "WEK", 1, 10, "", "6100-CC01 "},
    {"ACT#", "BIJ", 1, 10, "", "7000100   "},
    {"ACT#", "BIJ", 2, 4, "", "2100"},
    // Sides, keys and flags
    {"DRCR", "ACME", 2, 0, "", "C"},
    {"DR_CR", "DOF", 2, 2, "", "CR"},
    {"DR_CR", "PEW", 1, 2, "", "40"},
    {"DR_CR", "ACME", 1, 3, "", "D  "},
    {"PKEY", "ACME", 2, 2, "", "50"},
    {"PKEY+", "ACME", 1, 1, "", "1"},
    {"DRCRSH", "ACME", 2, 0, "", "H"},
    {"SUBAC", "ACME", 2, 0, "", "Ledger"},
    {"SUBAC", "ACME", 1, 0, "", ""},
    {"GST", "ACME", 1, 0, "", "7%"},
    {"GST", "ACME", 2, 0, "", "E"},
    {"GST", "ACME", 3, 0, "", "N"},
    {"GST_CODE", "ACME", 2, 0, "", "XX"},
    {"GSTCODE", "ACME", 1, 0, "", "XX"},
    {"GSTCODE", "ACME", 2, 0, "", ""},
    {"BAREA", "ACME", 2, 0, "", "BA99"},
    {"BAREA", "ACME", 1, 0, "", "BA01"},
    {"BAREA", "ACME", 3, 0, "", "BA99"},
    {"PFT", "ACME", 1, 5, "", "PFT  "},
    {"TFMT", "ACME", 1, 4, "", "GPY "},
    // Amounts (line 1: debit 1234.50; line 2: credit 12.50; line 3: zero)
    {"AMT", "ACME", 1, 10, "", "0000123450"},
    {"AMT", "ACME", 1, 10, "", "0001234.50", "0.00"},
    {"AMT", "ACME", 1, 10, "X", "123450"},
    {"AMT", "ACME", 1, 10, "RSPACE", "    123450"},
    {"AMT", "ACME", 1, 10, "R", "123450    "},
    {"AMT", "ACME", 1, 10, "L", "    123450"},
    {"AMT", "ACME", 1, 10, "ALL", "0000123450"},
    {"AMT", "GARVIL", 1, 10, "", "0001234500"},
    {"AMT", "KY", 2, 6, "X", "12.50"},
    {"AMT", "FEG", 1, 6, "C", "0.00  "},
    {"AMT", "FEG", 1, 8, "D", "1234.50 "},
    {"D_AMT", "ACME", 2, 8, "", "00000.00"},
    {"D_AMT", "ACME", 1, 10, "ALL", "1234.50"},
    {"C_AMT", "ACME", 2, 8, "X", "12.50"},
    {"+-", "ACME", 2, 8, "X", "-12.50"},
    {"AMT+", "ACME", 1, 8, "", "0123450+"},
    {"AMT+", "ACME", 2, 8, "X", "1250-"},
    {"AMT-", "VUNT", 2, 6, "X", "-1250"},
    {"AMT-", "ACME", 2, 8, "R", "-12.50  "},
    {"CR-AMT", "ACME", 3, 0, "", ""},
    {"CR-AMT", "ACME", 1, 0, "", "1234.50"},
    {"CR-AMT", "ACME", 1, 0, "", "1,234.5", "", "#,##0.0"},
    {"DR-AMT", "ACME", 2, 0, "", ""},
    {"CRAMT", "ACME", 2, 0, "", "-12.50"},
    {"CRAMT", "ACME", 1, 0, "", "0.00"},
    {"CR-", "ACME", 1, 0, "", ""},
    {"DR+", "ACME", 1, 0, "", "1234.50"},
    {"CRD", "ACME", 1, 8, "", "0123450+"},
    {"CRD", "LAZ", 1, 8, "", "01234.50\t"},
    {"TNDR", "ACME", 1, 0, "", "2"},
    {"TNCR", "ACME", 1, 0, "", "1"},
    // Parameters and run texts
    {"RUN", "ACME", 1, 3, "", "001"},
    {"AUTO", "ACME", 1, 5, "", "00042"},
    {"LEDGE", "ACME", 1, 5, "ALL", "L1"},
    {"COMID", "ACME", 1, 4, "", "C9  "},
    {"USER", "ACME", 1, 4, "", "U1  "},
    {"REFN", "ACME", 1, 4, "", "REF1"},
    {"REFN", "TORVELI", 1, 24, "", "   ZAM PAYROLL  - JAN 24", "", "", "L"},
    {"REFN", "TORVELI", 1, 24, "", "ZAM PAYROLL  - JAN 24   ", "", "", "R"},
    {"REFD", "ACME", 1, 12, "", "2024/01/31  "},
    {"REFD", "TORVELI", 1, 12, "", "JNL - JAN   "},
    {"BKID", "ACME", 2, 4, "", "    "},
    {"JOUR", "ACME", 1, 3, "GENERAL", "GEN"},
    {"COM", "ACME", 1, 4, "", "PAYS"},
    {"PDESC", "ACME", 1, 32, "", "PAYROLL FOR THE MONTH OF 202401 "},
    {"PDESC", "KY", 1, 0, "", ""},
    {"PDESC", "KY", 1, 18, "", "LOK Payroll_Jan 24"},
    {"PDESC", "GIV", 1, 25, "", "Jan 2024 - Payroll Salary"},
    {"SEQNO", "ACME", 1, 0, "", "0"},
    // Unknown codes and separators
    {"XYZ", "ACME", 1, 3, "", "ERR :XYZ"},
    {"amt", "ACME", 1, 3, "", "ERR :amt"},
    {"FIX", "PUVANE", 1, 4, "AB", "AB  ", "", "", "TAB"},
    {"FIX", "TOLMAR", 1, 4, "AB", "AB"},
    {"FIX", "TOLMAR", 1, 4, "AB", "AB|", "", "", "|"},
    {"FIX", "JOV", 1, 4, "AB", "AB\t"},
    {"FIX", "ACME", 1, 4, "AB", "AB\t", "", "", "TAB"},
    {"FIX", "ACME", 1, 4, "AB", "AB,", "", "", ","},
    {"FIX", "ACME", 1, 4, "AB", "'AB\t", "", "'", "TAB"},
    {"FIX", "ACME", 1, 4, "AB", "'AB", "", "'", ""},
};

// Holds no state of its own: the test body builds a new UploadEnv for each case, so a case cannot
// see rows, messages or counters left by another, and SEQNO can expect the initial 0.
class UploadEvalTest : public ::testing::TestWithParam<Case> {};

TEST_P(UploadEvalTest, GivesTheFieldText) {
  const Case& c = GetParam();
  // The id serves as both company and layout, so a case picks its GLPARA rows and its layout rules
  // together. An id without GLPARA rows, such as KIRO, exercises the layout rules alone.
  uploadtest::UploadEnv env(c.id, kRows, 2024, c.month);
  env.GoToLine(c.line);
  TUploadLayout layout;
  // With both flags set, the Format and Delimiter texts of the row count. JDATE, for one, throws
  // when the format column is absent, as a later test shows.
  layout.HasFormatColumn = true;
  layout.HasDelimiterColumn = true;
  TUploadField row;
  row.FormulaCode = c.code;
  // Columns are counted from 1 and include both ends, so ColTo equals the width, and a width of 0
  // gives ColTo 0, an empty range.
  row.ColFrom = 1;
  row.ColTo = c.width;
  row.Value = c.value;
  row.Desc = c.desc;
  row.Format = c.format;
  row.Delimiter = c.delimiter;
  // Read by the PWEEK case, which expects week # 6, one more than this item.
  env.state.PeriodItem = 5;
  // The streamed text identifies a failing case, because the generated test names carry only the
  // index of the row in kCases.
  EXPECT_EQ(gldialog::FormulaCodeValue(env.context, row, layout, c.code), c.expected)
      << c.code << " on " << c.id << " line " << c.line;
}

// Inserting a row in the middle of kCases shifts the index, and so the test name, of the rows
// after it.
INSTANTIATE_TEST_SUITE_P(Codes, UploadEvalTest, ::testing::ValuesIn(kCases));

// GoogleTest makes a new fixture object for every TEST_F, so a test may change the layout id, the
// layout flags, the context or the database without putting anything back. The journal is shared
// by the helpers and the test body, and Eval reads whatever line it stands on, so tests call
// GoToLine first.
class UploadEvalEnvTest : public ::testing::Test {
 protected:
  uploadtest::UploadEnv env{"ACME", kRows};
  TUploadLayout layout = [] {
    TUploadLayout l;
    l.HasFormatColumn = true;
    l.HasDelimiterColumn = true;
    return l;
  }();
  // Leaves FieldType, Desc, Format and Delimiter untouched. A test that expects a refusal has to
  // set FieldType itself, because the message quotes it and names the detail, trailer or header
  // record.
  TUploadField Row(const char* code, int width, const char* value = "") {
    TUploadField row;
    row.FormulaCode = code;
    row.ColFrom = 1;
    row.ColTo = width;
    row.Value = value;
    return row;
  }
  // Passes the code twice, in the row and as the argument, as the table test does. Exceptions go
  // through to the caller, so refusals can be checked with EXPECT_THROW or a catch.
  std::string Eval(const char* code, int width, const char* value = "") {
    return gldialog::FormulaCodeValue(env.context, Row(code, width, value), layout, code);
  }
};

TEST_F(UploadEvalEnvTest, CountersAndTotalsComeFromTheContext) {
  env.GoToLine(1);
  // The counters get different numbers, so a code that read the wrong one would show it.
  env.context.JournalLineCount = 3;
  env.context.DetailLineNo = 7;
  env.context.SequenceNo = 2;
  env.context.FileDebitTotal = sys::Currency::FromUnits(1234);
  // Raw currency counts ten-thousandths: 125000 is 12.50, the text expected from CRD-C below.
  // FromUnits takes whole units, so 1234 is 1234.00.
  env.context.FileCreditTotal = sys::Currency::FromRaw(125000);
  env.context.BatchNo = "JV17";
  EXPECT_EQ(Eval("TOTLN", 5), "00003");
  // TOTLN2 is the line count plus three, not its double: 3 gives 6 here, and 123 gives 126 in the
  // test of counts that are too wide.
  EXPECT_EQ(Eval("TOTLN2", 3), "6  ");
  EXPECT_EQ(Eval("LN", 3), "007");
  EXPECT_EQ(Eval("LN", 0), "");
  EXPECT_EQ(Eval("SEQNO", 0), "2");
  EXPECT_EQ(Eval("CRD-D", 10), "0001234.00");
  EXPECT_EQ(Eval("CRD-C", 10, "X"), "12.50");
  EXPECT_EQ(Eval("BATCH", 6), "JV17  ");
}

// An amount or count wider than its field used to be cut to its first characters, or to push every
// field after it along the line. Texts the rules cut (GLDESC, CST, EMPC above) stay cut.
TEST_F(UploadEvalEnvTest, ANumberWiderThanItsFieldRefusesTheFile) {
  // Local to this test and separate from the Case above. The expected member holds either the
  // field text or the whole refusal message, so one table covers values that just fit and values
  // that do not.
  struct Case {
    const char* name;
    const char* code;
    const char* fieldtype;
    int width;
    const char* value;
    const char* desc;
    const char* delimiter;
    const char* glid;
    const char* amount;    // of line 1 (debit 6100 / CC01), or the debit total for a trailer field
    std::string expected;  // the field's text, or the refusal
  };
  const std::string detail_1 =
      " of detail record 1 (GL Code : 6100, Cost Centre : CC01, DR/CR : D); nothing was written.";
  // The point and the sign count towards the width. 999999999999.99 has 12 + 1 + 2 = 15 characters
  // and fits, while 1000000000000.00 has 16 and is refused; a minus sign leaves room for only 11
  // digits before the point. Where cents are written without a point, 10^12 becomes 15 digits and
  // exceeds 14. The limit does not hold for a tab-separated field or for the value X, which both
  // give the 16 characters whole.
  const Case cases[] = {
      {"10^12 in a 15-wide amount", "AMT", "D06", 15, "RSPACE", "0.00", "", "ACME", "1000000000000",
       "The value 1000000000000.00 does not fit field D06 (AMT, width 15)" + detail_1},
      {"just fitting", "AMT", "D06", 15, "RSPACE", "0.00", "", "ACME", "999999999999.99", "999999999999.99"},
      {"a negative amount", "AMT", "D06", 15, "R", "0.00", "", "ACME", "-1000000000000",
       "The value -1000000000000.00 does not fit field D06 (AMT, width 15)" + detail_1},
      {"a negative amount just fitting", "AMT", "D06", 15, "R", "0.00", "", "ACME", "-99999999999.99",
       "-99999999999.99"},
      {"cents cut to the field", "AMT", "D05", 4, "", "", "", "ACME", "1234.5",
       "The value 123450 does not fit field D05 (AMT, width 4)" + detail_1},
      {"zeros in front, just fitting", "D_AMT", "D05", 7, "", "", "", "ACME", "1234.5", "1234.50"},
      {"the same in a tab-separated field", "AMT", "D06", 15, "RSPACE", "0.00", "TAB", "ACME",
       "1000000000000", "1000000000000.00\t"},
      {"without a width", "+-", "D06", 15, "X", "", "", "ACME", "1000000000000", "1000000000000.00"},
      {"cents in a fixed field of layout PUVANE", "FIELD", "D03", 14, "AMOUNT", "", "", "PUVANE",
       "1000000000000", "The value 100000000000000 does not fit field D03 (FIELD, width 14)" + detail_1},
      {"a trailer total", "CRD-D", "T02", 15, "L", "", "", "ACME", "1000000000000",
       "The value 1000000000000.00 does not fit field T02 (CRD-D, width 15) of the trailer record; nothing "
       "was written."},
      {"a header total in cents", "CRD", "H04", 8, "", "", "", "ACME", "1000000",
       "The value 100000000+ does not fit field H04 (CRD, width 8) of the header record; nothing was "
       "written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the layout id changes. CompanyCode stays ACME, so parameters would still be looked up
    // for that company.
    env.state.GLID = c.glid;
    db::Query q(env.db->connection());
    q.SetSql("UPDATE GLCOST SET AMOUNT = :A, DEBIT = :A WHERE USERID = 'U1' AND \"LINE\" = 1");
    // The result of Parse is dereferenced at once, so every amount in the table must be a text
    // that Parse accepts.
    q.SetParam("A", *sys::Currency::Parse(c.amount));
    q.ExecSQL();
    // The query has to run again to pick up the update, and reopening loses the position, which is
    // why GoToLine follows on every pass.
    env.journal->Close();
    env.journal->Open();
    env.GoToLine(1);
    env.context.DetailLineNo = 1;
    // CRD-D takes its figure from this total and not from the journal line, so the same amount
    // goes to both places.
    env.context.FileDebitTotal = *sys::Currency::Parse(c.amount);
    TUploadField row = Row(c.code, c.width, c.value);
    row.FieldType = c.fieldtype;
    row.Desc = c.desc;
    row.Delimiter = c.delimiter;
    // Both branches compare with the same text. A refusal that fails to come shows up as a field
    // text unequal to the message, and an unexpected refusal as a message unequal to the field
    // text.
    try {
      EXPECT_EQ(gldialog::FormulaCodeValue(env.context, row, layout, c.code), c.expected);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.expected);
    }
  }
}

// Counts, and a value the rules put whole into a fixed field (CTR2), refuse as amounts do; a field of
// width 0 stays empty by design.
TEST_F(UploadEvalEnvTest, CountsAndWholeValuesWiderThanTheirFieldRefuseTheFile) {
  env.GoToLine(1);
  env.context.JournalLineCount = 123;
  env.context.DetailLineNo = 1234;
  // Returns the field text or the message of the exception, so both outcomes can be compared in
  // one line. The type T05 makes each message speak of the trailer record, even for LN.
  const auto refusal = [&](const char* code, int width, const char* value = "") {
    TUploadField row = Row(code, width, value);
    row.FieldType = "T05";
    try {
      return gldialog::FormulaCodeValue(env.context, row, layout, code);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
  };
  EXPECT_EQ(
      refusal("TOTLN", 2),
      "The value 123 does not fit field T05 (TOTLN, width 2) of the trailer record; nothing was written.");
  EXPECT_EQ(refusal("TOTLN", 3), "123");
  // The check applies to the computed number: 123 + 3 = 126 needs three columns.
  EXPECT_EQ(
      refusal("TOTLN2", 2),
      "The value 126 does not fit field T05 (TOTLN2, width 2) of the trailer record; nothing was written.");
  EXPECT_EQ(
      refusal("LN", 3),
      "The value 1234 does not fit field T05 (LN, width 3) of the trailer record; nothing was written.");
  EXPECT_EQ(refusal("LN", 0), "");
  EXPECT_EQ(
      refusal("CTR2", 3),
      "The value DEP1 does not fit field T05 (CTR2, width 3) of the trailer record; nothing was written.");
  // The value ALL lifts the width limit, so the four characters of DEP1 pass through a field of
  // width 3, neither cut nor refused.
  EXPECT_EQ(refusal("CTR2", 3, "ALL"), "DEP1");
}

TEST_F(UploadEvalEnvTest, RemembersTheLastFieldValueBeforeTheSeparator) {
  env.GoToLine(1);
  TUploadField row = Row("ACT#", 6);
  row.Delimiter = "TAB";
  EXPECT_EQ(gldialog::FormulaCodeValue(env.context, row, layout, "ACT#"), "6100\t");
  // The remembered value is the one padded to width 6. The tab-separated result drops that
  // padding, so the two differ by more than the separator.
  EXPECT_EQ(env.context.LastFieldValue, "6100  ");
}

TEST_F(UploadEvalEnvTest, ReferenceWindowGivesPostingDateAndTexts) {
  // The context keeps a plain pointer to this window, so it must live until the last Eval of the
  // test. Its Qt widgets need a QApplication to exist before they are made.
  TFormRef ref;
  ref.wwDBDateTimePicker1->setDate(QDate(2024, 1, 20));
  ref.wwDBEditRef->setText("TR01");
  ref.wwDBEditDesc->setText("January payroll");
  env.context.Reference = &ref;
  env.GoToLine(1);
  // The value is the date picture here, applied to the date picked in the window and not to the
  // clock.
  EXPECT_EQ(Eval("PDATE", 10, "dd/mm/yy"), "20/01/24");
  EXPECT_EQ(Eval("REF", 6), "TR01  ");
  EXPECT_EQ(Eval("DESC", 7), "January");
  // Layout BIJ takes DATE from the reference window: 20240120, where the clock would give
  // 20240203. The table above shows ACME using the clock for the same code.
  env.state.GLID = "BIJ";
  EXPECT_EQ(Eval("DATE", 8, "yyyymmdd"), "20240120");
}

TEST_F(UploadEvalEnvTest, FileNameCodeGivesTheChosenNameWithoutFolder) {
  env.GoToLine(1);
  env.context.ChosenFileName = "/data/out/GL0302.txt";
  // The name has ten characters once the folder is gone, so two blanks fill the width of 12.
  EXPECT_EQ(Eval("FILENAME", 12), "GL0302.txt  ");
}

TEST_F(UploadEvalEnvTest, LookupValuesOfExchangeRateAndAllowance) {
  env.GoToLine(1);
  // The two codes read different sources. EXRATE finds 1.35 in the rate table under USD and
  // 202401, while EX_RATE gives the 1.25 of the journal column EXRATE, not the 1.5 of the column
  // that shares its name.
  EXPECT_EQ(Eval("EXRATE", 4), "1.35");
  EXPECT_EQ(Eval("EX_RATE", 0), "1.25");
  EXPECT_EQ(Eval("ALDESC", 3), "   ");
}

TEST_F(UploadEvalEnvTest, MissingCurrencyParameterEndsTheFile) {
  env.GoToLine(1);
  // EXPECT_THROW checks only the type. The inner catch compares the message and then rethrows,
  // since without the rethrow the outer check would see no exception and fail.
  EXPECT_THROW(
      {
        try {
          Eval("CUR", 3);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Unable to Locate Currency Code in the Setup Parameter!");
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(UploadEvalEnvTest, DebitLineWithoutAccountMapEndsTheFileOnLayoutBij) {
  env.state.GLID = "BIJ";
  env.GoToLine(3);
  try {
    Eval("ACT#", 8);
    // Reached only when Eval returns normally; without it, a missing exception would let the test
    // pass.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Map code not found for Cost Centre PS12345 GL Code : CB9876");
  }
}

TEST_F(UploadEvalEnvTest, MissingCostCentreSetupIsShownAndGivesBlanks) {
  env.GoToLine(3);
  // Unlike the missing account map, a missing CTRSETUP row does not stop the file: the message is
  // shown and the field is filled with blanks to its width.
  EXPECT_EQ(Eval("T2", 5), "     ");
  // ASSERT ends the test here if the count is wrong, so the next line does not index an empty
  // list.
  ASSERT_EQ(env.messages.Records().size(), 1u);
  EXPECT_EQ(env.messages.Records()[0].text, "GL Mapping for Cost Centre PS12345 not found !");
}

TEST_F(UploadEvalEnvTest, DatePicturesNeedTheFormatColumn) {
  env.GoToLine(1);
  // Changes the fixture's layout, which Eval passes on, so both calls below see a layout without
  // the format column.
  layout.HasFormatColumn = false;
  EXPECT_THROW(Eval("JDATE", 8), std::runtime_error);
  EXPECT_THROW(Eval("TODATE", 8), std::runtime_error);
}

TEST_F(UploadEvalEnvTest, ColumnTheLineLacksEndsTheFile) {
  env.GoToLine(1);
  // FIELD takes the column name from the value, so a name that the journal query does not return
  // raises an error instead of giving an empty field.
  EXPECT_THROW(Eval("FIELD", 8, "NO_SUCH"), std::runtime_error);
}

TEST_F(UploadEvalEnvTest, FsysGivesThePayGroupEndAndNines) {
  env.GoToLine(1);
  // Without a PGRP_TRX row the field is empty, not blank-filled and not an error. The same call
  // after the insert gives 2401 and four nines, so the lookup is made afresh on each call, and the
  // day 26 of the end date does not appear.
  EXPECT_EQ(Eval("FSYS", 8), "");
  db::Query q(env.db->connection());
  q.SetSql("INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, END_DATE) VALUES ('FSYS', '202401', '2024-01-26')");
  q.ExecSQL();
  EXPECT_EQ(Eval("FSYS", 8), "24019999");
}

TEST(UploadEvalTable, KnowsEveryListedCode) {
  for (const char* code :
       {"JDATE", "CSTGL", "ACT#", "GST_CODE", "CRD-D", "TOTLN2", "LN", "FORMAT_AMOUNT", "4Y3M"})
    EXPECT_TRUE(gldialog::IsFieldCode(code)) << code;
  EXPECT_FALSE(gldialog::IsFieldCode("SPC"));
  // Codes are matched with their case, in line with the table above, where amt gives an ERR text
  // while AMT gives an amount.
  EXPECT_FALSE(gldialog::IsFieldCode("act#"));
}

}  // namespace
