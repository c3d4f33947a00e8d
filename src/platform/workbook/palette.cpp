// The default colour palette and built-in number formats of the .xls format.
#include <limits>

#include "platform/workbook/internal.h"

namespace workbook::detail {

// Supplies the format's fixed tables: colours by palette index, and number formats by their
// built-in index. The palette is converted once, on the first call, and then handed out by
// reference. A colour's position plus 8 is its index in a file, and the nearest-colour search
// depends on this, so the order of the entries must not change.
const std::array<uint32_t, 56>& DefaultPalette() {
  // As $RRGGBB first (the usual way to read them), turned into Windows RGB below.
  static const std::array<uint32_t, 56> kPalette = [] {
    constexpr std::array<uint32_t, 56> rgb = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
        0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
        0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
        0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
        0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    std::array<uint32_t, 56> out{};
    for (size_t i = 0; i < rgb.size(); ++i) {
      const uint32_t v = rgb[i];
      // Swaps the outer bytes and leaves the middle one: 0x3366FF becomes 0xFF6633.
      out[i] = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
    }
    return out;
  }();
  return kPalette;
}

uint16_t NearestPaletteIndex(uint32_t windows_rgb) {
  const auto& pal = DefaultPalette();
  long best = std::numeric_limits<long>::max();
  uint16_t best_index = 8;
  for (size_t i = 0; i < pal.size(); ++i) {
    long d = 0;
    for (int shift : {0, 8, 16}) {
      const long a = (windows_rgb >> shift) & 0xFF;
      const long b = (pal[i] >> shift) & 0xFF;
      // Squared distance summed over the three bytes, at most 3 * 255 * 255 = 195075. Both values
      // have the same byte order, and the top byte of the argument is ignored.
      d += (a - b) * (a - b);
    }
    if (d < best) {  // the first of equal colours wins, so pure colours map to their low index
      best = d;
      // Pure blue stands at positions 4 and 31, so it gives index 12 and not 39.
      best_index = static_cast<uint16_t>(i + 8);
    }
  }
  return best_index;
}

std::string BuiltinNumberFormat(int index) {
  switch (index) {
    case 0:
      return "General";
    case 1:
      return "0";
    case 2:
      return "0.00";
    case 3:
      return "#,##0";
    case 4:
      return "#,##0.00";
    case 9:
      return "0%";
    case 10:
      return "0.00%";
    case 11:
      return "0.00E+00";
    case 12:
      return "# ?/?";
    case 13:
      return "# ?\?/??";
    case 14:
      return "m/d/yy";
    case 15:
      return "d-mmm-yy";
    case 16:
      return "d-mmm";
    case 17:
      return "mmm-yy";
    case 18:
      return "h:mm AM/PM";
    case 19:
      return "h:mm:ss AM/PM";
    case 20:
      return "h:mm";
    case 21:
      return "h:mm:ss";
    case 22:
      return "m/d/yy h:mm";
    case 37:
      return "#,##0 ;(#,##0)";
    case 38:
      return "#,##0 ;[Red](#,##0)";
    case 39:
      return "#,##0.00;(#,##0.00)";
    case 40:
      return "#,##0.00;[Red](#,##0.00)";
    case 45:
      return "mm:ss";
    case 46:
      return "[h]:mm:ss";
    case 47:
      return "mmss.0";
    case 48:
      return "##0.0E+0";
    case 49:
      return "@";
    default:
      // The gaps between the cases, 5 to 8, 23 to 36 and 41 to 44, end here as well, so a caller
      // must take an empty text as "not built in".
      return "";
  }
}

}  // namespace workbook::detail
