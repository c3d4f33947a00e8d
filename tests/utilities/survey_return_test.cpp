// The survey return on the headless page model: every figure of a filled matrix, the dates, an empty
// matrix, and the PDF read back.
#include "utilities/survey_return.h"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/report/render.h"
#include "utilities_test_util.h"

namespace utilities {
namespace {

// SURV's cells; another user's cell and a reason row beside a part row must not be read.
constexpr const char* kMatrix =
    "INSERT INTO P_HIST3 (USERID, DEPT_CODE, CAT_CODE, CST_CODE, COL_VAL1, COL_VAL2, COL_VAL3, COL_VAL4) "
    "VALUES"
    " ('OTHER', 'PART1_a', 'C', '', 50, 50, 50, 150),"
    " ('SURV', 'PART1_a', 'C', '', 2, 1, 0, 3), ('SURV', 'PART1_a', 'L', '', 0, 0, 2, 2),"
    " ('SURV', 'PART1_a', 'F', '', 0, 1, 0, 1), ('SURV', 'PART1_a', 'T', '', 2, 2, 2, 6),"
    " ('SURV', 'PART1_b', 'C', '', 1, 0, 0, 1), ('SURV', 'PART1_b', 'L', '', 0, 1, 0, 1),"
    " ('SURV', 'PART1_b', 'F', '', 0, 0, 1, 1), ('SURV', 'PART1_b', 'T', '', 1, 1, 1, 3),"
    " ('SURV', 'PART1_c', 'C', '', 1, 0, 0, 1), ('SURV', 'PART1_c', 'L', '', 0, 0, 1, 1),"
    " ('SURV', 'PART1_c', 'T', '', 1, 0, 1, 2), ('SURV', 'PART1_c', 'C1', 'L', 9, 9, 9, 9),"
    " ('SURV', 'PART1_c1', 'L', '', 0, 1, 0, 1), ('SURV', 'PART1_c1', 'F', '', 1, 0, 0, 1),"
    " ('SURV', 'PART1_c1', 'T', '', 1, 1, 0, 2),"
    " ('SURV', 'PART1_c4', 'C4', 'C', 7, 7, 7, 7), ('SURV', 'PART1_c4', 'C', '', 1, 0, 0, 1),"
    " ('SURV', 'PART1_c4', 'T', '', 1, 0, 0, 1),"
    " ('SURV', 'PART1_c8', 'F', '', 0, 0, 3, 3), ('SURV', 'PART1_c8', 'T', '', 0, 0, 3, 3),"
    " ('SURV', 'PART2_a', '', '', 5, 1, 0, 0), ('SURV', 'PART2_b', '', '', 172.5, 24.25, 0, 0),"
    " ('SURV', 'PART2_c', '', '', 1, 0, 0, 0), ('SURV', 'PART2_d', '', '', 4.75, 0, 0, 0),"
    " ('SURV', 'PART4_1', '2', '', 1, 1, 2, 4), ('SURV', 'PART4_1', '6', '', 0, 1, 0, 1),"
    " ('SURV', 'PART4_1', '3', 'X', 9, 9, 9, 9), ('SURV', 'PART4_2', '3', '', 1, 1, 1, 3),"
    " ('SURV', 'PART4_a1', '', '', 1, 0, 0, 0), ('SURV', 'PART4_a2', '', '', 2.5, 0, 0, 0),"
    " ('SURV', 'PART4_b1', '', '', 0, 0, 1, 0), ('SURV', 'PART4_b2', '', '', 0, 0, 3, 0),"
    " ('SURV', 'L', 'L', '', 1, 3, 0, 0), ('SURV', 'L40', 'L', '', 0, 1, 0, 0), ('SURV', 'L55', 'L', '', 1, "
    "0, 0, 0),"
    " ('SURV', 'L62', 'L', '', 0, 1, 0, 0), ('SURV', 'L63', 'L', '', 0, 1, 0, 0), ('SURV', 'F', 'F', '', 0, "
    "1, 0, 0),"
    " ('SURV', 'T', 'T', '', 1, 4, 0, 0);";

// Figure line -> its figures left to right (C1 C2 C3 [Total]).
struct Line {
  // Figure label without its column: "Ia.C" gathers Ia.C.C1 to Ia.C.T. LineOf compares it whole,
  // so each id must match the part before the label's last dot exactly.
  const char* id;
  // Compared as printed text, not as numbers, so the decimals count: "2.50" would not match "2.5".
  const char* figures;
};
// Worked out by hand from kMatrix. Where a part has no C line, citizens are added to L: Ib.L is C
// (1 0 0 1) plus L (0 1 0 1), giving 1 1 0 2. Hours are rounded to whole numbers with the half
// going up, so 172.5 prints as 173, 24.25 as 24 and 4.75 as 5. IV1c stays 0 because the only
// PART4_1 row for '3' carries a CST_CODE. Cells without a row print as 0.
constexpr Line kFilled[] = {
    {"Ia.C", "2 1 0 3"},
    {"Ia.L", "0 0 2 2"},
    {"Ia.F", "0 1 0 1"},
    {"Ia.T", "2 2 2 6"},
    {"Ib.L", "1 1 0 2"},
    {"Ib.F", "0 0 1 1"},
    {"Ib.T", "1 1 1 3"},
    {"Ic.L", "1 0 1 2"},
    {"Ic.F", "0 0 0 0"},
    {"Ic.T", "1 0 1 2"},
    {"Ic1.L", "0 1 0 1"},
    {"Ic1.F", "1 0 0 1"},
    {"Ic1.T", "1 1 0 2"},
    {"Ic2.L", "0 0 0 0"},
    {"Ic2.F", "0 0 0 0"},
    {"Ic2.T", "0 0 0 0"},
    {"Ic3.L", "0 0 0 0"},
    {"Ic3.F", "0 0 0 0"},
    {"Ic3.T", "0 0 0 0"},
    {"Ic4.C", "1 0 0 1"},
    {"Ic4.L", "0 0 0 0"},
    {"Ic4.F", "0 0 0 0"},
    {"Ic4.T", "1 0 0 1"},
    {"Ic5.C", "0 0 0 0"},
    {"Ic5.L", "0 0 0 0"},
    {"Ic5.F", "0 0 0 0"},
    {"Ic5.T", "0 0 0 0"},
    {"Ic6.L", "0 0 0 0"},
    {"Ic6.F", "0 0 0 0"},
    {"Ic6.T", "0 0 0 0"},
    {"Ic7.L", "0 0 0 0"},
    {"Ic7.F", "0 0 0 0"},
    {"Ic7.T", "0 0 0 0"},
    {"Ic8.L", "0 0 0 0"},
    {"Ic8.F", "0 0 3 3"},
    {"Ic8.T", "0 0 3 3"},
    {"Id.C", "2 1 0 3"},
    {"Id.L", "0 1 1 2"},
    {"Id.F", "0 1 1 2"},
    {"Id.T", "2 3 2 7"},
    {"IIa", "5 1"},
    {"IIb", "173 24"},
    {"IIc", "1 0"},
    {"IId", "5 0"},
    {"IV1", "0 0 0"},
    {"IV1a", "0 0 0"},
    {"IV1b", "1 1 2"},
    {"IV1c", "0 0 0"},
    {"IV1d", "0 0 0"},
    {"IV1e", "0 0 0"},
    {"IV1f", "0 1 0"},
    {"IV1g", "0 0 0"},
    {"IV2a", "0 0 0"},
    {"IV2b", "0 0 0"},
    {"IV2c", "1 1 1"},
    {"IV2d", "0 0 0"},
    {"IV2e", "0 0 0"},
    {"SLai", "1 0 0"},
    {"SLaii", "0 0 1"},
    {"SLbi", "2.50 0.00 0.00"},
    {"SLbii", "0.00 0.00 3.00"},
    {"CS5a", "0.00 0.00 0.00"},
    {"AGa", "1 3"},
    {"AGi", "0 1"},
    {"AGii", "1 0"},
    {"AGiii", "0 1"},
    {"AGiv", "0 1"},
    {"AGb", "0 1"},
    {"AGc", "1 4"},
};

// Both matrix tests share this input, so the heading and date texts expected below depend on these
// values.
SurveyReturnInput Input() {
  SurveyReturnInput in;
  in.UserId = "SURV";
  // The headings are still expected to say June 2012, the month in which Dates ends its period,
  // not July.
  in.PeriodText = "201207";
  in.Dates = InitialSurveyDates(2012);
  in.SystemName = "Payroll System 7";
  return in;
}

// The one text of a component ("" when it placed none).
std::string TextOf(const report::Document& doc, const std::string& name) {
  const auto texts = doc.TextsOf(name);
  // Any count other than one yields a marker such as "<0 texts>" or "<2 texts>". No expected
  // figure looks like that, so a component that is missing or printed twice fails the comparison
  // and shows how often it was placed.
  return texts.size() == 1 ? texts.front() : "<" + std::to_string(texts.size()) + " texts>";
}

// The figures of a line as "C1 C2 C3 [T]".
std::string LineOf(const report::Document& doc, const SurveyReturn& r, const std::string& id) {
  std::string out;
  for (const SurveyFigure& f : r.Figures()) {
    // Cutting at the last dot removes only the column, and the whole remainder must be equal. A
    // prefix test would let "IV1" also collect the figures of IV1a to IV1g.
    if (f.label.substr(0, f.label.rfind('.')) != id) continue;
    // The column order is that of Figures(); nothing is sorted here, so a reordered figure list
    // changes the joined text.
    out += (out.empty() ? "" : " ") + TextOf(doc, f.label);
  }
  return out;
}

TEST(SurveyReturn, EveryFigureOfAFilledMatrixComesFromItsCell) {
  utiltest::UtilitiesEnv env(kMatrix);
  SurveyReturn r(Input());
  const report::Document doc = r.Generate(env.connection());
  size_t lines = 0;
  for (const Line& l : kFilled) {
    EXPECT_EQ(LineOf(doc, r, l.id), l.figures) << l.id;
    std::istringstream figures(l.figures);
    // Counts the expected figures word by word, so a row may hold two, three or four columns.
    for (std::string f; figures >> f;) ++lines;
  }
  // The loop above only looks at ids in the table. Equal totals show that no figure label exists
  // outside it, so a figure added to the return needs an entry in kFilled too.
  EXPECT_EQ(lines, r.Figures().size()) << "the table names every figure label";

  // (d) = (a) + (b) - (c) for every residency line and column.
  for (const char* letter : {"C", "L", "F", "T"}) {
    for (const char* col : {"C1", "C2", "C3", "T"}) {
      const std::string suffix = std::string(".") + letter + "." + col;
      const auto n = [&](const std::string& id) {
        const std::string t = TextOf(doc, id + suffix);
        // A marker from TextOf would make std::stoi throw and end the test early, so it is taken
        // as 0. The Id rows of the table have already checked that these texts are present.
        return t.starts_with("<") ? 0 : std::stoi(t);
      };
      SurveyCells cells(env.connection(), "SURV");
      const auto cell = [&](const char* part) {
        // Maps the printed column to the stored one: "C2" gives COL_VAL2, and "T" gives COL_VAL4,
        // the total. Raw() is scaled by 10000, so dividing turns 20000 into the 2 that is printed.
        return cells.SurveyCell3(part, letter, std::string("COL_VAL") + (col[0] == 'T' ? '4' : col[1]))
                   .Raw() /
               10000;
      };
      // Compares the printed result with the stored cells, independently of the table. For L in
      // column C3 that is 2 + 0 - 1 = 1.
      EXPECT_EQ(n("Id"), cell("PART1_a") + cell("PART1_b") - cell("PART1_c")) << suffix;
    }
  }

  struct Date {
    // Must be placed exactly once in the whole document, since TextOf is used. The title repeats
    // on both pages and is therefore checked through TextsOf.
    const char* label;
    const char* text;
  };
  // The page header's title on both pages.
  EXPECT_EQ(doc.TextsOf("ppLabel1"), std::vector<std::string>(2, "LABOUR MARKET SURVEY, June 2012"));
  for (const Date& d : {Date{"ppLabel5", "31.03.12"}, Date{"ppLabel36", "01.04.12 to 30.06.12"},
                        Date{"ppLabel40", "01.04.12 to 30.06.12"}, Date{"ppLabel140", "01.04.12 to 30.06.12"},
                        Date{"ppLabel142", "01.04.12 to 30.06.12"}, Date{"ppLabel24", "30.06.12"},
                        Date{"ppLabel137", "30.06.12"}, Date{"ppLabel9", "30.06.12"},
                        Date{"ppLabel79", "June 2012"}, Date{"ppLabel82", "June 2012"},
                        Date{"ppLabel84", "June 2012"}, Date{"ppLabel31", "Payroll System 7"}}) {
    EXPECT_EQ(TextOf(doc, d.label), d.text) << d.label;
  }
  EXPECT_EQ(doc.paper, report::Paper::kLetter);
  EXPECT_DOUBLE_EQ(r.ppReport1().MarginLeft, 6.35);
  EXPECT_DOUBLE_EQ(r.ppReport1().MarginTop, 3.81);
  // No text may run into the bottom or right margin, which are taken to be as wide as the top and
  // left ones. The 0.01 absorbs floating-point rounding in the positions.
  for (int i = 0; i < doc.PageCount(); ++i) {
    for (const report::TextItem& t : doc.PageAt(i).texts) {
      EXPECT_LE(t.rect.top + t.rect.height, doc.height - 3.81 + 0.01) << t.component << " below the page";
      EXPECT_LE(t.rect.left + t.rect.width, doc.width - 6.35 + 0.01) << t.component << " beyond the margin";
    }
  }
}

TEST(SurveyReturn, AnEmptyMatrixPrintsZeroEverywhereAndThePdfReadsBack) {
  // No rows are passed, so every figure has to come from a cell that does not exist.
  utiltest::UtilitiesEnv env;
  SurveyReturn r(Input());
  const report::Document doc = r.Generate(env.connection());
  // An absent cell must print a zero in the figure's own format, never a blank: a component left
  // out would come back as "<0 texts>" and fail.
  for (const SurveyFigure& f : r.Figures())
    EXPECT_EQ(TextOf(doc, f.label), f.format == "0.00" ? "0.00" : "0") << f.label;

  const std::string pdf = (env.dir / "return.pdf").string();
  report::WritePdf(doc, pdf);
  std::string text;
  // The "-" sends the extracted text to standard output, where it is captured, and -layout keeps
  // words of one line together. This is an ASSERT because the searches below mean nothing if the
  // tool could not run; it must be installed at this path.
  ASSERT_EQ(testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &text), 0);
  // Matched literally, so spelling, case and spacing have to be the same as in the printed form.
  for (const char* expected :
       {"Confidential", "LABOUR MARKET SURVEY, June 2012", "PART 1: LABOUR TURNOVER AND JOB VACANCIES",
        "Permanent Residents(PRs)", "[(a)+(b)-(c)]", "PART II: HOURS WORKED",
        "PART IV : CONDITION OF EMPLOYMENT", "(g) Other (Please specifiy:________________________________)",
        "4) Sick leave", "as at 30 June 2012 from the labour", "Rank and File", "(See Note 3)"}) {
    // Finds the phrase anywhere in the text; neither its page nor the order of the phrases is
    // checked.
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
}

TEST(SurveyReturn, ErrorListingIsLandscapeA4UnderDescription) {
  // The listing is built straight from the messages passed in, without a database. One message is
  // given so that "Msg" is placed once, as TextOf requires.
  const report::Document doc = SurveyErrorListing({"Unable to locate pay group Code : G9"});
  EXPECT_EQ(doc.paper, report::Paper::kA4);
  EXPECT_EQ(doc.orientation, report::Orientation::kLandscape);
  EXPECT_EQ(TextOf(doc, "Title"), "Error listing");
  EXPECT_EQ(TextOf(doc, "MsgHeading"), "Description");
  EXPECT_EQ(TextOf(doc, "Msg"), "Unable to locate pay group Code : G9");
}

}  // namespace
}  // namespace utilities
