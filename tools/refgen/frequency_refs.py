#!/usr/bin/python3
"""Reference values of the code frequency table and its association tests.

1. Counts: the sample project's codings read with dbfread and the small RTF bookmark lister
   below (no code of ours), tabulated by GENDER and EDUCATION and by case, in the three modes
   that need no word rule: code occurrence (cases) and code frequency.
2. Association: random groupings of cases with their code values; every statistic from scipy
   (f_oneway, kendalltau b and c, somersd both ways, spearmanr, pearsonr, chi2_contingency
   without correction) or, where scipy has none (tau-a, symmetric Somers' D, gamma), from the
   contingency table with numpy.

Writes tests/fixtures/frequency/. Run with Debian's Python (python3-scipy, python3-dbfread):
    /usr/bin/python3 tools/refgen/frequency_refs.py
"""
import collections
import os
import random
import re

import dbfread
import numpy as np
from scipy import stats

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "fixtures", "frequency")


def fmt(v):
    if v is None:
        return ""
    if isinstance(v, (int, np.integer)):
        return str(int(v))
    v = float(v)
    return "" if np.isnan(v) else repr(v)


def write(name, header, rows):
    path = os.path.join(OUT, name)
    with open(path, "w", newline="\n") as f:
        f.write(",".join(header) + "\n")
        for row in rows:
            f.write(",".join(r if isinstance(r, str) else fmt(r) for r in row) + "\n")
    print(f"{path}: {len(rows)} rows")


# ---- an RTF bookmark lister of its own: the names of {\*\bkmkstart ...} groups in order

def rtf_text(raw):
    out = []
    i = 0
    while i < len(raw):
        if raw.startswith("\\'", i):
            out.append(bytes([int(raw[i + 2:i + 4], 16)]).decode("cp1252"))
            i += 4
        elif raw.startswith("\\u", i) and re.match(r"\\u-?\d+", raw[i:]):
            m = re.match(r"\\u(-?\d+) ?\??", raw[i:])
            out.append(chr(int(m.group(1)) % 65536))
            i += len(m.group(0))
        elif raw[i] == "\\" and i + 1 < len(raw) and raw[i + 1] in "\\{}":
            out.append(raw[i + 1])
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return "".join(out).strip()


def bookmark_names(rtf):
    names = []
    for m in re.finditer(r"\{\\\*\\bkmkstart ((?:[^\\}]|\\.)*)\}", rtf):
        name = rtf_text(m.group(1))
        if name not in names:
            names.append(name)
    return names


def sample_counts():
    table = dbfread.DBF(os.path.join(ROOT, "samples", "Sample", "SAMPLE.dbf"), load=True, encoding="cp1252")
    docs = [f.name for f in table.fields if f.type == "M" and f.name == "INTERVIEW"]
    rows = []
    for recno, rec in enumerate(table.records, start=1):
        codes = []
        for field in docs:
            value = rec[field]
            if isinstance(value, bytes):
                value = value.decode("cp1252")
            for name in bookmark_names(value or ""):
                if ":" in name:
                    codes.append(name.split(":", 1)[0])
        rows.append((recno, rec, codes))
    out = []
    for variable in ("GENDER", "EDUCATION", "<cases>"):
        for mode in ("occurrence", "frequency"):
            cells = collections.OrderedDict()
            for recno, rec, codes in rows:
                group = str(recno) if variable == "<cases>" else str(rec[variable])
                counts = cells.setdefault(group, collections.Counter())
                per_case = collections.Counter(codes)
                for code, n in per_case.items():
                    counts[code] += 1 if mode == "occurrence" else n
            for group, counts in cells.items():
                for code, n in sorted(counts.items()):
                    out.append((variable, mode, group, code, n))
    write("sample_counts.csv", ["variable", "mode", "group", "code", "count"], out)


# ---- association

def contingency(x, y):
    xs = sorted(set(x))
    ys = sorted(set(y))
    t = np.zeros((len(xs), len(ys)))
    for a, b in zip(x, y):
        t[xs.index(a), ys.index(b)] += 1
    return t


def pair_counts(t):
    """Concordant and discordant pairs, and pairs tied in x and in y, of a contingency table."""
    r, c = t.shape
    con = dis = 0.0
    for i in range(r):
        for j in range(c):
            con += t[i, j] * t[i + 1:, j + 1:].sum()
            dis += t[i, j] * t[i + 1:, :j].sum()
    n = t.sum()
    tx = sum(v * (v - 1) / 2 for v in t.sum(axis=1))
    ty = sum(v * (v - 1) / 2 for v in t.sum(axis=0))
    return con, dis, tx, ty, n


def association_sets():
    rng = random.Random(20261213)
    sets = []
    # (groups, cases, kind of y)
    shapes = [(2, 30, "binary"), (3, 60, "binary"), (5, 80, "count"), (8, 200, "count"),
              (4, 50, "words"), (6, 120, "binary"), (3, 25, "count"),
              # more groups than the 256 an older accumulator table held
              (300, 1500, "count")]
    for index, (groups, n, kind) in enumerate(shapes):
        x = [rng.randint(1, groups) for _ in range(n)]
        y = []
        for g in x:
            if kind == "binary":
                y.append(1 if rng.random() < 0.2 + 0.1 * g else 0)
            elif kind == "count":
                y.append(rng.choice([0, 0, 1, 2, 3, g]))
            else:
                y.append(round(rng.random() * 40 * g, 1) if rng.random() < 0.7 else 0)
        sets.append((index + 1, x, y))
    return sets


def association_refs():
    sets = association_sets()
    cases = []
    refs = []
    for sid, x, y in sets:
        cases += [(sid, a, b) for a, b in zip(x, y)]
        xa = np.array(x, dtype=float)
        ya = np.array(y, dtype=float)
        groups = [ya[xa == g] for g in sorted(set(x))]
        f = stats.f_oneway(*groups)
        refs.append((sid, "F", f.statistic, f.pvalue))
        tb = stats.kendalltau(xa, ya, variant="b")
        refs.append((sid, "TauB", tb.statistic, ""))
        tc = stats.kendalltau(xa, ya, variant="c")
        refs.append((sid, "TauC", tc.statistic, ""))
        # somersd(x, y): d(y|x), the association asymmetric in y (pairs tied in x left out).
        refs.append((sid, "SomersDyx", stats.somersd(xa, ya).statistic, ""))
        refs.append((sid, "SomersDxy", stats.somersd(ya, xa).statistic, ""))
        con, dis, tx, ty, n = pair_counts(contingency(x, y))
        s = con - dis
        pairs = n * (n - 1) / 2
        refs.append((sid, "TauA", s / pairs, ""))
        refs.append((sid, "SomersD", s / (((pairs - tx) + (pairs - ty)) / 2), ""))
        refs.append((sid, "Gamma", s / (con + dis), ""))
        rho = stats.spearmanr(xa, ya)
        refs.append((sid, "Spearman", rho.statistic, rho.pvalue))
        r = stats.pearsonr(xa, ya)
        refs.append((sid, "Pearson", r.statistic, r.pvalue))
        if set(y) <= {0, 1}:
            table = np.array([[sum(1 for a, b in zip(x, y) if a == g and b == k) for k in (0, 1)]
                              for g in sorted(set(x))])
            chi = stats.chi2_contingency(table, correction=False)
            refs.append((sid, "ChiSquare", chi.statistic, chi.pvalue))
    write("association_cases.csv", ["set", "x", "y"], cases)
    write("association_refs.csv", ["set", "statistic", "value", "p"], refs)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    sample_counts()
    association_refs()
