#!/usr/bin/env python3
"""Writes the workbook fixtures of the import tests into tests/fixtures/workbooks/, with what
outside readers read from them:

- book.xlsx: written by openpyxl (numbers, dates, date-times, Booleans, formulas, merged cells,
  line breaks in cells, an empty row and an empty column, two sheets), then opened and saved by
  LibreOffice (soffice --headless --convert-to) as book_lo.xlsx (formulas with cached values),
  book.ods and book.xls;
- book1904.xlsx: a workbook in the 1904 date system, written by openpyxl;
- bomb.xlsx: a workbook whose sheet inflates to 600 MB of blanks; truncated.xlsx: the first half
  of book_lo.xlsx;
- book_ref.json: the cells holding a formula or a Boolean in book.xlsx, and every used cell of book_lo.xlsx and book1904.xlsx as openpyxl reads it back
  (data_only, so formulas give the values LibreOffice cached), as text: numbers in Python's
  shortest repr, dates "YYYY-MM-DD" (with " HH:MM:SS" when they carry a time), Booleans
  "True"/"False".

Run from the repository root: /usr/bin/python3 tools/refgen/workbook_fixtures.py
Needs: python3-openpyxl, libreoffice-calc-nogui.
"""
import datetime
import json
import os
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

OUT = os.path.join("tests", "fixtures", "workbooks")
os.makedirs(OUT, exist_ok=True)

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Survey"
ws.append(["ID", "Name", "Age", "Score", "Born", "Active", "Total", None, "Note", "Seen"])
rows = [
    ["A1", "Smith", 34, 2.5, datetime.date(1990, 3, 12), True, None, None, "plain",
     datetime.datetime(2020, 5, 1, 13, 30, 0)],
    ["B7", "Dupré, Anne", 41, 3.75, datetime.date(1983, 11, 2), False, None, None, "two\nlines",
     datetime.datetime(2021, 1, 2, 8, 0, 0)],
    None,  # an empty row
    ["C3", "Tab\there", 29, -0.125, datetime.date(2001, 1, 31), True, None, None,
     "said \"yes\"\r\nthen left", datetime.datetime(1999, 12, 31, 23, 59, 59)],
    ["D4", "Zoë", 1234567, 1e-7, datetime.date(1900, 3, 1), False, None, None, "merged", None],
]
for i, row in enumerate(rows):
    r = i + 2
    if row is None:
        continue
    for c, v in enumerate(row):
        if v is not None:
            ws.cell(row=r, column=c + 1, value=v)
    ws.cell(row=r, column=7, value="=C%d*D%d" % (r, r))
for r in range(2, 7):
    if rows[r - 2] is not None:
        ws.cell(row=r, column=5).number_format = "yyyy-mm-dd"
        if rows[r - 2][9] is not None:
            ws.cell(row=r, column=10).number_format = "yyyy-mm-dd hh:mm:ss"
ws.merge_cells("I6:J6")

second = wb.create_sheet("Second")
for r in range(1, 5):
    for c in range(1, 5):
        second.cell(row=r, column=c, value="%s%d" % ("ABCD"[c - 1], r))
second["E1"] = "=SUM(1,2)"

src = os.path.join(OUT, "book.xlsx")
wb.save(src)

wb4 = openpyxl.Workbook()
wb4.epoch = CALENDAR_MAC_1904
w = wb4.active
w.title = "Mac"
w.append(["When", "N"])
for d, n in [(datetime.date(1904, 1, 2), 1), (datetime.date(2024, 2, 29), 2), (datetime.date(1999, 12, 31), 3)]:
    w.append([d, n])
for r in range(2, 5):
    w.cell(row=r, column=1).number_format = "dd/mm/yyyy"
wb4.save(os.path.join(OUT, "book1904.xlsx"))

with tempfile.TemporaryDirectory() as tmp:
    profile = "-env:UserInstallation=file://" + os.path.join(tmp, "profile")
    for fmt, name in [("xlsx", "book_lo.xlsx"), ("ods", "book.ods"), ("xls", "book.xls")]:
        subprocess.run(["soffice", profile, "--headless", "--convert-to", fmt, "--outdir", tmp, src],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tmp, "book." + fmt), os.path.join(OUT, name))

# A zip bomb: one sheet of 600 MB of blanks, deflated.
with zipfile.ZipFile(os.path.join(OUT, "bomb.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    with zipfile.ZipFile(src) as good:
        for item in good.infolist():
            if item.filename != "xl/worksheets/sheet1.xml":
                z.writestr(item, good.read(item.filename))
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
        block = b" " * (1 << 20)
        for _ in range(600):
            f.write(block)

data = open(os.path.join(OUT, "book_lo.xlsx"), "rb").read()
open(os.path.join(OUT, "truncated.xlsx"), "wb").write(data[: len(data) // 2])


def text(v):
    if isinstance(v, bool):
        return "True" if v else "False"
    if isinstance(v, datetime.datetime):
        if v.time() == datetime.time(0, 0):
            return v.date().isoformat()
        return v.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(v, datetime.date):
        return v.isoformat()
    if isinstance(v, float) and v.is_integer() and abs(v) < 1e15:
        return str(int(v))
    return str(v)


ref = {}
for name in ["book_lo.xlsx", "book1904.xlsx"]:
    book = openpyxl.load_workbook(os.path.join(OUT, name), data_only=True)
    sheets = []
    for s in book.worksheets:
        cells = []
        for row in s.iter_rows():
            for c in row:
                if c.value is not None and c.value != "":
                    cells.append([c.row - 1, c.column - 1, text(c.value)])
        sheets.append({"name": s.title, "rows": s.max_row, "columns": s.max_column, "cells": cells})
    ref[name] = sheets
# The cells that hold a formula or a Boolean (freexl reads neither from an .xls).
plain = openpyxl.load_workbook(src)
ref["formulas_and_booleans"] = [
    [[c.row - 1, c.column - 1] for row in s.iter_rows() for c in row
     if isinstance(c.value, bool) or (isinstance(c.value, str) and c.value.startswith("="))]
    for s in plain.worksheets]
with open(os.path.join(OUT, "book_ref.json"), "w") as f:
    json.dump(ref, f, ensure_ascii=False)

# dBase tables written by python3-dbf: a Visual FoxPro table with a memo file and a deleted
# record, and a dBase III table.
import dbf  # noqa: E402

for name, kind, fields in [
    ("people.dbf", "vfp", "NAME C(20); AGE N(3,0); SCORE N(8,3); BORN D; ACTIVE L; NOTE M"),
    ("plain.dbf", "db3", "CODE C(5); AMOUNT N(10,2); DAY D"),
]:
    path = os.path.join(OUT, name)
    for old in [path, path[:-4] + ".fpt", path[:-4] + ".FPT"]:
        if os.path.exists(old):
            os.remove(old)
    t = dbf.Table(path, fields, dbf_type=kind, codepage="cp1252")
    t.open(dbf.READ_WRITE)
    if kind == "vfp":
        t.append(("Smith", 34, 2.5, datetime.date(1990, 3, 12), True, "plain note"))
        t.append(("Dupré", 41, -0.125, datetime.date(1983, 11, 2), False, "two\r\nlines, été"))
        t.append(("Gone", 1, 1, None, None, "deleted"))
        t.append(("Lee", None, None, None, None, ""))
        dbf.delete(t[2])
    else:
        t.append(("A1", 12.5, datetime.date(2001, 1, 31)))
        t.append(("B2", -3, None))
    t.close()
