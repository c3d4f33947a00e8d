// Report templates: loading a layout with handlers bound by name, and rejecting bad ones clearly.
#include "platform/report/template.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/test_paths.h"

namespace report {
namespace {

using Texts = std::vector<std::string>;

// A component section belongs to the band section above it, and a group is declared before the
// bands that name it. The # in a format or color value does not start a comment, unlike the one
// that opens the text. GrandTotal gives no calc and is still expected to sum.
const char* const kJournal = R"(# journal by cost centre
[report]
name = Journal
paper = Letter
orientation = landscape
margins = 12 8 12 8

[band pageheader]
height = 10
[label Title]
text = PAYROLL ACCOUNTING ENTRIES REPORT
rect = 0 0 250 6
font = DejaVu Sans, 12, bold
align = center
[sysvar PageNo]
var = pagenofm
rect = 200 0 50 5
align = right

[group ppGroup3]
break = COST_CENTRE
newpage = no

[band groupheader ppGroup3]
[dbtext CostCentre]
field = COST_CENTRE
rect = 0 0 40 5

[band detail]
height = 5
beforegenerate = DetailBeforeGenerate
[calc No]
calc = count
reset = ppGroup3
[dbtext Amount]
field = AMOUNT
format = #,##0.00
tag = 2
color = #0000FF
ongettext = AmountGetText

[band groupfooter ppGroup3]
[label SubTotalLabel]
text = Sub Total
tag = 1
[calc SubTotal]
field = AMOUNT
calc = sum
format = 0.00

[band summary]
[calc GrandTotal]
field = AMOUNT
format = 0.00
)";

// Sorted by cost centre: A adds up to 3.50, B to 1000.00, together 1003.50. The 1000 is there to
// show the thousands separator in Amount and its absence in the totals.
TableSource Source() {
  return TableSource({"COST_CENTRE", "AMOUNT"}, {{"A", 1.5}, {"A", 2.0}, {"B", 1000.0}});
}

TEST(ReportTemplate, LoadsBandsGroupsComponentsAndBindsHandlersByName) {
  Handlers handlers;
  // The text arrives already formatted, and the tag comes from the template, so 1.5 with tag 2
  // turns into "[2]1.50".
  handlers.get_text["AmountGetText"] = [](Component& c, std::string& text) {
    text = "[" + std::to_string(c.Tag) + "]" + text;
  };
  // Captured by reference, so the counter must live until Generate has run.
  int detail_calls = 0;
  handlers.before_generate["DetailBeforeGenerate"] = [&](Band&) { ++detail_calls; };
  Report r;
  // Handlers are filled before this call because their names are resolved while loading; an
  // unknown name would make it throw.
  LoadTemplateText(r, kJournal, "journal.rtm", handlers);
  EXPECT_EQ(r.Name, "Journal");
  EXPECT_EQ(r.PaperSize, Paper::kLetter);
  EXPECT_EQ(r.PageOrientation, Orientation::kLandscape);
  EXPECT_DOUBLE_EQ(r.MarginLeft, 12);
  ASSERT_EQ(r.GroupCount(), 1);
  EXPECT_EQ(r.GroupAt(0).BreakField, "COST_CENTRE");
  const Component& title = r.ComponentNamed("Title");
  EXPECT_EQ(title.TextFont, (Font{"DejaVu Sans", 12, true}));
  EXPECT_EQ(title.Alignment, Align::kCenter);
  EXPECT_EQ(title.Bounds, (Rect{0, 0, 250, 6}));
  // The digits are read as red, green, blue, so #0000FF is pure blue.
  EXPECT_EQ(r.ComponentNamed("Amount").TextColor, 0x0000FFu);
  EXPECT_EQ(r.ComponentNamed("SubTotalLabel").Tag, 1);

  TableSource source = Source();
  r.SetPipeline(&source);
  Document doc = r.Generate();
  // Letter in landscape is 11 inches wide: 11 * 25.4 = 279.4 mm.
  EXPECT_DOUBLE_EQ(doc.width, 279.4);
  EXPECT_EQ(doc.TextsOf("Amount"), (Texts{"[2]1.50", "[2]2.00", "[2]1,000.00"}));
  // The count restarts with each ppGroup3 group: 1 and 2 for the rows of A, then 1 again for B.
  EXPECT_EQ(doc.TextsOf("No"), (Texts{"1", "2", "1"}));
  EXPECT_EQ(doc.TextsOf("SubTotal"), (Texts{"3.50", "1000.00"}));
  EXPECT_EQ(doc.TextsOf("GrandTotal"), (Texts{"1003.50"}));
  EXPECT_EQ(doc.TextsOf("PageNo"), (Texts{"Page 1 of 1"}));
  // Band handlers run on both passes, so 3 rows give 6 calls. A handler that accumulates something
  // sees each row twice.
  EXPECT_EQ(detail_calls, 6) << "three rows, two passes";
}

TEST(ReportTemplate, LoadingReplacesTheWholeLayout) {
  Report r;
  r.AddGroup("Old");
  r.Detail.Add("OldText", ComponentKind::kLabel);
  // The new layout has no group and names no handler, so the group count must fall to 0 and the
  // handlers argument can be left out.
  LoadTemplateText(r, "[band detail]\n[label New]\ntext = x\n", "t.rtm");
  EXPECT_EQ(r.GroupCount(), 0);
  EXPECT_EQ(r.FindComponent("OldText"), nullptr);
  EXPECT_NE(r.FindComponent("New"), nullptr);
}

TEST(ReportTemplate, LoadsFromAFile) {
  testsupport::TempDir dir;
  const auto path = (dir / "GL_STD.rtm").string();
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // LoadTemplate opens the file.
  std::ofstream(path) << kJournal;
  Report r;
  Handlers handlers;
  // The handlers do nothing but must be present: kJournal names both, and a missing one would
  // reject the template.
  handlers.get_text["AmountGetText"] = [](Component&, std::string&) {};
  handlers.before_generate["DetailBeforeGenerate"] = [](Band&) {};
  LoadTemplate(r, path, handlers);
  EXPECT_EQ(r.Name, "Journal");
}

TEST(ReportTemplate, MissingFileIsNamedInTheError) {
  Report r;
  try {
    LoadTemplate(r, "/nonexistent/GL_STD_LANDSCAPE.rtm");
    FAIL() << "no error";
  } catch (const ReportError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/GL_STD_LANDSCAPE.rtm"), std::string::npos);
  }
}

TEST(ReportTemplate, BadTemplateIsRejectedWithFileAndLineAndLeavesTheLayout) {
  struct Case {
    const char* text;
    const char* line;
    const char* problem;
  } cases[] = {
      {"[band detail]\n[label A]\nwidth = 3\n", "line 3", "unknown key width"},
      {"[label A]\n", "line 1", "before any [band]"},
      {"[band middle]\n", "line 1", "unknown band kind"},
      {"[band groupheader G]\n", "line 1", "no group named G"},
      {"[band detail]\n[dbtext A]\nongettext = Nope\n", "line 3", "no text handler named Nope"},
      {"[band detail]\nbeforegenerate = Nope\n", "line 2", "no band handler named Nope"},
      {"[report]\npaper = A5\n", "line 2", "unknown value A5"},
      {"[band detail]\nheight = ten\n", "line 2", "not a number: ten"},
      {"[band detail]\n[label A]\n[label a]\n", "line 3", "defined twice"},
      {"\n\nname = x\n", "line 3", "before any section"},
      {"[band detail]\n[label A]\nrect = 1 2 3\n", "line 3", "rect needs four numbers"},
      {"[band detail]\n[label A]\ncolor = red\n", "line 3", "#RRGGBB"},
      {"[band detail\n", "line 1", "must end with ']'"},
      {"[band detail]\njust words\n", "line 2", "expected 'key = value'"},
  };
  for (const auto& c : cases) {
    Report r;
    // Several cases fail only after a valid [band detail] line. A loader that changed the report
    // while still parsing would have lost this label by then.
    r.Detail.Add("Kept", ComponentKind::kLabel);
    try {
      LoadTemplateText(r, c.text, "client.rtm");
      // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test at the first
      // accepted template.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ReportError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("client.rtm"), std::string::npos) << what;
      EXPECT_NE(what.find(c.line), std::string::npos) << what;
      EXPECT_NE(what.find(c.problem), std::string::npos) << what;
    }
    EXPECT_NE(r.FindComponent("Kept"), nullptr) << "a failed load keeps the old layout: " << c.text;
  }
}

}  // namespace
}  // namespace report
