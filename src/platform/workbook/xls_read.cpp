// Excel 97-2003 (BIFF8) workbook reader: values, cached formula results, formats, fonts, fills, widths,
// merges.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sys/codepage.h"
#include "platform/workbook/formula.h"
#include "platform/workbook/internal.h"

namespace workbook::detail {
namespace {

[[noreturn]] void Damaged(const std::string& why) { throw Error("the file is damaged (" + why + ")"); }

struct Rec {
  uint16_t type = 0;
  std::string_view body;
  size_t next = 0;  // stream position after the record
};

// Reads the record at `pos`; throws when it runs past the stream.
Rec RecordAt(std::string_view stream, size_t pos) {
  if (pos + 4 > stream.size()) Damaged("truncated record");
  Rec r;
  r.type = Get16(stream, pos);
  const size_t len = Get16(stream, pos + 2);
  if (pos + 4 + len > stream.size()) Damaged("truncated record");
  r.body = stream.substr(pos + 4, len);
  r.next = pos + 4 + len;
  return r;
}

// A record body followed by its CONTINUE records, read as the format's strings spread over them.
class Segments {
 public:
  void Add(std::string_view body) { segs_.push_back(body); }
  bool AtEnd() {
    while (seg_ < segs_.size() && off_ >= segs_[seg_].size()) NextSegment();
    return seg_ >= segs_.size();
  }
  uint8_t Byte() {
    if (AtEnd()) Damaged("string runs past its record");
    return static_cast<uint8_t>(segs_[seg_][off_++]);
  }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t U32() { return U16() | (uint32_t{U16()} << 16); }
  void SkipBytes(size_t n) {
    while (n > 0) {
      if (AtEnd()) Damaged("string runs past its record");
      const size_t take = std::min(n, segs_[seg_].size() - off_);
      off_ += take;
      n -= take;
    }
  }
  // An XLUnicodeRichExtendedString (with a two-byte length), as UTF-8.
  std::string String() {
    const uint16_t cch = U16();
    uint8_t flags = Byte();
    const uint16_t runs = (flags & 0x08) ? U16() : 0;
    const uint32_t ext = (flags & 0x04) ? U32() : 0;
    // Most strings are one-byte characters of ASCII alone within one record: those are their UTF-8.
    if (!(flags & 0x01) && off_ + cch <= Current().size()) {
      const std::string_view bytes = Current().substr(off_, cch);
      if (std::all_of(bytes.begin(), bytes.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
        off_ += cch;
        SkipBytes(size_t{runs} * 4 + ext);
        return std::string(bytes);
      }
    }
    std::string u16;
    u16.reserve(size_t{cch} * 2);
    size_t got = 0;
    while (got < cch) {
      if (off_ >= Current().size()) {
        NextSegment();
        if (seg_ >= segs_.size()) Damaged("string runs past its record");
        flags = static_cast<uint8_t>(segs_[seg_][off_++]);  // a continued string restates its width
        continue;
      }
      if (flags & 0x01) {
        const uint8_t lo = Byte(), hi = Byte();
        u16 += static_cast<char>(lo);
        u16 += static_cast<char>(hi);
      } else {
        u16 += static_cast<char>(Byte());
        u16 += '\0';
      }
      ++got;
    }
    SkipBytes(size_t{runs} * 4 + ext);
    return sys::Utf16LeToUtf8(u16);
  }

 private:
  std::string_view Current() const { return seg_ < segs_.size() ? segs_[seg_] : std::string_view(); }
  void NextSegment() {
    ++seg_;
    off_ = 0;
  }
  std::vector<std::string_view> segs_;
  size_t seg_ = 0;
  size_t off_ = 0;
};

// Short string of one record: length byte (or two bytes), option byte, characters.
std::string StringIn(std::string_view body, size_t& at, bool long_length) {
  Segments s;
  const size_t len_size = long_length ? 2 : 1;
  if (at + len_size + 1 > body.size()) Damaged("short string");
  const size_t cch = long_length ? Get16(body, at) : static_cast<uint8_t>(body[at]);
  const uint8_t flags = static_cast<uint8_t>(body[at + len_size]);
  const size_t bytes = cch * ((flags & 1) ? 2 : 1);
  if (at + len_size + 1 + bytes > body.size()) Damaged("short string");
  std::string u16;
  for (size_t i = 0; i < cch; ++i) {
    const size_t p = at + len_size + 1 + i * ((flags & 1) ? 2 : 1);
    u16 += body[p];
    u16 += (flags & 1) ? body[p + 1] : '\0';
  }
  at += len_size + 1 + bytes;
  return sys::Utf16LeToUtf8(u16);
}

double DoubleAt(std::string_view body, size_t at) {
  const uint64_t bits = Get32(body, at) | (uint64_t{Get32(body, at + 4)} << 32);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

BorderLine LineOf(uint32_t style) {
  switch (style) {
    case 0:
      return BorderLine::kNone;
    case 2:
      return BorderLine::kMedium;
    case 5:
      return BorderLine::kThick;
    case 6:
      return BorderLine::kDouble;
    default:
      return BorderLine::kThin;
  }
}

struct Font {
  std::string name = "Arial";
  double size = 10;
  bool bold = false, italic = false, underline = false;
  uint16_t colour = 0x7FFF;
};

class XlsReader {
 public:
  XlsReader(std::string_view stream, size_t limit) : stream_(stream), budget_(stream.size(), limit) {
    palette_.assign(DefaultPalette().begin(), DefaultPalette().end());
  }

  Workbook Read() {
    Globals();
    for (const auto& sh : sheets_) book_.AddSheet(sh.name);
    // Names first, so that formulas name only those the model holds.
    for (size_t i = 0; i < names_.size(); ++i) {
      try {
        book_.DefineName(names_[i].name, names_[i].sheet, names_[i].area);
      } catch (const Error&) {
        // a name our model cannot hold (built-in, duplicate) is left out
        name_of_record_[name_record_[i]].reset();
      }
    }
    for (size_t i = 0; i < sheets_.size(); ++i) {
      sheet_index_ = static_cast<int>(i);
      Sheet& sheet = book_.sheet(sheet_index_);
      SheetRecords(sheet, sheets_[i].offset);
      if (date1904_) ShiftDates(sheet);
    }
    if (book_.SheetCount() == 0) throw Error("the workbook has no worksheet");
    ComputeEmptyResults();
    book_.SetActiveSheet(0);
    if (active_tab_ < sheet_of_tab_.size() && sheet_of_tab_[active_tab_] >= 0) {
      book_.SetActiveSheet(sheet_of_tab_[active_tab_]);
    }
    return std::move(book_);
  }

 private:
  // Dates of a workbook counted from 1904 move to the 1900 count our model uses.
  static void ShiftDates(Sheet& sheet) {
    for (int r = 0; r < sheet.RowCount(); ++r) {
      for (int c = 0; c < static_cast<int>(sheet.Row(r).size()); ++c) {
        if (sheet.IsDate(r, c))
          sheet.MutableCell(r, c).value = Value::Number(sheet.Get(r, c).number() + 1462);
      }
    }
  }

  struct SheetInfo {
    std::string name;
    uint32_t offset;
  };

  void Globals() {
    Rec r = RecordAt(stream_, 0);
    if (r.type != 0x0809 || r.body.size() < 4 || Get16(r.body, 0) != 0x0600 || Get16(r.body, 2) != 0x0005) {
      throw Error("it is not an Excel 97-2003 workbook (older Excel versions cannot be read)");
    }
    size_t pos = r.next;
    std::vector<uint16_t>& extern_sheet = extern_sheet_;
    std::vector<bool> supbook_internal;
    for (;;) {
      r = RecordAt(stream_, pos);
      pos = r.next;
      const std::string_view b = r.body;
      switch (r.type) {
        case 0x000A:
          return;  // EOF
        case 0x002F:
          throw Error("the workbook is protected by a password");
        case 0x0022:  // DATEMODE
          if (b.size() >= 2) date1904_ = Get16(b, 0) != 0;
          break;
        case 0x0031: {  // FONT
          if (b.size() < 15) Damaged("FONT");
          Font f;
          f.size = Get16(b, 0) / 20.0;
          f.italic = Get16(b, 2) & 0x02;
          f.colour = Get16(b, 4);
          f.bold = Get16(b, 6) >= 700;
          f.underline = b[10] != 0;
          size_t at = 14;
          f.name = StringIn(b, at, false);
          fonts_.push_back(f);
          if (fonts_.size() == 4) fonts_.push_back(f);  // index 4 does not exist in the file
          break;
        }
        case 0x041E: {  // FORMAT
          if (b.size() < 5) Damaged("FORMAT");
          size_t at = 2;
          formats_[Get16(b, 0)] = StringIn(b, at, true);
          break;
        }
        case 0x00E0:  // XF
          if (b.size() < 20) Damaged("XF");
          xfs_.emplace_back(b);
          break;
        case 0x0092: {  // PALETTE
          if (b.size() < 2) Damaged("PALETTE");
          const size_t n = std::min<size_t>(Get16(b, 0), std::min<size_t>(56, (b.size() - 2) / 4));
          for (size_t i = 0; i < n; ++i) palette_[i] = Get32(b, 2 + i * 4) & 0xFFFFFF;
          break;
        }
        case 0x0085: {  // BOUNDSHEET
          if (b.size() < 8) Damaged("BOUNDSHEET");
          size_t at = 6;
          std::string name = StringIn(b, at, false);
          const uint8_t kind = static_cast<uint8_t>(b[5]);
          sheet_of_tab_.push_back(kind == 0 ? static_cast<int>(sheets_.size()) : -1);
          if (kind == 0) sheets_.push_back({std::move(name), Get32(b, 0)});
          break;
        }
        case 0x003D:  // WINDOW1
          if (b.size() >= 12) active_tab_ = Get16(b, 10);
          break;
        case 0x01AE:  // SUPBOOK
          supbook_internal.push_back(b.size() == 4 && Get16(b, 2) == 0x0401);
          break;
        case 0x0017: {  // EXTERNSHEET
          if (b.size() < 2) Damaged("EXTERNSHEET");
          const size_t n = std::min<size_t>(Get16(b, 0), (b.size() - 2) / 6);
          for (size_t i = 0; i < n; ++i) {
            const uint16_t book = Get16(b, 2 + i * 6);
            const bool internal = book < supbook_internal.size() && supbook_internal[book];
            // An entry spanning several sheets (Sheet1:Sheet3) is not one sheet our model can name.
            const bool one_sheet = Get16(b, 4 + i * 6) == Get16(b, 6 + i * 6);
            extern_sheet.push_back(internal && one_sheet ? Get16(b, 4 + i * 6) : 0xFFFF);
          }
          break;
        }
        case 0x0018:
          Name(b, extern_sheet);
          break;
        case 0x00FC: {  // SST and its CONTINUE records
          Segments seg;
          seg.Add(b);
          while (pos + 4 <= stream_.size() && Get16(stream_, pos) == 0x003C) {
            const Rec c = RecordAt(stream_, pos);
            seg.Add(c.body);
            pos = c.next;
          }
          const uint32_t unique = seg.U32(), unique2 = seg.U32();
          (void)unique;
          // Each string takes at least three bytes, which bounds the count by the stream's size.
          const size_t n = std::min<size_t>(unique2, stream_.size() / 3);
          sst_.reserve(n);
          for (size_t i = 0; i < n && !seg.AtEnd(); ++i) sst_.push_back(budget_.SharedText(seg.String()));
          break;
        }
        default:
          break;
      }
    }
  }

  bool IsPivotTab(size_t tab) const {
    if (tab >= sheet_of_tab_.size() || sheet_of_tab_[tab] < 0) return false;
    std::string name = sheets_[static_cast<size_t>(sheet_of_tab_[tab])].name;
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name == "pivot";
  }

  void Name(std::string_view b, const std::vector<uint16_t>& extern_sheet) {
    name_of_record_.emplace_back();  // formulas number the NAME records from 1
    if (b.size() < 15) return;
    const uint16_t flags = Get16(b, 0);
    const size_t cch = static_cast<uint8_t>(b[3]);
    const size_t cce = Get16(b, 4);
    // Built-in names are left out, and so are sheet-local ones but those of a sheet "Pivot" (the data range
    // of a listing template may be local to it), which become workbook names.
    if (flags & 0x0020) return;
    if (const uint16_t itab = Get16(b, 8); itab != 0 && !IsPivotTab(itab - 1)) return;
    const bool wide = b[14] & 1;
    const size_t name_end = 15 + cch * (wide ? 2 : 1);
    if (name_end + cce > b.size() || cce != 11 || static_cast<uint8_t>(b[name_end]) != 0x3B) return;
    std::string u16;
    for (size_t i = 0; i < cch; ++i) {
      u16 += b[15 + i * (wide ? 2 : 1)];
      u16 += wide ? b[16 + i * 2] : '\0';
    }
    const std::string name = sys::Utf16LeToUtf8(u16);
    const std::string_view rgce = b.substr(name_end, cce);
    const uint16_t ixti = Get16(rgce, 1);
    if (ixti >= extern_sheet.size() || extern_sheet[ixti] >= sheet_of_tab_.size()) return;
    const int sheet = sheet_of_tab_[extern_sheet[ixti]];
    if (sheet < 0) return;
    const Range area{{Get16(rgce, 3), Get16(rgce, 7) & 0xFF}, {Get16(rgce, 5), Get16(rgce, 9) & 0xFF}};
    names_.push_back({name, sheet, area});
    name_record_.push_back(name_of_record_.size() - 1);
    name_of_record_.back() = name;
  }

  uint32_t StyleOfXf(uint16_t xf) {
    if (xf >= xfs_.size()) return 0;
    const auto it = xf_style_.find(xf);
    if (it != xf_style_.end()) return it->second;
    const std::string_view b = xfs_[xf];
    Style s;
    const uint16_t font_index = Get16(b, 0);
    if (font_index < fonts_.size()) {
      const Font& f = fonts_[font_index];
      s.font_name = f.name;
      s.font_size = f.size;
      s.bold = f.bold;
      s.italic = f.italic;
      s.underline = f.underline;
      s.font_colour = Colour(f.colour);
    }
    const uint16_t fmt = Get16(b, 2);
    const auto custom = formats_.find(fmt);
    s.number_format = custom != formats_.end() ? custom->second : BuiltinNumberFormat(fmt);
    if (s.number_format.empty()) s.number_format = "General";
    const uint8_t align = static_cast<uint8_t>(b[6]);
    s.align = (align & 7) <= 3 ? static_cast<HAlign>(align & 7) : HAlign::kGeneral;
    s.wrap = align & 0x08;
    const uint32_t borders = Get32(b, 10);
    s.border_left = LineOf(borders & 0xF);
    s.border_right = LineOf((borders >> 4) & 0xF);
    s.border_top = LineOf((borders >> 8) & 0xF);
    s.border_bottom = LineOf((borders >> 12) & 0xF);
    if ((Get32(b, 14) >> 26) != 0) s.fill_colour = Colour(Get16(b, 18) & 0x7F);
    const uint32_t index = book_.InternStyle(s);
    xf_style_[xf] = index;
    return index;
  }

  std::optional<uint32_t> Colour(uint16_t index) const {
    if (index < 8) return DefaultPalette()[index];
    if (index < 64) return palette_[index - 8];
    return std::nullopt;
  }

  Cell& CellAt(Sheet& sheet, uint16_t row, uint16_t col) { return budget_.CellAt(sheet, row, col); }

  // A cell record's value and format. Put takes a text of the cell's own from the budget; Place puts a value
  // whose text was taken already (a shared string).
  void Put(Sheet& sheet, std::string_view b, Value v) {
    if (v.IsText()) budget_.TakeText(v.text());
    Place(sheet, b, std::move(v));
  }
  void Place(Sheet& sheet, std::string_view b, Value v) {
    const uint16_t row = Get16(b, 0), col = Get16(b, 2);
    if (col >= kMaxColumns) return;
    Cell& c = CellAt(sheet, row, col);
    c.value = std::move(v);
    c.style = StyleOfXf(Get16(b, 4));
  }

  void SheetRecords(Sheet& sheet, size_t pos) {
    Rec r = RecordAt(stream_, pos);
    if (r.type != 0x0809) Damaged("sheet position");
    pos = r.next;
    int depth = 0;  // embedded charts have their own BOF/EOF
    for (;;) {
      r = RecordAt(stream_, pos);
      pos = r.next;
      const std::string_view b = r.body;
      if (r.type == 0x0809) {
        ++depth;
        continue;
      }
      if (r.type == 0x000A) {
        if (depth-- == 0) {
          SharedFormulas(sheet);
          return;
        }
        continue;
      }
      if (depth > 0) continue;
      switch (r.type) {
        case 0x00FD:  // LABELSST
          if (b.size() < 10) Damaged("LABELSST");
          if (Get32(b, 6) >= sst_.size()) Damaged("string index");
          Place(sheet, b, sst_[Get32(b, 6)]);
          break;
        case 0x0204:    // LABEL
        case 0x00D6: {  // RSTRING
          if (b.size() < 9) Damaged("LABEL");
          size_t at = 6;
          Put(sheet, b, Value::Text(StringIn(b, at, true)));
          break;
        }
        case 0x0203:  // NUMBER
          if (b.size() < 14) Damaged("NUMBER");
          Put(sheet, b, Value::Number(DoubleAt(b, 6)));
          break;
        case 0x027E:  // RK
          if (b.size() < 10) Damaged("RK");
          Put(sheet, b, Value::Number(RkValue(Get32(b, 6))));
          break;
        case 0x00BD: {  // MULRK
          if (b.size() < 6) Damaged("MULRK");
          const uint16_t row = Get16(b, 0);
          const size_t n = (b.size() - 6) / 6;
          for (size_t i = 0; i < n; ++i) {
            std::string cell;
            Put16(cell, row);
            Put16(cell, static_cast<uint32_t>(Get16(b, 2) + i));
            cell += b.substr(4 + i * 6, 2);
            Put(sheet, cell, Value::Number(RkValue(Get32(b, 6 + i * 6))));
          }
          break;
        }
        case 0x0205:  // BOOLERR
          if (b.size() < 8) Damaged("BOOLERR");
          Put(sheet, b, b[7] ? Value::Err(static_cast<CellError>(b[6])) : Value::Boolean(b[6] != 0));
          break;
        case 0x0201:  // BLANK
          if (b.size() < 6) Damaged("BLANK");
          Put(sheet, b, Value());
          break;
        case 0x00BE: {  // MULBLANK
          if (b.size() < 6) Damaged("MULBLANK");
          const size_t n = (b.size() - 6) / 2;
          for (size_t i = 0; i < n; ++i) {
            std::string cell;
            Put16(cell, Get16(b, 0));
            Put16(cell, static_cast<uint32_t>(Get16(b, 2) + i));
            cell += b.substr(4 + i * 2, 2);
            Put(sheet, cell, Value());
          }
          break;
        }
        case 0x0006:
          pos = Formula(sheet, b, pos);
          break;
        case 0x04BC:
          SharedFormula(b);
          break;
        case 0x00E5: {  // MERGEDCELLS
          if (b.size() < 2) Damaged("MERGEDCELLS");
          const size_t n = std::min<size_t>(Get16(b, 0), (b.size() - 2) / 8);
          for (size_t i = 0; i < n; ++i) {
            const size_t at = 2 + i * 8;
            const Range m{{Get16(b, at), Get16(b, at + 4)}, {Get16(b, at + 2), Get16(b, at + 6)}};
            try {
              sheet.Merge(m);
            } catch (const Error&) {
              // an impossible or overlapping area is left out
            }
          }
          break;
        }
        case 0x007D: {  // COLINFO
          if (b.size() < 6) Damaged("COLINFO");
          const int last = std::min<int>(Get16(b, 2), kMaxColumns - 1);
          for (int c = Get16(b, 0); c <= last; ++c)
            sheet.SetColumnWidth(c, std::min(255.0, Get16(b, 4) / 256.0));
          break;
        }
        case 0x0208:  // ROW
          if (b.size() < 16) Damaged("ROW");
          if (Get16(b, 12) & 0x40)
            sheet.SetRowHeight(Get16(b, 0), std::min(409.0, (Get16(b, 6) & 0x7FFF) / 20.0));
          break;
        default:
          break;
      }
    }
  }

  XlsFormulaTables Tables() const {
    const auto sheet_index = [this](uint16_t ixti) -> std::optional<int> {
      if (ixti >= extern_sheet_.size() || extern_sheet_[ixti] >= sheet_of_tab_.size()) return std::nullopt;
      const int sheet = sheet_of_tab_[extern_sheet_[ixti]];
      if (sheet < 0) return std::nullopt;
      return sheet;
    };
    XlsFormulaTables t;
    t.sheet_index = sheet_index;
    t.sheet_name = [this, sheet_index](uint16_t ixti) -> std::optional<std::string> {
      const std::optional<int> sheet = sheet_index(ixti);
      if (!sheet) return std::nullopt;
      return sheets_[static_cast<size_t>(*sheet)].name;
    };
    t.name = [this](uint16_t index) -> std::optional<std::string> {
      if (index == 0 || index > name_of_record_.size()) return std::nullopt;
      return name_of_record_[index - 1];
    };
    return t;
  }

  // The formula of a cell whose cached result is in place; a formula that cannot be kept leaves the
  // result alone.
  void KeepFormula(Sheet& sheet, uint16_t row, uint16_t col, std::string_view tokens,
                   std::string_view extra) {
    if (col >= kMaxColumns) return;
    if (std::shared_ptr<workbook::Formula> f = FormulaFromXls(tokens, extra, Tables())) {
      CellAt(sheet, row, col);
      sheet.PutFormula(row, col, std::move(f));
    }
  }

  // SHRFMLA: the tokens a range of cells shares, by the range's first cell.
  void SharedFormula(std::string_view b) {
    if (b.size() < 10 || 10 + size_t{Get16(b, 8)} > b.size()) Damaged("SHRFMLA");
    const size_t cce = Get16(b, 8);
    shared_[{Get16(b, 0), static_cast<uint8_t>(b[4])}] = {b.substr(10, cce), b.substr(10 + cce)};
  }

  // Cells of shared formulas, once the sheet's SHRFMLA records are all known. A cell pointing at no
  // shared formula belongs to an array or table formula, which stays its cached result.
  void SharedFormulas(Sheet& sheet) {
    for (const SharedCell& c : shared_cells_) {
      const auto it = shared_.find({c.first_row, c.first_col});
      if (it == shared_.end()) continue;
      if (const auto tokens = ExpandSharedTokens(it->second.first, c.row, c.col)) {
        KeepFormula(sheet, c.row, c.col, *tokens, it->second.second);
      }
    }
    shared_cells_.clear();
    shared_.clear();
  }

  // FORMULA with its cached result; a text result follows in a STRING record. Returns the next position.
  size_t Formula(Sheet& sheet, std::string_view b, size_t pos) {
    if (b.size() < 20) Damaged("FORMULA");
    const size_t cce = b.size() >= 22 ? Get16(b, 20) : 0;
    if (22 + cce > b.size()) Damaged("FORMULA");
    const std::string_view tokens = b.substr(22, cce);
    if (cce == 5 && tokens[0] == 0x01) {
      shared_cells_.push_back({Get16(b, 0), Get16(b, 2), Get16(tokens, 1), static_cast<uint8_t>(tokens[3])});
    } else if (cce > 0) {
      pos = CachedResult(sheet, b, pos);
      KeepFormula(sheet, Get16(b, 0), Get16(b, 2), tokens, b.substr(22 + cce));
      return pos;
    }
    return CachedResult(sheet, b, pos);
  }

  size_t CachedResult(Sheet& sheet, std::string_view b, size_t pos) {
    if (Get16(b, 12) != 0xFFFF) {
      Put(sheet, b, Value::Number(DoubleAt(b, 6)));
      return pos;
    }
    switch (static_cast<uint8_t>(b[6])) {
      case 0: {
        // The STRING record comes next (after any shared-formula or array record).
        Value text = Value::Text("");
        size_t p = pos;
        for (int hops = 0; hops < 3 && p + 4 <= stream_.size(); ++hops) {
          const Rec s = RecordAt(stream_, p);
          if (s.type == 0x0207) {
            Segments seg;
            seg.Add(s.body);
            size_t q = s.next;
            while (q + 4 <= stream_.size() && Get16(stream_, q) == 0x003C) {
              const Rec c = RecordAt(stream_, q);
              seg.Add(c.body);
              q = c.next;
            }
            text = Value::Text(seg.String());
            pos = q;
            break;
          }
          if (s.type != 0x04BC && s.type != 0x0221 && s.type != 0x0236) break;
          if (s.type == 0x04BC) SharedFormula(s.body);  // passed over here, so taken in here
          p = s.next;
        }
        Put(sheet, b, text);
        return pos;
      }
      case 1:
        Put(sheet, b, Value::Boolean(b[8] != 0));
        return pos;
      case 2:
        Put(sheet, b, Value::Err(static_cast<CellError>(b[8])));
        return pos;
      case 3:
        Put(sheet, b, Value::Text(""));
        if (Get16(b, 2) < kMaxColumns) empty_results_.push_back({sheet_index_, Get16(b, 0), Get16(b, 2)});
        return pos;
      default:
        Put(sheet, b, Value::Text(""));
        return pos;
    }
  }

  // An empty text result is a real result of a formula giving "", but it is also what writers that do not
  // compute (xlwt) store for every formula. Such a formula is computed where we can; one we cannot compute
  // keeps the empty text, since the file may well mean it.
  void ComputeEmptyResults() {
    for (const CellPos& at : empty_results_) {
      Sheet& sheet = book_.sheet(at.sheet);
      const std::shared_ptr<workbook::Formula>& f = sheet.FormulaAt(at.row, at.col);
      Cell& c = sheet.MutableCell(at.row, at.col);
      c.no_result = f && f->root && c.value == Value::Text("");
    }
    ComputeMissingResults(book_);
    for (const CellPos& at : empty_results_)
      book_.sheet(at.sheet).MutableCell(at.row, at.col).no_result = false;
  }

  std::string_view stream_;  // records are read where they lie
  Workbook book_;
  std::vector<Font> fonts_;
  std::map<uint16_t, std::string> formats_;
  std::vector<std::string_view> xfs_;
  std::map<uint16_t, uint32_t> xf_style_;
  std::vector<uint32_t> palette_;
  std::vector<SheetInfo> sheets_;
  std::vector<int> sheet_of_tab_;
  std::vector<DefinedName> names_;
  std::vector<Value> sst_;  // as the cells hold them (ReadBudget::SharedText)
  std::vector<uint16_t> extern_sheet_;
  std::vector<std::optional<std::string>> name_of_record_;
  std::vector<size_t> name_record_;  // the NAME record of each of names_
  // Shared formulas of the sheet being read, by their first cell, and the cells that use them.
  struct SharedCell {
    uint16_t row, col, first_row;
    uint8_t first_col;
  };
  std::map<std::pair<uint16_t, uint8_t>, std::pair<std::string_view, std::string_view>> shared_;
  std::vector<SharedCell> shared_cells_;
  struct CellPos {
    int sheet, row, col;
  };
  std::vector<CellPos> empty_results_;  // formula cells whose cached result is an empty text
  int sheet_index_ = 0;
  bool date1904_ = false;
  size_t active_tab_ = 0;
  ReadBudget budget_;
};

}  // namespace

Workbook ReadXls(std::string_view bytes, size_t limit) {
  std::string storage;
  XlsReader reader(ReadCompoundStream(bytes, "Workbook", storage), limit);
  return reader.Read();
}

}  // namespace workbook::detail
