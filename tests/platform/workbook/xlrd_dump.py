# Prints what xlrd reads from a .xls file, one fact per line, for the workbook tests to compare.
import sys
import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
TYPES = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_BLANK: "blank"}


def colour(index):
    rgb = book.colour_map.get(index)
    return "none" if rgb is None else "%02X%02X%02X" % rgb


for name in book.name_obj_list:
    print("name %s %s" % (name.name, name.result.text if name.result is not None else "?"))
for s in book.sheets():
    print("sheet %s rows=%d cols=%d" % (s.name, s.nrows, s.ncols))
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            font = book.font_list[xf.font_index]
            value = cell.value
            if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                value = repr(value)
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                value = xlrd.error_text_from_code[value]
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                value = str(bool(value))
            extra = ""
            if font.bold:
                extra += " bold"
            if font.italic:
                extra += " italic"
            if font.underline_type:
                extra += " underline"
            if font.colour_index not in (0x7FFF, 8, 64):
                extra += " font=" + colour(font.colour_index)
            if xf.background.fill_pattern:
                extra += " fill=" + colour(xf.background.pattern_colour_index)
            if xf.alignment.hor_align:
                extra += " align=%d" % xf.alignment.hor_align
            if xf.alignment.text_wrapped:
                extra += " wrap"
            if xf.border.top_line_style or xf.border.bottom_line_style:
                extra += " border=%d/%d" % (xf.border.top_line_style, xf.border.bottom_line_style)
            if font.name != "Arial" or font.height != 200:
                extra += " font=%s/%d" % (font.name, font.height // 20)
            print("%s%d %s %s fmt=%s%s" % (xlrd.colname(c), r + 1, TYPES[cell.ctype], value, fmt, extra))
    for (r0, r1, c0, c1) in s.merged_cells:
        print("merge %d:%d %d:%d" % (r0, r1, c0, c1))
    for c, info in sorted(s.colinfo_map.items()):
        print("width %s %d" % (xlrd.colname(c), info.width))
    for r, info in sorted(s.rowinfo_map.items()):
        if info.height_mismatch:
            print("height %d %d" % (r + 1, info.height))
