// Report layout on the headless page model: groups, calcs, pages, handlers, band visibility.
#include "platform/report/model.h"

#include <gtest/gtest.h>

#include "platform/report/format.h"
#include "platform/sys/format.h"

namespace report {
namespace {

using sys::Currency;
using Texts = std::vector<std::string>;

// Parse returns an optional that is dereferenced unchecked, so pass well-formed amounts only.
Value Money(const char* text) { return *Currency::Parse(text); }

// A journal-like source: side, cost centre, amount.
TableSource Journal() {
  // The row order matters. The last two rows share B200 but differ in side, so breaking on the
  // side, the centre or both gives different groups. The half cent in 10.005 makes rounding
  // visible: the A100 sum is 30.005 and prints as 30.01.
  return TableSource({"DEBIT_CREDIT", "COST_CENTRE", "AMOUNT"}, {{"D", "A100", Money("10.005")},
                                                                 {"D", "A100", Money("20.00")},
                                                                 {"D", "B200", Money("1000.10")},
                                                                 {"C", "B200", Money("30.00")}});
}

Component& AddText(Band& band, const std::string& name, const std::string& field) {
  Component& c = band.Add(name, ComponentKind::kDataText);
  c.DataField = field;
  return c;
}

// The default format suits money, so 1060.105 prints as "1,060.11". Tests that count rows clear
// Format afterwards, since a count of 4 would otherwise print with two decimals. A count needs no
// field.
Component& AddCalc(Band& band, const std::string& name, CalcKind kind, const std::string& field = "") {
  Component& c = band.Add(name, ComponentKind::kCalc);
  c.Calc = kind;
  c.DataField = field;
  c.Format = "#,##0.00";
  return c;
}

Component& AddLabel(Band& band, const std::string& name, const std::string& caption) {
  Component& c = band.Add(name, ComponentKind::kLabel);
  c.Caption = caption;
  return c;
}

TEST(ReportLayout, GroupBreaksPrintHeadersFootersAndPerGroupSums) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  Group& g = r.AddGroup("ppGroup3");
  g.BreakField = "cost_centre";  // field names ignore case
  AddText(g.Header, "Head", "COST_CENTRE");
  AddText(r.Detail, "Amount", "AMOUNT").Format = "0.00";
  // The same kind of calc behaves by the band it sits in: in a group footer it starts again for
  // each group (30.005, then 1030.10), in the summary it runs over all rows (1060.105, printed as
  // 1,060.11).
  AddCalc(g.Footer, "SubTotal", CalcKind::kSum, "AMOUNT");
  AddCalc(r.Summary, "GrandTotal", CalcKind::kSum, "AMOUNT");
  Document doc = r.Generate();
  EXPECT_EQ(doc.AllTexts(),
            (Texts{"A100", "10.01", "20.00", "30.01", "B200", "1000.10", "30.00", "1,030.10", "1,060.11"}));
}

TEST(ReportLayout, OuterBreakClosesAndResetsInnerGroupEvenWithTheSameInnerKey) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  Group& side = r.AddGroup("Side");
  side.BreakField = "DEBIT_CREDIT";
  // Groups nest in the order they are added, the first being the outermost. Between rows 3 and 4
  // the centre stays B200 while the side goes from D to C, so the centre must close too: 1,000.10
  // and 30.00 print apart instead of as 1,030.10.
  Group& centre = r.AddGroup("Centre");
  centre.BreakField = "COST_CENTRE";
  AddCalc(centre.Footer, "CentreSum", CalcKind::kSum, "AMOUNT");
  AddCalc(side.Footer, "SideSum", CalcKind::kSum, "AMOUNT");
  Component& no = AddCalc(r.Detail, "No", CalcKind::kCount);
  no.Format = "";
  // ResetGroup is an index in the order of AddGroup, so 0 means Side. The count runs 1, 2, 3 over
  // the D rows, through the change from A100 to B200, and starts again at 1 on the C row.
  no.ResetGroup = 0;  // running number per side
  Document doc = r.Generate();
  EXPECT_EQ(doc.TextsOf("CentreSum"), (Texts{"30.01", "1,000.10", "30.00"}));
  EXPECT_EQ(doc.TextsOf("SideSum"), (Texts{"1,030.11", "30.00"}));
  EXPECT_EQ(doc.TextsOf("No"), (Texts{"1", "2", "3", "1"}));
}

