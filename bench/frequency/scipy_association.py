#!/usr/bin/python3
"""Times scipy's association measures on the case matrix the frequency benchmark writes.

The file holds one line per case: x, then one value per code (comma-separated). For every code
column: kendalltau (b), somersd, spearmanr and chi2_contingency (without correction) on x.
Prints the best of three runs in milliseconds. Run with Debian's python3 (python3-scipy).
"""
import sys
import time

import numpy as np
from scipy import stats


def run(data):
    x = data[:, 0]
    # The groups of x once; each code's table of groups by absent / present is then counted by
    # numpy in one pass (np.bincount), not by a Python loop over the groups.
    groups, group_of = np.unique(x, return_inverse=True)
    for k in range(1, data.shape[1]):
        y = data[:, k]
        stats.kendalltau(x, y)
        stats.somersd(x, y)
        stats.spearmanr(x, y)
        present = y != 0
        table = np.column_stack(
            (
                np.bincount(group_of[~present], minlength=len(groups)),
                np.bincount(group_of[present], minlength=len(groups)),
            )
        )
        if table[:, 0].sum() > 0 and table[:, 1].sum() > 0:
            stats.chi2_contingency(table, correction=False)


data = np.loadtxt(sys.argv[1], delimiter=",")
best = None
for _ in range(3):
    t = time.perf_counter()
    run(data)
    elapsed = (time.perf_counter() - t) * 1000
    best = elapsed if best is None else min(best, elapsed)
print(f"{best:.3f}")
