#!/usr/bin/python3
"""Two projects built from one base, for the merge tests (tests/fixtures/merge/).

Both projects hold the same interviews; "Ann" coded project A and "Bob" coded project B. The
codings are LibreOffice bookmarks: each document is written as a flat ODF text with
text:bookmark-start / text:bookmark-end and converted to RTF by LibreOffice
(soffice --headless --convert-to rtf, with a profile of its own). The case tables are written
by python3-dbf (Visual FoxPro tables, document fields as binary memos). B's texts differ a little
from A's: punctuation and spacing before coded passages, a sentence added at the head of one
interview (which moves every later passage), a passage A no longer has, and one interview that A
lacks. B also has two variables A lacks (SCORE, a number; REGION, a text) and a variable GROUP
that is text in A and a number in B.

Run: /usr/bin/python3 tools/refgen/merge_fixtures.py
"""
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

import dbf

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures", "merge")

# Every interview opens with the same long consent paragraph (the case keys read the first 400
# characters of the text, so the differences below come after it), then its own paragraphs.
CONSENT = ("This interview was recorded with the consent of the person interviewed, who was told that "
           "the recording would be written down, that names and places would be changed, that the text "
           "would be read only by the members of the research team, and that the interview could be "
           "stopped at any moment without giving a reason. The person interviewed agreed to all of this "
           "and signed the consent form before the recording began. Interview with ")

# The base interviews: paragraphs of text.
BASE = {
    "Ann": ["I work as a nurse in the city hospital, mostly on night shifts.",
            "My family lives far away; we talk on the phone every Sunday evening.",
            "Health is a worry: my back hurts after every long shift at work."],
    "Carl": ["After school I started an apprenticeship as a carpenter.",
             "Money was always short at home, so I had to earn early.",
             "Now I build kitchens and I like the work with my hands."],
    "Dora": ["We moved to the countryside when the children were small.",
             "The commute is long, but the garden makes up for it.",
             "My mother lives with us since her illness last winter."],
}

# Codings: (code, day, coder, random, text in the paragraph, paragraph index).
A_CODINGS = {
    "Ann": [("Work", 46001, "Ann", 11, "I work as a nurse in the city hospital", 0)],
    "Carl": [("Money", 46001, "Ann", 12, "Money was always short at home", 1)],
    "Dora": [],
}
B_CODINGS = {
    # exact text near its old place
    "Ann": [("Work", 46002, "Bob", 21, "I work as a nurse in the city hospital", 0),
            ("Family", 46002, "Bob", 22, "My family lives far away ;  we talk on the phone", 1),
            ("Leisure", 46002, "Bob", 30, "far away ;  we talk on the phone every Sunday", 1),
            ("Health", 46002, "Bob", 23, "my back hurts after every long shift at work", 2)],
    # B's text of Carl has a sentence more at its head: passages move by more than 30 characters
    "Carl": [("Work", 46002, "Bob", 24, "I started an apprenticeship as a carpenter", 0),
             ("Money", 46002, "Bob", 25, "Money was always short at home, so I had to earn early", 1),
             ("Work", 46002, "Bob", 26, "Now I build kitchens", 2)],
    # a passage that A's text no longer has
    "Dora": [("Family", 46002, "Bob", 27, "My mother lives with us since her illness last winter", 2),
             ("Home", 46002, "Bob", 28, "the garden makes up for it", 1)],
    # a case A lacks
    "Erik": [("Work", 46002, "Bob", 29, "I drive a bus", 0)],
}


def texts_b():
    b = {k: list(v) for k, v in BASE.items()}
    # punctuation and spacing differ before a coded passage
    b["Ann"][1] = "My family lives far away ;  we talk on the phone every Sunday evening."
    # a sentence more at the head of the interview
    b["Carl"][1] = "Let me tell you how it all began, it is quite a story. " + b["Carl"][1]
    b["Erik"] = ["I drive a bus in town, early mornings mostly.", "It is quiet work."]
    return b


def texts_a():
    a = {k: list(v) for k, v in BASE.items()}
    a["Dora"][2] = "My sister visits us often."
    return a


def coding_name(code, day, coder, random):
    return "%s:%d&%s%%%d\u00a6" % (code, day, coder, random)


