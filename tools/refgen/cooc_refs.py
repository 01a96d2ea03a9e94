#!/usr/bin/python3
"""Reference values of the co-occurrence similarities and the average-linkage clustering,
computed with scipy and numpy.

Writes CSV files into tests/fixtures/cooccurrence/. Run with Debian's python3 (python3-scipy):
    /usr/bin/python3 tools/refgen/cooc_refs.py
The inputs are drawn here with a fixed seed and written beside the references, so the tests
feed exactly what scipy saw.
"""
import os

import numpy as np
from scipy.cluster.hierarchy import fcluster, linkage
from scipy.spatial.distance import pdist, squareform

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures", "cooccurrence")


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


def within_case(rng):
    # 0/1 matrix: documents x codes; every code in at least one document.
    docs, codes = 40, 8
    m = (rng.random((docs, codes)) < rng.uniform(0.15, 0.6, codes)).astype(int)
    for c in range(codes):
        if m[:, c].sum() == 0:
            m[rng.integers(docs), c] = 1
    write("within_docs.csv", [f"c{c}" for c in range(codes)], m.tolist())
    x = m.T.astype(bool)  # codes x documents
    for metric, name in (("jaccard", "jaccard"), ("dice", "sorensen"), ("cosine", "ochiai")):
        s = 1.0 - squareform(pdist(x, metric))
        write(f"within_{name}.csv", [f"c{c}" for c in range(codes)], s.tolist())
    # Inclusion index: together / the smaller of the two document counts (numpy).
    both = m.T @ m
    counts = m.sum(axis=0)
    inc = both / np.minimum.outer(counts, counts)
    write("within_inclusion.csv", [f"c{c}" for c in range(codes)], inc.tolist())


def case_similarity(rng):
    k, m = 25, 7
    p = rng.integers(0, 6, (k, m))
    for i in range(k):
        if np.all(p[i] == p[i, 0]):
            p[i, 0] += 1
    write("profiles.csv", [f"c{c}" for c in range(m)], p.tolist())
    s = (np.corrcoef(p.astype(float)) + 1.0) / 2.0
    write("profile_similarity.csv", [f"k{i}" for i in range(k)], s.tolist())


def clustering(rng, n):
    s = rng.random((n, n)).astype(np.float32)
    s = np.triu(s, 1)
    s = s + s.T
    np.fill_diagonal(s, 1.0)
    write(f"cluster_sim{n}.csv", [f"i{i}" for i in range(n)], s.astype(float).tolist())
    d = squareform(1.0 - s.astype(float), checks=False)
    z = linkage(d, method="average")
    write(f"cluster_heights{n}.csv", ["height"], [[h] for h in z[:, 2]])
    rows = []
    for k in range(1, min(n, 8) + 1):
        rows.append([k] + list(fcluster(z, k, criterion="maxclust")))
    write(f"cluster_maxclust{n}.csv", ["k"] + [f"i{i}" for i in range(n)], rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261213)
    within_case(rng)
    case_similarity(rng)
    clustering(rng, 12)
    clustering(rng, 40)


if __name__ == "__main__":
    main()