TEST(ReportLayout, GroupWithoutBreakFieldHasOneHeaderAndOneFooter) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  // With BreakField left empty no row can cause a break, so all four rows form one group and its
  // footer counts 4.
  Group& g = r.AddGroup("NoBreak");
  AddLabel(g.Header, "H", "header");
  AddCalc(g.Footer, "F", CalcKind::kCount).Format = "";
  Document doc = r.Generate();
  EXPECT_EQ(doc.AllTexts(), (Texts{"header", "4"}));
}

TEST(ReportLayout, BreakFieldSetAtRunTime) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  Group& g = r.AddGroup("G");
  AddText(g.Header, "Head", "DEBIT_CREDIT");
  g.BreakField = "DEBIT_CREDIT";
  EXPECT_EQ(r.Generate().TextsOf("Head"), (Texts{"D", "C"}));
  // The break field is read when the report is generated, so it can change between runs. Breaking
  // on the centre, the groups open at rows 1 and 3, both on side D; the C row opens no group,
  // hence "D" twice.
  g.BreakField = "COST_CENTRE";
  EXPECT_EQ(r.Generate().TextsOf("Head"), (Texts{"D", "D"}));
}

TEST(ReportLayout, NewPagePerGroupStartsEachGroupAfterTheFirstOnAPage) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  AddLabel(r.Title, "Title", "CHECKING REPORT");
  Group& g = r.AddGroup("G");
  g.BreakField = "COST_CENTRE";
  // The page break comes before a group other than the first, so A100 stays under the title and
  // B200 moves to page 2. The title is not repeated there.
  g.NewPage = true;
  AddText(g.Header, "Head", "COST_CENTRE");
  Document doc = r.Generate();
  ASSERT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(doc.PageAt(0).Texts(), (Texts{"CHECKING REPORT", "A100"}));
  EXPECT_EQ(doc.PageAt(1).Texts(), (Texts{"B200"}));
}

TEST(ReportLayout, PageNumbersAndPageCountOnEveryPage) {
  std::vector<std::vector<Value>> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({std::to_string(i)});
  TableSource source({"N"}, rows);
  Report r;
  r.SetPipeline(&source);
  r.Detail.Height = 10;
  AddText(r.Detail, "N", "N");
  r.PageFooter.Height = 8;
  r.PageFooter.Add("Page", ComponentKind::kSystemVar).Var = SystemVar::kPage;
  r.PageFooter.Add("PageNofM", ComponentKind::kSystemVar).Var = SystemVar::kPageNOfM;
  r.PageHeader.Height = 5;
  // The header is laid out before the rows below it, so the total can't be known at that moment. A
  // report that shows its page count is laid out twice, the second time with the total from the
  // first.
  r.PageHeader.Add("Count", ComponentKind::kSystemVar).Var = SystemVar::kPageCount;
  Document doc = r.Generate();
  // A4 portrait: rows from 10 + 5 mm down to 297 - 10 - 8 mm: 26 rows of 10 mm per page.
  ASSERT_EQ(doc.PageCount(), 4);
  // At 26 rows a page, three pages take 78 of the 100 rows and the fourth takes the remaining 22.
  EXPECT_EQ(doc.TextsOf("Page"), (Texts{"1", "2", "3", "4"}));
  EXPECT_EQ(doc.TextsOf("PageNofM"), (Texts{"Page 1 of 4", "Page 2 of 4", "Page 3 of 4", "Page 4 of 4"}));
  EXPECT_EQ(doc.TextsOf("Count"), (Texts{"4", "4", "4", "4"}));
  // Texts are kept in layout order: index 0 is the count in the page header and index 1 the first
  // detail row. Page 1 holds rows 0 to 25, so page 2 starts with 26.
  EXPECT_EQ(doc.PageAt(0).texts[1].text, "0");
  EXPECT_EQ(doc.PageAt(1).texts[1].text, "26");
  // Page footer sits at the bottom of the page.
  EXPECT_DOUBLE_EQ(doc.PageAt(0).texts.back().rect.top, 297.0 - 10 - 8);
}

