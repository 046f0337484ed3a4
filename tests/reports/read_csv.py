#!/usr/bin/env python3
"""Reads a report's CSV with Python's csv module, as a spreadsheet would.

Usage: read_csv.py FILE

Fails (exit status 1, the reason on stderr) unless the file is UTF-8, every
row has as many fields as the header row, and writing the rows again with
RFC 4180 rules (a field quoted only when it holds a comma, a quote or a line
end; quotes doubled; every row ending in CR LF) gives back the file byte for
byte. Prints the rows: fields separated by the byte 0x1F, each row ended by
0x1E.
"""
import csv
import io
import sys


def main(path):
    data = open(path, "rb").read()
    try:
        text = data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as e:
        sys.exit("not UTF-8: %s" % e)
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    if not rows:
        sys.exit("no header row")
    width = len(rows[0])
    for n, row in enumerate(rows, 1):
        if len(row) != width:
            sys.exit("row %d has %d fields, the header %d" % (n, len(row), width))
    again = io.StringIO(newline="")
    csv.writer(again, lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL).writerows(rows)
    if again.getvalue() != text:
        sys.exit("not as RFC 4180 writes it: quoting or row ends differ")
    out = "".join("\x1f".join(row) + "\x1e" for row in rows)
    sys.stdout.buffer.write(out.encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
