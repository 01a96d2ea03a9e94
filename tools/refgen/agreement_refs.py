#!/usr/bin/python3
"""Reference values of the coder-agreement and code-sequence analyses.

Writes tests/fixtures/agreement/:
  two_coders.csv, two_coders_ref.csv         presence of 4 codes in 40 cases by 2 coders; per code
                                             and pooled: nltk AnnotationTask S, pi and alpha
  four_coders.csv, four_coders_ref.csv       the same with 4 coders (every code met in every case);
                                             statsmodels fleiss_kappa ('fleiss' and 'randolph')
  sequences.csv, sequences_ref.csv           documents as chains of adjacent codings; for every
                                             pair of codes that follow each other: the counts and
                                             scipy.stats.binom tails

Run with Debian's Python (python3-nltk, python3-statsmodels, python3-scipy).
"""
import csv
import math
import os
import random

import numpy as np
from nltk.metrics.agreement import AnnotationTask
from scipy.stats import binom
from statsmodels.stats.inter_rater import fleiss_kappa

OUT = os.path.join(os.path.dirname(__file__), '..', '..', 'tests', 'fixtures', 'agreement')
CODES = ['ALPHA', 'BETA', 'GAMMA', 'DELTA']


def presence(rng, cases, coders, every_code_met):
    rows = []
    for case in range(1, cases + 1):
        while True:
            flags = {}
            for code in CODES:
                # Coders mostly agree with a shared judgement of the case.
                shared = rng.random() < 0.5
                flags[code] = [int(shared if rng.random() < 0.75 else not shared) for _ in range(coders)]
            each_coder = all(any(flags[c][k] for c in CODES) for k in range(coders))
            each_code = all(any(flags[c]) for c in CODES)
            if each_coder and (each_code or not every_code_met):
                break
        for code in CODES:
            rows.append([case, code] + flags[code])
    return rows


def write(name, header, rows):
    with open(os.path.join(OUT, name), 'w', newline='') as f:
        w = csv.writer(f, lineterminator='\n')
        w.writerow(header)
        w.writerows(rows)


def fmt(x):
    return repr(float(x))


def two_coders(rng):
    rows = presence(rng, 40, 2, False)
    write('two_coders.csv', ['case', 'code', 'coder1', 'coder2'], rows)
    refs = []
    for code in CODES + ['TOTAL']:
        data = []
        for case, c, a, b in rows:
            if code in (c, 'TOTAL'):
                item = '%d-%s' % (case, c)
                data += [('c1', item, str(a)), ('c2', item, str(b))]
        task = AnnotationTask(data=data)
        refs.append([code, fmt(task.S()), fmt(task.pi()), fmt(task.alpha())])
    write('two_coders_ref.csv', ['code', 'S', 'pi', 'alpha'], refs)


def four_coders(rng):
    rows = presence(rng, 30, 4, True)
    write('four_coders.csv', ['case', 'code', 'coder1', 'coder2', 'coder3', 'coder4'], rows)
    refs = []
    for code in CODES + ['TOTAL']:
        table = [[sum(r[2:]), 4 - sum(r[2:])] for r in rows if code in (r[1], 'TOTAL')]
        table = np.array(table)
        refs.append([code, fmt(fleiss_kappa(table, method='fleiss')),
                     fmt(fleiss_kappa(table, method='randolph'))])
    write('four_coders_ref.csv', ['code', 'pi', 'randolph'], refs)


def sequences(rng):
    docs = []
    for doc in range(1, 31):
        length = rng.randint(2, 9)
        chain = [rng.choice(CODES)]
        while len(chain) < length:
            # A code is often followed by the next one of the list.
            follow = CODES[(CODES.index(chain[-1]) + 1) % len(CODES)]
            chain.append(follow if rng.random() < 0.5 else rng.choice(CODES))
        docs.append(chain)
    write('sequences.csv', ['document', 'index', 'code'],
          [[d + 1, i, code] for d, chain in enumerate(docs) for i, code in enumerate(chain)])
    freq = {c: sum(chain.count(c) for chain in docs) for c in CODES}
    total = sum(freq.values())
    hits = [(chain[i], chain[i + 1]) for chain in docs for i in range(len(chain) - 1)]
    refs = []
    for a in CODES:
        events = sum(1 for x, _ in hits if x == a)
        for b in CODES:
            k = sum(1 for h in hits if h == (a, b))
            if k == 0:
                continue
            p = freq[b] / total
            e = events * p
            z = (k - e) / math.sqrt(e * (1 - p))
            prob = binom.sf(k - 1, events, p) if k > e else binom.cdf(k, events, p)
            refs.append([a, b, freq[a], freq[b], k, events, fmt(z), fmt(prob)])
    write('sequences_ref.csv', ['codeA', 'codeB', 'freqA', 'freqB', 'k', 'events', 'z', 'prob'], refs)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(20261213)
    two_coders(rng)
    four_coders(rng)
    sequences(rng)


if __name__ == '__main__':
    main()