// A report and its summary listing in one document: the section starts a page of its own with its own
// headings, and the page numbers run on through it, so "of M" counts both.
TEST(ReportLayout, SectionFollowsOnItsOwnPageAndCountsInThePageNumbers) {
  TableSource lines = Journal();
  TableSource sums({"COST_CENTRE", "AMOUNT"}, {{"A100", Money("30.005")}, {"B200", Money("1030.10")}});
  Report r;
  r.SetPipeline(&lines);
  AddLabel(r.PageHeader, "Head", "LINES");
  r.PageHeader.Add("Page", ComponentKind::kSystemVar).Var = SystemVar::kPageNOfM;
  AddText(r.Detail, "CostCentre", "COST_CENTRE");
  Report section;
  section.SetPipeline(&sums);
  AddLabel(section.PageHeader, "SumHead", "BY COST CENTRE");
  section.PageHeader.Add("SumPage", ComponentKind::kSystemVar).Var = SystemVar::kPageNOfM;
  AddText(section.Detail, "SumCostCentre", "COST_CENTRE");
  AddCalc(section.Summary, "Grand", CalcKind::kSum, "AMOUNT");
  // Sections holds plain pointers, so the section and its source must stay alive for each Generate
  // call on r.
  r.Sections.push_back(&section);

  Document doc = r.Generate();
  ASSERT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(doc.PageAt(0).Texts(), (Texts{"LINES", "Page 1 of 2", "A100", "A100", "B200", "B200"}));
  EXPECT_EQ(doc.PageAt(1).Texts(), (Texts{"BY COST CENTRE", "Page 2 of 2", "A100", "B200", "1,060.11"}));
  // The section carries on from the page number of the main report, and PageNo still gives its
  // last page after the generation has ended.
  EXPECT_EQ(section.PageNo(), 2);
  // Laid out again, the document is the same: each pass starts from the report's first page.
  EXPECT_EQ(r.Generate().AllTexts(), doc.AllTexts());
  // On its own the section is a report of one page.
  EXPECT_EQ(section.Generate().TextsOf("SumPage"), Texts{"Page 1 of 1"});
}

