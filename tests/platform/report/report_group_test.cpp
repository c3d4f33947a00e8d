// Group set-up from the user's choices: break field or none, subtotals, grand total, captions, handler.
#include "platform/report/report_group.h"

#include <gtest/gtest.h>

namespace report {
namespace {

using Texts = std::vector<std::string>;

// A journal-shaped report: a cost-centre group (header: label and description text; footer: caption
// label with tag 1, a sum) and a grand-total summary.
struct JournalReport {
  JournalReport() {
    // The report keeps a pointer to the member source, which Generate reads later. source is
    // declared before r, so it is built first and destroyed last; keep that order.
    r.SetPipeline(&source);
    Group& g = r.AddGroup("ppGroup3");
    g.Header.Add("HeadLabel", ComponentKind::kLabel).Caption = "Group:";
    g.Header.Add("ppDBTextDesc", ComponentKind::kDataText);
    Component& caption = g.Footer.Add("FooterCaption", ComponentKind::kLabel);
    caption.Caption = "design caption";
    // Tag 1 marks this label as the one whose caption SetupReportGroup overwrites, so "design
    // caption" must not survive a set-up.
    caption.Tag = 1;
    Component& sum = g.Footer.Add("SubTotal", ComponentKind::kCalc);
    sum.DataField = "AMOUNT";
    sum.Format = "0.00";
    r.Summary.Add("GrandLabel", ComponentKind::kLabel).Caption = "Grand Total";
    Component& grand = r.Summary.Add("GrandTotal", ComponentKind::kCalc);
    grand.DataField = "AMOUNT";
    grand.Format = "0.00";
    r.Detail.Add("Amount", ComponentKind::kDataText).DataField = "AMOUNT";
    r.ComponentNamed("Amount").Format = "0.00";
    // Puts a prefix before the text it receives, so "Centre A1" shows both that the handler ran
    // and that it was given the field's value.
    owner.get_text["ppDBTextDescGetText"] = [](Component&, std::string& text) { text = "Centre " + text; };
  }
  Group& group() { return r.GroupAt(0); }
  Component& c(const char* name) { return r.ComponentNamed(name); }

