// Excel 2007+ (.xlsx) reader: the zip package with libzip, its XML parts with pugixml.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <pugixml.hpp>
#include <zip.h>

#include "platform/workbook/formula.h"
#include "platform/workbook/internal.h"

namespace workbook::detail {
namespace {

// No part of a workbook within the format limits we read comes near this.
constexpr zip_uint64_t kMaxPartSize = 256u << 20;

[[noreturn]] void Damaged(const std::string& why) { throw Error("the file is damaged (" + why + ")"); }

std::string_view Local(const char* name) {
  std::string_view n = name;
  const size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Children and descendants by local name, so prefixed XML ("x:row") reads the same.
pugi::xml_node Child(pugi::xml_node n, std::string_view name) {
  for (pugi::xml_node c : n.children()) {
    if (Local(c.name()) == name) return c;
  }
  return {};
}
template <typename F>
void EachChild(pugi::xml_node n, std::string_view name, F&& f) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() == pugi::node_element && Local(c.name()) == name) f(c);
  }
}
pugi::xml_attribute Attr(pugi::xml_node n, std::string_view name) {
  for (pugi::xml_attribute a : n.attributes()) {
    if (Local(a.name()) == name) return a;
  }
  return {};
}

// All text of <t> elements below a node (shared or inline rich strings), leaving out phonetic runs.
std::string TextOf(pugi::xml_node n) {
  std::string out;
  for (pugi::xml_node c : n.children()) {
    const std::string_view name = Local(c.name());
    if (name == "t") {
      out += c.text().get();
    } else if (name == "r") {
      out += TextOf(c);
    }
  }
  return out;
}

class Package {
 public:
  explicit Package(std::string_view bytes) {
    zip_error_t err;
    zip_error_init(&err);
    Open(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err), err);
  }
  // Over the file itself, read where needed: the package is never held whole.
  explicit Package(const std::filesystem::path& file) {
    zip_error_t err;
    zip_error_init(&err);
    Open(zip_source_file_create(file.c_str(), 0, -1, &err), err);
  }
  ~Package() {
    if (zip_) zip_discard(zip_);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool Has(const std::string& name) { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }

  // A part read piece by piece, so a large sheet need not be held whole.
  class PartStream {
   public:
    PartStream(zip_t* zip, const std::string& name) : name_(name) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat(zip, name.c_str(), 0, &st) != 0) Damaged("missing part " + name);
      if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxPartSize) Damaged("part too large: " + name);
      size_hint_ = (st.valid & ZIP_STAT_SIZE) ? static_cast<size_t>(st.size) : 0;
      file_ = zip_fopen(zip, name.c_str(), 0);
      if (!file_) Damaged("cannot read part " + name);
    }
    ~PartStream() { zip_fclose(file_); }
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    size_t size_hint() const { return size_hint_; }
    // Appends the next piece to `out`; false at the end of the part.
    bool More(std::string& out) {
      const size_t at = out.size();
      out.resize(at + kPiece);
      const zip_int64_t n = zip_fread(file_, out.data() + at, kPiece);
      out.resize(at + static_cast<size_t>(std::max<zip_int64_t>(n, 0)));
      if (n < 0) Damaged("cannot read part " + name_);
      // The size in the directory may lie; the data read is bounded all the same.
      read_ += static_cast<size_t>(n);
      if (read_ > kMaxPartSize) Damaged("part too large: " + name_);
      return n > 0;
    }

   private:
    static constexpr size_t kPiece = 65536;
    std::string name_;
    zip_file_t* file_ = nullptr;
    size_t size_hint_ = 0;
    size_t read_ = 0;
  };

  std::unique_ptr<PartStream> Stream(const std::string& name) {
    return std::make_unique<PartStream>(zip_, name);
  }

  std::string Read(const std::string& name) {
    PartStream in(zip_, name);
    std::string out;
    out.reserve(in.size_hint());
    while (in.More(out)) {
    }
    return out;
  }

 private:
  void Open(zip_source_t* src, zip_error_t& err) {
    if (!src) {
      zip_error_fini(&err);
      Damaged("zip");
    }
    zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_error_fini(&err);
    if (!zip_) {
      zip_source_free(src);
      throw Error("it is not an Excel workbook (.xlsx)");
    }
  }

  zip_t* zip_ = nullptr;
};

