// Lays a report out over its data: group breaks, calcs, page breaks, into the page model.
#include <optional>

#include "platform/report/format.h"
#include "platform/report/model.h"
#include "platform/sys/format.h"

namespace report {

// The rows laid out over every pass, reported to the report's progress handler.
class RowProgress {
 public:
  // The handler is kept by reference and must outlive this object. One object serves both passes,
  // so done_ runs on across them.
  RowProgress(const ProgressHandler& handler, long total) : handler_(handler), total_(total) {}
  void Step() {
    ++done_;
    // Without a handler the rows are only counted. The exception leaves Generate before it
    // returns, so the caller gets no partial document.
    if (handler_ && !handler_(done_, total_)) throw GenerationStopped("The report was stopped.");
  }

 private:
  const ProgressHandler& handler_;
  long total_;
  long done_ = 0;
};

// One pass over one report. Printed bands move y_ down the page, and a body band that would cross
// body_bottom_ closes the page first. The page number, current row and running sums live in the
// report and its components, where handlers can read them.
class Layout {
 public:
  // Lays the report out from page pages_before + 1 on; finished pages go to doc, or are only counted
  // when doc is null.
  Layout(Report& report, Document* doc, double page_height, int pages_before, int page_count,
         const sys::DateTime& now, RowProgress& progress)
      : r_(report), doc_(doc), page_height_(page_height), now_(now), progress_(progress) {
    r_.page_count_ = page_count;
    // StartPage adds one before it prints, so a section that follows 3 pages begins on page 4.
    r_.page_no_ = pages_before;
    r_.current_row_ = Row();
  }

  void Run() {
    // The running values live in the components and would otherwise carry over from the first pass
    // or an earlier Generate.
    for (Band* band : r_.Bands())
      for (const auto& c : band->Components()) ResetCalc(*c);
    DataSource* source = r_.pipeline_;
    if (source) {
      source->First();
      // Taken before the first page starts, so that its page header and the title can show fields
      // of the first row.
      if (!source->Eof()) r_.current_row_ = Row::Capture(*source);
    }
    StartPage();
    PrintBand(r_.Title);
    if (source) RunRows(*source);
    PrintBand(r_.Summary);
    FinishPage();
  }

  // The report, then each of its sections, from page pages_before + 1 on; answers the last page number.
  // Sections are laid out on the paper of the report they belong to.
  static int LayOut(Report& report, Document* doc, double page_height, int pages_before, int page_count,
                    const sys::DateTime& now, RowProgress& progress) {
    Layout(report, doc, page_height, pages_before, page_count, now, progress).Run();
    int pages = report.page_no_;
    for (Report* section : report.Sections)
      pages = LayOut(*section, doc, page_height, pages, page_count, now, progress);
    return pages;
  }

 private:
  // Compares each row's keys from the outermost group inwards. The first difference closes that
  // group and those inside it, inner footers first, then opens them again from the outside. With
  // two groups, a change in group 1 alone prints footer 1 and header 1; a change in group 0 prints
  // footers 1 and 0, then headers 0 and 1.
  void RunRows(DataSource& source) {
    const int n = r_.GroupCount();
    std::vector<std::string> previous_keys;
    std::vector<int> instances(static_cast<size_t>(n), 0);
    bool first = true;
    for (; !source.Eof(); source.Next()) {
      Row row = Row::Capture(source);
      std::vector<std::string> keys;
      for (int g = 0; g < n; ++g) {
        const std::string& field = r_.GroupAt(g).BreakField;
        // Keys are compared as display text. An empty BreakField gives the same key for every row,
        // so that group opens again only when an outer one does.
        keys.push_back(field.empty() ? std::string() : FormatValue(row.Get(field), ""));
      }
      int level = n;
      if (first) {
        level = 0;
      } else {
        for (int g = 0; g < n; ++g)
          if (keys[static_cast<size_t>(g)] != previous_keys[static_cast<size_t>(g)]) {
            level = g;
            break;
          }
        for (int g = n - 1; g >= level; --g) PrintBand(r_.GroupFooter(g));
      }
      // Replaced only after the footers, which still have to show the last row of the group that
      // ended.
      r_.current_row_ = std::move(row);
      for (int g = level; g < n; ++g) {
        // The old footer has printed its sums by now, and the new group's first row is not yet
        // added.
        ResetGroupCalcs(g);
        // The first instance needs no break, and a page without any body band yet is used rather
        // than left blank.
        if (r_.GroupAt(g).NewPage && instances[static_cast<size_t>(g)] > 0 && page_has_body_) NewPage();
        ++instances[static_cast<size_t>(g)];
        PrintBand(r_.GroupHeader(g));
      }
      // Comes before the detail band, so a running sum printed there includes its own row.
      Accumulate();
      PrintBand(r_.Detail);
      previous_keys = std::move(keys);
      first = false;
      progress_.Step();
    }
    if (!first)
      for (int g = n - 1; g >= 0; --g) PrintBand(r_.GroupFooter(g));
  }

