# Recalculates a .xls file with LibreOffice and prints every cell whose recalculated value differs from the
# value stored in the file (as xlrd reads it): "Sheet!A1 file=... libreoffice=...", then "compared N" (the
# number of cells with a value).
import csv
import os
import subprocess
import sys
import tempfile

import xlrd

path = sys.argv[1]
book = xlrd.open_workbook(path)
stem = os.path.splitext(os.path.basename(path))[0]
with tempfile.TemporaryDirectory() as tmp:
    # Raw values of every sheet, one CSV file each, in UTF-8; a private profile so that runs do not meet.
    subprocess.run(["soffice", "-env:UserInstallation=file://" + tmp + "/profile", "--headless",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                    "--outdir", tmp, path], check=True, capture_output=True, timeout=300)
    compared = 0
    for s in book.sheets():
        name = os.path.join(tmp, "%s-%s.csv" % (stem, s.name))
        if not os.path.exists(name):
            name = os.path.join(tmp, stem + ".csv")
        with open(name, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        for r in range(s.nrows):
            for c in range(s.ncols):
                cell = s.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                lo = rows[r][c] if r < len(rows) and c < len(rows[r]) else ""
                if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    try:
                        same = abs(float(lo) - cell.value) <= 1e-9 * max(1.0, abs(cell.value))
                    except ValueError:
                        same = False
                    mine = repr(cell.value)
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    # LibreOffice keeps truth values as the numbers 1 and 0.
                    mine = "TRUE" if cell.value else "FALSE"
                    same = lo in (mine, "1" if cell.value else "0")
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    mine = xlrd.error_text_from_code[cell.value]
                    same = lo == mine
                else:
                    mine = str(cell.value)
                    same = lo == mine
                compared += 1
                if not same:
                    print("%s!%s%d file=%s libreoffice=%s" % (s.name, xlrd.colname(c), r + 1, mine, lo))
    print("compared %d" % compared)
