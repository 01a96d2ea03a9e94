#!/usr/bin/python3
"""Times the outside judge of the scaling benchmark (bench/maps) on the data the benchmark wrote:
sklearn.manifold.smacof (metric, n_init=1, the same start and iterations, eps=-inf so that it
runs them all).
    /usr/bin/python3 tools/refgen/mds_timing.py <d.f64> <x0.f64> <n> <p> <iterations> <runs>
Prints "smacof <best seconds>", then the final configuration's rows as "row x y ...".
"""
import sys
import time

import numpy as np
from sklearn.manifold import smacof


def main():
    d_path, x_path = sys.argv[1], sys.argv[2]
    n, p, iterations, runs = (int(a) for a in sys.argv[3:7])
    d = np.fromfile(d_path, dtype=np.float64).reshape(n, n)
    x0 = np.fromfile(x_path, dtype=np.float64).reshape(n, p)
    best, x = None, None
    for _ in range(runs):
        t0 = time.perf_counter()
        x, _ = smacof(d, init=x0.copy(), n_init=1, max_iter=iterations, eps=-np.inf, metric=True,
                      n_components=p, normalized_stress=False)
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    print(f"smacof {best:.6f}")
    for i in range(n):
        print("row " + " ".join(repr(float(v)) for v in x[i]))


if __name__ == "__main__":
    main()
