#!/usr/bin/env python3
"""Writes a PDF of N label pages, 58 x 40 mm, each with a frame, a bar code
like pattern of bars and a line of text: the input of the drop benchmarks.

usage: drop_labels_pdf.py PAGES OUT.pdf
"""
import sys

MM = 72 / 25.4


def page_content(n):
    ops = ["0 g", "2 w 8 8 %.2f %.2f re S" % (58 * MM - 16, 40 * MM - 16)]
    x = 16.0
    for i in range(40):
        width = 1.0 + ((n * 7 + i * 13) % 4)
        ops.append("%.2f 20 %.2f 40 re f" % (x, width))
        x += width + 1.5
    ops.append("BT /F1 14 Tf 16 80 Td (Label %d of the batch) Tj ET" % (n + 1))
    return "\n".join(ops)


def write_pdf(pages, path):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for n in range(pages):
        content = page_content(n)
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] "
                       "/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
                       % (58 * MM, 40 * MM, len(objects)))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i + 1, body)).encode()
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    for at in offsets:
        out += ("%010d 00000 n \n" % at).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode()
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    write_pdf(int(sys.argv[1]), sys.argv[2])