  static int EffectiveResetGroup(const Component& c) {
    if (c.ResetGroup != kResetWithBand) return c.ResetGroup;
    // A calc in the footer of group 1 resets with group 1; one in the summary, whose group index
    // is -1, runs through the whole report.
    return c.Owner() && c.Owner()->GroupIndex() >= 0 ? c.Owner()->GroupIndex() : kNeverReset;
  }

  static void ResetCalc(Component& c) {
    c.sum_exact_ = {};
    c.sum_double_ = 0;
    c.count_ = 0;
  }

  // Searches all bands, since a calc outside the group's own bands can name the group in
  // ResetGroup.
  void ResetGroupCalcs(int group) {
    for (Band* band : r_.Bands())
      for (const auto& c : band->Components())
        if (c->Kind() == ComponentKind::kCalc && EffectiveResetGroup(*c) == group) ResetCalc(*c);
  }

  void Accumulate() {
    for (Band* band : r_.Bands())
      for (const auto& c : band->Components()) {
        if (c->Kind() != ComponentKind::kCalc) continue;
        ++c->count_;
        if (c->Calc != CalcKind::kSum || c->DataField.empty()) continue;
        const Value& v = r_.current_row_.Get(c->DataField);
        // Money is added apart from doubles to keep it exact, and CalcValue joins the two. Nulls
        // and texts add nothing, though the row is still counted.
        if (const auto* money = std::get_if<sys::Currency>(&v))
          c->sum_exact_ += *money;
        else if (const auto* number = std::get_if<double>(&v))
          c->sum_double_ += *number;
      }
  }

  void StartPage() {
    ++r_.page_no_;
    page_ = Page();
    y_ = r_.MarginTop;
    page_has_body_ = false;
    // On A4 portrait with 10 mm margins and a visible 5 mm page footer this is 297 - 10 - 5 = 282.
    body_bottom_ =
        page_height_ - r_.MarginBottom - (r_.PageFooter.Visible ? r_.PageFooter.EffectiveHeight() : 0);
    PrintBand(r_.PageHeader);
  }

  void FinishPage() {
    y_ = page_height_ - r_.MarginBottom - r_.PageFooter.EffectiveHeight();
    PrintBand(r_.PageFooter);
    if (doc_) doc_->AddPage(page_);
  }

  void NewPage() {
    FinishPage();
    StartPage();
  }

  void PrintBand(Band& band) {
    // Runs for hidden bands too, so a handler can show a band again. It comes before the height is
    // taken because it may change the components.
    if (band.BeforeGenerate) band.BeforeGenerate(band);
    if (!band.Visible) return;
    const bool page_band = band.Kind() == BandKind::kPageHeader || band.Kind() == BandKind::kPageFooter;
    // A band taller than a whole page prints anyway rather than breaking pages for ever.
    const double height = band.EffectiveHeight();
    // With body_bottom_ at 282, a 5 mm row at 277 just fits, while one at 280 would end at 285 and
    // goes to a new page. Page bands are exempt because NewPage itself prints them.
    if (!page_band && page_has_body_ && y_ + height > body_bottom_) NewPage();
    for (const auto& c : band.Components())
      if (c->Visible) Place(*c);
    y_ += height;
    if (!page_band) page_has_body_ = true;
  }