def fodt(paragraphs, codings):
    body = []
    for i, para in enumerate(paragraphs):
        marks = []
        for code, day, coder, random, text, p in codings:
            if p != i:
                continue
            at = para.find(text)
            assert at >= 0, (text, para)
            name = escape(coding_name(code, day, coder, random), {'"': "&quot;"})
            marks.append((at, 1, '<text:bookmark-start text:name="%s"/>' % name))
            marks.append((at + len(text), 0, '<text:bookmark-end text:name="%s"/>' % name))
        out, last = [], 0
        for at, _, tag in sorted(marks, key=lambda m: (m[0], m[1])):
            out.append(escape(para[last:at]))
            out.append(tag)
            last = at
        out.append(escape(para[last:]))
        body.append("<text:p>%s</text:p>" % "".join(out))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.text">'
            "<office:body><office:text>%s</office:text></office:body></office:document>" % "".join(body))


def to_rtf(tmp, name, xml):
    src = os.path.join(tmp, name + ".fodt")
    with open(src, "w", encoding="utf-8") as f:
        f.write(xml)
    profile = "-env:UserInstallation=file://" + os.path.join(tmp, "profile")
    subprocess.run(["soffice", profile, "--headless", "--convert-to", "rtf", "--outdir", tmp, src],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(tmp, name + ".rtf"), "rb") as f:
        return f.read()


def write_project(tmp, folder, name, texts, codings, extra):
    fields = "NAME C(20); AGE I; GROUP %s; INTERVIEW M binary" % ("I" if extra else "C(10)")
    if extra:
        fields += "; SCORE B; REGION C(20)"
    path = os.path.join(folder, name + ".dbf")
    table = dbf.Table(path, fields, dbf_type="vfp", codepage="cp1252")
    table.open(dbf.READ_WRITE)
    ages = {"Ann": 34, "Carl": 27, "Dora": 45, "Erik": 51}
    for case in texts:
        paragraphs = [CONSENT + case + "."] + texts[case]
        shifted = [(c, d, k, r, t, p + 1) for c, d, k, r, t, p in codings.get(case, [])]
        rtf = to_rtf(tmp, name + case, fodt(paragraphs, shifted))
        row = {"name": case, "age": ages[case], "group": (7 if extra else "seven"), "interview": rtf}
        if extra:
            row["score"] = ages[case] / 10.0
            row["region"] = "North" if case in ("Ann", "Erik") else "South"
        table.append(row)
    table.close()
    os.rename(os.path.join(folder, name + ".fpt"), os.path.join(folder, name + ".FPT"))
    os.rename(path, os.path.join(folder, name + ".DBF"))
    with open(os.path.join(folder, name + ".lpj"), "wb") as f:
        f.write(("[DATA]\r\nSingle=0\r\n[OPTIONS]\r\nDescription={NAME}\r\n[CODES]\r\nThemes\r\n"
                 "\\Work\t\t\t\t255\tF\r\n\\Money\t\t\t\t65280\tF\r\n%s" % ("\\Leisure\t\t\t\t128\tF\r\n\\Family\t\t\t\t16711680\tF\r\n\\Health\t\t\t\t255\tF\r\n"
                                                        "Places\r\n\\Home\t\t\t\t255\tF\r\n" if extra else "")
                 ).encode("cp1252"))
    if extra:
        with open(os.path.join(folder, name + ".STR"), "wb") as f:
            f.write("Corvanel dictionary\r\nSCORE\t6\t0\t10\t1\t\t1\t\t1\t\t-1\t0\t\tInterview score\t\t\t\t\r\n"
                    .encode("cp1252"))
        with open(os.path.join(folder, name + ".VLB"), "wb") as f:
            f.write("REGION\t2\r\n1 = 'North'\r\n2 = 'South'\r\n\r\n".encode("cp1252"))


def main():
    os.makedirs(OUT, exist_ok=True)
    for f in os.listdir(OUT):
        if f.split(".")[-1].upper() in ("DBF", "FPT", "LPJ", "STR", "VLB"):
            os.remove(os.path.join(OUT, f))
    tmp = tempfile.mkdtemp()
    try:
        write_project(tmp, OUT, "PROJA", texts_a(), A_CODINGS, False)
        write_project(tmp, OUT, "PROJB", texts_b(), B_CODINGS, True)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
