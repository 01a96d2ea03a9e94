#!/usr/bin/python3
"""Reference codings behind heat-map cells on the sample project.

Every coding of the INTERVIEW documents, read with dbfread and the RTF bookmark lister of
frequency_refs.py (no code of ours), with the case's GENDER and EDUCATION values: the hits of a
cell (a code and a group) are the rows of that code in the cases of that group, in record order
and, within a document, in the order of the bookmarks.

Writes tests/fixtures/heatmap/sample_hits.csv. Run with Debian's Python (python3-dbfread):
    /usr/bin/python3 tools/refgen/heatmap_hits_refs.py
"""
import csv
import os
import sys

import dbfread

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frequency_refs import ROOT, bookmark_names  # noqa: E402

OUT = os.path.join(ROOT, "tests", "fixtures", "heatmap", "sample_hits.csv")


def main():
    table = dbfread.DBF(os.path.join(ROOT, "samples", "Sample", "SAMPLE.dbf"), load=True, encoding="cp1252")
    rows = []
    for recno, rec in enumerate(table.records, start=1):
        value = rec["INTERVIEW"]
        if isinstance(value, bytes):
            value = value.decode("cp1252")
        for name in bookmark_names(value or ""):
            if ":" in name:
                rows.append((recno, rec["GENDER"], rec["EDUCATION"], name.split(":", 1)[0], name))
    with open(OUT, "w", newline="\n", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["recno", "GENDER", "EDUCATION", "code", "bookmark"])
        w.writerows(rows)
    print(f"{OUT}: {len(rows)} rows")


if __name__ == "__main__":
    main()