// A listing too long to keep in memory goes to a temporary file: every page reads back as laid out,
// styles (font, colour, component, position) included, and a copy keeps its pages when the other grows.
TEST(ReportPages, ALongListingReadsBackPageByPageAsItWasLaidOut) {
  std::vector<std::vector<Value>> rows;
  // Adding 100000 keeps each number at six digits, so a code is always 247 characters long. Over
  // 40000 rows that is nearly ten million characters, enough to make the listing a long one.
  for (int i = 0; i < 40000; ++i) rows.push_back({"E" + std::to_string(100000 + i) + std::string(240, 'x')});
  TableSource source({"EMPCODE"}, rows);
  Report r;
  r.SetPipeline(&source);
  AddLabel(r.PageHeader, "Head", "LISTING").TextColor = kRed;
  r.PageHeader.Add("Page", ComponentKind::kSystemVar).Var = SystemVar::kPageNOfM;
  Component& code = AddText(r.Detail, "Code", "EMPCODE");
  code.TextFont = {"Liberation Mono", 8, true};
  code.Alignment = Align::kRight;
  // A rule is recorded in the page's lines and not in its texts, so it leaves the text indexes
  // used below alone and gives exactly one line per page.
  r.PageFooter.Add("Rule", ComponentKind::kLine).Bounds = {0, 0, 190, 0};

  Document doc = r.Generate();
  ASSERT_GT(doc.PageCount(), 100);
  const int last = doc.PageCount() - 1;
  Texts codes;
  for (int i = 0; i <= last; ++i) {
    const Page page = doc.PageAt(i);
    // The page header supplies texts 0 and 1, the label and the page number, and the codes start
    // at index 2. The assertion guards those fixed indexes.
    ASSERT_GE(page.texts.size(), 2u);
    EXPECT_EQ(page.texts[1].text, "Page " + std::to_string(i + 1) + " of " + std::to_string(last + 1));
    EXPECT_EQ(page.lines.size(), 1u);
    for (size_t t = 2; t < page.texts.size(); ++t) codes.push_back(page.texts[t].text);
  }
  ASSERT_EQ(codes.size(), rows.size());
  // ASSERT stops at the first wrong code; EXPECT could report up to 40000 of them. The size check
  // before it keeps the index within codes.
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(codes[i], std::get<std::string>(rows[i][0])) << i;

  const Page end = doc.PageAt(last);
  EXPECT_EQ(end.texts[0].color, kRed);
  EXPECT_EQ(end.texts[0].component, "Head");
  EXPECT_EQ(end.texts[2].font, (Font{"Liberation Mono", 8, true}));
  EXPECT_EQ(end.texts[2].align, Align::kRight);
  EXPECT_EQ(end.texts[2].component, "Code");
  // This reads a second code on the last page, so the row count and band heights must leave at
  // least two rows there.
  EXPECT_GT(end.texts[3].rect.top, end.texts[2].rect.top);

  Document copy = doc;
  // After this the two documents differ in length: page index last + 1 exists in the copy, while
  // asking the original for it must still throw.
  copy.AddPage(Page{});
  EXPECT_EQ(copy.PageCount(), last + 2);
  EXPECT_EQ(doc.PageCount(), last + 1);
  EXPECT_EQ(copy.PageAt(last).Texts(), end.Texts());
  EXPECT_THROW(doc.PageAt(last + 1), ReportError);
}

// Progress runs over both passes of a report that shows its page count and over its sections; a handler
// that answers false stops the generation at that row.
TEST(ReportLayout, ProgressCountsEveryRowOfEveryPassAndCanStop) {
  TableSource lines = Journal();
  TableSource sums({"COST_CENTRE"}, {{"A100"}, {"B200"}});
  Report r;
  r.SetPipeline(&lines);
  AddText(r.Detail, "CostCentre", "COST_CENTRE");
  Report section;
  section.SetPipeline(&sums);
  AddText(section.Detail, "SumCostCentre", "COST_CENTRE");
  r.Sections.push_back(&section);
  std::vector<std::pair<long, long>> seen;
  r.OnProgress = [&](long done, long total) {
    seen.emplace_back(done, total);
    return true;
  };
  r.Generate();
  // Four journal rows and two section rows in a single pass make six calls.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen.back(), std::make_pair(6L, 6L));

  // Showing "of M" adds a second pass, which doubles the work to 2 * (4 + 2) = 12. The total is
  // already 12 at the first call, so it is worked out before the first row is reported.
  r.PageFooter.Add("Page", ComponentKind::kSystemVar).Var = SystemVar::kPageNOfM;
  seen.clear();
  r.Generate();
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen.front(), std::make_pair(1L, 12L));
  EXPECT_EQ(seen.back(), std::make_pair(12L, 12L));

  seen.clear();
  r.OnProgress = [&](long done, long total) {
    seen.emplace_back(done, total);
    // The answer is true for rows 1 and 2 and false for row 3. That third call has already been
    // recorded when the generation stops, so seen holds three entries.
    return done < 3;
  };
  EXPECT_THROW(r.Generate(), GenerationStopped);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(ReportLayout, GetTextHandlerChangesTheTextAndSeesTheRowAndTheComponent) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  Component& debit = AddText(r.Detail, "Debit", "AMOUNT");
  debit.Format = "0.00";
  debit.Tag = 5;
  int tags_seen = 0;
  // The handler gets the formatted text by reference and may replace it. It also runs for the C
  // row, whose text it clears, so four calls with Tag 5 add up to 20 although three texts remain.
  debit.OnGetText = [&](Component& sender, std::string& text) {
    tags_seen += sender.Tag;
    if (std::get<std::string>(r.CurrentRow().Get("DEBIT_CREDIT")) == "C") text.clear();
  };
  EXPECT_EQ(r.Generate().TextsOf("Debit"), (Texts{"10.01", "20.00", "1000.10"}));
  EXPECT_EQ(tags_seen, 20);
}

