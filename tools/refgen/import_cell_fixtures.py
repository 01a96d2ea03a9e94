#!/usr/bin/env python3
"""Writes the fixtures of the import tests on formula results, Booleans, error and time cells,
rows beginning with "*", dBase III memos and hostile workbooks into tests/fixtures/workbooks/:

- cells.xlsx: written by openpyxl (formulas giving an error, a number, a text and a Boolean;
  Boolean cells; time-only cells; a first column whose texts begin with "*"), then opened and
  saved by LibreOffice (soffice --headless --convert-to) as cells_lo.xlsx, cells.ods and
  cells.xls, and as cells_lo.csv (LibreOffice's text of every cell, the reference);
- memo3.dbf with memo3.dbt: a dBase III table with a memo field, written by python3-dbf, one
  record beginning with "*";
- far.xlsx: one cell at A1 and one at XFD1048576, written by openpyxl;
- spaces.ods: one cell of 20,000 <text:s text:c="65535"/> (1.3 G spaces), and repeat.ods:
  a row of 16,384 repeated cells repeated 1,048,576 times, both zipped by Python's zipfile;
- tests/fixtures/imports/greek.sav: an SPSS file written by PSPP whose variable label and one
  value label are Greek (characters cp1252 cannot hold).

Run from the repository root: /usr/bin/python3 tools/refgen/import_cell_fixtures.py
Needs: python3-openpyxl, python3-dbf, libreoffice-calc-nogui, pspp.
"""
import datetime
import os
import shutil
import subprocess
import tempfile
import zipfile

import dbf
import openpyxl

OUT = os.path.join("tests", "fixtures", "workbooks")
os.makedirs(OUT, exist_ok=True)

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Cells"
ws.append(["Label", "Result", "At", "Flag", "Count"])
rows = [
    ["*starred", "=1/0", datetime.time(13, 45, 0), True, 1],
    ["plain", "=6*7", datetime.time(8, 5, 30), False, 2],
    ["* also kept", '="ab"&"cd"', datetime.time(23, 59, 59), "=1>0", 3],
    ["last", "=2>3", datetime.time(0, 0, 1), "=NA()", 4],
]
for r, row in enumerate(rows, start=2):
    for c, v in enumerate(row, start=1):
        ws.cell(row=r, column=c, value=v)
    ws.cell(row=r, column=3).number_format = "hh:mm:ss"
src = os.path.join(OUT, "cells.xlsx")
wb.save(src)

with tempfile.TemporaryDirectory() as tmp:
    profile = "-env:UserInstallation=file://" + os.path.join(tmp, "profile")
    for fmt, name in [("xlsx", "cells_lo.xlsx"), ("ods", "cells.ods"), ("xls", "cells.xls"),
                      ("csv", "cells_lo.csv")]:
        subprocess.run(["soffice", profile, "--headless", "--convert-to", fmt, "--outdir", tmp, src],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tmp, "cells." + fmt), os.path.join(OUT, name))
os.remove(src)  # the tests read what LibreOffice wrote (with the formulas' results)

# A dBase III table with its .dbt memo file.
path = os.path.join(OUT, "memo3.dbf")
for old in [path, path[:-4] + ".dbt", path[:-4] + ".DBT"]:
    if os.path.exists(old):
        os.remove(old)
t = dbf.Table(path, "NAME C(12); AGE N(3,0); NOTE M", dbf_type="db3", codepage="cp1252")
t.open(dbf.READ_WRITE)
t.append(("*first", 34, "a memo of dBase III"))
t.append(("Smith", 41, "two\r\nlines"))
t.append(("Lee", 29, ""))
t.close()

# One cell far out.
far = openpyxl.Workbook()
far.active.title = "Far"
far.active["A1"] = "near"
far.active["XFD1048576"] = "far"
far.save(os.path.join(OUT, "far.xlsx"))

# Hostile OpenDocument sheets.
MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>"""
HEAD = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
        '<office:body><office:spreadsheet><table:table table:name="Hostile">')
TAIL = "</table:table></office:spreadsheet></office:body></office:document-content>"


def write_ods(name, body):
    with zipfile.ZipFile(os.path.join(OUT, name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("META-INF/manifest.xml", MANIFEST)
        z.writestr("content.xml", HEAD + body + TAIL)


write_ods("spaces.ods",
          '<table:table-row><table:table-cell office:value-type="string"><text:p>x' +
          '<text:s text:c="65535"/>' * 20000 + "</text:p></table:table-cell></table:table-row>")
write_ods("repeat.ods",
          '<table:table-row table:number-rows-repeated="1048576">'
          '<table:table-cell table:number-columns-repeated="16384" office:value-type="float" '
          'office:value="1"><text:p>1</text:p></table:table-cell></table:table-row>')

# An SPSS file with Greek labels, written by PSPP.
SYNTAX = """SET LOCALE='UTF-8'.
DATA LIST LIST /AGE (F3) NAME (A10).
BEGIN DATA
34 Anna
41 Bob
END DATA.
VARIABLE LABELS AGE 'Ηλικία' NAME 'Name'.
VALUE LABELS AGE 34 'Τριάντα τέσσερα' 41 'forty-one'.
SAVE OUTFILE='greek.sav'.
"""
with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "greek.sps"), "w", encoding="utf-8") as f:
        f.write(SYNTAX)
    subprocess.run(["pspp", "greek.sps"], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
    shutil.copy(os.path.join(tmp, "greek.sav"), os.path.join("tests", "fixtures", "imports", "greek.sav"))
