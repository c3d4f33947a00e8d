// The survey return laid out in code on the report layer, filled from the survey user's cells.
#include "utilities/survey_return.h"

#include "frame/work_matrix.h"
#include "payroll/error_listing.h"
#include "platform/report/source.h"
#include "platform/sys/format.h"

namespace utilities {

// ---- Cells

SurveyCells::SurveyCells(db::Connection& connection, std::string user_id)
    : user_id_(std::move(user_id)), matrix_(std::make_unique<db::Table>(connection, "P_HIST3")) {
  // The index is set before the table opens, and Cell relies on its field order: every key built
  // below starts with the user ID, followed by the part and then any narrower values.
  matrix_->SetIndexFields(frame::kWorkMatrixIndex);
  matrix_->Open();
}

SurveyCells::~SurveyCells() = default;

sys::Currency SurveyCells::Cell(const std::vector<std::string>& key, std::string_view column) {
  return frame::WorkMatrixCell(*matrix_, key, column);
}

// A two-value key, for parts that are not split by residency or section, such as the PART2 hours
// and the sick leave rows.
sys::Currency SurveyCells::SurveyCell2(std::string_view part, std::string_view column) {
  return Cell({user_id_, std::string(part)}, column);
}

sys::Currency SurveyCells::SurveyCell3(std::string_view part, std::string_view category,
                                       std::string_view column) {
  return Cell({user_id_, std::string(part), std::string(category)}, column);
}

sys::Currency SurveyCells::SurveyCell4(std::string_view part, std::string_view section,
                                       std::string_view column) {
  // The trailing empty string is a fourth key value, not padding. Dropping it would turn the
  // lookup into the same three-value key that SurveyCell3 uses.
  return Cell({user_id_, std::string(part), std::string(section), ""}, column);
}

// The band stands where SurveyCell3 has its part, so SurveyAgeCell("L40", "L", column) looks up
// the user ID, then L40, then L.
sys::Currency SurveyCells::SurveyAgeCell(std::string_view band, std::string_view letter,
                                         std::string_view column) {
  return Cell({user_id_, std::string(band), std::string(letter)}, column);
}

// Worked out at each call from three separate lookups, with no row of its own. With 100 in
// PART1_a, 8 in PART1_b and 5 in PART1_c the result is 103. The leavers come from the PART1_c row,
// not from the reasons PART1_c1 to PART1_c8.
sys::Currency SurveyCells::SurveyNetCell(std::string_view letter, std::string_view column) {
  return SurveyCell3("PART1_a", letter, column) + SurveyCell3("PART1_b", letter, column) -
         SurveyCell3("PART1_c", letter, column);
}

// ---- Layout

namespace {

using CellFn = std::function<sys::Currency(SurveyCells&, const std::string& column)>;

constexpr double kFontSize = 6.5;
constexpr double kRow = 3.2;     // mm a text line
constexpr double kCharMm = 1.2;  // mm a character at kFontSize, to place a date after its caption
// In mm. The three- and four-column tables step by 18, so a 17 wide figure leaves 1 mm before the
// next one, and the last column ends at 184 + 17 = 201, inside the 203 wide page area.
constexpr double kFigureWidth = 17;

struct Column {
  const char* name;   // suffix of the figure labels
  const char* field;  // P_HIST3 value column
  double x;
};
using Columns = std::vector<Column>;

const Columns kGroupColumns = {{"C1", "COL_VAL1", 130}, {"C2", "COL_VAL2", 148}, {"C3", "COL_VAL3", 166}};
const Columns kPart1Columns = {
    {"C1", "COL_VAL1", 130}, {"C2", "COL_VAL2", 148}, {"C3", "COL_VAL3", 166}, {"T", "COL_VAL4", 184}};
// The wider step leaves room for a suffix: the first figure ends at 157, its suffix takes 158 to
// 168, and the next column starts at 172. In the 18 mm tables above, a suffix would print over the
// neighbouring figure.
const Columns kTwoColumns = {{"C1", "COL_VAL1", 140}, {"C2", "COL_VAL2", 172}};

// One caption line: its text, then a date label whose handler gives the text, then a text after it.
struct Caption {
  // Left implicit so that the question lists in Build can be written as plain braces, one pair for
  // each text line.
  Caption(std::string t, std::string label = {}, std::string a = {})
      : text(std::move(t)), date_label(std::move(label)), after(std::move(a)) {}
  std::string text;
  std::string date_label;
  std::string after;
};

// One figure line of a question: its own caption (Part I's residency lines) and its cells.
struct FigureLine {
  FigureLine(std::string i, std::string c, CellFn f, std::string fmt = "0", std::string s = {})
      : id(std::move(i)),
        caption(std::move(c)),
        cell(std::move(f)),
        format(std::move(fmt)),
        suffix(std::move(s)) {}
  // Must differ from every other id in the report, because Generate finds the labels again by this
  // name.
  std::string id;  // the labels are id + "." + column name
  std::string caption;
  CellFn cell;
  std::string format;
  std::string suffix;  // printed after each figure ("hours")
};

// Returns a function that adds up one row per letter when it is run. The part and letters are
// moved into it because it is stored in the figure list and runs in Generate, long after the
// arguments are gone.
CellFn Letters(std::string part, std::vector<std::string> letters) {
  return [part = std::move(part), letters = std::move(letters)](SurveyCells& c, const std::string& col) {
    sys::Currency sum;
    for (const std::string& l : letters) sum += c.SurveyCell3(part, l, col);
    return sum;
  };
}
CellFn Part(std::string part) {
  return
      [part = std::move(part)](SurveyCells& c, const std::string& col) { return c.SurveyCell2(part, col); };
}
CellFn Section(std::string part, std::string section) {
  return [part = std::move(part), section = std::move(section)](SurveyCells& c, const std::string& col) {
    return c.SurveyCell4(part, section, col);
  };
}
CellFn Age(std::string band, std::string letter) {
  return [band = std::move(band), letter = std::move(letter)](SurveyCells& c, const std::string& col) {
    return c.SurveyAgeCell(band, letter, col);
  };
}
CellFn Net(std::string letter) {
  return [letter = std::move(letter)](SurveyCells& c, const std::string& col) {
    return c.SurveyNetCell(letter, col);
  };
}
// For lines that print a zero in every column: it ignores both arguments and looks up no row.
CellFn Zero() {
  return [](SurveyCells&, const std::string&) { return sys::Currency(); };
}

// Places components down a band; fixed texts get running names.
class Writer {
 public:
  // The counter is held by reference and shared by the writers of all three bands, so running
  // numbers carry on from one band to the next. A component that is given a name does not use up a
  // number.
  Writer(report::Band& band, std::vector<SurveyFigure>& figures, int& counter, std::string prefix)
      : band_(band), figures_(figures), counter_(counter), prefix_(std::move(prefix)) {}

