// Excel 97-2003 (BIFF8) workbook writer: the Workbook stream of globals and sheets in a compound document.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "platform/sys/codepage.h"
#include "platform/workbook/formula.h"
#include "platform/workbook/internal.h"

namespace workbook::detail {
namespace {

constexpr size_t kMaxRecordData = 8224;
constexpr uint16_t kFirstCellXf = 15;  // 0-14 are the style formats every workbook carries

void Record(std::string& out, uint16_t type, std::string_view body) {
  Put16(out, type);
  Put16(out, static_cast<uint32_t>(body.size()));
  out += body;
}

// Start of the globals (0x0005) or of a worksheet (0x0010), as BIFF8.
void Bof(std::string& out, uint16_t kind) {
  std::string body;
  Put16(body, 0x0600);
  Put16(body, kind);
  Put16(body, 0x0DBB);
  Put16(body, 0x07CC);
  Put32(body, 0);
  Put32(body, 0x06);
  Record(out, 0x0809, body);
}

void PutDouble(std::string& out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Put32(out, static_cast<uint32_t>(bits));
  Put32(out, static_cast<uint32_t>(bits >> 32));
}

// UTF-16 code units of a UTF-8 text, and whether all fit in one byte (the format's compressed form).
struct Utf16 {
  std::string bytes;  // little-endian pairs
  bool compressible = true;
  size_t units() const { return bytes.size() / 2; }
};
Utf16 ToUtf16(std::string_view utf8) {
  Utf16 u;
  if (std::all_of(utf8.begin(), utf8.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
    u.bytes.resize(utf8.size() * 2);  // ASCII, the common case, without the general conversion
    for (size_t i = 0; i < utf8.size(); ++i) u.bytes[2 * i] = utf8[i];
    return u;
  }
  u.bytes = sys::Utf8ToUtf16Le(utf8, false);
  for (size_t i = 1; i < u.bytes.size(); i += 2) {
    if (u.bytes[i] != 0) {
      u.compressible = false;
      break;
    }
  }
  return u;
}
void PutChars(std::string& out, const Utf16& u, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    out += u.bytes[2 * i];
    if (!u.compressible) out += u.bytes[2 * i + 1];
  }
}
// String with a one-byte length (sheet and font names).
void PutShortString(std::string& out, std::string_view utf8) {
  const Utf16 u = ToUtf16(utf8);
  out += static_cast<char>(std::min<size_t>(u.units(), 255));
  out += u.compressible ? '\0' : '\1';
  PutChars(out, u, 0, std::min<size_t>(u.units(), 255));
}
// String with a two-byte length.
void PutLongString(std::string& out, std::string_view utf8) {
  const Utf16 u = ToUtf16(utf8);
  Put16(out, static_cast<uint32_t>(u.units()));
  out += u.compressible ? '\0' : '\1';
  PutChars(out, u, 0, u.units());
}

struct FontKey {
  std::string name;
  double size;
  bool bold, italic, underline;
  uint16_t colour;
  bool operator<(const FontKey& o) const {
    return std::tie(name, size, bold, italic, underline, colour) <
           std::tie(o.name, o.size, o.bold, o.italic, o.underline, o.colour);
  }
};

FontKey FontOf(const Style& s) {
  return {s.font_name, s.font_size, s.bold,
          s.italic,    s.underline, s.font_colour ? NearestPaletteIndex(*s.font_colour) : uint16_t{0x7FFF}};
}

std::string FontRecordBody(const FontKey& f) {
  std::string b;
  Put16(b, static_cast<uint32_t>(std::lround(f.size * 20)));
  Put16(b, (f.bold ? 0x0001 : 0) | (f.italic ? 0x0002 : 0));
  Put16(b, f.colour);
  Put16(b, f.bold ? 700 : 400);
  Put16(b, 0);
  b += f.underline ? '\1' : '\0';
  b += '\0';
  b += '\0';
  b += '\0';
  PutShortString(b, f.name);
  return b;
}

std::string XfBody(uint16_t font, uint16_t format, bool style_xf, const Style& s) {
  std::string b;
  Put16(b, font);
  Put16(b, format);
  Put16(b, style_xf ? 0xFFF5 : 0x0001);
  b += static_cast<char>(static_cast<uint8_t>(s.align) | (s.wrap ? 0x08 : 0) | 0x20);  // bottom aligned
  b += '\0';
  b += '\0';
  b += static_cast<char>(style_xf ? 0x00 : 0xFC);
  const auto line = [](BorderLine l) { return static_cast<uint32_t>(l); };
  const auto colour = [](BorderLine l) { return l == BorderLine::kNone ? 0u : 8u; };
  Put32(b, line(s.border_left) | line(s.border_right) << 4 | line(s.border_top) << 8 |
               line(s.border_bottom) << 12 | colour(s.border_left) << 16 | colour(s.border_right) << 23);
  const uint32_t pattern = s.fill_colour ? 1 : 0;
  Put32(b, colour(s.border_top) | colour(s.border_bottom) << 7 | pattern << 26);
  const uint32_t fore = s.fill_colour ? NearestPaletteIndex(*s.fill_colour) : 0x40;
  Put16(b, fore | 0x41u << 7);
  return b;
}

// Shared string table: unique texts in first-use order. A sheet looks up every text cell here, so the
// index is open-addressed with a cheap hash and a power-of-two size (no division, no node per text).
class StringTable {
 public:
  uint32_t Add(std::string_view s) {
    ++total_;
    const uint64_t h = Hash(s);
    size_t slot = h & mask_;
    for (;;) {
      const Slot& e = slots_[slot];
      if (e.index == kEmpty) break;
      if (e.hash == h && Text(e.index) == s) return e.index;
      slot = (slot + 1) & mask_;
    }
    const auto index = static_cast<uint32_t>(starts_.size());
    starts_.push_back(texts_.size());
    texts_ += s;
    slots_[slot] = {h, index};
    if (starts_.size() * 2 > slots_.size()) Grow();
    return index;
  }