TEST(ReportLayout, HiddenBandAndBandHiddenForOneRow) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  AddText(r.Detail, "CC", "COST_CENTRE");
  // The handler runs before the band is laid out, and the band looks at Visible afterwards. It
  // assigns the flag for each row, true as well as false, because a value set for one row would
  // otherwise stay for the next.
  r.Detail.BeforeGenerate = [&](Band& band) {
    band.Visible = std::get<std::string>(r.CurrentRow().Get("DEBIT_CREDIT")) == "D";
  };
  AddLabel(r.Summary, "Total", "Grand Total");
  r.Summary.Visible = false;
  EXPECT_EQ(r.Generate().AllTexts(), (Texts{"A100", "A100", "B200"}));
}

TEST(ReportLayout, HiddenComponentPrintsNothingAndItsHandlerDoesNotRun) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  Component& c = AddText(r.Detail, "CC", "COST_CENTRE");
  c.Visible = false;
  // An empty listing alone would not prove that the handler was skipped, because a handler that
  // cleared the text would give the same result. The flag tells the two apart.
  bool called = false;
  c.OnGetText = [&](Component&, std::string&) { called = true; };
  EXPECT_TRUE(r.Generate().AllTexts().empty());
  EXPECT_FALSE(called);
}

TEST(ReportLayout, FooterHandlerReadsTheGroupSumsAndMarksAnUnbalancedGroup) {
  TableSource source({"EMPCODE", "DEBIT", "CREDIT"},
                     {{"E1", Money("100.004"), Money("100.001")}, {"E2", Money("100.01"), Money("100.00")}});
  Report r;
  r.SetPipeline(&source);
  Group& g = r.AddGroup("ppGroup2");
  g.BreakField = "EMPCODE";
  // The references returned by Add are used by the handler during Generate, so they must stay
  // valid while further components are added to the same band.
  Component& dr = AddCalc(g.Footer, "DR", CalcKind::kSum, "DEBIT");
  Component& cr = AddCalc(g.Footer, "CR", CalcKind::kSum, "CREDIT");
  Component& mark = AddLabel(g.Footer, "Mark", "");
  // This runs before the footer prints, so the colours and caption set here apply to the group
  // just summed. Both outcomes assign every property, since the same components serve each group
  // in turn.
  g.Footer.BeforeGenerate = [&](Band&) {
    // The sums are compared as printed, not as stored. E1 has 100.004 against 100.001, which both
    // show 100.00 and count as equal; E2 shows 100.01 against 100.00 and is marked.
    bool differ = sys::FormatCurrency("0.00", dr.CalcValue()) != sys::FormatCurrency("0.00", cr.CalcValue());
    dr.TextColor = cr.TextColor = differ ? kRed : kBlack;
    mark.Caption = differ ? "Entries not Balanced!" : "";
  };
  Document doc = r.Generate();
  EXPECT_EQ(doc.TextsOf("Mark"), (Texts{"Entries not Balanced!"}));
  // E1 leaves two texts because its empty mark is not recorded, and E2 leaves three. Index 0 is
  // therefore the debit of E1 and index 2 the debit of E2.
  ASSERT_EQ(doc.PageAt(0).texts.size(), 5u);
  EXPECT_EQ(doc.PageAt(0).texts[0].color, kBlack);
  EXPECT_EQ(doc.PageAt(0).texts[2].color, kRed);
}