  // The cursor, in mm from the top of the band. Text, CaptionLine and Frame place things at it
  // without moving it, so the caller steps it afterwards; Headings and Question move it past what
  // they placed.
  double y = 0;

  report::Component& Text(const std::string& text, double x, double width, bool bold = false,
                          const std::string& name = {}) {
    auto& c =
        band_.Add(name.empty() ? prefix_ + std::to_string(++counter_) : name, report::ComponentKind::kLabel);
    c.Caption = text;
    c.Bounds = {x, y, width, kRow};
    c.TextFont.size = kFontSize;
    c.TextFont.bold = bold;
    return c;
  }
  // Positions are estimated from character counts. "(e) Number of job vacancies as at" has 33
  // characters, so its date starts at 39.6; a date of 8 characters takes 9.6, and the text after
  // it starts 1 mm further on, at 50.2.
  void CaptionLine(const Caption& line, double x, double width, const report::GetTextHandler& date_text) {
    Text(line.text, x, width);
    // Without a date label the handler passed in is empty and must not be called. The text after
    // the date is also skipped on this path, so it needs a date label to be printed.
    if (line.date_label.empty()) return;
    const double at = x + static_cast<double>(line.text.size()) * kCharMm;
    auto& date = Text("", at, 26, false, line.date_label);
    date.OnGetText = date_text;
    // The text after the date follows the date's own length.
    std::string sample;
    // Runs the handler once during the build just to measure its text; the printed text comes from
    // OnGetText. The survey dates must therefore be in place before the layout is built.
    date_text(date, sample);
    date.Bounds.width = static_cast<double>(sample.size()) * kCharMm;
    if (!line.after.empty()) Text(line.after, at + date.Bounds.width + 1, 20);
  }
  // Memo headings over the columns, one text line each.
  void Headings(const std::vector<std::vector<std::string>>& headings, const Columns& cols) {
    size_t rows = 0;
    // Headings and columns pair up by position, and the shorter list sets how many are placed.
    for (size_t i = 0; i < headings.size() && i < cols.size(); ++i) {
      for (size_t r = 0; r < headings[i].size(); ++r) {
        auto& c = band_.Add(prefix_ + std::to_string(++counter_), report::ComponentKind::kLabel);
        c.Caption = headings[i][r];
        // Starting 1 mm left of the figures with a width of 18, neighbouring headings in the 18 mm
        // tables meet without overlapping: 129 to 147, then 147 to 165.
        c.Bounds = {cols[i].x - 1, y + static_cast<double>(r) * kRow, kFigureWidth + 1, kRow};
        c.TextFont.size = kFontSize;
        c.TextFont.bold = true;
        c.Alignment = report::Align::kCenter;
      }
      rows = std::max(rows, headings[i].size());
    }
    // The tallest heading sets the step for all columns: five lines give 5 * 3.2 + 1 = 17 mm.
    y += static_cast<double>(rows) * kRow + 1;
  }
  // A question: its captions down the left, its figure lines beside them.
  void Question(const std::vector<Caption>& captions, const std::vector<FigureLine>& lines,
                const Columns& cols,
                const std::function<report::GetTextHandler(const std::string&)>& date_text) {
    const double top = y;
    // Figure lines with their own captions start at 80, so the question must stop at 78; otherwise
    // it may run to 2 mm before the first column, such as 128 for a column at 130. Just the first
    // line is looked at, so the lines of one question should either all have captions or all have
    // none.
    const double caption_width = lines.empty() || lines.front().caption.empty() ? cols.front().x - 2 : 78;
    for (size_t i = 0; i < captions.size(); ++i) {
      y = top + static_cast<double>(i) * kRow;
      CaptionLine(captions[i], 0, caption_width, date_text(captions[i].date_label));
    }
    // Starts again from the same top, so the first figure line stands level with the first caption
    // line.
    for (size_t i = 0; i < lines.size(); ++i) {
      y = top + static_cast<double>(i) * kRow;
      const FigureLine& f = lines[i];
      if (!f.caption.empty()) Text(f.caption, 80, 48);
      for (const Column& col : cols) {
        auto& c = band_.Add(f.id + "." + col.name, report::ComponentKind::kLabel);
        c.Bounds = {col.x, y, kFigureWidth, kRow};
        c.TextFont.size = kFontSize;
        c.Alignment = report::Align::kRight;
        // The label gets no caption here; it is recorded with the function that will supply its
        // value, and Generate fills it in. The cell function and the column name are copied
        // because the figure lines do not outlive this call, while the list does.
        figures_.push_back({c.Name(),
                            [cell = f.cell, field = std::string(col.field)](SurveyCells& cells) {
                              return cell(cells, field);
                            },
                            f.format});
        if (!f.suffix.empty()) Text(f.suffix, col.x + kFigureWidth + 1, 10);
      }
    }
    // The longer side sets the height. Three caption lines beside four figure lines take 4 * 3.2 +
    // 0.8 = 13.6 mm.
    y = top + static_cast<double>(std::max(captions.size(), lines.size())) * kRow + 0.8;
  }
  void Frame(double height) {
    auto& box = band_.Add(prefix_ + std::to_string(++counter_), report::ComponentKind::kBox);
    // The box starts half a millimetre above the cursor and leaves the cursor alone, so it is
    // called before the text it surrounds. A height of kRow + 1 leaves the same half millimetre
    // below that text.
    box.Bounds = {0, y - 0.5, 203, height};
  }

