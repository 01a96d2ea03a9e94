#!/usr/bin/env python3
"""Writes the input files of the import tests with outside tools, and what those tools read
back from them, into tests/fixtures/imports/:

- delimited files written by Python's csv module (UTF-8 with and without a byte-order mark,
  cp1252, tab-delimited, blank-delimited), and one written by LibreOffice
  (soffice --headless --convert-to csv) from a flat ODS sheet;
- SPSS files written by PSPP syntax (compressed, uncompressed and zlib-compressed), and each
  file as pspp-convert writes it back to CSV (the reference the imports are compared with).

Run from the repository root: /usr/bin/python3 tools/refgen/import_fixtures.py
Needs: pspp, libreoffice-calc-nogui.
"""
import csv
import os
import shutil
import subprocess
import tempfile

OUT = os.path.join("tests", "fixtures", "imports")
os.makedirs(OUT, exist_ok=True)

LONG = ("A long answer that goes on, with commas, \"quotes\" and accents: été, façade. " * 3).strip()

ROWS = [
    ["ID", "Name", "Age", "Score", "Born", "Postcode", "Note", "City"],
    ["A12", "Smith", "34", "2.5", "1990-03-12", "01234", "plain", "New York"],
    ["B7", "Dupré, Anne", "41", "3.75", "1983-11-02", "75011", "said \"yes\"", "Québec"],
    ["C3", "O'Neil", "", "1e3", "", "10001", "two\nlines", "Zürich"],
    ["D4", "Lee", "29", "-0.5", "2001-01-31", "99999", LONG, "São Paulo"],
]


def write_csv(name, rows, encoding, delimiter=",", bom=False, quoting=csv.QUOTE_MINIMAL):
    path = os.path.join(OUT, name)
    with open(path, "w", encoding=("utf-8-sig" if bom else encoding), newline="") as f:
        w = csv.writer(f, delimiter=delimiter, quoting=quoting, lineterminator="\r\n")
        w.writerows(rows)
    return path


# UTF-8 without a byte-order mark, with an empty line, a comment line and a ragged row added
# by hand after the csv module wrote the rest.
write_csv("survey_utf8.csv", ROWS, "utf-8")
with open(os.path.join(OUT, "survey_utf8.csv"), "a", encoding="utf-8", newline="") as f:
    f.write("\r\n* a comment line\r\n")
    csv.writer(f, lineterminator="\r\n").writerow(["E5", "Kim", "50", "4", "1975-06-30", "02139", "extra", "Oslo",
                                                   "beyond", "more"])
    csv.writer(f, lineterminator="\r\n").writerow(["F6", "Short"])
write_csv("survey_bom.csv", ROWS, "utf-8", bom=True)
CP_ROWS = [[c.replace("São", "Sao") for c in r] for r in ROWS]  # cp1252 has no "ã"
write_csv("survey_cp1252.csv", CP_ROWS, "cp1252")
write_csv("survey.tab", ROWS, "utf-8", delimiter="\t")
# Blank-delimited: numbers and single words only.
with open(os.path.join(OUT, "scores.dat"), "w", encoding="ascii", newline="") as f:
    f.write("NAME   AGE SCORE\r\nSmith 34  2.5\r\n  Jones 41 3\r\n\r\nLee 29 -0.5  \r\n")
# No header: the first record is data.
write_csv("noheader.csv", [["Smith", "34", "2.5"], ["Jones", "41", "3"]], "utf-8")

# LibreOffice writes a CSV from a flat ODS sheet.
def cell(v):
    esc = v.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    paras = "".join("<text:p>%s</text:p>" % p for p in esc.split("\n"))
    try:
        float(v)
        return '<table:table-cell office:value-type="float" office:value="%s">%s</table:table-cell>' % (v, paras)
    except ValueError:
        return '<table:table-cell office:value-type="string">%s</table:table-cell>' % paras


FODS_ROWS = [["Code", "Label", "Amount", "Comment"],
             ["K1", "alpha, beta", "12", "line one\nline two"],
             ["K2", "gamma \"g\"", "7.25", "ça va"],
             ["K3", "", "-3", "last"]]
fods = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
        'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
        '<office:body><office:spreadsheet><table:table table:name="Sheet1">'
        + "".join("<table:table-row>%s</table:table-row>" % "".join(cell(v) for v in r) for r in FODS_ROWS)
        + "</table:table></office:spreadsheet></office:body></office:document>\n")
with tempfile.TemporaryDirectory() as tmp:
    src = os.path.join(tmp, "office.fods")
    with open(src, "w", encoding="utf-8") as f:
        f.write(fods)
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/profile",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", tmp, src],
                   check=True, stdout=subprocess.DEVNULL)
    shutil.copy(os.path.join(tmp, "office.csv"), os.path.join(OUT, "office.csv"))

# SPSS files written by PSPP.
SPS = r"""
DATA LIST LIST /id (F4.0) name (A12) sex (F1.0) score (F8.2) born (DATE11) at (TIME8) day (WKDAY3) big (F12.0).
BEGIN DATA
1 "Smith" 1 2.50 12-AUG-2006 08:30:00 MON 3000000000
2 "Dupré" 2 3.75 01-JAN-1990 23:59:59 SAT 12
3 "Lee" 1 . 31-DEC-1899 00:00:01 SUN .
4 "" . 10.125 . . . 5
END DATA.
STRING story (A300).
COMPUTE story = CONCAT(RTRIM(name), " said: ", "yes, ", "no, ", "maybe; ", "and more ").
DO IF id = 2.
COMPUTE story = CONCAT("Un très long récit ", "qui dépasse ", "deux cent cinquante-trois caractères ",
  "pour devenir un document: ", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
  "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
  "cccccccccccccccccccccccccccccccccccccccccccccccccccc end").
END IF.
VARIABLE LABELS id "Respondent" sex "Sex of respondent" score "Test score" born "Date of birth".
VALUE LABELS sex 1 "Male" 2 "Female".
FORMATS story (A300).
SAVE OUTFILE='{out}/survey.sav' /UNCOMPRESSED.
SAVE OUTFILE='{out}/survey_compressed.sav' /COMPRESSED.
SAVE OUTFILE='{out}/survey.zsav' /ZCOMPRESSED.
"""
with tempfile.TemporaryDirectory() as tmp:
    sps = os.path.join(tmp, "survey.sps")
    with open(sps, "w", encoding="utf-8") as f:
        f.write(SPS.replace("{out}", os.path.abspath(OUT)))
    subprocess.run(["pspp", "-O", "format=txt", "-o", os.path.join(tmp, "out.txt"), sps], check=True)
for name in ["survey.sav", "survey_compressed.sav", "survey.zsav"]:
    subprocess.run(["pspp-convert", "-O", "csv", os.path.join(OUT, name),
                    os.path.join(OUT, name.replace(".", "_") + ".pspp.csv")], check=True)
print("written to", OUT)
