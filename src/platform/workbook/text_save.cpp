// Savers for the text formats: CSV/TSV in Windows-1252 or UTF-16LE, and an HTML or RTF table of the active
// sheet.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/codepage.h"
#include "platform/workbook/internal.h"

namespace workbook::detail {
namespace {

// A value is quoted when it holds a blank, a line break, the separator or a double quote; inner double
// quotes are doubled.
std::string Field(const std::string& text, char separator) {
  // Only the separator in use counts, so a tab in a comma-separated file does not cause quoting by
  // itself. The text a "b" becomes "a ""b""", and an empty text stays without quotes.
  if (text.find_first_of(std::string(" \r\n\"") + separator) == std::string::npos) return text;
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

// Each row gets the sheet's full number of columns, with a missing cell as an empty field, so the
// columns line up: one filled cell in a three-column sheet gives "a,,".
std::string SeparatedText(const Sheet& sheet, char separator) {
  std::string out;
  const int cols = sheet.ColumnCount();
  for (int r = 0; r < sheet.RowCount(); ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) out += separator;
      const Cell* cell = sheet.Find(r, c);
      // Takes the text of the value itself, where the HTML and RTF tables ask the sheet for the
      // cell's text.
      if (cell) out += Field(cell->value.ToText(), separator);
    }
    out += "\r\n";
  }
  return out;
}

// Going byte by byte is sound for UTF-8, since the bytes of a multi-byte character are all above
// 0x7F and match none of the cases.
std::string Html(const std::string& s) {
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "<br>";
        break;
      // Dropped so that a CR LF pair gives one line break and not two.
      case '\r':
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// The low byte is red and comes out first: 0x000066FF gives "#FF6600".
std::string HtmlColour(uint32_t windows_rgb) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "#";
  for (int shift : {0, 8, 16}) {  // $00BBGGRR -> #RRGGBB
    const unsigned byte = (windows_rgb >> shift) & 0xFF;
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

std::string HtmlTable(const Sheet& sheet) {
  std::string out = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" +
                    Html(sheet.name()) +
                    "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\">\r\n";
  for (int r = 0; r < sheet.RowCount(); ++r) {
    out += "<tr>";
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
      const Cell* cell = sheet.Find(r, c);
      // The style is asked for even where there is no cell, so an empty position can still show a
      // fill.
      const Style& st = sheet.StyleAt(r, c);
      std::string css;
      if (st.bold) css += "font-weight:bold;";
      if (st.italic) css += "font-style:italic;";
      if (st.underline) css += "text-decoration:underline;";
      if (st.font_colour) css += "color:" + HtmlColour(*st.font_colour) + ";";
      if (st.fill_colour) css += "background-color:" + HtmlColour(*st.fill_colour) + ";";
      if (st.align == HAlign::kCenter) css += "text-align:center;";
      // Without an alignment of its own a number goes to the right, as spreadsheets show it; other
      // values get no alignment and follow the browser's default.
      if (st.align == HAlign::kRight || (st.align == HAlign::kGeneral && cell && cell->value.IsNumber())) {
        css += "text-align:right;";
      }
      out += css.empty() ? "<td>" : "<td style=\"" + css + "\">";
      if (cell) out += Html(sheet.Text(r, c));
      out += "</td>";
    }
    out += "</tr>\r\n";
  }
  out += "</table>\r\n</body>\r\n</html>\r\n";
  return out;
}

// RTF text: the control characters escaped, everything past ASCII as a Unicode escape (a code point past
// the Basic Multilingual Plane as its UTF-16 pair, each unit signed as RTF wants), "?" for readers
// without Unicode.
std::string Rtf(const std::string& s) {
  std::string out;
  const std::string utf16 = sys::Utf8ToUtf16Le(s, false);
  // Steps by whole 16-bit units; the bound keeps the read of the second byte inside the string.
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const unsigned unit =
        static_cast<unsigned char>(utf16[i]) | (static_cast<unsigned char>(utf16[i + 1]) << 8);
    if (unit == '\\' || unit == '{' || unit == '}') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit == '\n') {
      // The blank ends the control word and is not shown. Without it, letters that follow would be
      // read as part of the word.
      out += "\\line ";
    } else if (unit == '\r') {
    } else if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
    }
  }
  return out;
}

// One table row per sheet row, every column 1.25 inches wide; a filled cell keeps its fill.
std::string RtfTable(const Sheet& sheet) {
  // Colours in the order of their first use, each once. The body is built before the colour table,
  // although it follows it in the file, because only then are all colours known.
  std::vector<uint32_t> colours;
  const auto colour_index = [&colours](uint32_t rgb) {
    const auto at = std::find(colours.begin(), colours.end(), rgb);
    // Numbers start at 1 because the ";" that opens the colour table makes entry 0, the automatic
    // colour.
    if (at != colours.end()) return static_cast<int>(at - colours.begin()) + 1;
    colours.push_back(rgb);
    return static_cast<int>(colours.size());
  };
  std::string body;
  for (int r = 0; r < sheet.RowCount(); ++r) {
    body += "\\trowd\\trgaph108";
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
      const Style& st = sheet.StyleAt(r, c);
      if (st.fill_colour) body += "\\clcbpat" + std::to_string(colour_index(*st.fill_colour));
      // \cellx gives the right edge of a cell from the left in twips, 1440 to the inch, so the
      // third column ends at 5400.
      body += "\\cellx" + std::to_string((c + 1) * 1800);
    }
    body += "\r\n";
    // A second pass over the columns, since RTF wants all cell definitions of a row before the
    // contents of its first cell.
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
      const Cell* cell = sheet.Find(r, c);
      body += "\\pard\\intbl ";
      if (cell) body += Rtf(sheet.Text(r, c));
      body += "\\cell\r\n";
    }
    body += "\\row\r\n";
  }
  std::string table = "{\\colortbl;";
  for (uint32_t rgb : colours)  // $00BBGGRR
    table += "\\red" + std::to_string(rgb & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
             std::to_string((rgb >> 16) & 0xFF) + ";";
  table += "}";
  // \fs counts in half points, so 18 is a 9-point font.
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}" + table + "\r\n\\f0\\fs18\r\n" + body +
         "\\pard\\par\r\n}\r\n";
}

}  // namespace

std::string WriteText(const Workbook& book, SaveFormat format) {
  const Sheet& sheet = book.sheet(book.active_sheet());
  switch (format) {
    case SaveFormat::kCsvAnsi:
      return sys::Utf8ToCp1252(SeparatedText(sheet, ','));
    case SaveFormat::kTsvAnsi:
      return sys::Utf8ToCp1252(SeparatedText(sheet, '\t'));
    case SaveFormat::kCsvUnicode:
      return sys::Utf8ToUtf16Le(SeparatedText(sheet, ','), true);
    case SaveFormat::kTsvUnicode:
      return sys::Utf8ToUtf16Le(SeparatedText(sheet, '\t'), true);
    case SaveFormat::kHtml:
      // HTML and RTF are returned without conversion: the HTML declares itself UTF-8, and the
      // escapes leave the RTF in plain ASCII.
      return HtmlTable(sheet);
    case SaveFormat::kRtf:
      return RtfTable(sheet);
    case SaveFormat::kXls:
      // A binary workbook is not made here, so this value leaves the switch and reaches the throw.
      break;
  }
  throw Error("Not a text format");
}

}  // namespace workbook::detail