// Parts holding cell text keep an element whose whole text is blanks (<t xml:space="preserve"> </t>), which
// the default parse drops; blanks around other text are kept either way.
constexpr unsigned kTextParse = pugi::parse_default | pugi::parse_ws_pcdata_single;

pugi::xml_document Parse(const std::string& xml, const std::string& part,
                         unsigned options = pugi::parse_default) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), options)) Damaged("XML of " + part);
  return doc;
}

// "FFRRGGBB" to Windows RGB.
std::optional<uint32_t> ArgbColour(pugi::xml_node colour) {
  if (!colour) return std::nullopt;
  const std::string rgb = Attr(colour, "rgb").value();
  if (rgb.size() == 8 || rgb.size() == 6) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(rgb.c_str(), &end, 16);
    if (*end != '\0') return std::nullopt;
    return static_cast<uint32_t>(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
  }
  if (pugi::xml_attribute idx = Attr(colour, "indexed")) {
    const unsigned i = idx.as_uint();
    if (i < 8) return DefaultPalette()[i];
    if (i < 64) return DefaultPalette()[i - 8];
  }
  return std::nullopt;
}

BorderLine LineOf(std::string_view style) {
  if (style.empty() || style == "none") return BorderLine::kNone;
  if (style == "medium") return BorderLine::kMedium;
  if (style == "thick") return BorderLine::kThick;
  if (style == "double") return BorderLine::kDouble;
  return BorderLine::kThin;
}

std::optional<CellError> ErrorOf(std::string_view text) {
  for (CellError e : {CellError::kNull, CellError::kDiv0, CellError::kValue, CellError::kRef,
                      CellError::kName, CellError::kNum, CellError::kNA}) {
    if (CellErrorText(e) == text) return e;
  }
  return std::nullopt;
}

class XlsxReader {
 public:
  XlsxReader(std::string_view bytes, size_t limit) : pkg_(bytes), budget_(bytes.size(), limit) {}
  XlsxReader(const std::filesystem::path& file, size_t size, size_t limit)
      : pkg_(file), budget_(size, limit) {}

  Workbook Read() {
    const std::string wb_xml = pkg_.Read("xl/workbook.xml");
    const pugi::xml_document wb = Parse(wb_xml, "xl/workbook.xml");
    const pugi::xml_node root = wb.document_element();
    const bool date1904 = Attr(Child(root, "workbookPr"), "date1904").as_bool();
    std::map<std::string, std::string> targets = Relationships();
    if (pkg_.Has("xl/sharedStrings.xml")) SharedStrings();
    if (pkg_.Has("xl/styles.xml")) Styles();
    struct Pending {
      std::string name;
      std::string part;
    };
    std::vector<Pending> sheets;
    EachChild(Child(root, "sheets"), "sheet", [&](pugi::xml_node s) {
      const auto t = targets.find(Attr(s, "id").value());
      if (t == targets.end()) Damaged("sheet without a part");
      sheets.push_back({Attr(s, "name").value(), t->second});
    });
    if (sheets.empty()) throw Error("the workbook has no worksheet");
    for (const Pending& p : sheets) {
      Sheet& sheet = book_.AddSheet(p.name);
      SheetPart(sheet, p.part, date1904);
    }
    const unsigned active = Attr(Child(Child(root, "bookViews"), "workbookView"), "activeTab").as_uint(0);
    book_.SetActiveSheet(active < sheets.size() ? static_cast<int>(active) : 0);
    EachChild(Child(root, "definedNames"), "definedName", [&](pugi::xml_node n) { DefineName(n); });
    ComputeMissingResults(book_);
    return std::move(book_);
  }

 private:
  std::map<std::string, std::string> Relationships() {
    std::map<std::string, std::string> out;
    const std::string part = "xl/_rels/workbook.xml.rels";
    if (!pkg_.Has(part)) Damaged("no workbook relationships");
    const pugi::xml_document doc = Parse(pkg_.Read(part), part);
    EachChild(doc.document_element(), "Relationship", [&](pugi::xml_node r) {
      std::string target = Attr(r, "Target").value();
      target = target.rfind('/', 0) == 0 ? target.substr(1) : "xl/" + target;
      out[Attr(r, "Id").value()] = target;
    });
    return out;
  }