 private:
  report::Band& band_;
  std::vector<SurveyFigure>& figures_;
  int& counter_;
  std::string prefix_;
};

const std::vector<std::vector<std::string>> kGroupHeadings = {
    {"Professionals,", "manager, ", "executives and ", "technicians ", "(See Note1)"},
    {"Clerical", "sales and", "service", "workers", "(See Note 2)"},
    {"Production &", "Transport", "operation", "cleaners and", "labourers", "(See Note 3)"},
    {"Total"}};

// The three residency lines of a part that counts citizens with PRs.
std::vector<FigureLine> ThreeLines(const std::string& id, const std::string& part, bool citizens_too) {
  // With citizens_too the first line adds rows L and C; without it, row L alone is read. The total
  // is read from the part's own T row, not added up from the lines above it, so the printed lines
  // agree just as far as the stored rows do.
  return {{id + ".L", "Singapore Citizens & PRs",
           citizens_too ? Letters(part, {"L", "C"}) : Letters(part, {"L"})},
          {id + ".F", "Foreigners", Letters(part, {"F"})},
          {id + ".T", "Total", Letters(part, {"T"})}};
}
// The four lines of a part that counts citizens apart.
std::vector<FigureLine> FourLines(const std::string& id,
                                  const std::function<CellFn(const std::string&)>& cell) {
  // The argument is called four times during the build, once for each letter, and hands back the
  // functions to be run later. This lets question (d) use Net where the others read a stored row.
  return {{id + ".C", "Singapore Citizens", cell("C")},
          {id + ".L", "Permanent Residents(PRs)", cell("L")},
          {id + ".F", "Foreigners", cell("F")},
          {id + ".T", "Total", cell("T")}};
}

}  // namespace

// The input is stored before Build runs because Build already reads the dates to measure captions.
// The handlers it installs keep a pointer to this object, so the object must stay where it was
// built while its report is in use.
SurveyReturn::SurveyReturn(SurveyReturnInput input) : input_(std::move(input)) { Build(); }

// The month name comes from the period end and the year from the first four characters of the
// period text, so a period end in June with "201206" gives "LABOUR MARKET SURVEY, June 2012".
std::string SurveyReturn::ppLabel1GetText() const {
  return "LABOUR MARKET SURVEY, " + sys::FormatDateTime("mmmm", input_.Dates.PeriodEnd) + " " +
         input_.PeriodText.substr(0, 4);
}
std::string SurveyReturn::ppLabel5GetText() const {
  return sys::FormatDateTime("DD.MM.YY", input_.Dates.Reference);
}
std::string SurveyReturn::ppLabel12GetText() const {
  return sys::FormatDateTime("DD.MM.YY", input_.Dates.PeriodStart) + " to " +
         sys::FormatDateTime("DD.MM.YY", input_.Dates.PeriodEnd);
}
std::string SurveyReturn::ppLabel24GetText() const {
  return sys::FormatDateTime("DD.MM.YY", input_.Dates.PeriodEnd);
}
std::string SurveyReturn::ppLabel79GetText() const {
  return sys::FormatDateTime("MMMM YYYY", input_.Dates.PeriodEnd);
}
std::string SurveyReturn::ppLabel31GetText() const { return input_.SystemName; }

// Meant to run once, from the constructor: a second run would add every component and every figure
// again. Bands are filled from top to bottom, and the order of the calls is the order on paper.
void SurveyReturn::Build() {
  report::Report& r = report_;
  r.Name = kSurveyReturnCaption;
  r.PaperSize = report::Paper::kLetter;
  // In mm. Letter paper is 215.9 wide, so these side margins leave 203.2, which the full-width
  // title, text and frame use as 203.
  r.MarginLeft = r.MarginRight = 6.35;
  r.MarginTop = r.MarginBottom = 3.81;

  // Which handler gives a date label its text.
  const auto handler = [this](std::string (SurveyReturn::*get)() const) -> report::GetTextHandler {
    return [this, get](report::Component&, std::string& text) { text = (this->*get)(); };
  };
  // Picks the handler by label name. An empty label gives an empty handler, which CaptionLine does
  // not call. A name that is not listed falls through to month and year, as ppLabel79, ppLabel82
  // and ppLabel84 do, so a new label needing a full date must be added to the list.
  const auto date_text = [this, handler](const std::string& label) -> report::GetTextHandler {
    if (label.empty()) return {};
    if (label == "ppLabel5") return handler(&SurveyReturn::ppLabel5GetText);
    if (label == "ppLabel36" || label == "ppLabel40" || label == "ppLabel140" || label == "ppLabel142")
      return handler(&SurveyReturn::ppLabel12GetText);
    if (label == "ppLabel24" || label == "ppLabel137" || label == "ppLabel9")
      return handler(&SurveyReturn::ppLabel24GetText);
    return handler(&SurveyReturn::ppLabel79GetText);
  };
  int counter = 0;

  Writer head(r.PageHeader, figures_, counter, "ppHeader");
  head.Text("Confidential", 0, 60, true);
  head.y += kRow;
  // Created with empty text because its handler supplies it. The larger font needs more than one
  // kRow, hence the height of 5 and the step of 6 below.
  auto& title = head.Text("", 0, 203, true, "ppLabel1");
  title.TextFont.size = 10;
  title.Alignment = report::Align::kCenter;
  title.Bounds.height = 5;
  title.OnGetText = handler(&SurveyReturn::ppLabel1GetText);
  head.y += 6;
  head.Text(
      "Please provide the information pertaining to paid employees in your establishment in the tables "
      "below:",
      0, 203);
  head.y += kRow + 1.5;
  head.Frame(kRow + 1);
  head.Text("PART 1: LABOUR TURNOVER AND JOB VACANCIES", 1, 120, true);
  head.y += kRow + 3;
  // Set last, once the cursor has passed everything in the header; the steps above add up to 20.1
  // mm.
  r.PageHeader.Height = head.y;

  Writer d(r.Detail, figures_, counter, "ppDetail");
  d.Text("", 0, 100, false, "ppLabel31").OnGetText = handler(&SurveyReturn::ppLabel31GetText);
  d.y += kRow + 1;
  d.Headings(kGroupHeadings, kPart1Columns);
  // Takes the cursor and the date lookup by reference, which is fine because it is used just
  // within Build.
  const auto q = [&](std::vector<Caption> captions, std::vector<FigureLine> lines) {
    d.Question(captions, lines, kPart1Columns, date_text);
  };
  q({{"(a) Total number of paid"}, {"employees as at ", "ppLabel5"}, {"(see Note 4)"}},
    FourLines("Ia", [](const std::string& l) { return Letters("PART1_a", {l}); }));
  q({{"(b) Number of new employees who "}, {"joined your establishment during  ", "ppLabel36"}},
    ThreeLines("Ib", "PART1_b", true));
  // The figures come from the PART1_c rows themselves. Nothing here adds up reasons (i) to (viii),
  // so the sum promised in the caption depends on how the cells were filled.
  q({{"(c) Total number of employees"},
     {"who left your establishment"},
     {"during", "ppLabel40"},
     {"[sum of (i) to (viii)]"}},
    ThreeLines("Ic", "PART1_c", true));
  q({{"(i) Resignations"}}, ThreeLines("Ic1", "PART1_c1", false));
  q({{"(ii) Expiry of contracts"}, {"(written/Verbal)"}}, ThreeLines("Ic2", "PART1_c2", false));
  q({{"(iii) Retirements"}}, ThreeLines("Ic3", "PART1_c3", false));
  q({{"(iv) Retrenchment"}, {"(see Note 5)"}},
    FourLines("Ic4", [](const std::string& l) { return Letters("PART1_c4", {l}); }));
  q({{"(v) Early Release of contract"}, {"(writen/verbal) workers"}, {"due to redundancy"}, {"(see Note 6)"}},
    FourLines("Ic5", [](const std::string& l) { return Letters("PART1_c5", {l}); }));
  q({{"(vi) Dismissals"}}, ThreeLines("Ic6", "PART1_c6", false));
  q({{"(vii) Transfer to"}, {"subsidiaries/associate"}, {"establishment"}},
    ThreeLines("Ic7", "PART1_c7", false));
  q({{"(viii) Others"}}, ThreeLines("Ic8", "PART1_c8", false));
  // Each line is netted for its own letter, the total included: its figure is (a) + (b) - (c) of
  // the T rows, not the sum of the three lines above.
  q({{"(d) Total number of paid employees as at ", "ppLabel24"}, {"[(a)+(b)-(c)]"}},
    FourLines("Id", [](const std::string& l) { return Net(l); }));
  // With no figure lines the question prints its captions across the wider space and registers
  // nothing for Generate to fill. Questions (f) and (g) work the same way.
  q({{"(e) Number of job vacancies as at", "ppLabel137", "(see note 7)"}}, {});
  q({{"(f) Number of employees laid-off temporarily at any time"}, {"during", "ppLabel140", "(see note 8)"}},
    {});
  q({{"(g) Number of employees placed on short work-week"},
     {"at any time during", "ppLabel142", "(see note 9)"}},
    {});

  d.y += 2;
  d.Text("PART II: HOURS WORKED", 0, 100, true);
  d.y += kRow;
  d.Headings({{"Full-Time Employees"}, {"Part-time Employees", "(See Note 10)"}}, kTwoColumns);
  // Each question here has one figure line without a caption, read by part alone, giving labels
  // such as IIa.C1 and IIa.C2. A suffix is printed beside both columns.
  const auto q2 = [&](std::vector<Caption> captions, const std::string& id, const std::string& part,
                      const std::string& suffix) {
    d.Question(captions, {{id, "", Part(part), "0", suffix}}, kTwoColumns, date_text);
  };
  q2({{"(a) Total number of paid employees as at", "ppLabel9"},
      {"[The total here should tally with Part I Question (d)]"}},
     "IIa", "PART2_a", "");
  q2({{"(b) Total weekly standard hours of work for a normal week in", "ppLabel79", "(See Note 11)"}}, "IIb",
     "PART2_b", "hours");
  q2({{"(c) Total number of paid employees who were paid for"}, {"overtime worked in  the", "ppLabel82"}},
     "IIc", "PART2_c", "");
  q2({{"(d) Total (paid) overtime hours worked in the month of ", "ppLabel84", "(See Note 12)"}}, "IId",
     "PART2_d", "hours");

  // The three sub-reports, one after the other in the summary band.
  Writer s(r.Summary, figures_, counter, "ppSummary");
  // Uses the three group columns unless told otherwise; the age table at the end passes
  // kTwoColumns on every call, and must, to line up with its headings.
  const auto q4 = [&](std::vector<Caption> captions, std::vector<FigureLine> lines,
                      const Columns& cols = kGroupColumns) { s.Question(captions, lines, cols, date_text); };
  s.Text("PART IV : CONDITION OF EMPLOYMENT", 0, 120, true);
  s.y += kRow;
  s.Headings({kGroupHeadings[0], kGroupHeadings[1], kGroupHeadings[2]}, kGroupColumns);
  q4({{"1. Work-week Pattern "}}, {});
  q4({{"Number of paid full-time employees under the following work-week"}, {"pattern : "}},
     {{"IV1", "", Zero()}});
  // Choices (a) to (g) read sections 1 to 7 of PART4_1 in the same order.
  q4({{"(a) Less than 5 days"}}, {{"IV1a", "", Section("PART4_1", "1")}});
  q4({{"(b) 5 days"}}, {{"IV1b", "", Section("PART4_1", "2")}});
  q4({{"(c) 5 1/2  days with regular Saturday off ( e.g alternate, once in three"},
      {"weeks, once a month, etc)"}},
     {{"IV1c", "", Section("PART4_1", "3")}});
  q4({{"(d) 5 1/2 days"}}, {{"IV1d", "", Section("PART4_1", "4")}});
  q4({{"(e) 6 days with regular Saturday off ( e.g Alternate, once in three weeks,"}, {"once a month, etc."}},
     {{"IV1e", "", Section("PART4_1", "5")}});
  q4({{"(f) 6 Days"}}, {{"IV1f", "", Section("PART4_1", "6")}});
  q4({{"(g) Other (Please specifiy:________________________________)"}},
     {{"IV1g", "", Section("PART4_1", "7")}});
  q4({{"2 Annual Leave Entitlement "}}, {});
  q4({{"Number of paid full-time employees under the following  annual "}, {"leave scheme"}}, {});
  // Prints zeros without a lookup, while (b) to (e) read sections 2 to 5 of PART4_2.
  q4({{"(a)  No fixed number of days"}}, {{"IV2a", "", Zero()}});
  q4({{"(b) 0 - 6 days"}}, {{"IV2b", "", Section("PART4_2", "2")}});
  q4({{"(c)7 - 14 days"}}, {{"IV2c", "", Section("PART4_2", "3")}});
  q4({{"(d) 15 - 21 days "}}, {{"IV2d", "", Section("PART4_2", "4")}});
  q4({{"(e) Over 21 days"}}, {{"IV2e", "", Section("PART4_2", "5")}});

  s.y += 3;
  s.Headings({kGroupHeadings[0], kGroupHeadings[1], kGroupHeadings[2]}, kGroupColumns);
  q4({{"4) Sick leave"}}, {});
  q4({{"(a) Number of paid employees who took each of the following"}, {"type of sick leave in the  "}}, {});
  q4({{"(i) Outpatient consultation / treatment sick leave"}}, {{"SLai", "", Part("PART4_a1")}});
  q4({{"(ii) Hospitalisation leave ( Excludes maternity leave)"}}, {{"SLaii", "", Part("PART4_b1")}});
  q4({{"(b) Number of days taken by employees [in  4(a)] for each of the     "},
      {"following types of sick leave in the    "}},
     {});
  // Days print with two decimals, unlike the employee counts in (a), so part days stay visible.
  q4({{"(i) Outpatient consultation / treatment sick leave"}}, {{"SLbi", "", Part("PART4_a2"), "0.00"}});
  q4({{"(ii) Hospitalisation leave ( Excludes maternity leave)"}}, {{"SLbii", "", Part("PART4_b2"), "0.00"}});
  q4({{"5) Contract of service / Contract for service"}, {"Number of workers engaged under : "}}, {});
  q4({{"(a) Contract of Service i.e employed  directly  under  your"},
      {"establishment's payroll ( includes temporary workers under          "},
      {"shift-term contracts)"}},
     {{"CS5a", "", Part("PART5_a"), "0.00"}});

  s.y += 3;
  s.Headings({{"Management and", "Executives"}, {"Rank and File", "Employees"}}, kTwoColumns);
  q4({{"Local Employees"}, {"(i,e Singapore Citizens or Permanent Residents)"}}, {}, kTwoColumns);
  // The band code comes first and the residency letter second. L40, L55 and L62 are named after
  // the upper age limit of their line, and L63 is the open band from 62 up. The total has its own
  // row under L and is not added up from the four bands.
  q4({{"(a) Total number of local employees"}, {"[Sum of (i) to (IV)]"}}, {{"AGa", "", Age("L", "L")}},
     kTwoColumns);
  q4({{"i) below 40 years old"}}, {{"AGi", "", Age("L40", "L")}}, kTwoColumns);
  q4({{"ii) 40 to less than 55 years old"}}, {{"AGii", "", Age("L55", "L")}}, kTwoColumns);
  q4({{"iii) 55 to less than 62 years old"}}, {{"AGiii", "", Age("L62", "L")}}, kTwoColumns);
  q4({{"iv) Aged 62 and above"}}, {{"AGiv", "", Age("L63", "L")}}, kTwoColumns);
  q4({{"Foreign Employees"}, {"(b) Total number of foreign employees                        "}},
     {{"AGb", "", Age("F", "F")}}, kTwoColumns);
  q4({{"Total Employees"},
      {"((c) Total number of employees ( both local and foreign)                      "},
      {"[C= A+ B]                  "}},
     {{"AGc", "", Age("T", "T")}}, kTwoColumns);
  q4({{"(This should tally with the total number of employees             "},
      {"as at 30 June 2012 from the labour  market Survey          "},
      {"Part 1 Question (a))              "}},
     {}, kTwoColumns);
}

report::Document SurveyReturn::Generate(db::Connection& connection) {
  // Lives on the stack for this run and is captured by reference in the hook below, which is why
  // the hook is cleared before returning.
  SurveyCells cells(connection, input_.UserId);
  // ppDetailBand1BeforePrint: every figure, those of the summary's sub-reports included.
  report_.Detail.BeforeGenerate = [this, &cells](report::Band&) {
    // One hook fills the whole report: the summary's labels are found by name as well, and get
    // their values before the summary band is reached.
    for (const SurveyFigure& f : figures_)
      report_.ComponentNamed(f.label).Caption = sys::FormatCurrency(f.format, f.cell(cells));
  };
  // The detail band prints once.
  report::TableSource once({"ROW"}, {{report::Value(1.0)}});
  report_.SetPipeline(&once);
  report::Document doc = report_.Generate();
  // Both the pipeline and the hook point at locals of this call, so they are detached before those
  // go out of scope. The report can then be generated again with another connection.
  report_.SetPipeline(nullptr);
  report_.Detail.BeforeGenerate = {};
  return doc;
}

report::Document SurveyErrorListing(const std::vector<std::string>& messages) {
  // The layout fields not set here keep the defaults of the payroll listing.
  payroll::ErrorListingLayout layout;
  layout.title = kSurveyErrorListingTitle;
  layout.heading = "Description";
  layout.paper = report::Paper::kA4;
  layout.orientation = report::Orientation::kLandscape;
  return payroll::ErrorLogDocument(messages, layout);
}

}  // namespace utilities
