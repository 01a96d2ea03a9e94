#!/usr/bin/python3
"""Reference values of the probability functions of analysis/numeric, computed with scipy.

Writes CSV files into tests/fixtures/numeric/. Run with Debian's python3 (python3-scipy):
    /usr/bin/python3 tools/refgen/numeric_refs.py
The fixtures are committed; the tests read them and need neither Python nor scipy.
"""
import itertools
import os
import random

import numpy as np
from scipy import special, stats

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures", "numeric")


def write(name, header, rows):
    path = os.path.join(OUT, name)
    with open(path, "w", newline="\n") as f:
        f.write(",".join(header) + "\n")
        for row in rows:
            f.write(",".join(fmt(v) for v in row) + "\n")
    print(f"{path}: {len(rows)} rows")


def fmt(v):
    if isinstance(v, (int, np.integer)):
        return str(int(v))
    return repr(float(v))


def lngamma_rows():
    xs = [0.05, 0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 2.5, 3.0, 4.5, 7.0, 10.0, 17.5, 33.0,
          50.0, 100.0, 171.5, 500.0, 1000.0, 5000.0, 1e5, 1e-10, 1e-17, 1e-20, 1e-300]
    return [(x, special.gammaln(x)) for x in xs]


def t_rows():
    rows = []
    for df in [1, 2, 3, 5, 8, 12, 20, 30, 50, 100, 200, 500, 1000, 10000, 100000]:
        for t in [0.0, 0.1, 0.5, 1.0, 1.645, 2.0, 2.576, 3.5, 5.0, 10.0, -2.0]:
            rows.append((t, df, stats.t.sf(abs(t), df)))
    return rows


def correlation_rows():
    rows = []
    for n in [3, 5, 10, 30, 100, 1000]:
        for r in [0.0, 0.05, -0.2, 0.45, 0.7, -0.9, 0.99, 0.9998]:
            df = n - 2
            t = abs(r) * (df / (1.0 - r * r)) ** 0.5
            rows.append((r, n, stats.t.sf(t, df)))
    return rows


def f_rows():
    rows = []
    for df1, df2 in [(1, 1), (1, 10), (2, 5), (3, 12), (4, 30), (5, 5), (10, 3), (12, 60), (20, 100),
                     (1, 200), (30, 30), (60, 8), (50, 1000), (200, 5000)]:
        for f in [0.05, 0.3, 0.8, 1.0, 1.5, 2.5, 4.0, 8.0, 20.0]:
            rows.append((f, df1, df2, stats.f.sf(f, df1, df2)))
    # Far upper tails, below the 1e-16 where 1 - I cancels.
    for f, df1, df2 in [(50, 3, 100), (100, 10, 50), (30, 5, 200), (1000, 2, 20)]:
        rows.append((f, df1, df2, stats.f.sf(f, df1, df2)))
    return rows


def chi2_rows():
    rows = []
    for df in [1, 2, 3, 4, 5, 7, 10, 15, 25, 40, 60, 100, 200, 400, 401, 500, 800, 1000, 2000, 5000,
               10000, 50000, 100000]:
        # Values around the mean (df) in steps of the standard deviation, plus the far tails.
        sd = (2.0 * df) ** 0.5
        for s in [-3.0, -2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0, 3.0, 5.0]:
            v = df + s * sd
            if v > 0:
                rows.append((df, v, stats.chi2.sf(v, df)))
        for v in [0.01 * df, 0.2 * df, 3.0 * df + 30.0]:
            rows.append((df, v, stats.chi2.sf(v, df)))
    rows.append((1, 3.841, stats.chi2.sf(3.841, 1)))
    return rows


def normal_rows():
    zs = [0.0, 0.1, 0.25, 0.5, 0.8, 1.0, 1.28, 1.5, 1.645, 1.96, 2.33, 2.576, 3.0, 3.5, 4.0, 5.0,
          6.0, 8.0, -0.5, -1.96, -3.0]
    return [(z, stats.norm.sf(abs(z))) for z in zs]


def binomial_rows():
    rows = []
    for n, p in [(1, 0.3), (5, 0.5), (10, 0.1), (10, 0.75), (20, 0.35), (50, 0.02), (100, 0.5),
                 (200, 0.9), (7, 0.0), (7, 1.0)]:
        ks = sorted(set([0, 1, 2, n // 4, n // 2, (3 * n) // 4, n - 1, n]))
        for k in ks:
            if 0 <= k <= n:
                rows.append((k, n, p, stats.binom.sf(k - 1, n, p), stats.binom.pmf(k, n, p)))
    # Tails beyond 1e-16 and counts far beyond 100 rounds of the continued fraction.
    for k, n, p in [(20, 20, 0.05), (0, 100, 0.5), (100, 100, 0.5), (60, 200, 0.05), (499990, 1000000, 0.5),
                    (500000, 1000000, 0.5), (501000, 1000000, 0.5), (2**30, 2**31 - 1, 0.5),
                    (50000, 10**7, 0.005)]:
        rows.append((k, n, p, stats.binom.sf(k - 1, n, p), stats.binom.pmf(k, n, p)))
    return rows


def kendall_counts(x, y):
    n = len(x)
    c = d = tx = ty = 0
    for i, j in itertools.combinations(range(n), 2):
        dx = x[i] - x[j]
        dy = y[i] - y[j]
        if dx == 0:
            tx += 1
        if dy == 0:
            ty += 1
        if dx * dy > 0:
            c += 1
        elif dx * dy < 0:
            d += 1

    def tiesum(v):
        _, counts = np.unique(v, return_counts=True)
        return sum(int(t) * (t - 1) * (t - 2) for t in counts) / 3.0

    return c, d, tx, ty, tiesum(x), tiesum(y)


def kendall_rows():
    rng = random.Random(20240508)
    rows = []
    for n, levels_x, levels_y, strength in [(8, 8, 8, 0.5), (12, 3, 4, 0.8), (25, 5, 2, 0.3), (40, 4, 4, 0.0),
                                            (60, 6, 3, 0.4), (150, 5, 5, 0.2), (1300, 4, 5, 0.05)]:
        x = [rng.randrange(levels_x) for _ in range(n)]
        y = [min(levels_y - 1, max(0, round(strength * xi * (levels_y - 1) / max(1, levels_x - 1)
                                                 + (1 - strength) * rng.randrange(levels_y))))
             for xi in x]
        c, d, tx, ty, sx, sy = kendall_counts(x, y)
        res = stats.kendalltau(x, y, method="asymptotic")
        rows.append((n, tx, ty, sx, sy, c, d, res.pvalue / 2.0))
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    write("lngamma.csv", ["x", "lngamma"], lngamma_rows())
    write("t.csv", ["t", "df", "p"], t_rows())
    write("correlation.csv", ["r", "n", "p"], correlation_rows())
    write("f.csv", ["f", "df1", "df2", "p"], f_rows())
    write("chisquare.csv", ["df", "value", "p"], chi2_rows())
    write("normal.csv", ["z", "p"], normal_rows())
    write("binomial.csv", ["k", "n", "p", "upper", "point"], binomial_rows())
    write("kendall.csv", ["n", "tiedx", "tiedy", "tiesumx", "tiesumy", "concordant", "discordant", "p"],
          kendall_rows())


if __name__ == "__main__":
    main()