  void SharedStrings() {
    const pugi::xml_document doc =
        Parse(pkg_.Read("xl/sharedStrings.xml"), "xl/sharedStrings.xml", kTextParse);
    EachChild(doc.document_element(), "si",
              [&](pugi::xml_node si) { sst_.push_back(budget_.SharedText(TextOf(si))); });
  }

  void Styles() {
    const pugi::xml_document doc = Parse(pkg_.Read("xl/styles.xml"), "xl/styles.xml");
    const pugi::xml_node root = doc.document_element();
    std::map<unsigned, std::string> formats;
    EachChild(Child(root, "numFmts"), "numFmt", [&](pugi::xml_node f) {
      formats[Attr(f, "numFmtId").as_uint()] = Attr(f, "formatCode").value();
    });
    std::vector<Style> fonts;
    EachChild(Child(root, "fonts"), "font", [&](pugi::xml_node f) {
      Style s;
      if (pugi::xml_node n = Child(f, "name")) s.font_name = Attr(n, "val").value();
      if (pugi::xml_node n = Child(f, "sz")) s.font_size = Attr(n, "val").as_double(10);
      const auto flag = [&](const char* name) {
        pugi::xml_node n = Child(f, name);
        return n && (!Attr(n, "val") || Attr(n, "val").as_bool());
      };
      s.bold = flag("b");
      s.italic = flag("i");
      s.underline = Child(f, "u") && std::string_view(Attr(Child(f, "u"), "val").value()) != "none";
      s.font_colour = ArgbColour(Child(f, "color"));
      fonts.push_back(s);
    });
    std::vector<std::optional<uint32_t>> fills;
    EachChild(Child(root, "fills"), "fill", [&](pugi::xml_node f) {
      const pugi::xml_node p = Child(f, "patternFill");
      const std::string_view type = Attr(p, "patternType").value();
      fills.push_back(!type.empty() && type != "none" && type != "gray125" ? ArgbColour(Child(p, "fgColor"))
                                                                           : std::nullopt);
    });
    std::vector<Style> borders;
    EachChild(Child(root, "borders"), "border", [&](pugi::xml_node b) {
      Style s;
      s.border_left = LineOf(Attr(Child(b, "left"), "style").value());
      s.border_right = LineOf(Attr(Child(b, "right"), "style").value());
      s.border_top = LineOf(Attr(Child(b, "top"), "style").value());
      s.border_bottom = LineOf(Attr(Child(b, "bottom"), "style").value());
      borders.push_back(s);
    });
    EachChild(Child(root, "cellXfs"), "xf", [&](pugi::xml_node x) {
      Style s;
      const unsigned fmt = Attr(x, "numFmtId").as_uint();
      const auto custom = formats.find(fmt);
      s.number_format = custom != formats.end() ? custom->second : BuiltinNumberFormat(static_cast<int>(fmt));
      if (s.number_format.empty()) s.number_format = "General";
      const unsigned font = Attr(x, "fontId").as_uint();
      if (font < fonts.size()) {
        const Style& f = fonts[font];
        s.font_name = f.font_name;
        s.font_size = f.font_size;
        s.bold = f.bold;
        s.italic = f.italic;
        s.underline = f.underline;
        s.font_colour = f.font_colour;
      }
      const unsigned fill = Attr(x, "fillId").as_uint();
      if (fill < fills.size()) s.fill_colour = fills[fill];
      const unsigned border = Attr(x, "borderId").as_uint();
      if (border < borders.size()) {
        s.border_left = borders[border].border_left;
        s.border_right = borders[border].border_right;
        s.border_top = borders[border].border_top;
        s.border_bottom = borders[border].border_bottom;
      }
      const pugi::xml_node a = Child(x, "alignment");
      const std::string_view h = Attr(a, "horizontal").value();
      s.align = h == "left"     ? HAlign::kLeft
                : h == "center" ? HAlign::kCenter
                : h == "right"  ? HAlign::kRight
                                : HAlign::kGeneral;
      s.wrap = Attr(a, "wrapText").as_bool();
      xf_styles_.push_back(book_.InternStyle(s));
    });
  }

