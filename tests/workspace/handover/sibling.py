#!/usr/bin/python3
# Stands in for a sibling program in the hand-over tests (it is no imitation of one): records its
# arguments and working folder, copies the files it was handed while it runs, and on request adds
# a field to the table it was given with python3-dbf, filled with the record number times 10.
#   HANDOVER_OUT        folder for args.json and the copies
#   HANDOVER_COPY       further files to copy (separated by os.pathsep)
#   HANDOVER_ADD_FIELD  a field definition for python3-dbf, such as "SCORE N(5,0)"
import json
import os
import shutil
import sys

out = os.environ['HANDOVER_OUT']
os.makedirs(out, exist_ok=True)
json.dump({'args': sys.argv[1:], 'cwd': os.getcwd()}, open(os.path.join(out, 'args.json'), 'w'))

table = sys.argv[1]
base, _ = os.path.splitext(table)
folder = os.path.dirname(table)
stem = os.path.basename(base).lower()
for name in os.listdir(folder):
    if os.path.splitext(name)[0].lower() == stem:
        shutil.copy(os.path.join(folder, name), os.path.join(out, name))
for extra in filter(None, os.environ.get('HANDOVER_COPY', '').split(os.pathsep)):
    if os.path.exists(extra):
        shutil.copy(extra, os.path.join(out, os.path.basename(extra)))

field = os.environ.get('HANDOVER_ADD_FIELD')
if field:
    import dbf
    # python3-dbf looks for the memo file in lower case.
    memo_upper, memo_lower = base + '.FPT', base + '.fpt'
    renamed = os.path.exists(memo_upper) and not os.path.exists(memo_lower)
    if renamed:
        os.rename(memo_upper, memo_lower)
    t = dbf.Table(table)
    t.open(dbf.READ_WRITE)
    t.add_fields(field)
    name = field.split()[0].lower()
    for i, r in enumerate(t):
        with r:
            r[name] = (i + 1) * 10
    t.close()
    if renamed:
        os.rename(memo_lower, memo_upper)
    for leftover in (base + '_backup.dbf', base + '_backup.fpt'):
        if os.path.exists(leftover):
            os.remove(leftover)
