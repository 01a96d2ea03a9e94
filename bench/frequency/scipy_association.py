#!/usr/bin/python3
"""Times scipy's association measures on the case matrix the frequency benchmark writes.

The file holds one line per case: x, then one value per code (comma-separated). For every code
column: kendalltau (b), somersd, spearmanr and chi2_contingency (without correction) on x.
Prints the best of three runs in milliseconds, then a line per code column: "values", its
number (from 1), tau-b, Somers' d(y|x), rho and chi-square ("nan" where a statistic is
undefined). Run with Debian's python3 (python3-scipy).
"""
import sys
import time

import numpy as np
from scipy import stats


def run(data, values=None):
    x = data[:, 0]
    # The groups of x once; each code's table of groups by absent / present is then counted by
    # numpy in one pass (np.bincount), not by a Python loop over the groups.
    groups, group_of = np.unique(x, return_inverse=True)
    for k in range(1, data.shape[1]):
        y = data[:, k]
        tau = stats.kendalltau(x, y)
        d = stats.somersd(x, y)
        rho = stats.spearmanr(x, y)
        present = y != 0
        table = np.column_stack(
            (
                np.bincount(group_of[~present], minlength=len(groups)),
                np.bincount(group_of[present], minlength=len(groups)),
            )
        )
        chi = float("nan")
        if table[:, 0].sum() > 0 and table[:, 1].sum() > 0:
            chi = stats.chi2_contingency(table, correction=False)[0]
        if values is not None:
            values.append((k, tau.statistic, d.statistic, rho.statistic, chi))


data = np.loadtxt(sys.argv[1], delimiter=",")
best = None
for _ in range(3):
    t = time.perf_counter()
    run(data)
    elapsed = (time.perf_counter() - t) * 1000
    best = elapsed if best is None else min(best, elapsed)
print(f"{best:.3f}")
values = []
run(data, values)
for v in values:
    print("values " + " ".join(repr(float(x)) for x in v))