  Cell& CellAt(Sheet& sheet, int row, int col) {
    if (row >= kMaxXlsxRows || col >= kMaxColumns) {
      throw Error("the sheet " + sheet.name() +
                  " has cells beyond the 1048576 rows and 256 columns that can be read");
    }
    return budget_.CellAt(sheet, row, col);
  }

  // The start tag of sheetData (any prefix) in the XML read so far: where it starts and ends, and its prefix.
  struct DataTag {
    size_t begin = 0, end = 0;
    std::string prefix;
    bool empty = false;  // <sheetData/>
  };
  // `from` is where the search goes on once more has been read, so the part is scanned once.
  static std::optional<DataTag> FindDataTag(std::string_view xml, size_t& from) {
    constexpr std::string_view kName = "sheetData";
    constexpr size_t kMaxPrefix = 64;
    for (size_t p = xml.find(kName, from); p != std::string_view::npos; p = xml.find(kName, p + 1)) {
      from = p;
      size_t lt = p;  // back over the prefix, bounded so that a run of names is not walked again and again
      while (lt > 0 && p - lt <= kMaxPrefix &&
             (std::isalnum(static_cast<unsigned char>(xml[lt - 1])) || xml[lt - 1] == ':' ||
              xml[lt - 1] == '_' || xml[lt - 1] == '-' || xml[lt - 1] == '.')) {
        --lt;
      }
      if (lt == 0 || p - lt > kMaxPrefix || xml[lt - 1] != '<') continue;
      const std::string_view prefix = xml.substr(lt, p - lt);
      if (!prefix.empty() && prefix.back() != ':') continue;
      const size_t after = p + kName.size();
      if (after >= xml.size()) return std::nullopt;  // more to read
      if (std::string_view(" \t\r\n/>").find(xml[after]) == std::string_view::npos) continue;
      const size_t gt = xml.find('>', after);
      if (gt == std::string_view::npos) return std::nullopt;
      return DataTag{lt - 1, gt + 1, std::string(prefix), xml[gt - 1] == '/'};
    }
    from = xml.size() >= kName.size() ? xml.size() - kName.size() + 1 : 0;  // a name cut at the end
    return std::nullopt;
  }

  // A sheet part is read in pieces of whole rows: each piece is parsed, taken into the model and dropped,
  // so the whole XML and its whole tree are never held at once. What is around the rows (column widths,
  // merged areas) is parsed as a small document of its own.
  void SheetPart(Sheet& sheet, const std::string& part, bool date1904) {
    constexpr size_t kRowsPiece = 64 << 10;
    const std::unique_ptr<Package::PartStream> in = pkg_.Stream(part);
    std::string buf;
    std::optional<DataTag> tag;
    bool more = true;
    size_t from = 0;
    while (!(tag = FindDataTag(buf, from)) && (more = in->More(buf))) {
    }
    std::string outer;  // the part without its rows
    RowState state;
    if (!tag) {
      outer = std::move(buf);
    } else {
      outer = buf.substr(0, tag->begin) + "<" + tag->prefix + "sheetData/>";
      buf.erase(0, tag->end);
      if (!tag->empty) {
        const std::string row_end = "</" + tag->prefix + "row>";
        const std::string data_end = "</" + tag->prefix + "sheetData";
        size_t want = kRowsPiece;
        for (;;) {
          while (buf.size() < want && (more = in->More(buf))) {
          }
          const size_t end = buf.find(data_end);
          size_t cut = end;
          if (end == std::string::npos) {
            cut = buf.rfind(row_end);
            if (cut != std::string::npos) cut += row_end.size();
          }
          if (cut == std::string::npos) {
            if (!more) Damaged("XML of " + part);
            want = buf.size() * 2;  // a row longer than a piece: read on
            continue;
          }
          Rows(sheet, part, buf.data(), cut, date1904, state);
          if (end != std::string::npos) {
            const size_t gt = buf.find('>', end);
            if (gt == std::string::npos) Damaged("XML of " + part);
            outer.append(buf, gt + 1);
            break;
          }
          buf.erase(0, cut);
          want = kRowsPiece;
        }
      } else {
        outer += buf;
      }
      std::string().swap(buf);
      while (in->More(outer)) {
      }
    }
    const pugi::xml_document doc = Parse(outer, part, kTextParse);
    const pugi::xml_node root = doc.document_element();
    EachChild(Child(root, "cols"), "col", [&](pugi::xml_node c) {
      const unsigned first = Attr(c, "min").as_uint(1), last = Attr(c, "max").as_uint(first);
      if (!Attr(c, "width")) return;
      const double width = std::clamp(Attr(c, "width").as_double(), 0.0, 255.0);
      for (unsigned i = std::max(first, 1u); i <= std::min<unsigned>(last, kMaxColumns); ++i) {
        sheet.SetColumnWidth(static_cast<int>(i - 1), width);
      }
    });
    // A part with no sheetData start tag found (damaged or unusual): its rows, if any, are in the document.
    if (!tag)
      EachChild(Child(root, "sheetData"), "row", [&](pugi::xml_node r) { Row(sheet, r, date1904, state); });
    EachChild(Child(root, "mergeCells"), "mergeCell", [&](pugi::xml_node m) {
      try {
        sheet.Merge(ParseRange(Attr(m, "ref").value()));
      } catch (const Error&) {
        // an area beyond the limits or overlapping another is left out
      }
    });
  }

