#!/usr/bin/python3
"""Times the outside judges of the co-occurrence benchmark (bench/cooccurrence) on the very data
the benchmark wrote: numpy.corrcoef of the case profiles and
scipy.cluster.hierarchy.linkage(method='average') of the distances 1 - similarity.
    /usr/bin/python3 tools/refgen/cooc_timing.py <profiles.f32> <k> <m> [similarity.f64]
Prints "corrcoef <best seconds>" and "linkage <best seconds>" and the k - 1 merge heights in
order; with a fourth argument, writes the similarities (corrcoef + 1) / 2 there (k x k doubles).
"""
import sys
import time

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import squareform


def best(f, runs):
    times = []
    out = None
    for _ in range(runs):
        t0 = time.perf_counter()
        out = f()
        times.append(time.perf_counter() - t0)
    return min(times), out


def main():
    path, k, m = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    p = np.fromfile(path, dtype=np.float32).reshape(k, m).astype(np.float64)
    t_corr, c = best(lambda: np.corrcoef(p), 5)
    if len(sys.argv) > 4:
        ((c + 1.0) / 2.0).astype(np.float64).tofile(sys.argv[4])
    s = ((c + 1.0) / 2.0).astype(np.float32).astype(np.float64)
    d = squareform(1.0 - s, checks=False)
    t_link, z = best(lambda: linkage(d, method="average"), 3)
    print(f"corrcoef {t_corr:.6f}")
    print(f"linkage {t_link:.6f}")
    print("heights " + " ".join(f"{h:.9f}" for h in z[:, 2]))
    print(f"numpy {np.__version__}")


if __name__ == "__main__":
    main()
