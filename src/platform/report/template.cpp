// Report template loader.
#include "platform/report/template.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace report {
namespace {

// Loads a report layout from a text template of [section] lines and key = value lines. Parser
// reads it in one pass: a section line chooses the current group, band or component, and the keys
// below it set that object's properties. Order therefore matters: a group must come before the
// bands that name it, and a band before its components. Mistakes go through Fail, which throws a
// ReportError with the file and line. LoadTemplate reads the file and LoadTemplateText parses its
// text twice, first into a scratch report and then into the real one.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Empty parts between separators are kept, but a separator at the very end adds none: "Arial, 10,"
// gives two parts.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(Trim(part));
  return parts;
}

// Any run of white space separates words, so none is ever empty.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Serves one text only: the line count and the current section carry on from line to line and are
// never reset.
class Parser {
 public:
  Parser(Report& report, const std::string& file, const Handlers& handlers)
      : r_(report), file_(file), handlers_(handlers) {}

  void Parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++line_no_;
      line = Trim(line);
      // Comments are recognised only at the start of a line; further on, '#' belongs to the value,
      // as colours need.
      if (line.empty() || line[0] == '#' || line[0] == ';') continue;
      if (line.front() == '[') {
        // A lone '[' also fails here, so the line has at least two characters when the brackets
        // are cut off below.
        if (line.back() != ']') Fail("a section line must end with ']'");
        Section(Trim(line.substr(1, line.size() - 2)));
        continue;
      }
      size_t eq = line.find('=');
      if (eq == std::string::npos) Fail("expected 'key = value' or '[section]'");
      // Splits at the first '=', so a value may contain more of them: "text = A = B" gives "A =
      // B". The key is lower-cased; the value keeps its case.
      Key(Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
    }
  }

 private:
  // Being noreturn lets functions such as Number and Choice end in Fail without a return value.
  [[noreturn]] void Fail(const std::string& what) const {
    throw ReportError("Report template " + file_ + ", line " + std::to_string(line_no_) + ": " + what);
  }

  Group& GroupNamed(const std::string& name) {
    for (int i = 0; i < r_.GroupCount(); ++i)
      if (EqualsIgnoreCase(r_.GroupAt(i).Name(), name)) return r_.GroupAt(i);
    Fail("no group named " + name + " above this line");
  }

  // Checks the section line and makes its object current. band_ is left alone by [report], [group]
  // and component sections, so components keep going into the last band named until another [band]
  // line.
  void Section(const std::string& header) {
    const auto words = Words(header);
    if (words.empty()) Fail("empty section");
    const std::string kind = Lower(words[0]);
    section_ = kind;
    component_ = nullptr;
    if (kind == "report") {
      if (words.size() != 1) Fail("[report] takes no name");
      return;
    }
    if (kind == "group") {
      if (words.size() != 2) Fail("[group NAME] needs one name");
      for (int i = 0; i < r_.GroupCount(); ++i)
        if (EqualsIgnoreCase(r_.GroupAt(i).Name(), words[1])) Fail("group " + words[1] + " defined twice");
      group_ = &r_.AddGroup(words[1]);
      return;
    }
    if (kind == "band") {
      if (words.size() < 2) Fail("[band KIND] needs a kind");
      const std::string band = Lower(words[1]);
      const bool group_band = band == "groupheader" || band == "groupfooter";
      // Group bands need a third word, as in [band groupheader Dept]; the other bands stand once
      // in the report and take no name.
      if (words.size() != (group_band ? 3u : 2u))
        Fail(group_band ? "[band " + band + " GROUP] needs the group's name"
                        : "[band " + band + "] takes no name");
      if (band == "title")
        band_ = &r_.Title;
      else if (band == "pageheader")
        band_ = &r_.PageHeader;
      else if (band == "detail")
        band_ = &r_.Detail;
      else if (band == "pagefooter")
        band_ = &r_.PageFooter;
      else if (band == "summary")
        band_ = &r_.Summary;
      else if (band == "groupheader")
        band_ = &GroupNamed(words[2]).Header;
      else if (band == "groupfooter")
        band_ = &GroupNamed(words[2]).Footer;
      else
        Fail("unknown band kind " + words[1]);
      return;
    }
    static const std::map<std::string, ComponentKind> kKinds = {
        {"label", ComponentKind::kLabel}, {"dbtext", ComponentKind::kDataText},
        {"calc", ComponentKind::kCalc},   {"sysvar", ComponentKind::kSystemVar},
        {"line", ComponentKind::kLine},   {"box", ComponentKind::kBox}};
    auto it = kKinds.find(kind);
    if (it == kKinds.end()) Fail("unknown section [" + words[0] + "]");
    if (words.size() != 2) Fail("[" + kind + " NAME] needs one name");
    if (!band_) Fail("component " + words[1] + " comes before any [band]");
    // Component names must be unique in the whole report, not just within their band.
    if (r_.FindComponent(words[1])) Fail("component " + words[1] + " defined twice");
    component_ = &band_->Add(words[1], it->second);
  }

  double Number(const std::string& text) const {
    try {
      size_t used = 0;
      double v = std::stod(text, &used);
      // stod stops at the first character it cannot use, so the whole text must have been
      // consumed: "12mm" uses 2 of 4 characters and fails. Empty or out-of-range text throws in
      // stod and ends at the same Fail.
      if (used == text.size()) return v;
    } catch (const std::exception&) {
    }
    Fail("not a number: " + text);
  }

  bool Flag(const std::string& value) const {
    const std::string v = Lower(value);
    if (v == "yes" || v == "true" || v == "1") return true;
    if (v == "no" || v == "false" || v == "0") return false;
    Fail("expected yes or no: " + value);
  }

  template <class T>
  T Choice(const std::string& value, const std::map<std::string, T>& choices) const {
    // The value is lower-cased before the lookup, so the keys of choices must be written in lower
    // case.
    auto it = choices.find(Lower(value));
    if (it == choices.end()) Fail("unknown value " + value);
    return it->second;
  }

  void Key(const std::string& key, const std::string& value) {
    if (section_.empty()) Fail("key " + key + " before any section");
    if (section_ == "report") return ReportKey(key, value);
    if (section_ == "group") return GroupKey(key, value);
    if (section_ == "band") return BandKey(key, value);
    // Section rejects unknown kinds, so what remains is a component section and component_ is set.
    ComponentKey(key, value);
  }

  void ReportKey(const std::string& key, const std::string& value) {
    if (key == "name")
      r_.Name = value;
    else if (key == "paper")
      r_.PaperSize = Choice<Paper>(value, {{"a4", Paper::kA4}, {"letter", Paper::kLetter}});
    else if (key == "orientation")
      r_.PageOrientation = Choice<Orientation>(
          value, {{"portrait", Orientation::kPortrait}, {"landscape", Orientation::kLandscape}});
    else if (key == "margins") {
      const auto w = Words(value);
      if (w.size() != 4) Fail("margins needs four numbers: left top right bottom");
      r_.MarginLeft = Number(w[0]);
      r_.MarginTop = Number(w[1]);
      r_.MarginRight = Number(w[2]);
      r_.MarginBottom = Number(w[3]);
    } else
      Fail("unknown key " + key + " in [report]");
  }

  void GroupKey(const std::string& key, const std::string& value) {
    if (key == "break")
      group_->BreakField = value;
    else if (key == "newpage")
      group_->NewPage = Flag(value);
    else
      Fail("unknown key " + key + " in [group]");
  }

  void BandKey(const std::string& key, const std::string& value) {
    if (key == "height")
      band_->Height = Number(value);
    else if (key == "visible")
      band_->Visible = Flag(value);
    else if (key == "beforegenerate") {
      // Resolved while loading, so a wrong handler name is reported with its line instead of
      // showing up when the report is generated.
      auto it = handlers_.before_generate.find(value);
      if (it == handlers_.before_generate.end()) Fail("no band handler named " + value);
      band_->BeforeGenerate = it->second;
    } else
      Fail("unknown key " + key + " in [band]");
  }

  // Keys are not checked against the kind of component: a label accepts "calc" or "reset" too.
  void ComponentKey(const std::string& key, const std::string& value) {
    Component& c = *component_;
    if (key == "text")
      c.Caption = value;
    else if (key == "field")
      c.DataField = value;
    else if (key == "format")
      c.Format = value;
    else if (key == "tag")
      c.Tag = static_cast<int>(Number(value));
    else if (key == "visible")
      c.Visible = Flag(value);
    else if (key == "rect") {
      const auto w = Words(value);
      if (w.size() != 4) Fail("rect needs four numbers: left top width height");
      c.Bounds = {Number(w[0]), Number(w[1]), Number(w[2]), Number(w[3])};
    } else if (key == "font") {
      // Split at commas, so a font name may contain spaces: "Times New Roman, 10, bold".
      const auto parts = Split(value, ',');
      if (parts.size() < 2 || parts.size() > 3) Fail("font needs: name, size[, bold]");
      c.TextFont.name = parts[0];
      c.TextFont.size = Number(parts[1]);
      // A font without a third part is not bold, even if an earlier font key in the section set
      // it.
      c.TextFont.bold = false;
      if (parts.size() == 3) {
        if (Lower(parts[2]) != "bold") Fail("unknown font style " + parts[2]);
        c.TextFont.bold = true;
      }
    } else if (key == "color") {
      if (value.size() != 7 || value[0] != '#') Fail("color needs the form #RRGGBB");
      try {
        // Red ends up in the highest of the three bytes: #FF8000 becomes 0xFF8000, that is red
        // 255, green 128, blue 0.
        c.TextColor = static_cast<Color>(std::stoul(value.substr(1), nullptr, 16));
      } catch (const std::exception&) {
        Fail("color needs the form #RRGGBB");
      }
    } else if (key == "align")
      c.Alignment = Choice<Align>(
          value, {{"left", Align::kLeft}, {"center", Align::kCenter}, {"right", Align::kRight}});
    else if (key == "calc")
      c.Calc = Choice<CalcKind>(value, {{"sum", CalcKind::kSum}, {"count", CalcKind::kCount}});
    else if (key == "reset") {
      // "report" and "band" are tested before group names, so a group with either name cannot be
      // chosen here.
      const std::string v = Lower(value);
      if (v == "report")
        c.ResetGroup = kNeverReset;
      else if (v == "band")
        c.ResetGroup = kResetWithBand;
      else {
        Group& g = GroupNamed(value);
        // The component stores the group's position, not its name, so the group found is matched
        // by address to get its index.
        for (int i = 0; i < r_.GroupCount(); ++i)
          if (&r_.GroupAt(i) == &g) c.ResetGroup = i;
      }
    } else if (key == "var")
      c.Var = Choice<SystemVar>(value, {{"date", SystemVar::kDate},
                                        {"time", SystemVar::kTime},
                                        {"page", SystemVar::kPage},
                                        {"pagecount", SystemVar::kPageCount},
                                        {"pagenofm", SystemVar::kPageNOfM}});
    else if (key == "ongettext") {
      auto it = handlers_.get_text.find(value);
      if (it == handlers_.get_text.end()) Fail("no text handler named " + value);
      c.OnGetText = it->second;
    } else
      Fail("unknown key " + key + " in [" + section_ + "]");
  }

  Report& r_;
  // Only a reference, so the file name must outlive the parser.
  const std::string& file_;
  const Handlers& handlers_;
  int line_no_ = 0;
  std::string section_;
  Group* group_ = nullptr;
  // Stays null until the first [band] line, which is how a component placed too early is noticed.
  Band* band_ = nullptr;
  Component* component_ = nullptr;
};

}  // namespace

void LoadTemplateText(Report& report, const std::string& text, const std::string& file_name,
                      const Handlers& handlers) {
  // Parse into a scratch report first, so a bad template leaves the report's layout untouched.
  {
    Report scratch;
    Parser(scratch, file_name, handlers).Parse(text);
  }
  // Parsing only adds groups and components, so names left from an earlier layout would fail as
  // defined twice.
  report.ClearLayout();
  Parser(report, file_name, handlers).Parse(text);
}

void LoadTemplate(Report& report, const std::string& path, const Handlers& handlers) {
  // Binary mode may leave a '\r' at the end of each line; Trim removes it.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReportError("Cannot open report template " + path);
  std::ostringstream text;
  text << in.rdbuf();
  LoadTemplateText(report, text.str(), path, handlers);
}

}  // namespace report
