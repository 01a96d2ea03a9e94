#!/usr/bin/python3
"""Lists the bookmarks of the RTF documents of a case table, for the merge tests.

Usage: rtf_bookmarks.py TABLE.DBF FIELD
Prints one line per bookmark: record number, tab, bookmark name, tab, the letters of its text
(upper-cased, nothing else). The table is read by dbfread; the RTF is read here, by a reader of
this script's own (groups, control words, \\'hh and \\uN escapes, skipped destinations).
"""
import sys

import dbfread

SKIP = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "listtable", "listoverridetable",
        "rsidtbl", "generator", "header", "footer", "headerl", "headerr", "footerl", "footerr",
        "object", "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
        "pgdsctbl", "fldinst", "revtbl", "mmathPr", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc"}


def bookmarks(rtf):
    text = []
    starts, spans = {}, {}
    i, n = 0, len(rtf)
    # stack entries: [skip, uc, kind, name] where kind is None, "start" or "end"
    stack = [[False, 1, None, []]]
    pending_skip = 0

    def emit(s):
        top = stack[-1]
        if top[2] is not None:
            top[3].append(s)
        elif not top[0]:
            text.append(s)

    while i < n:
        c = rtf[i]
        if c == "{":
            top = stack[-1]
            stack.append([top[0], top[1], None, []])
            i += 1
        elif c == "}":
            top = stack.pop()
            if top[2] is not None:
                name = "".join(top[3]).strip()
                at = len("".join(text))
                if top[2] == "start":
                    starts.setdefault(name, at)
                elif name in starts:
                    spans[name] = (starts[name], at)
            i += 1
        elif c == "\\":
            i += 1
            d = rtf[i] if i < n else ""
            if d == "'":
                ch = bytes([int(rtf[i + 1:i + 3], 16)]).decode("cp1252", errors="replace")
                i += 3
                if pending_skip:
                    pending_skip -= 1
                else:
                    emit(ch)
            elif d.isalpha():
                j = i
                while j < n and rtf[j].isalpha():
                    j += 1
                word = rtf[i:j]
                k = j
                if k < n and (rtf[k] == "-" or rtf[k].isdigit()):
                    k += 1
                    while k < n and rtf[k].isdigit():
                        k += 1
                param = rtf[j:k]
                if k < n and rtf[k] == " ":
                    k += 1
                i = k
                top = stack[-1]
                if word in SKIP:
                    top[0] = True
                elif word in ("bkmkstart", "bkmkend"):
                    top[0] = False
                    top[2] = "start" if word == "bkmkstart" else "end"
                elif word == "uc":
                    top[1] = int(param or "1")
                elif word == "u":
                    v = int(param)
                    emit(chr(v + 65536 if v < 0 else v))
                    pending_skip = top[1]
                    continue
                elif word in ("par", "line", "sect", "page", "cell", "row"):
                    emit("\n")
                elif word == "tab":
                    emit("\t")
                pending_skip = 0
            elif d == "*":
                stack[-1][0] = True
                i += 1
            else:
                if d in "\\{}":
                    emit(d)
                elif d == "~":
                    emit(" ")
                i += 1
        elif c in "\r\n":
            i += 1
        else:
            if pending_skip:
                pending_skip -= 1
            else:
                emit(c)
            i += 1
    plain = "".join(text)
    return {name: plain[a:b] for name, (a, b) in spans.items()}


def main():
    table, field = sys.argv[1], sys.argv[2]
    for recno, record in enumerate(dbfread.DBF(table, load=True, encoding="cp1252"), start=1):
        value = record[field]
        if value is None:
            continue
        if isinstance(value, bytes):
            value = value.decode("cp1252", errors="replace")
        for name, text in sorted(bookmarks(value).items()):
            letters = "".join(ch.upper() for ch in text if ch.isalpha())
            print("%d\t%s\t%s" % (recno, name, letters))


if __name__ == "__main__":
    main()
