#!/usr/bin/python3
# Prints every record of a table of coded segments as read by dbfread, one line per record: the
# fields in table order, tab-separated, in UTF-8: binary memos as hex bytes, text as read, dates
# as ISO text, numbers as Python prints them; "-" for an empty value.
import sys

import dbfread

sys.stdout.reconfigure(encoding='utf-8')
table = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='strict', raw=False)
print('\t'.join(f.name for f in table.fields))


def text(value):
    if value is None or value == b'' or value == '':
        return '-'
    if isinstance(value, bytes):
        return value.hex()
    if isinstance(value, str):
        return value
    if hasattr(value, 'isoformat'):
        return value.isoformat()
    return repr(value)


for record in table.records:
    print('\t'.join(text(v) for v in record.values()))