  std::string SystemText(const Component& c) const {
    switch (c.Var) {
      case SystemVar::kDate:
        return sys::FormatDateTime(c.Format.empty() ? "dd/mm/yyyy" : c.Format, now_);
      case SystemVar::kTime:
        return sys::FormatDateTime(c.Format.empty() ? "hh:nn:ss" : c.Format, now_);
      case SystemVar::kPage:
        return std::to_string(r_.page_no_);
      case SystemVar::kPageCount:
        return std::to_string(r_.page_count_);
      case SystemVar::kPageNOfM:
        return "Page " + std::to_string(r_.page_no_) + " of " + std::to_string(r_.page_count_);
    }
    return {};
  }

  void Place(Component& c) {
    Page& page = page_;  // the page being laid out
    const Rect at{r_.MarginLeft + c.Bounds.left, y_ + c.Bounds.top, c.Bounds.width, c.Bounds.height};
    std::string text;
    switch (c.Kind()) {
      case ComponentKind::kLine:
        page.lines.push_back({at.left, at.top, at.left + at.width, at.top + at.height, 0.2, c.TextColor});
        return;
      case ComponentKind::kBox:
        page.boxes.push_back({at, c.TextColor});
        return;
      case ComponentKind::kLabel:
        text = c.Caption;
        break;
      case ComponentKind::kDataText:
        if (!c.DataField.empty() && !r_.current_row_.Empty())
          text = FormatValue(r_.current_row_.Get(c.DataField), c.Format);
        break;
      case ComponentKind::kCalc:
        text = c.Calc == CalcKind::kCount ? sys::FormatCurrency(c.Format, sys::Currency::FromUnits(c.count_))
                                          : sys::FormatCurrency(c.Format, c.CalcValue());
        break;
      case ComponentKind::kSystemVar:
        text = SystemText(c);
        break;
    }
    // Called for an empty text as well, so a handler can supply one. Lines and boxes have already
    // returned and never get here.
    if (c.OnGetText) c.OnGetText(c, text);
    if (text.empty()) return;
    page.texts.push_back({at, std::move(text), c.TextFont, c.TextColor, c.Alignment, c.Name()});
  }

  Report& r_;
  Document* doc_;
  const double page_height_;
  const sys::DateTime now_;
  RowProgress& progress_;
  Page page_;
  double y_ = 0;
  double body_bottom_ = 0;
  bool page_has_body_ = false;
};

namespace {

bool ShowsPageCount(Report& report) {
  for (Band* band : report.Bands())
    for (const auto& c : band->Components())
      if (c->Kind() == ComponentKind::kSystemVar &&
          (c->Var == SystemVar::kPageCount || c->Var == SystemVar::kPageNOfM))
        return true;
  for (Report* section : report.Sections)
    if (ShowsPageCount(*section)) return true;
  return false;
}

// Positions every source at its first row and answers how many rows the report and its sections lay
// out in one pass (0 when a source cannot tell).
long RowsToLayOut(Report& report) {
  long rows = 0;
  if (DataSource* source = report.Pipeline()) {
    source->First();
    const long count = source->RowCount();
    if (count < 0) return -1;
    rows += count;
  }
  for (Report* section : report.Sections) {
    const long count = RowsToLayOut(*section);
    if (count < 0) return -1;
    rows += count;
  }
  return rows;
}

}  // namespace

Document Report::Generate() {
  // One clock for both passes and every section: a report printed across midnight keeps one date.
  const sys::DateTime now = sys::DateTime::Now();
  const bool two_passes = ShowsPageCount(*this);
  const long rows = OnProgress ? RowsToLayOut(*this) : 0;
  // With two passes, 40 rows give a total of 80, as each pass steps through them all.
  RowProgress progress(OnProgress, rows < 0 ? 0 : rows * (two_passes ? 2 : 1));
  Document doc;
  doc.title = Name;
  doc.paper = PaperSize;
  doc.orientation = PageOrientation;
  report::PaperSize(PaperSize, PageOrientation, &doc.width, &doc.height);
  // The first pass has no document and only finds the last page number over all sections, which
  // the second prints as the page count. Band and text handlers run in both passes.
  const int count = two_passes ? Layout::LayOut(*this, nullptr, doc.height, 0, 0, now, progress) : 0;
  Layout::LayOut(*this, &doc, doc.height, 0, count, now, progress);
  return doc;
}

}  // namespace report
