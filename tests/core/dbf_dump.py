#!/usr/bin/env python3
"""Prints a dBASE table as Python's dbfread reads it, for the interoperability test.

Output: a line of the field names, then one line per live record, tab-separated: numbers
as float.hex() of the value read, texts as UTF-8 with backslash, tab, CR and LF escaped,
an empty field as nothing. The text encoding is the one dbfread takes from the table's
language-driver byte. Exit status 3 when dbfread is not installed.
"""
import sys

try:
    import dbfread
except ImportError:
    sys.stderr.write("dbf_dump.py: the Python module dbfread is missing "
                     "(install python3-dbfread)\n")
    sys.exit(3)


def cell(value):
    if value is None:
        return ""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return float.hex(float(value))
    if isinstance(value, str):
        return (value.replace("\\", "\\\\").replace("\t", "\\t")
                .replace("\r", "\\r").replace("\n", "\\n"))
    raise TypeError("unexpected value %r" % (value,))


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: dbf_dump.py FILE.DBF\n")
        return 2
    table = dbfread.DBF(argv[1], load=False, char_decode_errors="strict")
    out = sys.stdout.buffer
    out.write(("\t".join(table.field_names) + "\n").encode("utf-8"))
    for record in table:
        out.write(("\t".join(cell(v) for v in record.values()) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