  struct SharedFormula {
    std::string text;
    CellRef at;
  };

  // What one row needs from the rows before it.
  struct RowState {
    int row = -1;
    std::map<std::string, SharedFormula> shared;
  };

  // Whole rows of sheetData, parsed where they lie (the text is changed) as a fragment.
  void Rows(Sheet& sheet, const std::string& part, char* xml, size_t size, bool date1904, RowState& state) {
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(xml, size, kTextParse | pugi::parse_fragment)) Damaged("XML of " + part);
    EachChild(doc, "row", [&](pugi::xml_node r) { Row(sheet, r, date1904, state); });
  }

  void Row(Sheet& sheet, pugi::xml_node r, bool date1904, RowState& state) {
    int& row = state.row;
    row = Attr(r, "r") ? static_cast<int>(Attr(r, "r").as_uint()) - 1 : row + 1;
    if (row < 0) Damaged("row number");
    if (Attr(r, "customHeight").as_bool() && Attr(r, "ht") && row < kMaxRows) {
      sheet.SetRowHeight(row, std::clamp(Attr(r, "ht").as_double(), 0.0, 409.0));
    }
    int col = -1;
    EachChild(r, "c", [&](pugi::xml_node c) {
      int cell_row = row;
      if (pugi::xml_attribute ref = Attr(c, "r")) {
        CellRef at;
        try {
          at = ParseCellRef(ref.value(), kMaxXlsxRows);
        } catch (const Error&) {
          throw Error("the sheet " + sheet.name() + " has a cell " + ref.value() +
                      " beyond the 1048576 rows and 256 columns that can be read");
        }
        cell_row = at.row;
        col = at.col;
      } else {
        ++col;
      }
      Cell& cell = CellAt(sheet, cell_row, col);
      const unsigned s = Attr(c, "s").as_uint();
      if (s < xf_styles_.size()) cell.style = xf_styles_[s];
      bool no_result = false;
      cell.value = CellValue(c, no_result);
      cell.no_result = no_result;
      if (date1904 && cell.value.IsNumber() && sheet.IsDate(cell_row, col)) {
        cell.value = Value::Number(cell.value.number() + 1462);
      }
      if (const pugi::xml_node f = Child(c, "f"))
        sheet.PutFormula(cell_row, col, FormulaOf(f, cell_row, col, state.shared));
    });
  }

  // The formula of a cell; a shared one is the text of its first cell with the relative references moved
  // by the distance between the cells. A formula outside our subset keeps its text but is not computed (its
  // cell keeps the cached result); array formulas, and cells of a shared formula whose first cell we have
  // not met, stay their results.
  static std::shared_ptr<Formula> FormulaOf(pugi::xml_node f, int row, int col,
                                            std::map<std::string, SharedFormula>& shared) {
    const std::string_view type = Attr(f, "t").value();
    if (type == "array" || type == "dataTable") return nullptr;
    std::string text = std::string("=") + f.text().get();
    if (type == "shared") {
      const std::string si = Attr(f, "si").value();
      if (Attr(f, "ref")) {
        shared[si] = {text, {row, col}};
      } else {
        const auto it = shared.find(si);
        if (it == shared.end()) return nullptr;
        const int dr = row - it->second.at.row, dc = col - it->second.at.col;
        try {
          text = MoveReferences(it->second.text, [&](ReferenceEnd& end) {
            if (!end.abs_row) end.cell.row += dr;
            if (!end.abs_col) end.cell.col += dc;
          });
        } catch (const Error&) {
          return nullptr;
        }
      }
    }
    if (text.size() < 2) return nullptr;
    try {
      return ParseFormula(text);
    } catch (const Error&) {
      auto kept = std::make_shared<Formula>();
      kept->text = std::move(text);
      return kept;
    }
  }

  // The cell's value; `no_result` is set for a formula without a cached result.
  Value CellValue(pugi::xml_node c, bool& no_result) {
    const std::string_view type = Attr(c, "t").value();
    const pugi::xml_node v = Child(c, "v");
    const char* text = v.text().get();
    if (type == "inlineStr") return OwnText(TextOf(Child(c, "is")));
    // openpyxl writes formula cells with an empty <v/>: no cached result, as when <v> is missing. An empty
    // text result is written that way too, but marked as a text.
    no_result = Child(c, "f") && (!v || (*text == '\0' && type != "str"));
    if (!v || no_result) return Value();
    if (type == "s") {
      const unsigned long i = std::strtoul(text, nullptr, 10);
      if (i >= sst_.size()) Damaged("string index");
      return sst_[i];
    }
    if (type == "str") return OwnText(text);
    if (type == "b") return Value::Boolean(std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0);
    if (type == "e") {
      const auto e = ErrorOf(text);
      return e ? Value::Err(*e) : Value::Err(CellError::kValue);
    }
    if (type == "d") {
      const auto dt = sys::DateTime::FromIso(text);
      if (!dt) Damaged("date value");
      return Value::Number(dt->ToSerial());
    }
    char* end = nullptr;
    const double d = std::strtod(text, &end);
    if (end == text || !std::isfinite(d)) Damaged("number value");
    return Value::Number(d);
  }

  Value OwnText(std::string text) {
    budget_.TakeText(text);
    return Value::Text(std::move(text));
  }

  void DefineName(pugi::xml_node n) {
    // Sheet-local names are left out but those of a sheet "Pivot" (the data range of a listing template may
    // be local to it), which become workbook names.
    if (Attr(n, "hidden").as_bool()) return;
    if (const pugi::xml_attribute local = Attr(n, "localSheetId")) {
      const int tab = local.as_int(-1);
      if (tab < 0 || tab >= book_.SheetCount() || book_.SheetIndex("Pivot") != tab) return;
    }
    const std::string ref = n.text().get();
    const size_t bang = ref.rfind('!');
    if (bang == std::string::npos) return;
    std::string sheet = ref.substr(0, bang);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
      std::string unq;
      for (size_t i = 1; i + 1 < sheet.size(); ++i) {
        unq += sheet[i];
        if (sheet[i] == '\'' && sheet[i + 1] == '\'') ++i;
      }
      sheet = unq;
    }
    const int index = book_.SheetIndex(sheet);
    if (index < 0) return;
    try {
      book_.DefineName(Attr(n, "name").value(), index, ParseRange(ref.substr(bang + 1)));
    } catch (const Error&) {
      // names our model cannot hold (built-in, beyond the limits, several areas) are left out
    }
  }

  Package pkg_;
  Workbook book_;
  std::vector<Value> sst_;
  std::vector<uint32_t> xf_styles_;
  ReadBudget budget_;
};

}  // namespace

Workbook ReadXlsx(std::string_view bytes, size_t limit) { return XlsxReader(bytes, limit).Read(); }
Workbook ReadXlsxFile(const std::filesystem::path& file, size_t size, size_t limit) {
  return XlsxReader(file, size, limit).Read();
}

}  // namespace workbook::detail
