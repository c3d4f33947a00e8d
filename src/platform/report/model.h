// The banded report model: report, bands, groups and named components with their handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/page_model.h"
#include "platform/report/source.h"

namespace report {

enum class ComponentKind { kLabel, kDataText, kCalc, kSystemVar, kLine, kBox };
enum class CalcKind { kSum, kCount };
enum class SystemVar { kDate, kTime, kPage, kPageCount, kPageNOfM };
enum class BandKind { kTitle, kPageHeader, kGroupHeader, kGroupFooter, kDetail, kPageFooter, kSummary };

class Report;
class Band;
class Component;

// May change the text a component is about to print.
using GetTextHandler = std::function<void(Component& sender, std::string& text)>;
// Runs before a band is generated for the current row; may hide the band or change its components.
using BeforeGenerateHandler = std::function<void(Band& band)>;

// Rows laid out so far and the rows to lay out over every pass and section (0 when a source cannot
// tell); answers false to stop the generation.
using ProgressHandler = std::function<bool(long done, long total)>;

// Generate was stopped by its progress handler.
class GenerationStopped : public ReportError {
 public:
  using ReportError::ReportError;
};

// A calc with this reset group resets with the group of its band (report-wide outside group bands).
inline constexpr int kResetWithBand = -2;
inline constexpr int kNeverReset = -1;

class Component {
 public:
  Component(std::string name, ComponentKind kind) : name_(std::move(name)), kind_(kind) {}
  const std::string& Name() const { return name_; }
  ComponentKind Kind() const { return kind_; }
  Band* Owner() const { return owner_; }

  int Tag = 0;
  bool Visible = true;
  std::string Caption;    // label text
  std::string DataField;  // data text and sum field
  std::string Format;     // display format (number or date picture)
  Font TextFont;
  Color TextColor = kBlack;
  Align Alignment = Align::kLeft;
  Rect Bounds{0, 0, 30, 5};  // within the band, mm
  CalcKind Calc = CalcKind::kSum;
  int ResetGroup = kResetWithBand;  // group index, kNeverReset or kResetWithBand
  SystemVar Var = SystemVar::kDate;
  GetTextHandler OnGetText;

  // The running value of a calc (sum or count) at this point of generation.
  sys::Currency CalcValue() const { return sum_exact_ + sys::Currency::FromDouble(sum_double_); }
  long CalcCount() const { return count_; }

 private:
  friend class Band;
  friend class Layout;
  std::string name_;
  ComponentKind kind_;
  Band* owner_ = nullptr;
  sys::Currency sum_exact_;
  double sum_double_ = 0;
  long count_ = 0;
};

class Band {
 public:
  Band(BandKind kind, int group) : kind_(kind), group_(group) {}
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;
  BandKind Kind() const { return kind_; }
  int GroupIndex() const { return group_; }  // -1 outside groups

  bool Visible = true;
  double Height = 0;  // mm; 0: as high as its lowest component
  BeforeGenerateHandler BeforeGenerate;

  double EffectiveHeight() const;

  Component& Add(std::string name, ComponentKind kind);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  void Clear() { components_.clear(); }

 private:
  BandKind kind_;
  int group_;
  std::vector<std::unique_ptr<Component>> components_;
};

class Group {
 public:
  Group(std::string name, int index)
      : name_(std::move(name)),
        Header(BandKind::kGroupHeader, index),
        Footer(BandKind::kGroupFooter, index) {}
  const std::string& Name() const { return name_; }
  std::string BreakField;  // empty: no break (one header at the start, one footer at the end)
  bool NewPage = false;    // each group after the first starts a page

 private:
  std::string name_;

 public:
  Band Header;
  Band Footer;
};

class Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  std::string Name;
  Paper PaperSize = Paper::kA4;
  Orientation PageOrientation = Orientation::kPortrait;
  double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;  // mm

  Band Title{BandKind::kTitle, -1};
  Band PageHeader{BandKind::kPageHeader, -1};
  Band Detail{BandKind::kDetail, -1};
  Band PageFooter{BandKind::kPageFooter, -1};
  Band Summary{BandKind::kSummary, -1};

  // Groups nest in the order they are added: group 0 is the outermost.
  Group& AddGroup(std::string name);
  Group& GroupAt(int index);
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  // Header and footer of a group (as in "the group header band of group 1").
  Band& GroupHeader(int index) { return GroupAt(index).Header; }
  Band& GroupFooter(int index) { return GroupAt(index).Footer; }

  // Every band, page header first, in print order of their kinds.
  std::vector<Band*> Bands();
  Component* FindComponent(const std::string& name);
  // Throws ReportError when the report has no component of that name.
  Component& ComponentNamed(const std::string& name);

  // Drops every band's components and every group (before a template is loaded).
  void ClearLayout();

  // Reports printed after this one's summary into the same document, each from a new page with its own
  // bands and pipeline: their pages continue the page numbers and count in the page count. They are laid
  // out on this report's paper. Not owned; a section must not contain the report again.
  std::vector<Report*> Sections;

  void SetPipeline(DataSource* source) { pipeline_ = source; }
  DataSource* Pipeline() const { return pipeline_; }
  // The row whose bands are being generated (the last row of a group while its footer is generated).
  const Row& CurrentRow() const { return current_row_; }
  // Page being generated, 1-based, and the page count (known in the second pass; 0 before).
  int PageNo() const { return page_no_; }
  int PageCount() const { return page_count_; }

  // Called once per row while the report and its sections are laid out.
  ProgressHandler OnProgress;

  // Lays the report and its sections out over their pipelines (without one: title, page bands and summary
  // only). Two passes when a component of any of them shows the page count; the first only counts pages.
  // GenerationStopped when OnProgress answers false.
  Document Generate();

 private:
  friend class Layout;
  std::vector<std::unique_ptr<Group>> groups_;
  DataSource* pipeline_ = nullptr;
  Row current_row_;
  int page_no_ = 0;
  int page_count_ = 0;
};

}  // namespace report
