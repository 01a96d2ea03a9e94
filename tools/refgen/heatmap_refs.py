#!/usr/bin/python3
"""Reference values of the heat map's clustering: cosine similarities of the rows and of the
columns of a codes x groups table (sklearn), average linkage on the cosine distance of both
axes and the cluster membership of cuts (scipy).

Writes CSV files into tests/fixtures/heatmap/. Run with Debian's python3 (python3-sklearn,
python3-scipy):
    /usr/bin/python3 tools/refgen/heatmap_refs.py
The table is drawn here with a fixed seed (continuous values, so no two merge levels tie) and
written beside the references.
"""
import os

import numpy as np
from scipy.cluster.hierarchy import fcluster, linkage
from sklearn.metrics.pairwise import cosine_similarity

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures", "heatmap")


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


def axis(table, name, ks):
    n = table.shape[0]
    write(f"{name}_cosine.csv", [f"i{i}" for i in range(n)], cosine_similarity(table).tolist())
    z = linkage(table, "average", metric="cosine")
    write(f"{name}_heights.csv", ["height"], [[h] for h in z[:, 2]])
    rows = [[k] + list(fcluster(z, k, criterion="maxclust")) for k in ks]
    write(f"{name}_maxclust.csv", ["k"] + [f"i{i}" for i in range(n)], rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261213)
    codes, groups = 16, 9
    # Percentages with a few strong profiles, so the trees have structure.
    base = rng.random((4, groups)) ** 3
    t = np.vstack([base[i % 4] * rng.uniform(5, 60) + rng.random(groups) * 8 for i in range(codes)])
    write("table.csv", [f"g{j}" for j in range(groups)], t.tolist())
    axis(t, "rows", range(1, 9))
    axis(t.T, "columns", range(1, 7))


if __name__ == "__main__":
    main()