TEST(ReportLayout, MissingFieldRaisesAnErrorNamingIt) {
  TableSource source = Journal();
  Report r;
  r.SetPipeline(&source);
  AddText(r.Detail, "X", "GLCODE");
  try {
    r.Generate();
    FAIL() << "no error";
  } catch (const ReportError& e) {
    EXPECT_NE(std::string(e.what()).find("GLCODE"), std::string::npos);
  }
}

TEST(ReportLayout, WithoutRowsOnlyTitleAndSummaryPrint) {
  TableSource source({"A"}, {});
  Report r;
  r.SetPipeline(&source);
  AddLabel(r.Title, "T", "title");
  // The field exists but there is no row to read it from, so this component prints nothing and
  // raises no error. The sum in the summary still prints, as zero.
  AddText(r.Title, "D", "A");
  r.AddGroup("G").BreakField = "A";
  AddLabel(r.GroupHeader(0), "H", "header");
  AddCalc(r.Summary, "Sum", CalcKind::kSum, "A");
  Document doc = r.Generate();
  ASSERT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.AllTexts(), (Texts{"title", "0.00"}));
}

TEST(ReportLayout, PaperAndOrientationGiveThePageSize) {
  // No pipeline is set: Generate works without one and the document still carries its page size.
  // Landscape swaps the sides of Letter, 215.9 by 279.4 mm.
  Report r;
  r.PaperSize = Paper::kLetter;
  r.PageOrientation = Orientation::kLandscape;
  Document doc = r.Generate();
  EXPECT_DOUBLE_EQ(doc.width, 279.4);
  EXPECT_DOUBLE_EQ(doc.height, 215.9);
}

TEST(ReportModel, ComponentsAreFoundByNameInAnyBand) {
  Report r;
  r.AddGroup("G");
  AddLabel(r.GroupFooter(0), "ppLabel13", "x");
  EXPECT_EQ(r.ComponentNamed("PPLABEL13").Caption, "x");
  // There are two ways to look up a component: FindComponent answers null for an unknown name,
  // ComponentNamed throws. Both search group bands as well, and case is ignored.
  EXPECT_EQ(r.FindComponent("nothing"), nullptr);
  EXPECT_THROW(r.ComponentNamed("nothing"), ReportError);
  // Group indexes start at 0, so with one group index 1 is already out of range.
  EXPECT_THROW(r.GroupAt(1), ReportError);
}

TEST(ReportFormat, ValuesOfEachType) {
  EXPECT_EQ(FormatValue(Value{}, "0.00"), "");
  // A numeric format has no effect on a string, and a null gives an empty text whatever the format
  // is.
  EXPECT_EQ(FormatValue(Value{std::string("abc")}, "0.00"), "abc");
  EXPECT_EQ(FormatValue(Value{1234.5}, "#,##0.00"), "1,234.50");
  // Half a cent rounds away from zero, so -0.005 becomes -0.01 and not 0.00.
  EXPECT_EQ(FormatValue(Value{*Currency::Parse("-0.005")}, "0.00"), "-0.01");
  // With an empty format a date falls back to day/month/year.
  EXPECT_EQ(FormatValue(Value{sys::Date::FromYmd(2024, 3, 7)}, ""), "07/03/2024");
  EXPECT_EQ(FormatValue(Value{sys::Date::FromYmd(2024, 3, 7)}, "yyyy-mm-dd"), "2024-03-07");
}

}  // namespace
}  // namespace report
