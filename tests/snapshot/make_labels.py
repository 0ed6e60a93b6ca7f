#!/usr/bin/env python3
"""Writes label.png and label.pdf into the folder given: one small label each,
a black frame with a bar inside, for the snapshot runs' drops."""
import struct
import sys
import zlib


def png(width, height):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            frame = x < 8 or y < 8 or x >= width - 8 or y >= height - 8
            bar = height // 3 <= y < height // 2 and width // 6 <= x < width * 5 // 6
            rows.append(0 if frame or bar else 255)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)  # 8-bit gray
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows)))
            + chunk(b"IEND", b""))


def pdf(width_pt, height_pt):
    content = (b"0 g 4 4 %.2f %.2f re f 1 g 8 8 %.2f %.2f re f 0 g 20 %.2f %.2f 12 re f"
               % (width_pt - 8, height_pt - 8, width_pt - 16, height_pt - 16, height_pt / 2, width_pt - 40))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] /Contents 4 0 R /Resources << >> >>"
        % (width_pt, height_pt),
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def main():
    folder = sys.argv[1]
    with open(folder + "/label.png", "wb") as f:
        f.write(png(464, 320))  # 58 x 40 mm at 8 dots per mm
    with open(folder + "/label.pdf", "wb") as f:
        f.write(pdf(58 / 25.4 * 72, 40 / 25.4 * 72))


if __name__ == "__main__":
    main()
