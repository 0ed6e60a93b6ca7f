#!/usr/bin/env python3
"""The step a user would script after pdftoppm -gray: every PGM page
thresholded at half grey and written as one ZPL ^GFA label, to stdout.

usage: drop_pgm_to_zpl.py PAGE.pgm...
"""
import sys

# Grey below 128 is a black dot: '1'.
BITS = bytes(ord("1") if g < 128 else ord("0") for g in range(256))


def read_pgm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return int(fields[1]), int(fields[2]), data[at + 1:]


def label(path):
    w, h, pix = read_pgm(path)
    row_bytes = (w + 7) // 8
    rows = []
    for y in range(h):
        bits = pix[y * w:(y + 1) * w].translate(BITS).ljust(row_bytes * 8, b"0")
        rows.append(int(bits, 2).to_bytes(row_bytes, "big"))
    data = b"".join(rows)
    return "^XA^PW%d^LL%d^FO0,0^GFA,%d,%d,%d,%s^FS^PQ1^XZ" % (w, h, len(data), len(data), row_bytes, data.hex().upper())


if __name__ == "__main__":
    out = sys.stdout
    for path in sys.argv[1:]:
        out.write(label(path))