  // SST with CONTINUE records and EXTSST; `stream_pos` is where the SST record will start.
  std::string Records(size_t stream_pos) const {
    std::string out;
    std::string rec;  // data of the record being filled
    size_t rec_start = stream_pos;
    uint16_t rec_type = 0x00FC;
    Put32(rec, total_);
    Put32(rec, static_cast<uint32_t>(starts_.size()));
    // EXTSST, the index only Excel uses to seek into the table, is kept to 16 entries: the format allows
    // any bucket of 8 strings or more, and one entry per 8 strings cost a large journal a kilobyte.
    const size_t bucket = std::max<size_t>(8, (starts_.size() + 15) / 16);
    std::string ext;
    Put16(ext, static_cast<uint32_t>(bucket));
    const auto flush = [&] {
      Record(out, rec_type, rec);
      rec_start = stream_pos + out.size();
      rec.clear();
      rec_type = 0x003C;
    };
    for (uint32_t i = 0; i < starts_.size(); ++i) {
      const Utf16 u = ToUtf16(Text(i));
      const size_t char_size = u.compressible ? 1 : 2;
      // The 3-byte header and the first character stay together.
      if (rec.size() + 3 + (u.units() ? char_size : 0) > kMaxRecordData) flush();
      if (i % bucket == 0) {
        Put32(ext, static_cast<uint32_t>(rec_start + 4 + rec.size()));
        Put16(ext, static_cast<uint32_t>(4 + rec.size()));
        Put16(ext, 0);
      }
      Put16(rec, static_cast<uint32_t>(u.units()));
      rec += u.compressible ? '\0' : '\1';
      size_t done = 0;
      while (done < u.units()) {
        const size_t room = (kMaxRecordData - rec.size()) / char_size;
        if (room == 0) {
          flush();
          rec += u.compressible ? '\0' : '\1';  // a continued string repeats its option byte
          continue;
        }
        const size_t n = std::min(room, u.units() - done);
        PutChars(rec, u, done, n);
        done += n;
      }
    }
    flush();
    Record(out, 0x00FF, ext);
    return out;
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  struct Slot {
    uint64_t hash = 0;
    uint32_t index = kEmpty;
  };

  // FNV-1a over eight bytes at a time, finished by a multiply so the low bits (the slot) mix well.
  static uint64_t Hash(std::string_view s) {
    uint64_t h = 0xCBF29CE484222325ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * 0x100000001B3ull;
      h ^= h >> 29;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, s.data() + i, s.size() - i);
    h = (h ^ tail) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& e : old) {
      if (e.index == kEmpty) continue;
      size_t slot = e.hash & mask_;
      while (slots_[slot].index != kEmpty) slot = (slot + 1) & mask_;
      slots_[slot] = e;
    }
  }