  // Rows of one cost centre stand together, because a group breaks when the value changes.
  // Subtotals are 1 + 2 = 3.00 for A1 and 4.00 for B2, and the grand total is 7.00.
  TableSource source{{"COST_CENTRE", "AMOUNT"}, {{"A1", 1.0}, {"A1", 2.0}, {"B2", 4.0}}};
  Report r;
  Handlers owner;
};

TEST(SetupReportGroup, BreakFieldGroupsAndBindsTheDescriptionHandlerToHeaderDataTexts) {
  JournalReport j;
  // The flag after the group is the new page; of the two after the caption, the grand total comes
  // first and the subtotal second. Swapping them still compiles.
  SetupReportGroup(j.group(), true, "COST_CENTRE", "Sub Total", true, true, 0, j.r, "ppDBTextDescGetText",
                   j.owner);
  EXPECT_EQ(j.group().BreakField, "COST_CENTRE");
  EXPECT_TRUE(j.group().NewPage);
  EXPECT_EQ(j.c("ppDBTextDesc").DataField, "COST_CENTRE");
  EXPECT_TRUE(j.c("ppDBTextDesc").OnGetText);
  EXPECT_TRUE(j.c("HeadLabel").OnGetText == nullptr);  // labels keep their own (no) handler
  EXPECT_EQ(j.c("FooterCaption").Caption, "Sub Total");

  Document doc = j.r.Generate();
  EXPECT_EQ(doc.PageCount(), 2);  // new page per cost centre
  // The header and footer print once per cost centre around its detail rows. The summary follows
  // the last footer, on the second page.
  EXPECT_EQ(doc.AllTexts(), (Texts{"Group:", "Centre A1", "1.00", "2.00", "Sub Total", "3.00",  //
                                   "Group:", "Centre B2", "4.00", "Sub Total", "4.00",          //
                                   "Grand Total", "7.00"}));
}

TEST(SetupReportGroup, NoBreakFieldHidesHeaderAndFooterAndDropsFieldHandlerAndNewPage) {
  JournalReport j;
  // Groups by cost centre first, so the second call has a field, a handler and a new page to
  // clear. On a fresh report the empty break field would pass without any work being done.
  SetupReportGroup(j.group(), true, "COST_CENTRE", "x", true, true, 0, j.r, "ppDBTextDescGetText", j.owner);
  SetupReportGroup(j.group(), true, "NA", "No Break", true, true, 0, j.r, "ppDBTextDescGetText", j.owner);
  EXPECT_EQ(j.group().BreakField, "");
  EXPECT_FALSE(j.group().NewPage);
  EXPECT_EQ(j.c("ppDBTextDesc").DataField, "");
  EXPECT_FALSE(j.c("ppDBTextDesc").OnGetText);
  // The subtotal flag was true in the second call, yet the footer is hidden: without a break there
  // is nothing to subtotal.
  for (const char* name : {"HeadLabel", "ppDBTextDesc", "FooterCaption", "SubTotal"})
    EXPECT_FALSE(j.c(name).Visible) << name;
  EXPECT_EQ(j.c("FooterCaption").Caption, "No Break");  // the caption is set whatever the break

  Document doc = j.r.Generate();
  EXPECT_EQ(doc.PageCount(), 1);
  // Detail rows and the summary don't depend on the group, so all three amounts and their total
  // still print.
  EXPECT_EQ(doc.AllTexts(), (Texts{"1.00", "2.00", "4.00", "Grand Total", "7.00"}));
}

TEST(SetupReportGroup, SubtotalBoxShowsTheFooterAndGrandTotalBoxTheSummary) {
  struct Case {
    std::string break_field;
    bool subtotal, grand_total;
    bool footer_shown, summary_shown;
  };
  // The footer needs both a real break field and the subtotal flag; the summary follows the grand
  // total flag alone. So "NA" with both flags on hides the footer but still shows the summary.
  const Case cases[] = {
      {"COST_CENTRE", true, true, true, true},   {"COST_CENTRE", false, true, false, true},
      {"COST_CENTRE", true, false, true, false}, {"COST_CENTRE", false, false, false, false},
      {"NA", true, true, false, true},           {"NA", false, false, false, false},
  };
  for (const Case& k : cases) {
    // A fresh report for each case, since set-up changes the Visible flags and one case could
    // otherwise lean on the one before.
    JournalReport j;
    SetupReportGroup(j.group(), false, k.break_field, "Sub Total", k.grand_total, k.subtotal, 0, j.r,
                     "ppDBTextDescGetText", j.owner);
    const std::string where =
        k.break_field + " subtotal=" + std::to_string(k.subtotal) + " grand=" + std::to_string(k.grand_total);
    EXPECT_EQ(j.c("FooterCaption").Visible, k.footer_shown) << where;
    EXPECT_EQ(j.c("SubTotal").Visible, k.footer_shown) << where;
    EXPECT_EQ(j.c("GrandLabel").Visible, k.summary_shown) << where;
    EXPECT_EQ(j.c("GrandTotal").Visible, k.summary_shown) << where;
  }
}

TEST(SetupReportGroup, OnlyFooterComponentsTaggedOneGetTheCaption) {
  JournalReport j;
  Component& other = j.r.GroupFooter(0).Add("OtherLabel", ComponentKind::kLabel);
  other.Caption = "kept";
  other.Tag = 2;
  j.c("GrandLabel").Tag = 1;  // summary components are not footer components
  // The caption ends in a space on purpose: it must arrive as given, not trimmed.
  SetupReportGroup(j.group(), false, "COST_CENTRE", "Sub Total ", true, true, 0, j.r, "ppDBTextDescGetText",
                   j.owner);
  EXPECT_EQ(j.c("FooterCaption").Caption, "Sub Total ");
  EXPECT_EQ(other.Caption, "kept");
  EXPECT_EQ(j.c("GrandLabel").Caption, "Grand Total");
}

TEST(SetupReportGroup, ConfiguresTheBandsOfTheGivenLevel) {
  JournalReport j;
  // Added after ppGroup3, so this group is level 1 and its header is the one that level 1 must
  // reach.
  Group& inner = j.r.AddGroup("ppGroup5");
  inner.Header.Add("InnerDesc", ComponentKind::kDataText);
  SetupReportGroup(inner, false, "AMOUNT", "", true, false, 1, j.r, "ppDBTextDescGetText", j.owner);
  EXPECT_EQ(j.c("InnerDesc").DataField, "AMOUNT");
  EXPECT_EQ(j.c("ppDBTextDesc").DataField, "");  // level 0 untouched
  // Only levels 0 and 1 exist, so level 2 is refused even though the group passed in is a valid
  // one.
  EXPECT_THROW(
      SetupReportGroup(inner, false, "AMOUNT", "", true, false, 2, j.r, "ppDBTextDescGetText", j.owner),
      ReportError);
}

TEST(SetupReportGroup, UnknownHandlerNameIsAnErrorAndChangesNothing) {
  JournalReport j;
  try {
    // The grand total flag is false here so that a set-up which hid the summary before looking up
    // the handler would be caught by the Visible check below.
    SetupReportGroup(j.group(), true, "COST_CENTRE", "Sub Total", false, true, 0, j.r, "NoSuchGetText",
                     j.owner);
    FAIL() << "no error";
  } catch (const ReportError& e) {
    EXPECT_STREQ(e.what(), "Report text handler not found: NoSuchGetText");
  }
  EXPECT_EQ(j.group().BreakField, "");
  EXPECT_TRUE(j.c("GrandTotal").Visible);
}

TEST(SetupReportGroup, HandlerGivenDirectly) {
  JournalReport j;
  // This overload takes the handler itself, so no name is looked up and no Handlers object is
  // needed. The handler runs once for each group header, giving one text per cost centre.
  SetupReportGroup(j.group(), false, "COST_CENTRE", "", false, false, 0, j.r,
                   [](Component&, std::string& text) { text = "[" + text + "]"; });
  EXPECT_EQ(j.r.Generate().TextsOf("ppDBTextDesc"), (Texts{"[A1]", "[B2]"}));
}

}  // namespace
}  // namespace report
