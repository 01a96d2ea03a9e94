#!/usr/bin/python3
"""Reference eigenpairs for the power-method eigen solver of analysis/numeric, from
numpy.linalg.eigh. Writes tests/fixtures/numeric/eigen_<name>.csv:
    line 1: n,k
    n lines: the matrix rows
    k lines: eigenvalue, then its eigenvector (unit length, any sign)
The pairs are in the solver's order: decreasing magnitude, except that when k reaches n - 1 the
last two eigenvalues of the matrix come in increasing order.
    /usr/bin/python3 tools/refgen/eigen_refs.py
"""
import os

import numpy as np

from scaling_matrix import scaling_matrix

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures", "numeric")


def solver_order(w):
    order = list(np.argsort(-np.abs(w), kind="stable"))
    if len(w) >= 2:
        # The last two come from a 2 x 2 block, smaller root first.
        a, b = order[-2], order[-1]
        order[-2:] = [a, b] if w[a] <= w[b] else [b, a]
    return order


def write(name, m, k):
    w, v = np.linalg.eigh(m)
    order = solver_order(w)[:k]
    path = os.path.join(OUT, f"eigen_{name}.csv")
    with open(path, "w", newline="\n") as f:
        f.write(f"{m.shape[0]},{k}\n")
        for row in m:
            f.write(",".join(repr(float(x)) for x in row) + "\n")
        for j in order:
            f.write(",".join(repr(float(x)) for x in [w[j], *v[:, j]]) + "\n")
    print(path, "eigenvalues", [float(w[j]) for j in order])


def with_spectrum(values, rng):
    n = len(values)
    q, _ = np.linalg.qr(rng.standard_normal((n, n)))
    m = q @ np.diag(values) @ q.T
    return (m + m.T) / 2.0


def main():
    rng = np.random.default_rng(31)
    # Uniform entries: a dominant positive eigenvalue, the rest of mixed sign.
    u = rng.random((8, 8))
    write("uniform8", (u + u.T) / 2.0, 3)
    # Prescribed spectrum with negative eigenvalues among the largest.
    write("known12", with_spectrum([9.0, -6.5, 4.0, -2.5, 1.7, 1.1, 0.8, -0.5, 0.3, 0.2, -0.1, 0.05], rng), 5)
    # Double-centred squared distances of points in three dimensions (the scaling start).
    write("scaling20", scaling_matrix(20, 5), 3)
    # All pairs of a 3 x 3 matrix: one by the power method, two from the 2 x 2 block.
    write("full3", with_spectrum([5.0, 2.0, -1.0], rng), 3)
    # All pairs of a 6 x 6 matrix.
    write("full6", with_spectrum([10.0, -7.0, 5.0, 3.0, -2.0, 1.0], rng), 6)
    # A random symmetric matrix with normal entries (eigenvalues of both signs).
    g = rng.standard_normal((10, 10))
    write("normal10", (g + g.T) / 2.0, 4)


if __name__ == "__main__":
    main()