  std::string_view Text(uint32_t index) const {
    const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : texts_.size();
    return std::string_view(texts_).substr(starts_[index], end - starts_[index]);
  }

  // The unique texts one after another: compared against without reaching back into the sheet's cells.
  std::string texts_;
  std::vector<size_t> starts_;
  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  size_t mask_ = 1023;
  uint32_t total_ = 0;
};

// Cell and row records are most of a sheet: each is put together in a buffer on the stack and appended
// once. N holds the largest record the buffer is used for (a MULRK of a whole row).
template <size_t N>
class RecordBuffer {
 public:
  RecordBuffer(uint16_t type, uint16_t size) {
    U16(type);
    U16(size);
  }
  void U16(uint32_t v) {
    buf_[n_++] = static_cast<char>(v & 0xFF);
    buf_[n_++] = static_cast<char>((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Double(double v) {
    static_assert(std::endian::native == std::endian::little, "the file format is little-endian");
    std::memcpy(buf_ + n_, &v, sizeof v);
    n_ += sizeof v;
  }
  void AppendTo(std::string& out) const { out.append(buf_, n_); }

 private:
  char buf_[N];
  size_t n_ = 0;
};

class CellRecord : public RecordBuffer<32> {
 public:
  CellRecord(uint16_t type, uint16_t size, int row, int col, uint16_t xf) : RecordBuffer(type, size) {
    U16(static_cast<uint32_t>(row));
    U16(static_cast<uint32_t>(col));
    U16(xf);
  }
};

// The RK form of a number when it holds the number exactly: a 30-bit integer or the top 30 bits of the
// double, either possibly divided by 100 on reading. Every candidate is decoded as a reader decodes it and
// kept only when the bits come back unchanged (-0.0 keeps its sign, 1/3 stays a NUMBER).
std::optional<uint32_t> RkOf(double v) {
  const auto bits_of = [](double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
  };
  const uint64_t want = bits_of(v);
  const auto exact = [&](uint32_t rk) { return bits_of(RkValue(rk)) == want; };
  const auto as_integer = [](double d) -> std::optional<uint32_t> {
    constexpr double kLimit = 1 << 29;  // 30-bit signed
    if (!(d >= -kLimit && d < kLimit) || d != std::trunc(d)) return std::nullopt;
    return (static_cast<uint32_t>(static_cast<int32_t>(d)) << 2) | 2u;
  };
  const auto as_high_bits = [&](double d) -> std::optional<uint32_t> {
    const uint64_t b = bits_of(d);
    if ((b & 0x3FFFFFFFFull) != 0) return std::nullopt;
    return static_cast<uint32_t>(b >> 32);
  };
  if (const auto rk = as_integer(v); rk && exact(*rk)) return rk;
  if (const auto rk = as_high_bits(v); rk && exact(*rk)) return rk;
  const double cents = v * 100;
  if (const auto rk = as_integer(std::nearbyint(cents)); rk && exact(*rk | 1u)) return *rk | 1u;
  if (const auto rk = as_high_bits(cents); rk && exact(*rk | 1u)) return *rk | 1u;
  return std::nullopt;
}

// A plain number cell's RK form; formula cells keep FORMULA (or NUMBER for a result without tokens).
std::optional<uint32_t> RkOf(const Cell& cell) {
  if (cell.has_formula || !cell.value.IsNumber()) return std::nullopt;
  return RkOf(cell.value.number());
}

void CellHeader(std::string& out, uint16_t type, uint16_t size, int row, int col, uint16_t xf) {
  CellRecord(type, size, row, col, xf).AppendTo(out);
}

void FormulaResult(std::string& out, const Value& v) {
  const auto special = [&](uint8_t kind, uint8_t value) {
    out += static_cast<char>(kind);
    out += '\0';
    out += static_cast<char>(value);
    out.append(3, '\0');
    out += '\xFF';
    out += '\xFF';
  };
  switch (v.kind()) {
    case Value::Kind::kNumber:
      PutDouble(out, v.number());
      break;
    case Value::Kind::kText:
      special(v.text().empty() ? 3 : 0, 0);
      break;
    case Value::Kind::kBoolean:
      special(1, v.boolean() ? 1 : 0);
      break;
    case Value::Kind::kError:
      special(2, static_cast<uint8_t>(v.error()));
      break;
    case Value::Kind::kEmpty:
      PutDouble(out, 0);
      break;
  }
}

std::string SheetStream(const Workbook& book, int index, StringTable& sst) {
  const Sheet& sheet = book.sheet(index);
  std::string out;
  out.reserve(static_cast<size_t>(sheet.RowCount()) * (20 + static_cast<size_t>(sheet.ColumnCount()) * 16));
  Bof(out, 0x0010);
  std::string body;

  for (const auto& [col, width] : sheet.column_widths()) {
    body.clear();
    Put16(body, static_cast<uint32_t>(col));
    Put16(body, static_cast<uint32_t>(col));
    Put16(body, static_cast<uint32_t>(std::lround(width * 256)));
    Put16(body, kFirstCellXf);
    Put16(body, 0);
    Put16(body, 0);
    Record(out, 0x007D, body);
  }

  body.clear();
  Put32(body, 0);
  Put32(body, static_cast<uint32_t>(sheet.RowCount()));
  Put16(body, 0);
  Put16(body, static_cast<uint32_t>(sheet.ColumnCount()));
  Put16(body, 0);
  Record(out, 0x0200, body);

  int rows = sheet.RowCount();
  if (!sheet.row_heights().empty()) rows = std::max(rows, sheet.row_heights().rbegin()->first + 1);
  static const std::vector<Cell> kNoCells;
  std::vector<uint32_t> run;  // RK values of the MULRK being written
  const auto row_cells = [&](int r) -> const std::vector<Cell>& {
    return r < sheet.RowCount() ? sheet.Row(r) : kNoCells;
  };
  for (int block = 0; block < rows; block += 32) {
    const int end = std::min(rows, block + 32);
    for (int r = block; r < end; ++r) {
      const auto& cells = row_cells(r);
      const auto h = sheet.row_heights().find(r);
      if (cells.empty() && h == sheet.row_heights().end()) continue;
      RecordBuffer<20> row(0x0208, 16);
      row.U16(static_cast<uint32_t>(r));
      row.U16(0);
      row.U16(static_cast<uint32_t>(cells.size()));
      row.U16(h == sheet.row_heights().end() ? 0x00FF : static_cast<uint32_t>(std::lround(h->second * 20)));
      row.U16(0);
      row.U16(0);
      row.U16(h == sheet.row_heights().end() ? 0x0100 : 0x0140);
      row.U16(kFirstCellXf);
      row.AppendTo(out);
    }
    for (int r = block; r < end; ++r) {
      const auto& cells = row_cells(r);
      for (size_t c = 0; c < cells.size(); ++c) {
        const Cell& cell = cells[c];
        const uint16_t xf = static_cast<uint16_t>(kFirstCellXf + cell.style);
        const int col = static_cast<int>(c);
        // A formula read from an .xlsx that we cannot compile has no tokens: its result is written.
        const Formula* formula = cell.has_formula ? sheet.FormulaAt(r, col).get() : nullptr;
        if (formula && (formula->root || !formula->xls_tokens.empty())) {
          const std::string tokens = CompileFormula(*formula, book);
          const std::string& extra = formula->xls_extra;
          if (22 + tokens.size() + extra.size() > kMaxRecordData) throw Error("a formula is too long");
          CellHeader(out, 0x0006, static_cast<uint16_t>(22 + tokens.size() + extra.size()), r, col, xf);
          FormulaResult(out, cell.value);
          Put16(out, 0);
          Put32(out, 0);
          Put16(out, static_cast<uint32_t>(tokens.size()));
          out += tokens;
          out += extra;
          if (cell.value.IsText() && !cell.value.text().empty()) {
            body.clear();
            PutLongString(body, cell.value.text());
            if (body.size() > kMaxRecordData) throw Error("a formula result text is too long");
            Record(out, 0x0207, body);
          }
          continue;
        }
        switch (cell.value.kind()) {
          case Value::Kind::kEmpty:
            if (cell.style != 0) CellHeader(out, 0x0201, 6, r, col, xf);
            break;
          case Value::Kind::kText: {
            CellRecord rec(0x00FD, 10, r, col, xf);
            rec.U32(sst.Add(cell.value.text()));
            rec.AppendTo(out);
            break;
          }
          case Value::Kind::kNumber: {
            const std::optional<uint32_t> rk = RkOf(cell);
            if (!rk) {
              CellRecord rec(0x0203, 14, r, col, xf);
              rec.Double(cell.value.number());
              rec.AppendTo(out);
              break;
            }
            // Neighbours that are RK numbers too share one MULRK record.
            size_t last = c;
            run.assign(1, *rk);
            while (last + 1 < cells.size()) {
              const std::optional<uint32_t> next = RkOf(cells[last + 1]);
              if (!next) break;
              run.push_back(*next);
              ++last;
            }
            if (last == c) {
              CellRecord rec(0x027E, 10, r, col, xf);
              rec.U32(*rk);
              rec.AppendTo(out);
              break;
            }
            RecordBuffer<4 + 6 + 6 * kMaxColumns> mulrk(0x00BD,
                                                        static_cast<uint16_t>(6 + 6 * (last - c + 1)));
            mulrk.U16(static_cast<uint32_t>(r));
            mulrk.U16(static_cast<uint32_t>(col));
            for (size_t k = c; k <= last; ++k) {
              mulrk.U16(kFirstCellXf + cells[k].style);
              mulrk.U32(run[k - c]);
            }
            mulrk.U16(static_cast<uint32_t>(last));
            mulrk.AppendTo(out);
            c = last;
            break;
          }
          case Value::Kind::kBoolean:
          case Value::Kind::kError:
            CellHeader(out, 0x0205, 8, r, col, xf);
            out += static_cast<char>(cell.value.IsBoolean() ? (cell.value.boolean() ? 1 : 0)
                                                            : static_cast<uint8_t>(cell.value.error()));
            out += cell.value.IsBoolean() ? '\0' : '\1';
            break;
        }
      }
    }
  }

  body.clear();
  Put16(body, index == book.active_sheet() ? 0x06B6 : 0x00B6);
  Put16(body, 0);
  Put16(body, 0);
  Put32(body, 0x40);
  Put16(body, 0);
  Put16(body, 0);
  Put32(body, 0);
  Record(out, 0x023E, body);

  const auto& merges = sheet.merges();
  for (size_t start = 0; start < merges.size(); start += 1026) {
    const size_t n = std::min<size_t>(1026, merges.size() - start);
    body.clear();
    Put16(body, static_cast<uint32_t>(n));
    for (size_t i = start; i < start + n; ++i) {
      Put16(body, static_cast<uint32_t>(merges[i].first.row));
      Put16(body, static_cast<uint32_t>(merges[i].last.row));
      Put16(body, static_cast<uint32_t>(merges[i].first.col));
      Put16(body, static_cast<uint32_t>(merges[i].last.col));
    }
    Record(out, 0x00E5, body);
  }
  Record(out, 0x000A, "");
  return out;
}

}  // namespace

FilePieces WriteXls(Workbook& book) {
  // Only a sheet read from an .xlsx or .csv file can be longer.
  for (int i = 0; i < book.SheetCount(); ++i) {
    if (book.sheet(i).RowCount() > kMaxRows)
      throw Error("Sheet " + book.sheet(i).name() + " has more rows than the 65536 an .xls file can hold");
  }
  const auto& styles = book.styles();

  // Fonts: the four every workbook carries, then one per distinct font of the styles. Index 4 is not used.
  std::map<FontKey, uint16_t> font_index;
  std::vector<FontKey> fonts;
  const FontKey base = FontOf(Style{});
  for (const Style& s : styles) {
    const FontKey f = FontOf(s);
    if (font_index.count(f)) continue;
    font_index[f] = static_cast<uint16_t>(fonts.size() + 5);
    fonts.push_back(f);
  }
  // Number formats: built-in ones by index, others from 164.
  std::map<std::string, uint16_t> format_index;
  std::vector<std::pair<uint16_t, std::string>> custom_formats;
  for (int i = 0; i < 50; ++i) {
    const std::string f = BuiltinNumberFormat(i);
    if (!f.empty()) format_index.emplace(f, static_cast<uint16_t>(i));
  }
  for (const Style& s : styles) {
    if (format_index.count(s.number_format)) continue;
    const uint16_t idx = static_cast<uint16_t>(164 + custom_formats.size());
    format_index[s.number_format] = idx;
    custom_formats.emplace_back(idx, s.number_format);
  }

  std::string g;
  Bof(g, 0x0005);
  std::string body;
  Put16(body, 1200);
  Record(g, 0x0042, body);
  body.clear();
  for (uint32_t v : {0u, 0u, 0x3A98u, 0x2328u, 0x0038u}) Put16(body, v);
  Put16(body, static_cast<uint32_t>(book.active_sheet()));
  Put16(body, 0);
  Put16(body, 1);
  Put16(body, 0x0258);
  Record(g, 0x003D, body);
  body.clear();
  Put16(body, 0);
  Record(g, 0x0022, body);

  for (int i = 0; i < 4; ++i) Record(g, 0x0031, FontRecordBody(base));
  for (const FontKey& f : fonts) Record(g, 0x0031, FontRecordBody(f));
  for (const auto& [idx, text] : custom_formats) {
    body.clear();
    Put16(body, idx);
    PutLongString(body, text);
    Record(g, 0x041E, body);
  }
  for (int i = 0; i < 15; ++i) Record(g, 0x00E0, XfBody(0, 0, true, Style{}));
  for (const Style& s : styles)
    Record(g, 0x00E0, XfBody(font_index[FontOf(s)], format_index[s.number_format], false, s));
  Record(g, 0x0293, std::string("\x00\x80\x00\xFF", 4));
  // No PALETTE record: colours are mapped to the default palette, which readers assume without one.

  std::vector<size_t> boundsheet_at;
  for (int i = 0; i < book.SheetCount(); ++i) {
    body.clear();
    Put32(body, 0);  // patched once the sheet's position is known
    Put16(body, 0);
    PutShortString(body, book.sheet(i).name());
    boundsheet_at.push_back(g.size() + 4);
    Record(g, 0x0085, body);
  }

  // One external-sheet entry per sheet, so a sheet's index is its entry's index.
  body.clear();
  Put16(body, static_cast<uint32_t>(book.SheetCount()));
  Put16(body, 0x0401);
  Record(g, 0x01AE, body);
  body.clear();
  Put16(body, static_cast<uint32_t>(book.SheetCount()));
  for (int i = 0; i < book.SheetCount(); ++i) {
    Put16(body, 0);
    Put16(body, static_cast<uint32_t>(i));
    Put16(body, static_cast<uint32_t>(i));
  }
  if (body.size() > kMaxRecordData) throw Error("too many sheets for the file format");
  Record(g, 0x0017, body);

  for (const DefinedName& n : book.names()) {
    std::string rgce;
    rgce += '\x3B';
    Put16(rgce, static_cast<uint32_t>(n.sheet));
    Put16(rgce, static_cast<uint32_t>(n.area.first.row));
    Put16(rgce, static_cast<uint32_t>(n.area.last.row));
    Put16(rgce, static_cast<uint32_t>(n.area.first.col));
    Put16(rgce, static_cast<uint32_t>(n.area.last.col));
    const Utf16 u = ToUtf16(n.name);
    body.clear();
    Put16(body, 0);
    body += '\0';
    body += static_cast<char>(u.units());
    Put16(body, static_cast<uint32_t>(rgce.size()));
    Put16(body, 0);
    Put16(body, 0);
    Put32(body, 0);
    body += u.compressible ? '\0' : '\1';
    PutChars(body, u, 0, u.units());
    body += rgce;
    Record(g, 0x0018, body);
  }

  // Sheets first (they fill the string table), then the table goes into the globals.
  StringTable sst;
  std::vector<std::string> sheet_streams;
  for (int i = 0; i < book.SheetCount(); ++i) {
    try {
      sheet_streams.push_back(SheetStream(book, i, sst));
    } catch (const Error& e) {
      throw Error("sheet " + book.sheet(i).name() + ": " + e.what());
    }
  }
  g += sst.Records(g.size());
  Record(g, 0x000A, "");

  size_t pos = g.size();
  for (size_t i = 0; i < sheet_streams.size(); ++i) {
    const uint32_t p = static_cast<uint32_t>(pos);
    for (int k = 0; k < 4; ++k) g[boundsheet_at[i] + k] = static_cast<char>((p >> (8 * k)) & 0xFF);
    pos += sheet_streams[i].size();
  }
  CompoundFrame frame = CompoundFileFrame("Workbook", pos);
  FilePieces pieces;
  pieces.reserve(sheet_streams.size() + 3);
  pieces.push_back(std::move(frame.head));
  pieces.push_back(std::move(g));
  for (auto& s : sheet_streams) pieces.push_back(std::move(s));
  pieces.push_back(std::move(frame.tail));
  return pieces;
}

}  // namespace workbook::detail
