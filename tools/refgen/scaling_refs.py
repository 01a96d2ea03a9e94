#!/usr/bin/python3
"""Reference configurations for the scaling maps (analysis/maps), from scikit-learn and numpy
(Debian python3-sklearn, python3-numpy). Writes tests/fixtures/maps/:

smacof_<name>.csv, one case of the metric SMACOF iterations:
    header, then "n,p,seed,iterations"
    n lines: the dissimilarities 1 - (r + 1) / 2 of random profiles (r = numpy.corrcoef)
    n lines: the start, the map generator's values (seed := seed * 134775813 + 1 mod 2^32,
             value := seed / 2^32, each cell value * 10 - 5, row by row)
    n lines: sklearn.manifold.smacof(D, init=start, n_init=1, max_iter=iterations,
             eps=-inf, normalized_stress=False)
    one line: stress-1 sqrt(sum (d - D)^2 / sum d^2) over i < j of the start and of the result,
              and the squared numpy.corrcoef of (D, d) over i < j followed by n // 2 pairs (0, 0)

classical_<name>.csv, the classical start:
    header, then "n,p"
    n lines: the dissimilarities
    p lines: eigenvalue, then its unit eigenvector, from numpy.linalg.eigh of -1/2 J D^2 J,
             largest first
    /usr/bin/python3 tools/refgen/scaling_refs.py
"""
import math
import os

import numpy as np
from sklearn.manifold import smacof

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures", "maps")


def dissimilarities(n, seed):
    rng = np.random.default_rng(seed)
    profiles = rng.integers(0, 6, size=(n, 12)).astype(float)
    r = np.corrcoef(profiles)
    d = 1.0 - (r + 1.0) / 2.0
    np.fill_diagonal(d, 0.0)
    return (d + d.T) / 2.0


def generator_start(n, p, seed):
    x = np.zeros((n, p))
    s = seed & 0xFFFFFFFF
    for i in range(n):
        for k in range(p):
            s = (s * 134775813 + 1) & 0xFFFFFFFF
            x[i, k] = s / 4294967296.0 * 10.0 - 5.0
    return x


def upper(m):
    i, j = np.triu_indices(m.shape[0], 1)
    return m[i, j]


def stress1(d, x):
    dist = upper(np.sqrt(((x[:, None, :] - x[None, :, :]) ** 2).sum(axis=2)))
    return math.sqrt(((dist - upper(d)) ** 2).sum() / (dist**2).sum())


def r_squared(d, x):
    n = d.shape[0]
    dist = upper(np.sqrt(((x[:, None, :] - x[None, :, :]) ** 2).sum(axis=2)))
    a = np.concatenate([upper(d), np.zeros(n // 2)])
    b = np.concatenate([dist, np.zeros(n // 2)])
    return np.corrcoef(a, b)[0, 1] ** 2


def rows(f, m):
    for row in m:
        f.write(",".join(repr(float(v)) for v in row) + "\n")


def write_smacof(name, n, p, seed, iterations):
    d = dissimilarities(n, seed)
    x0 = generator_start(n, p, seed)
    x, _ = smacof(d, init=x0.copy(), n_init=1, max_iter=iterations, eps=-np.inf, metric=True,
                  n_components=p, normalized_stress=False)
    with open(os.path.join(OUT, f"smacof_{name}.csv"), "w", newline="\n") as f:
        f.write("n,p,seed,iterations\n")
        f.write(f"{n},{p},{seed},{iterations}\n")
        rows(f, d)
        rows(f, x0)
        rows(f, x)
        f.write(f"{stress1(d, x0)!r},{stress1(d, x)!r},{r_squared(d, x)!r}\n")


def write_classical(name, n, p, seed):
    d = dissimilarities(n, seed)
    j = np.eye(n) - np.ones((n, n)) / n
    b = -0.5 * j @ (d**2) @ j
    w, v = np.linalg.eigh(b)
    order = np.argsort(-w)[:p]
    with open(os.path.join(OUT, f"classical_{name}.csv"), "w", newline="\n") as f:
        f.write("n,p\n")
        f.write(f"{n},{p}\n")
        rows(f, d)
        for k in order:
            f.write(repr(float(w[k])) + "," + ",".join(repr(float(c)) for c in v[:, k]) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    # (name, n, p, seed, sklearn iterations)
    for case in [("two", 2, 2, 7, 10), ("small2d", 8, 2, 12345, 2), ("mid2d", 30, 2, 987654321, 50),
                 ("mid3d", 25, 3, 42, 40), ("long2d", 40, 2, 2026, 300)]:
        write_smacof(*case)
    for case in [("c12x2", 12, 2, 5), ("c20x3", 20, 3, 99)]:
        write_classical(*case)


if __name__ == "__main__":
    main()
