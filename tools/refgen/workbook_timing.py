#!/usr/bin/python3
"""Times the outside judge of the workbook benchmark (bench/workbooks) on the very workbook the
benchmark wrote: openpyxl's read-only reader going over every cell of the first sheet.
    /usr/bin/python3 tools/refgen/workbook_timing.py <book.xlsx>
Prints "openpyxl <seconds> <rows> <cells>": the time from the opening of the file to the last
cell (the interpreter's start and the import of openpyxl are left out), the rows and the cells
that hold a value.
"""
import sys
import time

from openpyxl import load_workbook


def main():
    path = sys.argv[1]
    t0 = time.perf_counter()
    book = load_workbook(path, read_only=True, data_only=True)
    sheet = book.worksheets[0]
    rows = 0
    cells = 0
    for row in sheet.iter_rows(values_only=True):
        rows += 1
        for value in row:
            if value is not None:
                cells += 1
    book.close()
    print("openpyxl %.6f %d %d" % (time.perf_counter() - t0, rows, cells))


if __name__ == "__main__":
    main()
