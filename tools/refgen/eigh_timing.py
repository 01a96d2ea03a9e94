#!/usr/bin/python3
"""Times numpy.linalg.eigh on the benchmark matrices of bench/numeric (n = 1000, seed 8) and
prints the three eigenvalues of largest magnitude, to set beside the power-method benchmark.
    /usr/bin/python3 tools/refgen/eigh_timing.py [n] [seed]
"""
import sys
import time

import numpy as np

from scaling_matrix import scaling_matrix, uniform_matrix


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    for name, b in (("scaling", scaling_matrix(n, seed)), ("uniform", uniform_matrix(n, seed))):
        runs = []
        for _ in range(5):
            t0 = time.perf_counter()
            w, v = np.linalg.eigh(b)
            runs.append(time.perf_counter() - t0)
        top = w[np.argsort(-np.abs(w))[:3]]
        print(f"{name}: numpy.linalg.eigh n={n}: best {min(runs) * 1e3:.1f} ms, median {sorted(runs)[2] * 1e3:.1f} ms "
              f"(numpy {np.__version__})")
        print("  top eigenvalues:", " ".join(f"{x:.12g}" for x in top))


if __name__ == "__main__":
    main()
