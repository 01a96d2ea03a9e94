"""The symmetric test matrices shared by the eigen-solver benchmark (bench/numeric) and
eigh_timing.py. scaling_matrix: the double-centred matrix B = -1/2 J D2 J of the squared
distances D2 between n points in five dimensions (the matrix the classical scaling start works
on). uniform_matrix: uniform entries, whose second and third eigenvalues lie close together.
Numbers come from SplitMix64, so the C++ benchmark builds the same matrices from the same seeds.
"""
import numpy as np

MASK = (1 << 64) - 1
SCALES = (1.0, 0.8, 0.6, 0.4, 0.2)


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def uniform(self):
        return (self.next() >> 11) * (1.0 / (1 << 53))


def scaling_matrix(n, seed):
    rng = SplitMix64(seed)
    x = np.array([[rng.uniform() * s for s in SCALES] for _ in range(n)])
    sq = (x * x).sum(axis=1)
    d2 = sq[:, None] + sq[None, :] - 2.0 * (x @ x.T)
    row = d2.mean(axis=1)
    return -0.5 * (d2 - row[:, None] - row[None, :] + d2.mean())


def uniform_matrix(n, seed):
    """Symmetric matrix of uniform [0, 1) entries, the upper triangle drawn row by row."""
    rng = SplitMix64(seed)
    m = np.zeros((n, n))
    for i in range(n):
        for j in range(i, n):
            m[i, j] = m[j, i] = rng.uniform()
    return m
