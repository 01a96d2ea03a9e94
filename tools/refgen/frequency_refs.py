#!/usr/bin/python3
"""Reference values of the code frequency table and its association tests.

1. Counts: the sample project's codings read with dbfread and the small RTF bookmark lister
   below (no code of ours), tabulated by GENDER and EDUCATION and by case, in the three modes
   that need no word rule: code occurrence (cases) and code frequency.
2. Association: random groupings of cases with their code values; every statistic from scipy
   (f_oneway, kendalltau b and c, somersd both ways, spearmanr, pearsonr, chi2_contingency
   without correction) or, where scipy has none (tau-a, symmetric Somers' D, gamma), from the
   contingency table with numpy.
3. Association with grouping variables of every kind (logical, date, date-time, numbers with a
   blank value, texts): x is the group's rank in the variable's own order, worked out here from
   the raw texts; with "Percentage of words" cases without words take no part.

Writes tests/fixtures/frequency/. Run with Debian's Python (python3-scipy, python3-dbfread):
    /usr/bin/python3 tools/refgen/frequency_refs.py
"""
import collections
import datetime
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


# ---- association with grouping variables of every kind, and cases without words

def group_key(kind, raw):
    """Where a raw group text stands in its variable's order: blanks last; logical False before
    True; dates and date-times by time; numbers by value; texts without regard to case."""
    if raw == "":
        return (2, 0, "")
    if kind == "L":
        return (0, {"False": 0, "True": 1}[raw], "")
    if kind == "D":
        return (0, datetime.datetime.strptime(raw, "%m/%d/%Y").timestamp(), "")
    if kind == "T":
        return (0, datetime.datetime.strptime(raw, "%m/%d/%Y %H:%M:%S").timestamp(), "")
    if kind in ("N", "I"):
        return (0, float(raw), "")
    return (1, 0, raw.casefold())


def typed_sets():
    rng = random.Random(49)
    kinds = [
        ("L", "frequency", ["True", "False"]),
        ("L", "occurrence", ["True", "False", ""]),
        ("D", "frequency", ["12/01/2023", "01/15/2024", "03/02/2024", "11/30/2022"]),
        ("T", "count", ["01/15/2024 09:30:00", "01/15/2024 08:00:00", "12/31/2023 23:59:59", ""]),
        ("N", "frequency", ["2", "", "1", "10", "-1.5"]),
        ("I", "occurrence", ["3", "", "1", "2"]),
        ("C", "frequency", ["beta", "Delta", "alpha", "Charlie", ""]),
        ("N", "words", ["2", "1", "3"]),
        ("L", "words", ["True", "False", ""]),
        ("D", "words", ["06/01/2024", "01/02/2023", ""]),
    ]
    sets = []
    for sid, (kind, mode, values) in enumerate(kinds, start=1):
        cases = []
        for _ in range(rng.randint(25, 60)):
            raw = rng.choice(values)
            bias = values.index(raw) + 1
            words = rng.choice([0, 40, 60, 100, 150]) if mode == "words" else rng.choice([10, 20])
            codes = []
            for code in range(2):
                if mode == "occurrence":
                    codes.append(1 if rng.random() < 0.15 * bias + 0.1 * code else 0)
                elif mode == "words":
                    codes.append(0 if words == 0 else rng.randint(0, words // (1 + code + bias % 2)))
                else:
                    codes.append(rng.choice([0, 0, 1, 2, bias, code + bias]))
            cases.append((raw, words, codes))
        sets.append((sid, kind, mode, cases))
    return sets


def typed_refs():
    rows = []
    refs = []
    for sid, kind, mode, cases in typed_sets():
        rows += [(sid, kind, mode, raw, words, a, b) for raw, words, (a, b) in cases]
        # Groups whose cells all sum to 0 leave the table with their cases; code rows too.
        totals = collections.Counter()
        for raw, words, codes in cases:
            totals[raw] += sum(codes)
        kept = [c for c in cases if totals[c[0]] != 0]
        groups = sorted({raw for raw, _, _ in kept}, key=lambda r: group_key(kind, r))
        rank = {raw: i + 1 for i, raw in enumerate(groups)}
        # "Percentage of words": cases without words have no percentages and take no part.
        used = [c for c in kept if mode != "words" or c[1] > 0]
        x = np.array([rank[raw] for raw, _, _ in used], dtype=float)
        for code in range(2):
            if sum(c[2][code] for c in kept) == 0:
                continue
            if mode == "words":
                y = np.array([c[2][code] / c[1] * 100.0 for c in used])
            else:
                y = np.array([float(c[2][code]) for c in used])
            name = "AB"[code]
            f = stats.f_oneway(*[y[x == g] for g in sorted(set(x))])
            refs.append((sid, name, "F", f.statistic, f.pvalue))
            refs.append((sid, name, "TauB", stats.kendalltau(x, y, variant="b").statistic, ""))
            refs.append((sid, name, "TauC", stats.kendalltau(x, y, variant="c").statistic, ""))
            refs.append((sid, name, "SomersDyx", stats.somersd(x, y).statistic, ""))
            refs.append((sid, name, "SomersDxy", stats.somersd(y, x).statistic, ""))
            con, dis, tx, ty, n = pair_counts(contingency(list(x), list(y)))
            pairs = n * (n - 1) / 2
            refs.append((sid, name, "TauA", (con - dis) / pairs, ""))
            refs.append((sid, name, "Gamma", (con - dis) / (con + dis), ""))
            rho = stats.spearmanr(x, y)
            refs.append((sid, name, "Spearman", rho.statistic, rho.pvalue))
            r = stats.pearsonr(x, y)
            refs.append((sid, name, "Pearson", r.statistic, r.pvalue))
            if mode == "occurrence":
                table = np.array([[sum(1 for a, b in zip(x, y) if a == g and (b != 0) == k) for k in (0, 1)]
                                  for g in sorted(set(x))])
                chi = stats.chi2_contingency(table, correction=False)
                refs.append((sid, name, "ChiSquare", chi.statistic, chi.pvalue))
    write("typed_cases.csv", ["set", "kind", "mode", "group", "words", "A", "B"], rows)
    write("typed_refs.csv", ["set", "code", "statistic", "value", "p"], refs)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    sample_counts()
    association_refs()
    typed_refs()
