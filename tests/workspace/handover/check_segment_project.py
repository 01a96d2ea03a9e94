#!/usr/bin/python3
# Reads a project of retrieved segments with dbfread and configparser and checks it against the
# hit rows it was made from (a tab-separated file: record, variable, coding name, category, case
# description). The words of each segment are counted here, independently of the program: runs
# of letters, digits and "$". Prints "records=N" and exits 0, or prints the faults and exits 1.
import configparser
import datetime
import sys

import dbfread

dbf, vlb, rows_file, source_dbf, added = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
faults = []


def words(text):
    n, inside = 0, False
    for ch in text:
        w = ch.isalpha() or ch.isdigit() or ch == '$'
        if w and not inside:
            n += 1
        inside = w
    return n


def read_labels(path):
    lines = open(path, 'rb').read().decode('cp1252').split('\r\n')
    blocks, order, i = {}, [], 0
    while i < len(lines):
        if '\t' not in lines[i]:
            i += 1
            continue
        name, count = lines[i].split('\t')
        body = lines[i + 1:i + 1 + int(count)]
        labels = {}
        for line in body:
            num, rest = line.split(' = ', 1)
            labels[int(num)] = rest[1:-1]
        blocks[name] = labels
        order.append(name)
        i += 1 + int(count)
    return blocks, order


rows = [line.split('\t') for line in open(rows_file, encoding='utf-8').read().split('\n') if line]
labels, order = read_labels(vlb)
expected_order = ['CATEGORY', 'CODE', 'CASE', 'CODER', 'TEXTVAR'] + added
if order != expected_order:
    faults.append('label blocks %r, expected %r' % (order, expected_order))
table = dbfread.DBF(dbf, load=True, char_decode_errors='strict')
names = [f.name for f in table.fields]
expected_fields = ['CATEGORY', 'CODE', 'CASE', 'CODER', 'CODEDATE', 'TEXTVAR', 'NBWORDS', 'PCTWORDS',
                   'SEGMENT', 'COMMENT'] + added
if names != expected_fields:
    faults.append('fields %r' % names)
source = dbfread.DBF(source_dbf, load=True).records
records = table.records
if len(records) != len(rows):
    faults.append('%d records for %d rows' % (len(records), len(rows)))
for i, (rec, row) in enumerate(zip(records, rows)):
    recno, variable, name, category, case = row
    code = name.split(':', 1)[0]
    day = name.split(':', 1)[1].split('&', 1)[0]
    coder = name.split('&', 1)[1].split('%', 1)[0]
    comment = name.split('\u00a6', 1)[1].replace('\u2020', '\r\n') if '\u00a6' in name else ''
    segment = rec['SEGMENT'].decode('cp1252') if isinstance(rec['SEGMENT'], bytes) else rec['SEGMENT']
    stored_comment = rec['COMMENT'].decode('cp1252') if isinstance(rec['COMMENT'], bytes) else rec['COMMENT']
    checks = [
        ('CODE', labels['CODE'].get(rec['CODE']), code),
        ('CATEGORY', labels['CATEGORY'].get(rec['CATEGORY']), category),
        ('CASE', (labels['CASE'].get(rec['CASE']) or '').lower(), case.lower()),
        ('CODER', labels['CODER'].get(rec['CODER']), coder),
        ('TEXTVAR', labels['TEXTVAR'].get(rec['TEXTVAR']), variable),
        ('CODEDATE', rec['CODEDATE'], datetime.date(1899, 12, 30) + datetime.timedelta(days=int(day))),
        ('NBWORDS', rec['NBWORDS'], words(segment)),
        ('COMMENT', stored_comment or '', comment),
    ]
    for what, got, want in checks:
        if got != want:
            faults.append('record %d %s: %r, expected %r' % (i + 1, what, got, want))
    if rec['NBWORDS'] > 0 and not (0 < rec['PCTWORDS'] <= 100):
        faults.append('record %d PCTWORDS %r' % (i + 1, rec['PCTWORDS']))
    for field in added:
        if rec[field] != source[int(recno) - 1][field]:
            faults.append('record %d %s: %r, expected %r' % (i + 1, field, rec[field],
                                                              source[int(recno) - 1][field]))
project = configparser.ConfigParser()
project.read(dbf[:-4] + '.lpj', encoding='cp1252')
if project.get('DATA', 'Single', fallback=None) != '0' or 'Description' not in project['OPTIONS']:
    faults.append('project settings %r' % {s: dict(project[s]) for s in project.sections()})
if faults:
    print('\n'.join(faults[:20]))
    sys.exit(1)
print('records=%d' % len(records))
